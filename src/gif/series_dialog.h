#pragma once

#include <QDialog>
#include <QStringList>

namespace rw::ui {

// "Add an images series": browse folders, pick image files into an ordered
// list. Made once and kept, so the folder, the filter and a list not yet
// added stay between openings.
class TForm22 : public QDialog {
    Q_OBJECT
public:
    explicit TForm22(QWidget* parent = nullptr);

    // The chosen list: full paths, in order, duplicates allowed.
    QStringList chosenFiles() const;
    // Empties the chosen list (after the caller added it to the project).
    void clearChosen();
};

}  // namespace rw::ui
