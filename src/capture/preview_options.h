#pragma once

namespace rw::ui {

// How the capture window shows the live picture.
struct PreviewOptions {
    bool fitToView = true;      // scale the picture into the view, else show it 1:1
    bool smoothScaling = true;  // filter when scaling, else nearest pixel
    int previewIntervalMs = 60;
    friend bool operator==(const PreviewOptions&, const PreviewOptions&) = default;
};

}  // namespace rw::ui
