#pragma once

#include <QWidget>

class QTextBrowser;

namespace rw::ui {

// The program's own help reader: the help page built into the program, shown
// in a window of its own, so help needs no desktop browser. Links within the
// page open here; links to web sites and mail open in the desktop's programs.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the page at the section `anchor` (the top when empty) and brings
    // the window to the front.
    void showSection(const QString& anchor = {});

    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_ = nullptr;
};

}  // namespace rw::ui
