#pragma once

#include <QPointF>
#include <QWidget>

#include "core/image/image.h"

namespace rw::ui {

// A picture on grey at a zoom the wheel changes, scrolled by dragging. The
// picture's point `scroll()` is at the view's top left corner; a picture
// smaller than the view at that zoom is centred instead.
class PreviewView : public QWidget {
    Q_OBJECT
public:
    explicit PreviewView(QWidget* parent = nullptr);

    void setPicture(Image picture);
    const Image& picture() const { return picture_; }

    // Zoom in percent and scroll position; both are kept within bounds.
    double zoom() const { return zoom_; }
    QPointF scroll() const { return scroll_; }
    void setView(double zoom, QPointF scroll);
    // The zoom that shows the whole picture, at most 100, from the top left.
    void fit();

signals:
    // The user or the program changed the zoom or the scroll position.
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointF clampedScroll(QPointF scroll) const;

    Image picture_;
    double zoom_ = 100;
    QPointF scroll_;
    QPointF dragStart_;
    QPointF dragScroll_;
};

}  // namespace rw::ui
