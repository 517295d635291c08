#pragma once

#include <filesystem>
#include <optional>

namespace rw {

struct ImageSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// The size ReadImageFile gives a picture, taken from the file's header without
// decoding the picture: for PNG, JPEG, GIF and Windows bitmap files, chosen by
// the extension as ReadImageFile chooses. Nothing for the other formats, for a
// file that cannot be read, or a header that does not tell a size a picture
// may have: the picture must then be read to know. A size given does not
// promise that the rest of the file can be read.
std::optional<ImageSize> ReadImageSize(const std::filesystem::path& path);

}  // namespace rw
