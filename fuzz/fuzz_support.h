#pragma once

// What the fuzz entries share: a scratch folder of their own for the readers
// that take a path, and the checks of what a reader gives back.

#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/image/image.h"
#include "fuzz_entries.h"

namespace rw::fuzz {

// A reader gave back something it must not: thrown past the entry, so the
// fuzzer stops on it and the corpus replay fails with the reason.
class BrokenInvariant : public std::logic_error {
public:
    explicit BrokenInvariant(const std::string& what) : std::logic_error(what) {}
};

void Require(bool holds, const std::string& what);

// A folder of this process, made on first use and emptied when the process ends.
const std::filesystem::path& ScratchFolder();

// Writes the bytes to `name` in the scratch folder and returns its path.
std::filesystem::path WriteScratchFile(const std::string& name, Bytes data);

// A picture a reader gave back: not empty, within Image's bounds, its rows and
// bytes as its size says.
void RequireSanePicture(const Image& image, const std::string& what);

}  // namespace rw::fuzz
