/*
 * Stores 16- and 32-bit values low byte first, either at a given address or appended to a byte
 * vector.
 */
#pragma once

#include <cstdint>
#include <vector>

namespace rw {

// Little-endian integers in the headers of the bitmap, PCX and Targa writers.

inline void PutLe16(std::uint8_t* at, std::uint16_t value) {
    // For example, 0x1234 gives at[0] = 0x34 and at[1] = 0x12.
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void PutLe32(std::uint8_t* at, std::uint32_t value) {
    // Byte i takes bits 8i to 8i+7, so 0x11223344 is written as 44 33 22 11.
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

inline void AppendLe16(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void AppendLe32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

}  // namespace rw
