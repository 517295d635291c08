#pragma once

#include "core/image/image.h"
#include "media/base/ffmpeg_handles.h"
#include "media/record/recording_codec.h"

namespace rw::media {

// One video encoder of a recording: the codec context opened for pictures of
// one size at `framesPerSecond` (time base 1/rate), and the conversion of a
// 24-bit picture into the frame it takes. Coded sides are padded where the
// codec needs it (multiples of 4 for MS Video 1, even sides for 4:2:0, rows
// of whole 4-byte words uncompressed) by repeating the last column and row
// (black for MS Video 1).
class RecordingEncoder {
public:
    // Throws rw::Error when the codec is missing or refuses the size.
    RecordingEncoder(RecordingCodec codec, int width, int height, int framesPerSecond);

    AVCodecContext& context() { return *context_; }
    // The FourCC the AVI stream carries, 0 for the muxer's own choice.
    unsigned codecTag() const { return codecTag_; }

    // Converts `picture` (of the size given) into the frame to encode, its pts
    // `slot`, and sends it. Returns FFmpeg's error code (0 on success).
    int send(const Image& picture, std::int64_t slot);
    // Sends the end of the stream.
    int flush();
    // The next packet ready, or AVERROR(EAGAIN) / AVERROR_EOF.
    int receive(AVPacket& packet);

private:
    void fill(const Image& picture);

    RecordingCodec codec_;
    int width_;
    int height_;
    unsigned codecTag_ = 0;
    CodecContextPtr context_;
    FramePtr frame_;
    ScaleContextPtr scale_;
};

}  // namespace rw::media
