#pragma once

#include <QWidget>

#include "core/image/image.h"

namespace rw::ui {

// The GIF page's frame view: the composed canvas drawn unscaled from the
// top-left corner, so a point in the view is a pixel of the canvas.
class GifFrameView : public QWidget {
    Q_OBJECT
public:
    explicit GifFrameView(QWidget* parent = nullptr);

    // Shows `canvas` and takes its size.
    void setCanvas(Image canvas);
    const Image& canvas() const { return canvas_; }

signals:
    void mousePressed(QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Image canvas_;
};

}  // namespace rw::ui
