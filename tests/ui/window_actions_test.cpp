/*
 * Tests InstallWindowActions, which binds key sequences to a window: an entry naming a button
 * presses it, an entry with a function runs it, and the returned QActions carry the given object
 * names. The fixture builds a shown, active window with a Save button on Ctrl+S and a command on
 * plain C, counting clicks and runs. The tests check that keys act only while the button can be
 * pressed, that plain keys a focused control uses stay with it, and that the button's tooltip
 * gains the shortcut text while its own hint is left unchanged.
 */
#include "ui/window_actions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>

namespace rw::ui {
namespace {

class WindowActionsTest : public testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window_);
        button_ = new QPushButton("Save", &window_);
        button_->setToolTip("Saves the frames");
        edit_ = new QLineEdit(&window_);
        layout->addWidget(button_);
        layout->addWidget(edit_);
        // Counting clicks lets the tests tell a key that reached the button from one that was
        // dropped.
        QObject::connect(button_, &QPushButton::clicked, [this] { ++clicks_; });
        // Each entry is an object name, keys, an optional button and an optional function; Save
        // has a button and no function, Clear has a function and no button.
        actions_ = InstallWindowActions(
            window_, {{"saveAction", QKeySequence("Ctrl+S"), button_},
                      {"clearAction", QKeySequence(Qt::Key_C), nullptr, [this] { ++runs_; }}});
        window_.show();
        window_.activateWindow();
        // Every test sends keys to this window, so it must be active before they start.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    }

    QWidget window_;
    QPushButton* button_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QList<QAction*> actions_;
    int clicks_ = 0;
    int runs_ = 0;
};

// The keys press the button only while the user could press it; a plain
// letter typed into a text field stays in the field.
TEST_F(WindowActionsTest, KeysPressTheButtonOrRunTheirCommand) {
    ASSERT_EQ(actions_.size(), 2);
    EXPECT_EQ(actions_[0]->objectName(), "saveAction");
    button_->setFocus();
    QTest::keyClick(&window_, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(clicks_, 1);
    // Disabled, and then hidden, the button is one the user could not press, so Ctrl+S must leave
    // the count at 1 both times.
    button_->setEnabled(false);
    QTest::keyClick(&window_, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(clicks_, 1);
    button_->setEnabled(true);
    button_->hide();
    QTest::keyClick(&window_, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(clicks_, 1);

    button_->show();
    // A focused button does nothing with a plain C, so the key goes to the window and the command
    // runs.
    QTest::keyClick(button_, Qt::Key_C);
    EXPECT_EQ(runs_, 1);
    edit_->setFocus();
    // A text field uses a plain letter, so C is typed into it and the command does not run.
    QTest::keyClick(edit_, Qt::Key_C);
    EXPECT_EQ(runs_, 1);
    EXPECT_EQ(edit_->text(), "c");
}

// A plain key that the focused control uses stays with it; with Ctrl, or on
// a control that does nothing with it, it is the window's.
TEST(WindowActionsFocus, KeysAFocusedControlUsesStayWithIt) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton("Record", &window);
    auto* slider = new QSlider(Qt::Horizontal, &window);
    slider->setRange(0, 10);
    slider->setValue(5);
    auto* spin = new QSpinBox(&window);
    auto* combo = new QComboBox(&window);
    combo->addItems({"avi", "bmp", "cut"});
    auto* picture = new QLabel("picture", &window);
    // A label takes no focus by default; strong focus makes it a control that has focus but uses
    // no keys.
    picture->setFocusPolicy(Qt::StrongFocus);
    for (QWidget* w : std::initializer_list<QWidget*>{button, slider, spin, combo, picture}) {
        layout->addWidget(w);
    }
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QStringList ran;
    std::vector<WindowAction> table;
    // Each action records its own keys in ran, so a case can tell which action the key reached, if
    // any.
    for (const char* keys : {"Space", "Left", "Home", "C", "Ctrl+Left"}) {
        table.push_back({keys, QKeySequence(keys), nullptr, [&ran, keys] { ran << keys; }});
    }
    InstallWindowActions(window, table);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // kept is true where the focused control uses the key itself, so no action may run.
    const struct {
        QWidget* control;
        const char* keys;
        bool kept;
    } cases[] = {
        {button, "Space", true},      {button, "Left", false},  {button, "C", false},
        {slider, "Left", true},       {slider, "Home", true},   {slider, "Space", false},
        {slider, "Ctrl+Left", false}, {spin, "Left", true},     {combo, "C", true},
        {picture, "Space", false},    {picture, "Left", false}, {picture, "C", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->metaObject()->className() + std::string(" ") + c.keys);
        c.control->setFocus();
        ran.clear();
        // The first key of the sequence carries both the key and its modifiers, so Ctrl+Left is
        // sent as Left with Ctrl held.
        const QKeyCombination key = QKeySequence(c.keys)[0];
        QTest::keyClick(c.control, key.key(), key.keyboardModifiers());
        EXPECT_EQ(ran, c.kept ? QStringList() : QStringList{c.keys});
    }
    // The kept keys had their own effect: only Space on the button clicked it, Left then Home
    // moved the slider from 5 to 4 and then to its minimum 0, and C on the combo chose "cut".
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(combo->currentText(), "cut");
}

// The tooltip shows the hint of the moment with the keys after it; the hint
// itself is left as the window set it.
TEST_F(WindowActionsTest, TooltipShowsTheCurrentHintAndTheKeys) {
    for (const QString& hint :
         {QStringLiteral("Saves the frames"), QStringLiteral("Saves as PNG")}) {
        button_->setToolTip(hint);
        // A ToolTip help event at a point inside the button makes it show its tooltip, which
        // QToolTip::text then reads back.
        QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), button_->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button_, &event);
        // The shown text is the hint, a space, then the shortcut text in parentheses.
        EXPECT_EQ(QToolTip::text(), hint + " (" + ShortcutText(QKeySequence("Ctrl+S")) + ")");
        EXPECT_EQ(button_->toolTip(), hint);
    }
}

}  // namespace
}  // namespace rw::ui
