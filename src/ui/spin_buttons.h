#pragma once

#include <QWidget>

class QLineEdit;

namespace rw::ui {

// The up and down arrows beside a number field: a click steps the field's
// number by one within the range and then reports clicked().
class SpinButtons : public QWidget {
    Q_OBJECT
public:
    SpinButtons(QLineEdit& buddy, int minimum, int maximum, QWidget* parent = nullptr);

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    // One step up (+1) or down (-1), as a click on an arrow.
    void step(int delta);

signals:
    void clicked();

private:
    QLineEdit& buddy_;
    int minimum_;
    int maximum_;
};

}  // namespace rw::ui
