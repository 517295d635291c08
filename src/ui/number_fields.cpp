/*
 * Helpers for whole-number line edits: making a validated narrow field, attaching SpinButtons to
 * it, laying the two side by side, reading and writing its number, and clearing a radio button.
 * Program writes go through SetField, and SpinButtons steps, with signals blocked, so only the
 * user's typing raises the field's own change signals.
 */
#include "ui/number_fields.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include "ui/spin_buttons.h"

namespace rw::ui {

int FieldValue(const QLineEdit* field) {
    bool ok = false;
    // toInt fails on empty or partial text, such as an emptied field, so such text reads as 0.
    const int value = field->text().toInt(&ok);
    return ok ? value : 0;
}

void SetField(QLineEdit* field, int value) {
    const QString text = QString::number(value);
    if (field->text() != text) {
        const QSignalBlocker quiet(field);
        field->setText(text);
    }
}

QLineEdit* MakeNumberField(QWidget* parent, const char* name, int minimum, int maximum, int start,
                           const QString& hint) {
    auto* field = new QLineEdit(QString::number(start), parent);
    field->setObjectName(name);
    // The validator is parented to the field and deleted with it; it limits what can be typed, but
    // a field can still be left empty.
    field->setValidator(new QIntValidator(minimum, maximum, field));
    field->setMaximumWidth(56);
    field->setToolTip(hint);
    return field;
}

SpinButtons* MakeSpinner(QWidget* parent, const char* name, QLineEdit& field, int minimum,
                         int maximum, const QString& hint) {
    auto* spinner = new SpinButtons(field, minimum, maximum, parent);
    spinner->setObjectName(name);
    spinner->setToolTip(hint);
    return spinner;
}

QHBoxLayout* FieldWithSpinner(QLineEdit* field, SpinButtons* spinner) {
    auto* box = new QHBoxLayout;
    box->setSpacing(0);
    box->addWidget(field);
    box->addWidget(spinner);
    box->addStretch();
    return box;
}

void Uncheck(QRadioButton* button) {
    // A checked button in an auto-exclusive group will not uncheck itself, so exclusivity is
    // switched off around setChecked(false).
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

}  // namespace rw::ui
