#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

namespace rw::ui {

// Fills `filters` with the picture pickers' file types, "All graphics"
// first, each entry holding its masks ("*.png") as its data.
void AddImageFilters(QComboBox& filters);
// The masks of the file type chosen in a list filled by AddImageFilters.
QStringList ChosenMasks(const QComboBox& filters);

// The files (not folders; hidden ones too) of `folder` whose names match one
// of `masks`, sorted by name ignoring case: "img10.png" before "img2.png".
// Masks match ignoring case, so "*.png" also lists "B.PNG".
QStringList FilesInFolder(const QString& folder, const QStringList& masks);

// folder + "/" + name, with one trailing "/" of the folder dropped first, so
// the root gives "/a.png".
QString JoinFolderAndFile(const QString& folder, const QString& name);

}  // namespace rw::ui
