#pragma once

#include <QWidget>

#include "core/image.h"

namespace rw::ui {

// Shows one picture, shrunk to fit and centred; an empty view shows nothing.
class ImageView : public QWidget {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);

    void setImage(Image image);
    void clear();
    const Image& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Image image_;
};

}  // namespace rw::ui
