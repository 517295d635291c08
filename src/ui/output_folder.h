#pragma once

#include <QString>

namespace rw::ui {

// Asks whether a missing output folder is to be made and makes it (one level)
// on Yes. Returns true when the folder exists or was made, false when the user
// declined. A folder that cannot be made returns true: the first write into
// it fails with a message naming the file.
bool OfferToCreateFolder(const QString& directory);

}  // namespace rw::ui
