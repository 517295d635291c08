#pragma once

#include <QColor>
#include <QWidget>

namespace rw::ui {

// A round indicator lamp: steady in one colour, or blinking between two as
// its owner toggles it.
class BlinkingLed : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDiameter = 14;

    explicit BlinkingLed(QWidget* parent = nullptr);

    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);
    QSize sizeHint() const override { return {kDiameter + 2, kDiameter + 2}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_{0, 200, 0};
};

}  // namespace rw::ui
