#pragma once
// The one entry point of a fuzz target. libFuzzer calls it with generated
// inputs; the replay program of the test suite calls it with each file of the
// target's corpus. A target reports a broken property by aborting, as
// libFuzzer expects.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace romaneio::fuzz {

// Aborts with a message when a property does not hold.
inline void require(bool ok, const char *property, const char *detail = "")
{
    if (ok)
        return;
    std::fprintf(stderr, "property broken: %s %s\n", property, detail);
    std::abort();
}

} // namespace romaneio::fuzz
