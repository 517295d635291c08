#include "gif/series_dialog.h"

namespace rw::ui {

TForm22::TForm22(QWidget* parent) : QDialog(parent) {
    setObjectName("Form22");
    setWindowTitle("Add an images series");
}

QStringList TForm22::chosenFiles() const {
    return {};
}

void TForm22::clearChosen() {}

}  // namespace rw::ui
