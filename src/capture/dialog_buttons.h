#pragma once

class QDialog;
class QDialogButtonBox;

namespace rw::ui {

// The OK and Cancel buttons of a dialog ("OK", "Cancel"): OK is the default
// button, so Enter accepts, and Cancel rejects, as Escape does.
QDialogButtonBox* MakeOkCancelButtons(QDialog* dialog);

}  // namespace rw::ui
