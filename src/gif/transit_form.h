#pragma once

#include <QDialog>

namespace rw::ui {

// "Transition effect (sample)": renders the chosen effect between two sample
// pictures and plays the 11 steps in a loop.
class TTransitForm : public QDialog {
    Q_OBJECT
public:
    explicit TTransitForm(QWidget* parent = nullptr);
};

}  // namespace rw::ui
