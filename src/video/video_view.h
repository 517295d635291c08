#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>

#include "core/image/image.h"
#include "core/ops/display_adjustment.h"

namespace rw::ui {

// The picture of the "Video" window: the current frame at a zoom, drawn through
// the display adjustment. A picture smaller than the view is centred on grey;
// one larger gets scroll bars and can be dragged to pan. The frame itself is
// never changed.
class VideoView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit VideoView(QWidget* parent = nullptr);

    void setFrame(Image frame);
    const Image& frame() const { return frame_; }

    // Zoom in percent. The point of the picture in the middle of the view stays there.
    void setZoom(double percent);
    double zoom() const { return zoom_; }
    // The zoom that shows the whole frame in the view (without scroll bars),
    // keeping its aspect; 100 without a frame.
    double fitZoom() const;

    void setAdjustment(const DisplayAdjustment& adjustment);
    const DisplayAdjustment& adjustment() const { return adjustment_; }

    // The frame as it is drawn (adjusted), for tests and screenshots.
    QImage drawnFrame() const;
    // Where the zoomed picture lies in the viewport's coordinates.
    QRectF pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSizeF zoomedSize() const;
    // Sets the scroll ranges for the zoomed picture and puts the picture point
    // `centre_` in the middle of the view.
    void updateScrollBars();
    // The picture point in the middle of the view, as fractions of its size.
    QPointF centreFraction() const;
    bool pannable() const;
    void updateCursor();

    Image frame_;
    DisplayAdjustment adjustment_;
    mutable Image adjusted_;
    mutable bool adjustedValid_ = false;
    double zoom_ = 100;
    // What the user looks at: kept through zooming and resizing, changed by scrolling.
    QPointF centre_{0.5, 0.5};
    bool settingBars_ = false;
    bool dragging_ = false;
    QPoint dragFrom_;
};

}  // namespace rw::ui
