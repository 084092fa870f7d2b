#include "abi_call.h"

#include <cstring>

namespace romaneio::library {

namespace {

// Every entry point runs on the host's user-interface thread, so one buffer
// serves. Plain bytes in static storage: a thread-local object would give the
// library thread-local storage (which the sanitizers misread in a library
// loaded at run time), and one with a destructor would keep the library
// mapped until its thread ends, so that a host that unloads it after LibExit
// and loads it again would get the old one back, shut. A message longer than
// this is cut at a character's boundary.
constexpr std::size_t kCapacity = 8192;
char g_lastError[kCapacity];

} // namespace

const char *lastError()
{
    return g_lastError;
}

void setLastError(const char *utf8)
{
    std::size_t n = std::strlen(utf8);
    if (n >= kCapacity) {
        n = kCapacity - 1;
        // Back to the first byte of the character that would be cut.
        while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(g_lastError, utf8, n);
    g_lastError[n] = '\0';
}

} // namespace romaneio::library
