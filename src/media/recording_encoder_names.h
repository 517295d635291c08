#pragma once

#include "media/recording_codec.h"

namespace rw::media {

// FFmpeg's name of the encoder a recording codec is written with.
inline const char* EncoderName(RecordingCodec codec) {
    switch (codec) {
        case RecordingCodec::MsVideo1:
            return "msvideo1";
        case RecordingCodec::MotionJpeg:
            return "mjpeg";
        case RecordingCodec::Mpeg4Part2:
            return "mpeg4";
        case RecordingCodec::H264:
            return "libx264";
        case RecordingCodec::Uncompressed:
            return "rawvideo";
    }
    return "";
}

}  // namespace rw::media
