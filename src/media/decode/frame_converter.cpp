#include "media/decode/frame_converter.h"

#include <cstring>
#include <string>
#include <type_traits>

#include "core/base/error.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace rw::media {
namespace {

// The "J" formats are the plain ones at full range; the scaler wants the plain name.
AVPixelFormat WithoutFullRangeAlias(AVPixelFormat format, bool& fullRange) {
    switch (format) {
        case AV_PIX_FMT_YUVJ420P:
            fullRange = true;
            return AV_PIX_FMT_YUV420P;
        case AV_PIX_FMT_YUVJ422P:
            fullRange = true;
            return AV_PIX_FMT_YUV422P;
        case AV_PIX_FMT_YUVJ444P:
            fullRange = true;
            return AV_PIX_FMT_YUV444P;
        case AV_PIX_FMT_YUVJ440P:
            fullRange = true;
            return AV_PIX_FMT_YUV440P;
        case AV_PIX_FMT_YUVJ411P:
            fullRange = true;
            return AV_PIX_FMT_YUV411P;
        default:
            return format;
    }
}

// A colour field's number as the stream wrote it: decoders copy the stream's
// value into the enum unchecked, so it may be none of the enum's names, and
// reading it through the enum type would be undefined.
template <typename Enum>
std::underlying_type_t<Enum> RawValue(const Enum& field) {
    std::underlying_type_t<Enum> value;
    std::memcpy(&value, &field, sizeof value);
    return value;
}

int ScaleMatrix(const AVFrame& frame) {
    switch (RawValue(frame.colorspace)) {
        case AVCOL_SPC_BT709:
            return SWS_CS_ITU709;
        case AVCOL_SPC_FCC:
            return SWS_CS_FCC;
        case AVCOL_SPC_SMPTE240M:
            return SWS_CS_SMPTE240M;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL:
            return SWS_CS_BT2020;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M:
            return SWS_CS_ITU601;
        default:
            return frame.height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

}  // namespace

Image FrameConverter::convertTo(const AVFrame& frame, int width, int height) {
    Image image(width, height);
    if (image.isEmpty() || frame.width <= 0 || frame.height <= 0) {
        return image;
    }
    Setup setup{frame.width,
                frame.height,
                width,
                height,
                static_cast<AVPixelFormat>(frame.format),
                ScaleMatrix(frame),
                RawValue(frame.color_range) == AVCOL_RANGE_JPEG};
    setup.format = WithoutFullRangeAlias(setup.format, setup.fullRange);
    if (!context_ || !(setup == setup_)) {
        // Accurate rounding also keeps the scaler off its fast YUV-to-RGB path,
        // which converts rows in groups of 8 pixels: for other widths it leaves
        // the last pixels of a row out or writes past the end of the picture.
        // Chroma is not interpolated across (SWS_FULL_CHR_H_INT): that would
        // triple the time, 4 to 12 ms for a 1080p frame.
        constexpr int kFlags = SWS_BILINEAR | SWS_ACCURATE_RND;
        context_.reset(sws_getContext(setup.width, setup.height, setup.format, setup.outWidth,
                                      setup.outHeight, AV_PIX_FMT_BGR24, kFlags, nullptr, nullptr,
                                      nullptr));
        setup_ = Setup{};
        if (!context_) {
            const char* name = av_get_pix_fmt_name(setup.format);
            throw Error("Cannot convert a video frame of pixel format " +
                        std::string(name != nullptr ? name : "unknown") + " to a picture");
        }
        // Fails, harmlessly, for sources that are not YUV.
        sws_setColorspaceDetails(context_.get(), sws_getCoefficients(setup.matrix),
                                 setup.fullRange ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                                 1 << 16, 1 << 16);
        setup_ = setup;
    }
    std::uint8_t* const target[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int targetStride[4] = {static_cast<int>(image.stride()), 0, 0, 0};
    sws_scale(context_.get(), frame.data, frame.linesize, 0, frame.height, target, targetStride);
    return image;
}

}  // namespace rw::media
