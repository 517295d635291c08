#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace rw::ui {

// A folder path field with a button that opens a folder browser.
class DirectoryEdit : public QWidget {
    Q_OBJECT
public:
    explicit DirectoryEdit(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return edit_; }
    QToolButton* browseButton() const { return browse_; }

    // Lets the user pick a folder, starting at the current text.
    void browse();

private:
    QLineEdit* edit_;
    QToolButton* browse_;
};

}  // namespace rw::ui
