#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "app/handler.h"
#include "core/error.h"
#include "scripted_user_dialogs.h"

namespace rw::test {
namespace {

class ThrowingWidget : public QWidget {
protected:
    void mousePressEvent(QMouseEvent*) override { throw Error("The widget failed"); }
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
    QTest::mouseClick(&widget, Qt::LeftButton);
    EXPECT_EQ(dialogs.errors.last(), "The widget failed");
}

}  // namespace
}  // namespace rw::test
