/*
 * Applies a single editor operation to a picture, keeps the Resize sheet's width and height in the
 * loaded frame's proportions, and writes an edited frame back to its file before refreshing that
 * frame's thumbnail.
 */
#include "core/frames/frame_edit.h"

#include <algorithm>
#include <cmath>

#include "core/base/atomic_file.h"
#include "core/codecs/frame_file.h"
#include "core/ops/auto_equalize.h"
#include "core/ops/colour_shifts.h"
#include "core/ops/pixel_maps.h"
#include "core/ops/rotate_image.h"

namespace rw {
namespace {

constexpr int kMaxResizeField = 9999;

int ScaledSide(int side, int from, int to) {
    // Rounds to the nearest, halves to even in the default rounding mode: 1000 wide on a 1920 x
    // 1080 frame gives 562.5, so 562; the result is kept within 0..9999.
    const double scaled = std::nearbyint(static_cast<double>(side) / from * to);
    return static_cast<int>(std::clamp(scaled, 0.0, static_cast<double>(kMaxResizeField)));
}

}  // namespace

void ApplyEdit(Image& image, const EditOperation& op, Rgb background) {
    switch (op.option) {
        case EditOption::Resize:
            image = ResampleImage(image, op.width, op.height, op.filter);
            break;
        case EditOption::Crop:
            if (op.cropWidth != 0 && op.cropHeight != 0) {
                image = CropImage(image, op.cropLeft, op.cropTop, op.cropWidth, op.cropHeight);
            }
            break;
        case EditOption::Rotate:
            switch (op.rotate) {
                case RotateChoice::None:
                    break;
                // The quarter turns pass fixed angles with antialias off; only Custom uses
                // op.customAngle and op.antialias.
                case RotateChoice::Clockwise:
                    image = RotateImage(image, 270, false, background);
                    break;
                case RotateChoice::Counterclockwise:
                    image = RotateImage(image, 90, false, background);
                    break;
                case RotateChoice::HalfTurn:
                    image = RotateImage(image, 180, false, background);
                    break;
                case RotateChoice::Custom:
                    image = RotateImage(image, op.customAngle, op.antialias, background);
                    break;
            }
            break;
        case EditOption::Flip:
            if (op.flip) {
                image = FlipImage(image, *op.flip);
            }
            break;
        case EditOption::Color:
            // Equalizing runs before the negative, so the negative inverts the equalized picture.
            if (op.autoEqualize) {
                AutoEqualize(image);
            }
            if (op.negative) {
                NegativeImage(image);
            }
            break;
        case EditOption::Contrast:
            ContrastImage(image, op.contrast);
            break;
        case EditOption::Brightness:
            // Brightness is the same shift on all three channels.
            ShiftRGB(image, op.brightness, op.brightness, op.brightness);
            break;
        case EditOption::Rgb:
            ShiftRGB(image, op.red, op.green, op.blue);
            break;
        case EditOption::Hsv:
            ShiftHSV(image, op.hsvHue, op.hsvSaturation, op.hsvValue);
            break;
        case EditOption::Hsl:
            ShiftHSL(image, op.hslHue, op.hslSaturation, op.hslLightness);
            break;
    }
}

ResizeFields ApplyAspectRule(ResizeFields fields, ResizeSide changed, int loadedWidth,
                             int loadedHeight, bool keepAspect) {
    // Unchanged when the aspect is not kept, no frame size is known, or either field is 0, so
    // clearing a field to retype it never sets the other to 0.
    if (!keepAspect || loadedWidth <= 0 || loadedHeight <= 0 || fields.width == 0 ||
        fields.height == 0) {
        return fields;
    }
    if (changed == ResizeSide::Width) {
        // Example: typing width 640 for a 1920 x 1080 frame sets height 360.
        fields.height = ScaledSide(fields.width, loadedWidth, loadedHeight);
    } else {
        fields.width = ScaledSide(fields.height, loadedHeight, loadedWidth);
    }
    return fields;
}

void RewriteFrame(FrameStore& store, int index, const Image& image, int dpi) {
    WriteFileAtomically(store.frameFile(index), [&](const std::filesystem::path& temporary) {
        WriteFrameFile(temporary, image, dpi);
    });
    // Reached only if the atomic write returned, so a failed write leaves the old thumbnail.
    store.updateThumbnail(index, image);
}

}  // namespace rw
