#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "core/base/error.h"
#include "scripted_user_dialogs.h"
#include "ui/handler.h"

namespace rw::test {
namespace {

// Throws from an event of its own: an input event would unwind through the
// toolkit's own event translation, which is not built to be unwound through.
class ThrowingWidget : public QWidget {
public:
    static constexpr QEvent::Type kFail = QEvent::User;

protected:
    void customEvent(QEvent* event) override {
        if (event->type() == kFail) {
            throw Error("The widget failed");
        }
    }
};

TEST(ApplicationTest, AnErrorEndingAHandlerIsShownAndTheProgramGoesOn) {
    ScriptedUserDialogs dialogs;

    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, &button, ui::Handler([&clicks] {
        if (++clicks == 1) {
            throw Error("Cannot write the file /x/0.zek: No space left on device");
        }
    }));
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(dialogs.errors,
              QStringList({"Cannot write the file /x/0.zek: No space left on device"}));

    // Anything that escapes an event handler is caught by the application object.
    ThrowingWidget widget;
    QEvent fail(ThrowingWidget::kFail);
    QApplication::sendEvent(&widget, &fail);
    EXPECT_EQ(dialogs.errors.last(), "The widget failed");
}

}  // namespace
}  // namespace rw::test
