#include "gif/transit_form.h"

namespace rw::ui {

TTransitForm::TTransitForm(QWidget* parent) : QDialog(parent) {
    setObjectName("TransitForm");
    setWindowTitle("Transition effect (sample)");
}

}  // namespace rw::ui
