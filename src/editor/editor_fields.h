#pragma once

#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QString>

namespace rw::ui {

// The editor's number fields: a field that does not hold a whole number counts 0.
inline int FieldValue(const QLineEdit* field) {
    bool ok = false;
    const int value = field->text().toInt(&ok);
    return ok ? value : 0;
}

// Sets a field from the program without reporting it as a user change.
inline void SetField(QLineEdit* field, int value) {
    const QSignalBlocker quiet(field);
    field->setText(QString::number(value));
}

// Clears a radio button even when it is the checked one of its group.
inline void Uncheck(QRadioButton* button) {
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

}  // namespace rw::ui
