#pragma once

#include <QColor>
#include <QDialog>
#include <QList>
#include <optional>

class QAbstractButton;

namespace rw::ui {

// Shows the entries of a palette as a grid of swatches, 16 to a row; clicking
// one chooses it and closes the dialog. Cancel (or Escape) chooses nothing.
class PaletteDialog : public QDialog {
    Q_OBJECT
public:
    PaletteDialog(const QList<QColor>& palette, const QColor& initial, QWidget* parent = nullptr);

    std::optional<QColor> chosen() const { return chosen_; }
    // The swatch of entry `index`, for tests.
    QAbstractButton* swatch(int index) const;

private:
    QList<QAbstractButton*> swatches_;
    std::optional<QColor> chosen_;
};

}  // namespace rw::ui
