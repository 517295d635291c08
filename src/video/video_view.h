#pragma once

#include <QImage>
#include <QWidget>

#include "core/display_adjustment.h"
#include "core/image.h"

namespace rw::ui {

// The picture of the "Video" window: the current frame at a zoom, centred on
// grey, drawn through the display adjustment. The frame itself is never changed.
class VideoView : public QWidget {
    Q_OBJECT
public:
    explicit VideoView(QWidget* parent = nullptr);

    void setFrame(Image frame);
    const Image& frame() const { return frame_; }

    // Zoom in percent.
    void setZoom(double percent);
    double zoom() const { return zoom_; }
    // The zoom that shows the whole frame in the view, keeping its aspect; 100 without a frame.
    double fitZoom() const;

    void setAdjustment(const DisplayAdjustment& adjustment);
    const DisplayAdjustment& adjustment() const { return adjustment_; }

    // The frame as it is drawn (adjusted), for tests and screenshots.
    QImage drawnFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Image frame_;
    DisplayAdjustment adjustment_;
    mutable Image adjusted_;
    mutable bool adjustedValid_ = false;
    double zoom_ = 100;
};

}  // namespace rw::ui
