// The libFuzzer program of one entry, chosen by RW_FUZZ_ENTRY at build time.

#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RW_FUZZ_ENTRY(std::span<const std::uint8_t>(data, size));
    return 0;
}
