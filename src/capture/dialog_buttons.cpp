/*
 * Creates an OK/Cancel button box owned by the dialog, with fixed object names and English texts,
 * wired to the dialog's accept and reject slots.
 */
#include "capture/dialog_buttons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace rw::ui {

QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // The fixed text replaces the style's own label, so the button reads the same on every
    // platform.
    ok->setObjectName("OK");
    ok->setText("OK");
    ok->setDefault(true);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName("Cancel");
    cancel->setText("Cancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace rw::ui
