// The start-up block, run once when the library is loaded. It lives in an
// archive of its own, linked after every layer, so that it runs after the
// static initialisers of all of them: a Qt host gets the singletons while the
// library is being loaded, and they must find their layers ready.
#include "library.h"

#include <exception>

namespace {

__attribute__((constructor)) void romaneioOnLoad()
{
    try {
        romaneio::library::Library::instance().onLoad();
    } catch (const std::exception &) {
        // Nothing can reach the host from here; the first entry point it
        // calls runs the start-up again and reports the error.
    }
}

} // namespace
