#pragma once

#include <QWidget>

#include "core/image/image.h"

namespace rw::ui {

// The live or frozen picture of a capture device, stretched to the view on a
// grey ground, smoothly or with the nearest pixels.
class CaptureView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIdleWidth = 249;
    static constexpr int kIdleHeight = 140;

    explicit CaptureView(QWidget* parent = nullptr);

    void setPicture(Image picture);
    const Image& picture() const { return picture_; }
    void setSmoothScaling(bool smooth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Image picture_;
    bool smooth_ = true;
};

}  // namespace rw::ui
