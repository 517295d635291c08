/*
 * Maps each recording codec to the text the codec list shows and to FFmpeg's encoder name, and
 * builds the list of codecs the linked FFmpeg can encode by looking each encoder up by that name.
 */
#include "media/record/recording_codec.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace rw::media {

std::string_view RecordingCodecText(RecordingCodec codec) {
    switch (codec) {
        case RecordingCodec::MsVideo1:
            return "MS Video 1";
        case RecordingCodec::MotionJpeg:
            return "Motion JPEG";
        case RecordingCodec::Mpeg4Part2:
            return "MPEG-4 Part 2";
        case RecordingCodec::H264:
            return "H.264";
        case RecordingCodec::Uncompressed:
            return "Uncompressed";
    }
    // Reached only for a value that is none of the enumerators; such a codec shows no text.
    return {};
}

const char* EncoderName(RecordingCodec codec) {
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

std::vector<RecordingCodec> AvailableRecordingCodecs() {
    std::vector<RecordingCodec> codecs;
    for (const RecordingCodec codec :
         {RecordingCodec::MsVideo1, RecordingCodec::MotionJpeg, RecordingCodec::Mpeg4Part2,
          RecordingCodec::H264, RecordingCodec::Uncompressed}) {
        // A codec whose encoder this FFmpeg build lacks is left out, so a build without libx264
        // lists four codecs.
        if (avcodec_find_encoder_by_name(EncoderName(codec)) != nullptr) {
            codecs.push_back(codec);
        }
    }
    return codecs;
}

}  // namespace rw::media
