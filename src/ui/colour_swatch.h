#pragma once

#include <QFrame>

#include "core/image/rgb.h"

namespace rw::ui {

// A colour swatch the user clicks (or double-clicks) to choose another colour.
class ColourSwatch : public QFrame {
    Q_OBJECT
public:
    explicit ColourSwatch(QWidget* parent = nullptr);

    void setColour(Rgb colour);
    Rgb colour() const { return colour_; }

signals:
    void clicked();
    void doubleClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Rgb colour_;
};

}  // namespace rw::ui
