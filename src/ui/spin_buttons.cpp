/*
 * Two auto-repeating arrow buttons that rewrite a line edit's number directly, clamped to a fixed
 * range, then emit clicked(). The field is held by reference, so it must outlive the spinner.
 */
#include "ui/spin_buttons.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace rw::ui {

SpinButtons::SpinButtons(QLineEdit& buddy, int minimum, int maximum, QWidget* parent)
    : QWidget(parent), buddy_(buddy), minimum_(minimum), maximum_(maximum) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const int delta : {1, -1}) {
        auto* arrow = new QToolButton(this);
        arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setFixedSize(16, 10);
        // Holding an arrow repeats clicked, and each repeat is one step.
        arrow->setAutoRepeat(true);
        connect(arrow, &QToolButton::clicked, this, [this, delta] { step(delta); });
        layout->addWidget(arrow);
    }
}

void SpinButtons::step(int delta) {
    bool ok = false;
    const int now = buddy_.text().toInt(&ok);
    // Text that is not a number steps from 0: an empty field with range 1..10 becomes 1 whichever
    // arrow is pressed.
    const int next = std::clamp((ok ? now : 0) + delta, minimum_, maximum_);
    {
        // The click handler speaks for the step; the field's own change handler stays quiet.
        const QSignalBlocker quiet(buddy_);
        buddy_.setText(QString::number(next));
    }
    emit clicked();
}

}  // namespace rw::ui
