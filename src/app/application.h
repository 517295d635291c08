#pragma once

#include <QApplication>

namespace rw::ui {

// The application object. An exception that escapes an event handler ends up
// here; its message is shown and the program goes on.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace rw::ui
