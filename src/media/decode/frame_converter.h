#pragma once

#include "core/image/image.h"
#include "media/base/ffmpeg_handles.h"

namespace rw::media {

// Turns decoded pictures into 24-bit Images, keeping the scaler between calls.
// Honours the colour matrix and the value range the frame states; frames that
// state none get the matrix players assume for their size.
class FrameConverter {
public:
    Image convert(const AVFrame& frame) { return convertTo(frame, frame.width, frame.height); }
    // The same scaled to width x height: a stream may change its frame size
    // midway, and its pictures keep the size it started with.
    Image convertTo(const AVFrame& frame, int width, int height);

private:
    // What the scaler was made for.
    struct Setup {
        int width = 0;
        int height = 0;
        int outWidth = 0;
        int outHeight = 0;
        AVPixelFormat format = AV_PIX_FMT_NONE;
        int matrix = -1;
        bool fullRange = false;
        bool operator==(const Setup&) const = default;
    };

    ScaleContextPtr context_;
    Setup setup_;
};

}  // namespace rw::media
