#include "ui/qt_user_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace rw::ui {
namespace {

TEST(SaveNameSuffixTest, AFilterNamesTheExtensionANameWithoutOneGets) {
    const struct {
        const char* filter;
        const char* suffix;
    } filters[] = {
        {"Portable Network Graphics (PNG) (*.png)", "png"},
        {"JPEG (*.jpg *.jpeg)", "jpg"},
        {"*.tga", "tga"},
        {"All files (*)", ""},
        {"Pictures (*.tif?)", ""},
    };
    for (const auto& f : filters) {
        EXPECT_EQ(FilterSuffix(f.filter), f.suffix) << f.filter;
    }
    const struct {
        const char* path;
        const char* suffix;
        const char* result;
    } names[] = {
        {"/out/clip_mpg", "png", "/out/clip_mpg.png"},
        {"/out/shot.jpg", "png", "/out/shot.jpg"},
        {"/out.d/clip", "bmp", "/out.d/clip.bmp"},  // a dot in the folder is no extension
        {"/out/clip", "", "/out/clip"},
        {"", "png", ""},
    };
    for (const auto& n : names) {
        EXPECT_EQ(WithDefaultSuffix(n.path, n.suffix), n.result) << n.path;
    }
}

// The real picker: the name typed without an extension gets that of the
// format picked in its list, the first one when none is picked.
TEST(QtUserDialogsTest, ANameTypedWithoutExtensionTakesThatOfTheFormatPicked) {
    QTemporaryDir dir;
    const QString filters = "Windows Bitmap (BMP) (*.bmp);;Portable Network Graphics (PNG) (*.png)";
    for (const bool picked : {false, true}) {
        SCOPED_TRACE(picked);
        bool answered = false;
        // Answers the picker as the user would; it is always closed, so a
        // failure cannot leave the test waiting.
        QTimer::singleShot(0, [&] {
            QFileDialog* dialog = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<QFileDialog*>(window); d != nullptr && d->isVisible()) {
                    dialog = d;
                }
            }
            ASSERT_NE(dialog, nullptr);
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (types != nullptr && name != nullptr) {
                if (picked) {
                    QTest::keyClick(types, Qt::Key_Down);  // the second format
                    EXPECT_EQ(types->currentIndex(), 1);
                }
                name->setText("clip_mpg");
                answered = true;
            }
            static_cast<QDialog*>(dialog)->accept();  // OK, as the user presses it
        });
        QtUserDialogs dialogs;
        const QString chosen =
            dialogs.saveFile("Save", dir.filePath("clip_mpg"), filters, {.suffixFromFilter = true});
        ASSERT_TRUE(answered);
        EXPECT_EQ(chosen.toStdString(),
                  dir.filePath(picked ? "clip_mpg.png" : "clip_mpg.bmp").toStdString());
    }
}

}  // namespace
}  // namespace rw::ui
