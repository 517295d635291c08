/*
 * Shared helpers for the picture readers: the user's error text, reading a whole file into memory,
 * and two checks run on a file's declared width and height before the picture is allocated.
 * Reading and both checks report failure by throwing BadImage through Refuse, so ReadImageFile can
 * name the file.
 */
#include "core/codecs/reader_support.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/base/error.h"

namespace rw::readers {

std::string CannotReadText(const std::filesystem::path& path, const std::string& reason) {
    return "Cannot read the image " + path.string() + ": " + reason;
}

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) {
        Refuse(std::strerror(errno));
    }
    // A plain file is read in one go at the size it has, with no copy and no
    // growing; what is left (a file that grew, a pipe) comes in chunks.
    std::vector<std::uint8_t> bytes;
    // Only a regular file with a known positive size is read at that size; fstat failing, a pipe
    // or an empty size fall through to the chunked loop.
    if (struct stat st{};
        ::fstat(::fileno(file.get()), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        // Shrinks to what fread actually gave, in case the file got shorter since fstat.
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    }
    std::uint8_t chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // ferror tells a read error apart from a plain end of file, which also ends the loop.
    if (std::ferror(file.get())) {
        Refuse(std::strerror(errno));
    }
    return bytes;
}

void CheckDeclaredSize(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0) {
        Refuse("the image has no pixels");
    }
    try {
        // Capping at INT_MAX keeps a huge declared size huge instead of letting the cast wrap it
        // to a small or negative int.
        Image::checkSize(static_cast<int>(std::min<std::uint64_t>(width, INT_MAX)),
                         static_cast<int>(std::min<std::uint64_t>(height, INT_MAX)));
    } catch (const Error& e) {
        Refuse(e.what());
    }
}

void CheckDataCanHold(std::uint64_t width, std::uint64_t height, std::uint64_t needed,
                      std::uint64_t perByte, std::uint64_t fileBytes) {
    // Compares needed divided by perByte, rounded up, with the file size without overflow: needed
    // 2065 and perByte 1032 give 2 remainder 1, so a 2-byte file is refused and a 3-byte one
    // passes.
    if (needed / perByte > fileBytes || (needed / perByte == fileBytes && needed % perByte != 0)) {
        Refuse("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels is declared, more than " + std::to_string(fileBytes) +
               " bytes of data can hold");
    }
}

}  // namespace rw::readers
