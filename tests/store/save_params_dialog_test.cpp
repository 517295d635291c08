/*
 * Tests for the save-parameters dialog: which tab it shows, how its controls match the writers'
 * parameter table, which values OK stores, and how the preview reacts. The fixture gives the
 * dialog a 64 by 48 ramp picture as its source and binds it to a SaveParams record that
 * acceptValues fills in. open() does what a caller does before exec(): it shows one tab and then
 * calls onShown. Tests change controls and then read the result view's picture, the size labels
 * and the record. Palette and colour pickers are answered by ScriptedUserDialogs, which also
 * records each palette it is shown.
 */
#include "store/save_params_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cstdlib>
#include <set>
#include <tuple>

#include "core/base/error.h"
#include "core/codecs/format_parameters.h"
#include "qt_printers.h"
#include "scripted_user_dialogs.h"
#include "ui/palette_dialog.h"

namespace rw::test {
namespace {

using ui::SaveParamsDialog;

// Smooth colour ramps with a little noise: many colours, and detail a JPEG
// quality setting shows in the file size.
Image RampPicture(int width, int height) {
    // Pixels are three bytes each, as the p += 3 steps show. For 64 by 48 the largest value is (63
    // + 47) * 2 + 23 = 243, so the casts never wrap.
    Image image(width, height);
    // A fixed seed gives the same picture on every run. Bits 16 and up of the linear congruential
    // step give noise from 0 to 23.
    unsigned noise = 12345;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = image.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            noise = noise * 1103515245u + 12345u;
            const int n = static_cast<int>((noise >> 16) % 24);
            p[0] = static_cast<std::uint8_t>(x * 3 + n);
            p[1] = static_cast<std::uint8_t>(y * 4 + n);
            p[2] = static_cast<std::uint8_t>((x + y) * 2 + n);
        }
    }
    return image;
}

// Distinct colours as a set, so a test can bound how many colours a reduced preview keeps.
std::set<std::tuple<int, int, int>> ColoursIn(const Image& image) {
    std::set<std::tuple<int, int, int>> colours;
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* p = image.row(y);
        for (int x = 0; x < image.width(); ++x, p += 3) {
            colours.emplace(p[0], p[1], p[2]);
        }
    }
    return colours;
}

// Mean absolute difference per byte. b is read with a's width and height, so callers compare
// pictures of the same size; the JPEG test checks the width first.
double MeanDifference(const Image& a, const Image& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(a.width()) * 3; ++i) {
            sum += std::abs(a.row(y)[i] - b.row(y)[i]);
        }
    }
    return sum / (static_cast<double>(a.width()) * a.height() * 3);
}

class SaveParamsDialogTest : public ::testing::Test {
protected:
    // The source is set before any test opens a tab, so the first onShown already has a picture to
    // preview.
    SaveParamsDialogTest() { dialog.setSourceImage(source); }

    // What the caller does before exec(), which runs onShown.
    void open(OutputFormat format) {
        dialog.showOnlyTab(format);
        dialog.onShown();
    }

    QStringList visibleTabs() const {
        QStringList tabs;
        for (int i = 0; i < dialog.formatTabs()->count(); ++i) {
            if (dialog.formatTabs()->isTabVisible(i)) {
                tabs << dialog.formatTabs()->tabText(i);
            }
        }
        return tabs;
    }

    ScriptedUserDialogs dialogs;
    // Members are built in declaration order, so source and params exist before the dialog is
    // built and bound to params.
    const Image source = RampPicture(64, 48);
    SaveParams params;
    SaveParamsDialog dialog{params};
};

TEST_F(SaveParamsDialogTest, ShowsOnlyTheFormatsTabAndTheOriginalSize) {
    EXPECT_EQ(dialog.windowTitle(), "Paramters preview");
    EXPECT_EQ(dialog.size(), QSize(524, 417));
    EXPECT_EQ(dialog.formatTabs()->tabPosition(), QTabWidget::South);
    EXPECT_EQ(dialog.compressedSizeLabel()->text(), "---");

    open(OutputFormat::PNG);
    EXPECT_EQ(visibleTabs(), QStringList{"PNG"});
    EXPECT_EQ(dialog.activeTab(), SaveTab::PNG);
    // 48 rows of 64 x 3 bytes, already a multiple of 4.
    EXPECT_EQ(dialog.originalSizeLabel()->text(), "9216 bytes");
    EXPECT_TRUE(dialog.compressedSizeLabel()->text().endsWith(" bytes"));
    EXPECT_EQ(dialog.progressBar()->value(), 0);
    EXPECT_TRUE(dialog.lockPreviewButton()->isChecked());
    EXPECT_EQ(dialog.lockPreviewButton()->toolTip(), "Lock preview");
    EXPECT_FALSE(dialog.previewButton()->isEnabled());

    open(OutputFormat::JPG);
    EXPECT_EQ(visibleTabs(), QStringList{"JPEG"});
    // WBMP has no tab, so asking to show one throws.
    EXPECT_THROW(dialog.showOnlyTab(OutputFormat::WBMP), Error);
}

// The tabs' controls and the writers' parameter table name the same values,
// with the same ranges and list entries.
TEST_F(SaveParamsDialogTest, ControlsMatchTheParameterTable) {
    // Every output format is walked; formats without a tab are skipped.
    for (int f = 0; f < kOutputFormatCount; ++f) {
        const auto format = static_cast<OutputFormat>(f);
        const std::optional<SaveTab> tab = TabForFormat(format);
        if (!tab) {
            continue;
        }
        SCOPED_TRACE(std::string(DescribeOutputFormat(format).listText));
        // The tab's index is the SaveTab value.
        QWidget* page = dialog.formatTabs()->widget(static_cast<int>(*tab));
        QStringList inputs;
        // The search is recursive and collects the object names of every input widget on the page.
        for (QWidget* child : page->findChildren<QWidget*>()) {
            // A spin box's own line edit is part of the spin box.
            const auto* edit = qobject_cast<QLineEdit*>(child);
            if (edit && qobject_cast<QSpinBox*>(edit->parentWidget())) {
                continue;
            }
            if (qobject_cast<QComboBox*>(child) || qobject_cast<QCheckBox*>(child) ||
                qobject_cast<QSlider*>(child) || qobject_cast<QSpinBox*>(child) ||
                qobject_cast<ui::ColourSwatch*>(child) || (edit && !edit->isReadOnly())) {
                inputs << child->objectName();
            }
        }
        QStringList declared;
        for (const FormatParameter* p : ParametersOf(format)) {
            const QString name = QString::fromUtf8(p->control.data(), p->control.size());
            SCOPED_TRACE(name.toStdString());
            declared << name;
            // Each table entry names its control by object name.
            QWidget* control = page->findChild<QWidget*>(name);
            ASSERT_NE(control, nullptr);
            auto* list = qobject_cast<QComboBox*>(control);
            switch (p->kind) {
                case ParameterKind::Number:
                    if (auto* slider = qobject_cast<QSlider*>(control)) {
                        EXPECT_EQ(slider->minimum(), p->minimum);
                        EXPECT_EQ(slider->maximum(), p->maximum);
                    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
                        EXPECT_EQ(spin->minimum(), p->minimum);
                        EXPECT_EQ(spin->maximum(), p->maximum);
                    } else {
                        ASSERT_NE(list, nullptr);
                        // A number offered as a list has one entry per value; for example, minimum
                        // 1 and maximum 9 give 9 entries.
                        EXPECT_EQ(list->count(), p->maximum - p->minimum + 1);
                    }
                    break;
                case ParameterKind::Choice:
                    // A choice with exactly two entries may be shown as a check box instead of a
                    // list.
                    if (list == nullptr) {
                        EXPECT_NE(qobject_cast<QCheckBox*>(control), nullptr);
                        EXPECT_EQ(p->choices.size(), 2u);
                        break;
                    }
                    ASSERT_EQ(list->count(), static_cast<int>(p->choices.size()));
                    for (int i = 0; i < list->count(); ++i) {
                        EXPECT_EQ(list->itemText(i).toStdString(), p->choices[i].listText);
                    }
                    break;
                case ParameterKind::Switch:
                    EXPECT_NE(qobject_cast<QCheckBox*>(control), nullptr);
                    break;
                case ParameterKind::Colour:
                    EXPECT_NE(qobject_cast<ui::ColourSwatch*>(control), nullptr);
                    break;
                case ParameterKind::Text:
                    EXPECT_NE(qobject_cast<QLineEdit*>(control), nullptr);
                    break;
            }
        }
        inputs.sort();
        declared.sort();
        // Both lists are sorted, so order does not matter. Equality means no input lacks a table
        // entry and no entry lacks its control.
        EXPECT_EQ(inputs, declared);
    }
}

TEST_F(SaveParamsDialogTest, EveryShowingStartsFromTheResetValues) {
    // Set before OK so the test can check that a JPEG OK leaves the TIFF group alone.
    params.tiff.photometric = TiffPhotometric::CIELAB;
    open(OutputFormat::JPG);
    dialog.jpegQualitySlider()->setValue(80);
    dialog.jpegProgressiveCheckBox()->setChecked(true);
    dialog.jpegColourSpaceList()->setCurrentIndex(0);
    dialog.jpegSmoothingSpinBox()->setValue(30);
    // The edit follows the slider.
    EXPECT_EQ(dialog.jpegQualityEdit()->text(), "80");
    dialog.acceptValues();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(params.jpeg.quality, 80);
    EXPECT_TRUE(params.jpeg.progressive);
    EXPECT_EQ(params.jpeg.colourSpace, JpegColourSpace::RGB);
    EXPECT_EQ(params.jpeg.smoothing, 30);
    EXPECT_EQ(params.tiff.photometric, TiffPhotometric::CIELAB) << "other groups are kept";

    // Shown again, the dialog forgot all of it; OK right away stores the reset values.
    open(OutputFormat::JPG);
    EXPECT_EQ(dialog.jpegQualityEdit()->text(), "50");
    EXPECT_EQ(dialog.jpegQualitySlider()->value(), 50);
    EXPECT_EQ(dialog.jpegColourSpaceList()->currentText(), "YCbCrK");
    EXPECT_EQ(dialog.jpegDctMethodList()->currentText(), "ISLOW");
    EXPECT_FALSE(dialog.jpegProgressiveCheckBox()->isChecked());
    EXPECT_EQ(dialog.jpegSmoothingSpinBox()->value(), 0);
    dialog.acceptValues();
    EXPECT_EQ(params.jpeg.quality, 50);
    EXPECT_EQ(params.jpeg.colourSpace, JpegColourSpace::YCbCrK);
    EXPECT_EQ(params.jpeg.dctMethod, JpegDctMethod::ISLOW);
    EXPECT_FALSE(params.jpeg.progressive);
    EXPECT_EQ(params.jpeg.smoothing, 0);

    // Cancel leaves the record alone.
    open(OutputFormat::JPG);
    dialog.jpegQualitySlider()->setValue(5);
    // Cancel is clicked as a user would click it, not called directly.
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(params.jpeg.quality, 50);
}

TEST_F(SaveParamsDialogTest, OkOnAFreshTabStoresItsResetValues) {
    struct Case {
        OutputFormat format;
        QString colours;  // the tab's "Colors:" list as shown
        ColourDepth depth;
    };
    const Case cases[] = {
        {OutputFormat::TIF, "16M", {3, 8}}, {OutputFormat::BMP, "16M", {3, 8}},
        {OutputFormat::PCX, "256", {1, 8}}, {OutputFormat::PNG, "16M", {3, 8}},
        {OutputFormat::TGA, "16M", {3, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        // Cleared on each pass, so the depth checked below comes from this tab's OK.
        params.depth = {};
        open(c.format);
        const QComboBox* list = c.format == OutputFormat::TIF   ? dialog.tiffColoursList()
                                : c.format == OutputFormat::BMP ? dialog.bmpColoursList()
                                : c.format == OutputFormat::PCX ? dialog.pcxColoursList()
                                : c.format == OutputFormat::PNG ? dialog.pngColoursList()
                                                                : dialog.tgaColoursList();
        EXPECT_EQ(list->currentText(), c.colours);
        dialog.acceptValues();
        EXPECT_EQ(params.depth.samplesPerPixel, c.depth.samplesPerPixel);
        EXPECT_EQ(params.depth.bitsPerSample, c.depth.bitsPerSample);
    }
    // After the loop each format's own group holds the reset values that its OK stored.
    EXPECT_EQ(params.tiff.photometric, TiffPhotometric::RGB);
    EXPECT_FALSE(params.bmp.runLength);
    EXPECT_TRUE(params.pcx.runLength);
    EXPECT_EQ(params.png.compressionLevel, 5);
    EXPECT_TRUE(params.tga.compressed);

    // GIF is checked apart because its OK stores only the bit count, and its transparency starts
    // off, which disables the swatch.
    open(OutputFormat::GIF);
    EXPECT_EQ(dialog.gifColoursList()->currentText(), "256");
    EXPECT_FALSE(dialog.gifTransparentColourSwatch()->isEnabled()) << "transparent is off";
    dialog.acceptValues();
    EXPECT_EQ(params.depth.bitsPerSample, 8);
    EXPECT_FALSE(params.gif.transparent);
}

TEST_F(SaveParamsDialogTest, TiffListsFollowEachOther) {
    open(OutputFormat::TIF);
    // The two lists follow each other both ways: a photometric choice sets the colours, and a
    // colours choice sets the photometric.
    dialog.tiffPhotometricList()->setCurrentText("WHITEISZERO/Gray");
    EXPECT_EQ(dialog.tiffColoursList()->currentText(), "256");
    dialog.tiffPhotometricList()->setCurrentText("RGB");
    EXPECT_EQ(dialog.tiffColoursList()->currentText(), "16M");
    dialog.tiffColoursList()->setCurrentText("16");
    EXPECT_EQ(dialog.tiffPhotometricList()->currentText(), "RGBPALETTE");
    dialog.tiffCompressionList()->setCurrentText("LZW");
    dialog.acceptValues();
    EXPECT_EQ(params.tiff.photometric, TiffPhotometric::RGBPALETTE);
    EXPECT_EQ(params.tiff.compression, TiffCompression::LZW);
    EXPECT_EQ(params.depth.samplesPerPixel, 1);
    EXPECT_EQ(params.depth.bitsPerSample, 4);
    // Sixteen colours reduce the result view's picture to at most 16 distinct colours.
    EXPECT_LE(ColoursIn(dialog.resultView()->picture()).size(), 16u);

    open(OutputFormat::TIF);
    dialog.tiffPhotometricList()->setCurrentText("CMYK");
    EXPECT_EQ(dialog.tiffColoursList()->currentText(), "16M");
    dialog.acceptValues();
    EXPECT_EQ(params.tiff.photometric, TiffPhotometric::CMYK);
    EXPECT_EQ(params.depth.samplesPerPixel, 4);
    EXPECT_EQ(params.depth.bitsPerSample, 8);
    // CMYK at 16M colours is not reduced, so the result shows the source unchanged.
    EXPECT_EQ(dialog.resultView()->picture(), source);
}

TEST_F(SaveParamsDialogTest, BmpColoursSetTheDepthAndWhatTheResultShows) {
    open(OutputFormat::BMP);
    EXPECT_EQ(dialog.resultView()->picture(), source);
    dialog.bmpColoursList()->setCurrentText("16");
    EXPECT_LE(ColoursIn(dialog.resultView()->picture()).size(), 16u);
    dialog.bmpColoursList()->setCurrentText("65536");
    EXPECT_EQ(dialog.resultView()->picture(), source) << "65536 colours are not reduced";
    dialog.bmpCompressionList()->setCurrentText("RLE");
    dialog.acceptValues();
    EXPECT_EQ(params.depth.samplesPerPixel, 3);
    // 65536 colours store 3 samples of 5 bits each.
    EXPECT_EQ(params.depth.bitsPerSample, 5);
    EXPECT_TRUE(params.bmp.runLength);
}

TEST_F(SaveParamsDialogTest, GifColoursAndTransparentColour) {
    // Preset to 3 so the test can see that a GIF OK leaves the sample count as it was.
    params.depth.samplesPerPixel = 3;
    open(OutputFormat::GIF);
    dialog.gifColoursList()->setCurrentText("B/W");
    // B/W reduces the preview to exactly black and white.
    EXPECT_EQ(ColoursIn(dialog.resultView()->picture()),
              (std::set<std::tuple<int, int, int>>{{0, 0, 0}, {255, 255, 255}}));

    dialog.gifTransparentCheckBox()->setChecked(true);
    EXPECT_TRUE(dialog.gifTransparentColourSwatch()->isEnabled());
    EXPECT_TRUE(dialog.gifTransparentColourLabel()->isEnabled());
    // The swatches offer the two entries of the preview's palette.
    dialogs.paletteAnswers = {1};
    QTest::mouseClick(dialog.gifTransparentColourSwatch(), Qt::LeftButton);
    ASSERT_EQ(dialogs.palettesShown.size(), 1u);
    const QList<QColor> blackWhite = {QColor(0, 0, 0), QColor(255, 255, 255)};
    EXPECT_EQ(dialogs.palettesShown[0], blackWhite);
    // Answer 1 picks the second palette entry, white.
    EXPECT_EQ(dialog.gifTransparentColourSwatch()->colour(), (Rgb{255, 255, 255}));
    QTest::mouseClick(dialog.gifBackgroundSwatch(), Qt::LeftButton);  // palette dialog cancelled
    EXPECT_EQ(dialogs.palettesShown.size(), 2u);
    // The cancelled pick keeps the swatch's default colour.
    EXPECT_EQ(dialog.gifBackgroundSwatch()->colour(), Rgb{});

    dialog.acceptValues();
    EXPECT_EQ(params.depth.bitsPerSample, 1);
    EXPECT_EQ(params.depth.samplesPerPixel, 3) << "GIF writes the bits only";
    EXPECT_TRUE(params.gif.transparent);
    EXPECT_EQ(params.gif.transparentColour, (Rgb{255, 255, 255}));
    EXPECT_EQ(params.gif.background, Rgb{});
}

TEST_F(SaveParamsDialogTest, UnlockedPreviewWaitsForThePreviewButton) {
    open(OutputFormat::PCX);
    // Snapshot taken while the preview is locked, so later checks can see whether it moved.
    const Image locked = dialog.resultView()->picture();
    const QString lockedSize = dialog.compressedSizeLabel()->text();

    // Clicking unchecks the lock and enables the preview button.
    QTest::mouseClick(dialog.lockPreviewButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.lockPreviewButton()->isChecked());
    EXPECT_TRUE(dialog.previewButton()->isEnabled());
    dialog.pcxColoursList()->setCurrentText("B/W");
    // While unlocked, a control change updates neither the result nor the size label.
    EXPECT_EQ(dialog.resultView()->picture(), locked);
    EXPECT_EQ(dialog.compressedSizeLabel()->text(), lockedSize);

    QTest::mouseClick(dialog.previewButton(), Qt::LeftButton);
    // The preview button applies the pending B/W choice: 2 colours and a new size.
    EXPECT_EQ(ColoursIn(dialog.resultView()->picture()).size(), 2u);
    EXPECT_NE(dialog.compressedSizeLabel()->text(), lockedSize);

    // Pressing the lock down previews at once.
    dialog.pcxColoursList()->setCurrentText("16M");
    // Still unlocked, so the 16M choice is not shown yet.
    EXPECT_EQ(ColoursIn(dialog.resultView()->picture()).size(), 2u);
    QTest::mouseClick(dialog.lockPreviewButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.previewButton()->isEnabled());
    // Locking again previews at once, and 16M shows the source unreduced.
    EXPECT_EQ(dialog.resultView()->picture(), source);
}

TEST_F(SaveParamsDialogTest, TgaNameAndDescriptionAreReadAtOk) {
    open(OutputFormat::TGA);
    // The text is typed into the edits and read only when OK is pressed.
    QTest::keyClicks(dialog.tgaNameEdit(), "frame 7");
    QTest::keyClicks(dialog.tgaDescriptionEdit(), "grabbed at 00:01");
    dialog.tgaCompressedCheckBox()->setChecked(false);
    dialog.tgaColoursList()->setCurrentText("256");
    // 256 colours keep a palette, so the background is one of its entries.
    dialogs.paletteAnswers = {3};
    // Called directly; with a palette it offers the palette's entries.
    dialog.chooseTgaBackground();
    ASSERT_EQ(dialogs.palettesShown.size(), 1u);
    // A 256-colour palette holds at most 256 entries.
    EXPECT_LE(dialogs.palettesShown[0].size(), 256);
    const QColor entry = dialogs.palettesShown[0].at(3);
    dialog.acceptValues();
    EXPECT_EQ(params.tga.imageName, "frame 7");
    EXPECT_EQ(params.tga.description, "grabbed at 00:01");
    EXPECT_FALSE(params.tga.compressed);
    EXPECT_EQ(params.tga.background,
              (Rgb{static_cast<std::uint8_t>(entry.red()), static_cast<std::uint8_t>(entry.green()),
                   static_cast<std::uint8_t>(entry.blue())}));
    EXPECT_EQ(params.depth.samplesPerPixel, 1);
    EXPECT_EQ(params.depth.bitsPerSample, 8);

    open(OutputFormat::TGA);
    // A fresh showing clears the typed name.
    EXPECT_TRUE(dialog.tgaNameEdit()->text().isEmpty());
    // 16M colours keep no palette: any colour.
    dialogs.colourAnswers = {QColor(10, 20, 30)};
    dialog.chooseTgaBackground();
    // Still one palette shown: with no palette, the colour picker answered instead.
    EXPECT_EQ(dialogs.palettesShown.size(), 1u);
    EXPECT_EQ(dialog.tgaBackgroundSwatch()->colour(), (Rgb{10, 20, 30}));
}

TEST(PaletteDialogTest, ClickingASwatchChoosesItAndCancelChoosesNothing) {
    const QList<QColor> palette = {Qt::red, Qt::green, Qt::blue};
    // The initial colour green matches entry 1, so that swatch starts checked.
    ui::PaletteDialog dialog(palette, Qt::green);
    EXPECT_EQ(dialog.windowTitle(), "Palette");
    EXPECT_TRUE(dialog.swatch(1)->isChecked());
    EXPECT_FALSE(dialog.swatch(0)->isChecked());
    // Clicking a swatch accepts the dialog at once with that colour.
    QTest::mouseClick(dialog.swatch(2), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosen(), QColor(Qt::blue));

    ui::PaletteDialog cancelled(palette, Qt::black);
    // Black is in no swatch, so the first push button found is the Cancel button.
    auto* cancel = cancelled.findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    // After Cancel nothing is chosen, so the optional is empty.
    EXPECT_FALSE(cancelled.chosen().has_value());
}

TEST_F(SaveParamsDialogTest, JpegPreviewShowsTheDecodedFileAndItsSize) {
    open(OutputFormat::JPG);
    // The reset YCbCrK file decodes to about the source.
    ASSERT_EQ(dialog.resultView()->picture().width(), source.width());
    // A threshold on the mean difference per byte between the decoded result and the source.
    EXPECT_LT(MeanDifference(dialog.resultView()->picture(), source), 12);

    dialog.jpegQualitySlider()->setValue(10);
    // The label reads like "1234 bytes"; its first word is the compressed size.
    const qint64 low = dialog.compressedSizeLabel()->text().section(' ', 0, 0).toLongLong();
    const Image lowPicture = dialog.resultView()->picture();
    dialog.jpegQualitySlider()->setValue(100);
    const qint64 high = dialog.compressedSizeLabel()->text().section(' ', 0, 0).toLongLong();
    EXPECT_GT(low, 0);
    // Higher quality gives a larger file and a result closer to the source.
    EXPECT_GT(high, low);
    EXPECT_LT(MeanDifference(dialog.resultView()->picture(), source),
              MeanDifference(lowPicture, source));
    // The progress bar is back at 0 once the preview has finished.
    EXPECT_EQ(dialog.progressBar()->value(), 0);
}

TEST_F(SaveParamsDialogTest, ResultViewFollowsTheSourceViewsZoomAndScroll) {
    open(OutputFormat::BMP);
    // setView sets the source view's zoom and scroll, and the result view copies both.
    dialog.sourceView()->setView(800, QPointF(10, 5));
    EXPECT_EQ(dialog.resultView()->zoom(), 800);
    EXPECT_EQ(dialog.resultView()->scroll(), QPointF(10, 5));

    QWheelEvent wheel(QPointF(20, 20), dialog.sourceView()->mapToGlobal(QPointF(20, 20)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(dialog.sourceView(), &wheel);
    EXPECT_LT(dialog.sourceView()->zoom(), 800);
    EXPECT_EQ(dialog.resultView()->zoom(), dialog.sourceView()->zoom());
    EXPECT_EQ(dialog.resultView()->scroll(), dialog.sourceView()->scroll());
}

}  // namespace
}  // namespace rw::test
