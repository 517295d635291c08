#pragma once

// giflib's errors as the readers' BadImage.

#include <gif_lib.h>

namespace rw::readers {

// Throws BadImage with the reason for giflib's error `code`.
[[noreturn]] void RefuseGif(int code);
// RefuseGif(gif->Error) when `result` is GIF_ERROR.
void CheckGif(GifFileType* gif, int result);

}  // namespace rw::readers
