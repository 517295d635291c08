#pragma once

#include <optional>

#include "core/frames/frame_store.h"
#include "core/image/image.h"
#include "core/image/rgb.h"
#include "core/ops/crop_flip.h"
#include "core/ops/resample_image.h"

namespace rw {

// The editor's operations in the order of its "Option:" list.
enum class EditOption { Resize, Crop, Rotate, Flip, Color, Contrast, Brightness, Rgb, Hsv, Hsl };

enum class RotateChoice { None, Clockwise, Counterclockwise, HalfTurn, Custom };

// Every value the editor's sheets hold; only the one `option` names is used.
struct EditOperation {
    EditOption option = EditOption::Resize;
    int width = 1;
    int height = 1;
    ResampleFilter filter = ResampleFilter::None;
    int cropLeft = 0;
    int cropTop = 0;
    int cropWidth = 0;
    int cropHeight = 0;
    RotateChoice rotate = RotateChoice::None;
    int customAngle = 0;
    bool antialias = false;  // custom angles only: quarter turns never blend
    std::optional<FlipDirection> flip;
    bool autoEqualize = false;
    bool negative = false;
    int contrast = 0;
    int brightness = 0;
    int red = 0, green = 0, blue = 0;
    int hsvHue = 0, hsvSaturation = 0, hsvValue = 0;
    int hslHue = 0, hslSaturation = 0, hslLightness = 0;
};

// Runs the operation `op.option` names on `image`. `background` fills what a
// rotation leaves uncovered. A crop with a zero side changes nothing.
void ApplyEdit(Image& image, const EditOperation& op, Rgb background);

// The Width and Height fields of the Resize sheet.
struct ResizeFields {
    int width = 0;
    int height = 0;
    friend bool operator==(const ResizeFields&, const ResizeFields&) = default;
};

enum class ResizeSide { Width, Height };

// The fields after the user changed side `changed`. Keeping the aspect of the
// loaded frame, the other side follows (rounded to the nearest, halves to
// even); the side the user changed stays as typed, so every keystroke of a
// number leaves what was typed so far. Nothing follows while either field is 0.
ResizeFields ApplyAspectRule(ResizeFields fields, ResizeSide changed, int loadedWidth,
                             int loadedHeight, bool keepAspect);

// Writes `image` over the file of frame `index` (a complete new file or the
// old one, never half of either) and gives the frame its new thumbnail.
// Throws rw::Error when the file cannot be written; the frame is unchanged then.
void RewriteFrame(FrameStore& store, int index, const Image& image, int dpi);

}  // namespace rw
