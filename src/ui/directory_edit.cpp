/*
 * A line edit with a browse button beside it. browse asks UserDialogs for a folder, starting from
 * the current text, and writes the choice back with native separators.
 */
#include "ui/directory_edit.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include "ui/handler.h"
#include "ui/user_dialogs.h"

namespace rw::ui {

DirectoryEdit::DirectoryEdit(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), browse_(new QToolButton(this)) {
    browse_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse_->setToolTip(tr("Browse for a folder"));
    browse_->setAutoRaise(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(edit_, 1);
    layout->addWidget(browse_);
    // Giving focus to this widget focuses the text field.
    setFocusProxy(edit_);
    // Handler shows any exception thrown by browse instead of letting it unwind through Qt.
    connect(browse_, &QToolButton::clicked, this, Handler([this] { browse(); }));
}

QString DirectoryEdit::text() const {
    return edit_->text();
}

void DirectoryEdit::setText(const QString& text) {
    edit_->setText(text);
}

void DirectoryEdit::browse() {
    const QString folder = UserDialogs::instance().folder(tr("Output directory"), text());
    // An empty result means the dialog was cancelled, so the text is kept.
    if (!folder.isEmpty()) {
        setText(QDir::toNativeSeparators(folder));
    }
}

}  // namespace rw::ui
