// Chooses the picture reader by the file's extension and gives every failure
// the same words. The readers themselves are in the *_reader.cpp files.
#include "core/codecs/image_readers.h"

#include <array>
#include <new>
#include <string>

#include "core/base/error.h"
#include "core/base/file_extension.h"
#include "core/codecs/picture_decoders.h"
#include "core/codecs/reader_support.h"

namespace rw {
namespace {

// Each extension is compared with the output of LowerCaseExtension, so entries must be lower case
// and keep their dot.
struct Reader {
    std::string_view extension;
    Image (*decode)(readers::ByteSpan);
};

constexpr std::array kReaders = {
    Reader{".jpg", readers::DecodeJpeg},  Reader{".jpeg", readers::DecodeJpeg},
    Reader{".jpe", readers::DecodeJpeg},  Reader{".gif", readers::DecodeGif},
    Reader{".tif", readers::DecodeTiff},  Reader{".tiff", readers::DecodeTiff},
    Reader{".pcx", readers::DecodePcx},   Reader{".png", readers::DecodePng},
    Reader{".bmp", readers::DecodeBmp},   Reader{".dib", readers::DecodeBmp},
    Reader{".rle", readers::DecodeBmp},   Reader{".ico", readers::DecodeIco},
    Reader{".cur", readers::DecodeIco},   Reader{".tga", readers::DecodeTga},
    Reader{".wbmp", readers::DecodeWbmp},
};

// Built at compile time into static storage, so the span that ImageReaderExtensions returns stays
// valid for the whole run and lists extensions in kReaders order.
constexpr auto kExtensions = [] {
    std::array<std::string_view, kReaders.size()> extensions;
    for (std::size_t i = 0; i < kReaders.size(); ++i) {
        extensions[i] = kReaders[i].extension;
    }
    return extensions;
}();

// Wraps every reason with CannotReadText so all failures read alike; being noreturn lets each
// catch branch below end without a return.
[[noreturn]] void fail(const std::filesystem::path& path, const std::string& reason) {
    throw Error(readers::CannotReadText(path, reason));
}

}  // namespace

std::span<const std::string_view> ImageReaderExtensions() {
    return kExtensions;
}

Image ReadImageFile(const std::filesystem::path& path) {
    const std::string ext = LowerCaseExtension(path);
    const Reader* reader = nullptr;
    // The loop does not stop at a match; each extension appears once in kReaders, so at most one
    // entry matches.
    for (const Reader& r : kReaders) {
        if (r.extension == ext) {
            reader = &r;
        }
    }
    if (reader == nullptr) {
        if (ext == ".wmf" || ext == ".emf") {
            // No maintained library reads them, and they are drawings, not pictures.
            fail(path, "Windows metafiles (.wmf, .emf) are not supported.");
        }
        if (ext.empty()) {
            fail(path, "a file without an extension is not supported");
        }
        // Uses the extension as the path spells it, so "photo.XYZ" gives "the file type .XYZ is
        // not supported", while ".WMF" already matched the metafile check through the lower-cased
        // ext.
        fail(path, "the file type " + path.extension().string() + " is not supported");
    }
    // The whole file is read before decoding, and the bytes outlive the decode call.
    try {
        const std::vector<std::uint8_t> bytes = readers::ReadWholeFile(path);
        return reader->decode(bytes);
    } catch (const readers::BadImage& e) {
        fail(path, e.what());
    } catch (const Error& e) {  // from Image: no memory for the declared size
        fail(path, e.what());
    } catch (const std::bad_alloc&) {
        fail(path, "there is not enough memory");
    }
}

}  // namespace rw
