/*
 * Gives the fuzz entries a per-process scratch folder, writes input bytes into it for readers that
 * take a path, and turns failed checks into BrokenInvariant exceptions. The folder is made lazily
 * by a function-local static on the first ScratchFolder call and removed with its contents when
 * statics are destroyed at exit. WriteScratchFile and RequireSanePicture report through Require,
 * so any failed check escapes the entry.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <system_error>

namespace rw::fuzz {
namespace {

struct Scratch {
    std::filesystem::path folder;
    Scratch() {
        std::filesystem::path base = "/dev/shm";
        std::error_code error;
        // Prefers /dev/shm when it is a folder; the error code overload keeps the test from
        // throwing where it is absent.
        if (!std::filesystem::is_directory(base, error)) {
            base = std::filesystem::temp_directory_path();
        }
        // The process id in the name keeps parallel fuzzer processes from sharing one folder.
        folder = base / ("reelwright-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    ~Scratch() {
        std::error_code error;
        // Removal errors are ignored so the destructor never throws at exit.
        std::filesystem::remove_all(folder, error);
    }
};

}  // namespace

void Require(bool holds, const std::string& what) {
    if (!holds) {
        throw BrokenInvariant(what);
    }
}

const std::filesystem::path& ScratchFolder() {
    static const Scratch scratch;
    return scratch.folder;
}

std::filesystem::path WriteScratchFile(const std::string& name, Bytes data) {
    const std::filesystem::path path = ScratchFolder() / name;
    // Truncation replaces whatever an earlier input left under the same name.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    // Closing flushes the data, so the stream state checked next covers the whole write.
    out.close();
    Require(static_cast<bool>(out), "cannot write the scratch file " + path.string());
    return path;
}

void RequireSanePicture(const Image& image, const std::string& what) {
    Require(!image.isEmpty(), what + ": an empty picture");
    Require(image.width() <= Image::kMaxSide && image.height() <= Image::kMaxSide &&
                static_cast<std::int64_t>(image.width()) * image.height() <= Image::kMaxPixels,
            what + ": a picture beyond Image's bounds");
    // Each row must be padded exactly as Image computes for this width, and the byte count must be
    // one stride per row.
    Require(image.stride() == Image::strideFor(image.width()),
            what + ": rows not padded as the width says");
    Require(image.byteCount() == image.stride() * static_cast<std::size_t>(image.height()),
            what + ": pixel bytes not as the size says");
}

}  // namespace rw::fuzz
