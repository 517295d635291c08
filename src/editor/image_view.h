#pragma once

#include <QScrollArea>
#include <optional>

#include "core/image/image.h"

namespace rw::ui {

// Shows one picture at a zoom, drawn from the top-left corner on grey, with
// scroll bars when it is larger than the view. With selection on, dragging
// the mouse selects a rectangle of image pixels.
class ImageView : public QScrollArea {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);

    void setImage(Image image);
    void clear();
    const Image& image() const { return image_; }
    // Repaints after the picture was changed through image().
    Image& editImage() { return image_; }
    void imageChanged();

    void setZoom(int percent);
    int zoom() const { return zoom_; }

    // Rubber-band selection by mouse; switching it off leaves the selection.
    void setSelecting(bool on) { selecting_ = on; }
    bool selecting() const { return selecting_; }
    // Image pixels, both edges included.
    const std::optional<QRect>& selection() const { return selection_; }
    void select(const QRect& pixels);
    void deselect();

    // The picture's pixel under a point of the view's canvas.
    QPoint pixelAt(QPoint canvasPoint) const;
    // The edge between pixels nearest a point of the canvas: (0, 0) is the
    // picture's top-left corner, (width, height) its bottom-right one.
    QPoint edgeAt(QPoint canvasPoint) const;
    QWidget* canvas() const { return widget(); }

signals:
    // Every mouse move over the picture, with or without a button held.
    void mouseMoved();

private:
    friend class ImageCanvas;
    void resizeCanvas();
    void pressAt(QPoint canvasPoint);
    void dragTo(QPoint canvasPoint);

    Image image_;
    int zoom_ = 100;
    bool selecting_ = false;
    // The pixel edge where the drag started.
    std::optional<QPoint> anchor_;
    std::optional<QRect> selection_;
};

}  // namespace rw::ui
