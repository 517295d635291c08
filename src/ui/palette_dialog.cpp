/*
 * Builds the palette chooser: one checkable tool button per palette entry, coloured by a style
 * sheet and laid in a grid, with a Cancel button below. A swatch click stores its colour in
 * chosen_ and accepts; Cancel rejects and leaves chosen_ empty, which is how a caller tells a
 * cancel from a choice.
 */
#include "ui/palette_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace rw::ui {
namespace {

constexpr int kColumns = 16;
constexpr int kSwatchSize = 18;

}  // namespace

PaletteDialog::PaletteDialog(const QList<QColor>& palette, const QColor& initial, QWidget* parent)
    : QDialog(parent) {
    setObjectName("PaletteDialog");
    setWindowTitle("Palette");
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    for (int i = 0; i < palette.size(); ++i) {
        const QColor colour = palette[i];
        auto* swatch = new QToolButton(this);
        swatch->setFixedSize(kSwatchSize, kSwatchSize);
        swatch->setAutoRaise(false);
        swatch->setCheckable(true);
        // Every entry equal to initial is checked, so a palette with a repeated colour marks each
        // copy.
        swatch->setChecked(colour == initial);
        swatch->setToolTip(QStringLiteral("%1: %2, %3, %4")
                               .arg(i)
                               .arg(colour.red())
                               .arg(colour.green())
                               .arg(colour.blue()));
        swatch->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border: 1px solid #808080; }"
                           "QToolButton:checked { border: 2px solid palette(highlight); }")
                .arg(colour.name()));
        // chosen_ is set before accept(), so it is already filled when exec() returns.
        connect(swatch, &QToolButton::clicked, this, [this, colour] {
            chosen_ = colour;
            accept();
        });
        // Entry i sits at row i / 16 and column i % 16: entry 37 goes to row 2, column 5.
        grid->addWidget(swatch, i / kColumns, i % kColumns);
        swatches_ << swatch;
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText("Cancel");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // SetFixedSize sizes the dialog to its contents, so the window cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QAbstractButton* PaletteDialog::swatch(int index) const {
    // value() yields nullptr for an index outside the list.
    return swatches_.value(index);
}

}  // namespace rw::ui
