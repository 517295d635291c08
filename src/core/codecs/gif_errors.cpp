/*
 * Turns giflib decoder error codes into readers' refusals, each with a user-facing reason;
 * CheckGif applies this to any giflib call's result.
 */
#include "core/codecs/gif_errors.h"

#include "core/codecs/reader_support.h"

namespace rw::readers {

[[noreturn]] void RefuseGif(int code) {
    // A failed read and an early end are both reported as truncation; any unlisted code is
    // reported as damage.
    switch (code) {
        case D_GIF_ERR_READ_FAILED:
        case D_GIF_ERR_EOF_TOO_SOON:
            RefuseTruncated();
        case D_GIF_ERR_NOT_GIF_FILE:
            Refuse("it is not a GIF file");
        case D_GIF_ERR_NOT_ENOUGH_MEM:
            Refuse("there is not enough memory");
        default:
            Refuse("the file is damaged");
    }
}

// Only GIF_ERROR causes a refusal; any other result passes.
void CheckGif(GifFileType* gif, int result) {
    if (result == GIF_ERROR) {
        RefuseGif(gif->Error);
    }
}

}  // namespace rw::readers
