// The capture window's device dialogs, against the test pattern source and a
// fake device with what the test source lacks.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "capture/compression_dialog.h"
#include "capture/display_dialog.h"
#include "capture/format_dialog.h"
#include "capture/source_dialog.h"
#include "core/base/error.h"
#include "media/capture/test_capture_sources.h"
#include "qt_printers.h"
#include "scripted_user_dialogs.h"

namespace rw::ui {
namespace {

using media::CaptureControl;
using media::FrameSize;
using Sent = std::vector<std::pair<std::uint32_t, std::int64_t>>;

// These ids name the fake camera's controls, and through ControlName they also name the widget the
// source dialog builds for each control, so a test can find a row by id.
constexpr std::uint32_t kZoom = 10;
constexpr std::uint32_t kAutoFocus = 11;
constexpr std::uint32_t kPowerLine = 12;
constexpr std::uint32_t kExposure = 13;

// Builds an Integer control from its range, step, default and current value; for example
// Integer(kZoom, "Zoom", 0, 100, 5, 50, 20) gives a slider range of 0 to 100 in steps of 5, a
// default of 50 and a current value of 20.
CaptureControl Integer(std::uint32_t id, const char* name, std::int64_t min, std::int64_t max,
                       std::int64_t step, std::int64_t byDefault, std::int64_t value) {
    CaptureControl c;
    c.id = id;
    c.name = name;
    c.kind = CaptureControl::Kind::Integer;
    c.minimum = min;
    c.maximum = max;
    c.step = step;
    c.defaultValue = byDefault;
    c.value = value;
    return c;
}

// A camera with a control of every kind, the sizes of its formats given by
// the test, and the controls named in `refused` refusing every value.
class FakeDevice final : public media::CaptureDevice {
public:
    // The fields are public so that each test can set up or inspect the camera directly;
    // controls() and formats() return copies of these lists.
    std::vector<CaptureControl> controlList;
    std::vector<media::CaptureFormat> formatList;
    FrameSize current{640, 480};
    // Ids in this set make setControl throw after recording the call, leaving the stored value as
    // it was.
    std::set<std::uint32_t> refused;
    Sent sent;  // every setControl call, in order

    // In every control of the full camera the default differs from the current value, so pressing
    // Defaults changes each row, and Exposure is refused from the start so that a refusal can be
    // seen among successes.
    static std::unique_ptr<FakeDevice> Full() {
        auto device = std::make_unique<FakeDevice>();
        device->controlList.push_back(Integer(kZoom, "Zoom", 0, 100, 5, 50, 20));
        CaptureControl focus;
        focus.id = kAutoFocus;
        focus.name = "Auto focus";
        focus.kind = CaptureControl::Kind::Boolean;
        focus.maximum = 1;
        focus.defaultValue = 1;
        focus.value = 0;
        device->controlList.push_back(focus);
        CaptureControl power;
        power.id = kPowerLine;
        power.name = "Power line frequency";
        power.kind = CaptureControl::Kind::Menu;
        power.maximum = 3;
        power.defaultValue = 1;
        power.value = 0;
        // The menu values are 0, 1 and 3, so the combo box's third entry (index 2) stands for
        // value 3; the tests use this to check that the dialog sends the entry's value and not its
        // index.
        power.menu = {{0, "Off"}, {1, "50 Hz"}, {3, "60 Hz"}};  // a gap, as drivers leave
        device->controlList.push_back(power);
        device->controlList.push_back(Integer(kExposure, "Exposure", 1, 500, 1, 100, 250));
        device->refused = {kExposure};

        // YUYV lists two sizes, MJPG offers only a range from 160 x 120 to 1280 x 960 in steps of
        // 16 x 8, and GREY offers no size at all.
        device->formatList = {
            {1, "YUYV", "YUYV 4:2:2", {{{320, 240}, {640, 480}}, {}}},
            {2,
             "MJPG",
             "Motion-JPEG",
             {{}, media::FrameSizeRange{{160, 120}, {1280, 960}, {16, 8}}}},
            {3, "GREY", "8-bit Greyscale", {}},
        };
        // 800 x 600 is not in YUYV's list but lies on MJPG's steps (160 + 40 x 16 = 800, 120 + 60
        // x 8 = 600), so the format dialog should preselect MJPG.
        device->current = {800, 600};
        return device;
    }

    // Reads the stored value of one control; an unknown id throws through find.
    std::int64_t value(std::uint32_t id) const { return find(id).value; }

    std::string name() const override { return "Fake camera 1.0"; }
    std::vector<media::CaptureFormat> formats() const override { return formatList; }
    std::vector<std::string> inputs() const override { return {"Camera"}; }
    int currentInput() const override { return 0; }
    void selectInput(int) override {}
    FrameSize size() const override { return current; }
    // Takes any wanted size as it is and reports it back as the size now in use.
    FrameSize setSize(FrameSize wanted) override { return current = wanted; }
    std::vector<CaptureControl> controls() const override { return controlList; }
    // The call is recorded before the refusal check, so `sent` lists refused attempts too; the
    // thrown message, such as "The camera refuses Exposure 100.", is the text the dialog tests
    // expect to see reported.
    void setControl(std::uint32_t id, std::int64_t value) override {
        sent.emplace_back(id, value);
        if (refused.contains(id)) {
            throw Error("The camera refuses " + find(id).name + " " + std::to_string(value) + ".");
        }
        find(id).value = value;
    }
    void start(FrameCallback, ErrorCallback) override {}
    void stop() override {}

private:
    // Linear search by id that throws Error when no control matches; the non-const overload reuses
    // it and casts constness away, which is sound because it is only called on a non-const object.
    const CaptureControl& find(std::uint32_t id) const {
        for (const CaptureControl& c : controlList) {
            if (c.id == id) {
                return c;
            }
        }
        throw Error("no control " + std::to_string(id));
    }
    CaptureControl& find(std::uint32_t id) {
        return const_cast<CaptureControl&>(std::as_const(*this).find(id));
    }
};

// Finds a child widget by object name and records a failed expectation naming it when there is
// none; it still returns null in that case, so callers assert before use.
template <typename T>
T* Child(const QWidget& dialog, const QString& name) {
    T* child = dialog.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// For example, kExposure gives "control13", the object name of that control's widget in the source
// dialog.
QString ControlName(std::uint32_t id) {
    return "control" + QString::number(id);
}

// Collects the item texts in list order so that a whole list can be compared with one QStringList.
QStringList Texts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
    }
    return texts;
}

QStringList Texts(const QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->itemText(i);
    }
    return texts;
}

// ---- Source ----

TEST(SourceDialogTest, TheTestPatternsBrightnessFollowsItsSlider) {
    // The test pattern's first control ranges from -128 to 127 and starts at 0, so one Right key
    // moves it to 1 and End to 127, and each move reaches the device at once, with no OK.
    const auto device = media::OpenTestPatternSource({});
    const std::uint32_t id = device->controls().at(0).id;
    SourceDialog dialog(*device);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Source");
    auto* slider = Child<QSlider>(dialog, ControlName(id));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->minimum(), -128);
    EXPECT_EQ(slider->maximum(), 127);

    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(device->controls().at(0).value, 1);
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(device->controls().at(0).value, 127);
    EXPECT_EQ(dialog.valueLabel(id)->text(), "127");
}

// The full fake camera shows one row of each kind: a slider for Zoom, a check box for Auto focus
// and a combo box for the power line menu.
TEST(SourceDialogTest, RowsShowTheDevicesControlsAndValues) {
    const auto device = FakeDevice::Full();
    SourceDialog dialog(*device);

    auto* zoom = Child<QSlider>(dialog, ControlName(kZoom));
    auto* focus = Child<QCheckBox>(dialog, ControlName(kAutoFocus));
    auto* power = Child<QComboBox>(dialog, ControlName(kPowerLine));
    ASSERT_TRUE(zoom && focus && power);
    EXPECT_EQ(zoom->value(), 20);
    EXPECT_EQ(zoom->singleStep(), 5);
    EXPECT_EQ(dialog.valueLabel(kZoom)->text(), "20");
    EXPECT_FALSE(focus->isChecked());
    EXPECT_EQ(Texts(power), (QStringList{"Off", "50 Hz", "60 Hz"}));
    EXPECT_EQ(power->currentText(), "Off");
    // Each row's name label is found by "name" plus the id and shows the control's name with a
    // colon.
    EXPECT_EQ(Child<QLabel>(dialog, "name" + QString::number(kExposure))->text(), "Exposure:");
    // Building the dialog only reads the values, so no setControl call may be made.
    EXPECT_TRUE(device->sent.empty()) << "showing the values sets nothing";
}

// One change of each kind of row: what reaches the device, and what the row
// shows afterwards whether the device takes the value or refuses it.
struct ChangeCase {
    // Labels the case in the trace; the remaining fields give the control, the user action on its
    // widget, the single value expected at the device, and the row's text after a taken or a
    // refused change.
    const char* what;
    std::uint32_t id;
    std::function<void(QWidget*)> change;
    std::int64_t sent;
    QString shownWhenTaken;
    QString shownWhenRefused;
};

// Turns a row's widget into text: a slider as its number, after checking that its value label
// agrees; a check box as "on" or "off"; anything else is read as a combo box's current entry.
QString Shown(const SourceDialog& dialog, std::uint32_t id) {
    QWidget* w = dialog.control(id);
    if (auto* slider = qobject_cast<QSlider*>(w)) {
        EXPECT_EQ(dialog.valueLabel(id)->text(), QString::number(slider->value()));
        return QString::number(slider->value());
    }
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        return box->isChecked() ? "on" : "off";
    }
    return qobject_cast<QComboBox*>(w)->currentText();
}

TEST(SourceDialogTest, AChangeReachesTheDeviceAtOnceAndARefusalIsShownAndUndone) {
    // The dragged slider is set to 33 between Zoom's steps of 5 and the device receives 35, the
    // nearest step; a refused change puts each row back to its former value, 20, off or Off.
    const std::vector<ChangeCase> cases = {
        {"slider one step", kZoom, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Right); }, 25, "25",
         "20"},
        {"slider dragged between steps", kZoom,
         [](QWidget* w) { static_cast<QSlider*>(w)->setValue(33); }, 35, "35", "20"},
        {"check box", kAutoFocus, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Space); }, 1, "on",
         "off"},
        {"menu entry after a gap", kPowerLine,
         [](QWidget* w) { static_cast<QComboBox*>(w)->setCurrentIndex(2); }, 3, "60 Hz", "Off"},
    };
    for (const ChangeCase& c : cases) {
        // Each case runs twice with a new camera and new scripted dialogs, so `sent` and the
        // collected errors start empty for both runs.
        for (const bool refuse : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (refuse ? ", refused" : ", taken"));
            test::ScriptedUserDialogs dialogs;
            const auto device = FakeDevice::Full();
            if (refuse) {
                // Refuses the case's own control on top of Exposure, which is always refused.
                device->refused.insert(c.id);
            }
            SourceDialog dialog(*device);
            dialog.show();

            c.change(dialog.control(c.id));

            // Exactly one call reaches the device even on refusal: putting the row back must not
            // send the old value again.
            EXPECT_EQ(device->sent, (Sent{{c.id, c.sent}}));
            EXPECT_EQ(Shown(dialog, c.id), refuse ? c.shownWhenRefused : c.shownWhenTaken);
            if (refuse) {
                ASSERT_EQ(dialogs.errors.size(), 1);
                EXPECT_TRUE(dialogs.errors[0].startsWith("The camera refuses"))
                    << dialogs.errors[0];
            } else {
                EXPECT_TRUE(dialogs.errors.empty()) << dialogs.errors.join('|');
            }
        }
    }
}

// Defaults sends each control's default in list order, 50, 1, 1 and 100; Exposure refuses its 100,
// so it keeps showing 250, and the one refusal produces one error message.
TEST(SourceDialogTest, DefaultsSetEveryControlAndReportTheRefusalsOnce) {
    test::ScriptedUserDialogs dialogs;
    const auto device = FakeDevice::Full();
    SourceDialog dialog(*device);
    dialog.show();

    QTest::mouseClick(dialog.defaultsButton(), Qt::LeftButton);

    EXPECT_EQ(device->sent,
              (Sent{{kZoom, 50}, {kAutoFocus, 1}, {kPowerLine, 1}, {kExposure, 100}}));
    EXPECT_EQ(Shown(dialog, kZoom), "50");
    EXPECT_EQ(Shown(dialog, kAutoFocus), "on");
    EXPECT_EQ(Shown(dialog, kPowerLine), "50 Hz");
    EXPECT_EQ(Shown(dialog, kExposure), "250");
    EXPECT_EQ(dialogs.errors, QStringList{"The camera refuses Exposure 100."});
    EXPECT_TRUE(dialog.isVisible()) << "Defaults keeps the dialog open";
}

// ---- Format ----

TEST(FormatDialogTest, TheTestPatternsSizesWithTheCurrentOnePreselected) {
    // The test pattern has a single format with four sizes, and its current size, 640 x 480, is
    // selected when the dialog opens.
    const auto device = media::OpenTestPatternSource({});
    FormatDialog dialog(*device);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Format");
    ASSERT_EQ(dialog.formats()->count(), 1);
    EXPECT_TRUE(dialog.formats()->item(0)->text().endsWith("  24-bit BGR 8-8-8"));
    EXPECT_EQ(Texts(dialog.sizes()),
              (QStringList{"320 x 240", "640 x 480", "1280 x 720", "1920 x 1080"}));
    EXPECT_EQ(dialog.sizes()->currentItem()->text(), "640 x 480");

    dialog.sizes()->setCurrentRow(2);
    dialog.accept();
    EXPECT_EQ(dialog.chosenSize(), (FrameSize{1280, 720}));
    // Accepting only reports the chosen size; the device keeps its own size.
    EXPECT_EQ(device->size(), (FrameSize{640, 480})) << "the dialog only asks";
}

TEST(FormatDialogTest, ARangeOfSizesIsChosenWithinItsStepsAndAListByEntry) {
    // Only MJPG holds the current 800 x 600, so it is row 1, and its range is edited in the width
    // and height spin boxes while the size list is hidden.
    const auto device = FakeDevice::Full();  // at 800 x 600, which only MJPG offers
    FormatDialog dialog(*device);
    dialog.show();
    EXPECT_EQ(Texts(dialog.formats()),
              (QStringList{"YUYV  YUYV 4:2:2", "MJPG  Motion-JPEG", "GREY  8-bit Greyscale"}));
    EXPECT_EQ(dialog.formats()->currentRow(), 1);
    ASSERT_TRUE(dialog.width()->isVisible());
    EXPECT_FALSE(dialog.sizes()->isVisible());
    EXPECT_EQ(dialog.width()->value(), 800);
    EXPECT_EQ(dialog.height()->value(), 600);
    EXPECT_EQ(dialog.width()->maximum(), 1280);
    EXPECT_EQ(dialog.height()->minimum(), 120);
    EXPECT_EQ(dialog.sizeRange()->text(), "160 x 120 to 1280 x 960\nin steps of 16 x 8");

    // A list without the device's size offers the nearest.
    dialog.formats()->setCurrentRow(0);
    EXPECT_TRUE(dialog.sizes()->isVisible());
    EXPECT_EQ(Texts(dialog.sizes()), (QStringList{"320 x 240", "640 x 480"}));
    EXPECT_EQ(dialog.sizes()->currentItem()->text(), "640 x 480");
    EXPECT_TRUE(dialog.ok()->isEnabled());
    dialog.sizes()->setCurrentRow(0);
    EXPECT_EQ(dialog.chosenSize(), (FrameSize{320, 240}));

    // A format that offers no size cannot be taken.
    dialog.formats()->setCurrentRow(2);
    EXPECT_EQ(dialog.sizes()->count(), 0);
    EXPECT_FALSE(dialog.ok()->isEnabled());

    // Sizes typed off the steps come out on them, as Enter takes them.
    dialog.formats()->setCurrentRow(1);
    dialog.width()->setValue(810);
    dialog.height()->setValue(605);
    EXPECT_EQ(dialog.chosenSize(), (FrameSize{816, 608}));
    QTest::keyClick(dialog.height(), Qt::Key_Return);
    EXPECT_EQ(dialog.width()->value(), 816);
    EXPECT_EQ(dialog.height()->value(), 608);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosenSize(), (FrameSize{816, 608}));
}

// ---- Display ----

TEST(DisplayDialogTest, OptionsGoThroughTheControls) {
    // Each case gives the options to the dialog and expects the controls to show them; an interval
    // of 5 is shown as 20 because it is kept within the spin box's range.
    struct Case {
        PreviewOptions given;
        PreviewOptions shown;
    };
    const std::vector<Case> cases = {
        {{}, {}},
        {{false, false, 20}, {false, false, 20}},
        {{true, false, 1000}, {true, false, 1000}},
        {{false, true, 5}, {false, true, 20}},  // kept within the spin box's range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.previewIntervalMs);
        DisplayDialog dialog(c.given);
        EXPECT_EQ(dialog.windowTitle(), "Display");
        EXPECT_EQ(dialog.fitToView()->isChecked(), c.shown.fitToView);
        EXPECT_EQ(dialog.smoothScaling()->isChecked(), c.shown.smoothScaling);
        EXPECT_EQ(dialog.previewInterval()->value(), c.shown.previewIntervalMs);
        dialog.accept();
        EXPECT_EQ(dialog.options(), c.shown);
    }

    // The click flips fitToView, so the expected false shows that default options start with it
    // on.
    DisplayDialog dialog(PreviewOptions{});
    dialog.show();
    QTest::mouseClick(dialog.fitToView(), Qt::LeftButton);
    dialog.previewInterval()->setValue(250);
    dialog.accept();
    EXPECT_EQ(dialog.options(), (PreviewOptions{false, true, 250}));
}

// ---- Video Compression ----

TEST(CompressionDialogTest, TheCurrentCodecIsSelectedAndTheChoiceComesBack) {
    // At least two codecs are needed so that another row than the current one can be chosen.
    const std::vector<media::RecordingCodec> codecs = media::AvailableRecordingCodecs();
    ASSERT_GE(codecs.size(), 2u);
    std::set<QString> descriptions;
    for (const media::RecordingCodec codec : codecs) {
        SCOPED_TRACE(std::string(media::RecordingCodecText(codec)));
        CompressionDialog dialog(codec);
        EXPECT_EQ(dialog.windowTitle(), "Video Compression");
        ASSERT_EQ(dialog.codecs()->count(), static_cast<int>(codecs.size()));
        EXPECT_EQ(dialog.codecs()->currentItem()->text(),
                  QString::fromUtf8(media::RecordingCodecText(codec)));
        EXPECT_EQ(dialog.codec(), codec);
        EXPECT_FALSE(dialog.description()->text().isEmpty());
        descriptions.insert(dialog.description()->text());

        // Picks the next row and wraps at the end; with two codecs, row 1 gives (1 + 1) % 2 = 0.
        const int other = (dialog.codecs()->currentRow() + 1) % dialog.codecs()->count();
        dialog.codecs()->setCurrentRow(other);
        dialog.accept();
        EXPECT_EQ(dialog.codec(), codecs[other]);
        EXPECT_EQ(dialog.description()->text(), RecordingCodecDescription(codecs[other]));
    }
    // Collecting every description in a set proves that no two codecs share a sentence.
    EXPECT_EQ(descriptions.size(), codecs.size()) << "each codec has its own sentence";
}

// ---- Every dialog ----

TEST(CaptureDialogsTest, AvailableOnlyWithSomethingToSet) {
    const auto testPattern = media::OpenTestPatternSource({});
    const auto full = FakeDevice::Full();
    // A default-built fake camera has no controls and no formats, so neither dialog is offered for
    // it.
    const FakeDevice bare;
    struct Case {
        const char* device;
        const media::CaptureDevice& d;
        bool source;
        bool format;
    };
    for (const Case& c : {Case{"test pattern", *testPattern, true, true},
                          Case{"fake", *full, true, true}, Case{"bare", bare, false, false}}) {
        SCOPED_TRACE(c.device);
        EXPECT_EQ(SourceDialog::Available(c.d), c.source);
        EXPECT_EQ(FormatDialog::Available(c.d), c.format);
    }
}

TEST(CaptureDialogsTest, EnterAcceptsAndEscapeCancels) {
    const auto device = FakeDevice::Full();
    using Make = std::function<std::unique_ptr<QDialog>()>;
    // The map runs the dialogs in title order, and each key below gets a freshly made dialog.
    const std::map<std::string, Make> dialogs = {
        {"Format", [&] { return std::make_unique<FormatDialog>(*device); }},
        {"Display", [] { return std::make_unique<DisplayDialog>(PreviewOptions{}); }},
        {"Video Compression",
         [] { return std::make_unique<CompressionDialog>(media::RecordingCodec::MsVideo1); }},
        {"Source", [&] { return std::make_unique<SourceDialog>(*device); }},
    };
    for (const auto& [title, make] : dialogs) {
        for (const auto& [key, result] :
             {std::pair{Qt::Key_Return, QDialog::Accepted}, {Qt::Key_Escape, QDialog::Rejected}}) {
            SCOPED_TRACE(title + (key == Qt::Key_Return ? " Enter" : " Escape"));
            const std::unique_ptr<QDialog> dialog = make();
            // open() shows the dialog without blocking, so the key can be sent to its focus widget
            // straight away.
            dialog->open();
            ASSERT_NE(dialog->focusWidget(), nullptr);
            QTest::keyClick(dialog->focusWidget(), key);
            EXPECT_FALSE(dialog->isVisible());
            // The source dialog has no OK: Enter closes it like Escape.
            EXPECT_EQ(dialog->result(), title == "Source" ? QDialog::Rejected : result);
        }
    }
}

}  // namespace
}  // namespace rw::ui
