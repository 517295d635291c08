#pragma once

#include <QString>

class QHBoxLayout;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace rw::ui {

class SpinButtons;

// A whole-number field: a field that does not hold a whole number counts 0.
int FieldValue(const QLineEdit* field);
// Sets a field from the program without reporting it as a user change; a
// field already showing the number is left alone, cursor and all.
void SetField(QLineEdit* field, int value);

// A narrow field taking whole numbers from minimum to maximum.
QLineEdit* MakeNumberField(QWidget* parent, const char* name, int minimum, int maximum, int start,
                           const QString& hint = {});
// The arrows stepping `field` within minimum to maximum.
SpinButtons* MakeSpinner(QWidget* parent, const char* name, QLineEdit& field, int minimum,
                         int maximum, const QString& hint = {});
// The field with its arrows right beside it.
QHBoxLayout* FieldWithSpinner(QLineEdit* field, SpinButtons* spinner);

// Clears a radio button even when it is the checked one of its group.
void Uncheck(QRadioButton* button);

}  // namespace rw::ui
