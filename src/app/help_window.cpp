/*
 * Shows the help page built into the program in its own top-level window, using one QTextBrowser.
 * The constructor keeps the window title in step with the loaded page's title and lets both the
 * Close key and Escape close the window. showSection loads the page with the section as its URL
 * fragment, then shows and raises the window.
 */
#include "app/help_window.h"

#include <QKeySequence>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace rw::ui {
namespace {

const QUrl kHelpPage("qrc:/help/reelwright.html");

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("HelpWindow");
    setWindowTitle("Help");
    browser_ = new QTextBrowser(this);
    browser_->setObjectName("HelpBrowser");
    // Links whose scheme is neither qrc nor file go to the desktop.
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    connect(browser_, &QTextBrowser::sourceChanged, this,
            [this] { setWindowTitle(browser_->documentTitle()); });
    auto* close = new QShortcut(QKeySequence::Close, this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    resize(720, 640);
}

void HelpWindow::showSection(const QString& anchor) {
    QUrl page = kHelpPage;
    if (!anchor.isEmpty()) {
        page.setFragment(anchor);
    }
    browser_->setSource(page);
    if (anchor.isEmpty()) {
        // An empty anchor means the top of the page, so any scroll position left by an earlier
        // section is reset.
        browser_->verticalScrollBar()->setValue(0);
    }
    show();
    raise();
    activateWindow();
}

}  // namespace rw::ui
