#pragma once

#include <string_view>
#include <vector>

namespace rw::media {

// The video codecs a live recording can be written with, each in an AVI file.
enum class RecordingCodec {
    MsVideo1,      // RGB555, sides padded to multiples of 4
    MotionJpeg,    // every frame a JPEG picture
    Mpeg4Part2,    // FourCC FMP4
    H264,          // libx264, tuned to keep up with a live source
    Uncompressed,  // 24-bit BGR rows, bottom-up
};

// The text the codec's list shows ("MS Video 1", "Motion JPEG", ...).
std::string_view RecordingCodecText(RecordingCodec codec);

// FFmpeg's name of the encoder a recording codec is written with.
const char* EncoderName(RecordingCodec codec);

// The codecs this FFmpeg can encode, in the order the list shows them.
std::vector<RecordingCodec> AvailableRecordingCodecs();

}  // namespace rw::media
