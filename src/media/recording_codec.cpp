/*
 * Gives each recording codec its list text and collects the codecs the linked FFmpeg can encode,
 * looking each one up by the encoder name from recording_encoder_names.h.
 */
#include "media/recording_codec.h"

#include "media/recording_encoder_names.h"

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
    // A value outside the enumerators gets no text.
    return {};
}

std::vector<RecordingCodec> AvailableRecordingCodecs() {
    std::vector<RecordingCodec> codecs;
    for (const RecordingCodec codec :
         {RecordingCodec::MsVideo1, RecordingCodec::MotionJpeg, RecordingCodec::Mpeg4Part2,
          RecordingCodec::H264, RecordingCodec::Uncompressed}) {
        // The fixed list order is kept; a codec without an encoder in this FFmpeg build is
        // skipped.
        if (avcodec_find_encoder_by_name(EncoderName(codec)) != nullptr) {
            codecs.push_back(codec);
        }
    }
    return codecs;
}

}  // namespace rw::media
