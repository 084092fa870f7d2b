// The start-up block, run once when the library is loaded. It lives in an
// archive of its own, linked after every layer, so that it runs after the
// static initialisers of all of them: a Qt host gets the singletons while the
// library is being loaded, and they must find their layers ready.
#include "library.h"

#include <dlfcn.h>
#include <exception>

namespace {

// The PDF device's pixel library (pixman, under cairo) keeps what its own
// start-up allocates in globals that die with it: unloaded with this library,
// it would lose them on every load. Kept loaded for the process's life, it
// starts up once.
void keepPixelLibraryLoaded()
{
    if (void *pixman = dlopen("libpixman-1.so.0", RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
        dlclose(pixman);   // the NODELETE mark stays
}

__attribute__((constructor)) void romaneioOnLoad()
{
    keepPixelLibraryLoaded();
    try {
        romaneio::library::Library::instance().onLoad();
    } catch (const std::exception &) {
        // Nothing can reach the host from here; the first entry point it
        // calls runs the start-up again and reports the error.
    }
}

} // namespace
