/*
 * Exercises the print preview dialog built over a list of pictures with one dpi value each: the
 * controls map onto PrintOptions, the preview redraws once per change with one page per picture,
 * and printing to PDF is checked by rendering the pages with poppler's pdfinfo and pdftoppm and
 * comparing pixels against the rectangle PlaceOnPrintPage computes from the same options. Other
 * tests cover the PDF button's file prompt and errors, and what the dialog does with no pictures
 * or mismatched dpi lists. Flat builds single-colour pictures and A4Printer the printer every
 * dialog receives.
 */
#include "store/print_preview_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QPageSize>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <stdexcept>

#include "core/rules/print_layout.h"
#include "qt_printers.h"
#include "scripted_user_dialogs.h"

namespace rw::test {
namespace {

using ui::PrintPreviewDialog;

// Fields follow Image::fill's argument order, blue, green, red, so {0, 0, 255} is red.
struct Colour {
    int blue, green, red;
};

Image Flat(int width, int height, Colour c) {
    Image image(width, height);
    image.fill(std::uint8_t(c.blue), std::uint8_t(c.green), std::uint8_t(c.red));
    return image;
}

// An A4 PDF printer whose own margins (20 mm) differ from the dialog's, so a
// picture placed from the printable area instead of the paper's corner shows.
std::unique_ptr<QPrinter> A4Printer() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    // These 20 mm margins differ from the dialog's, which is what makes a placement measured from
    // the printable area show up as offset.
    printer->setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    return printer;
}

bool HaveCommand(const char* name) {
    // The executable is looked up on the search path; an empty result means it is missing.
    return !QStandardPaths::findExecutable(name).isEmpty();
}

QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // The process waits up to 30 s; whatever was printed is returned, and a failed run yields an
    // empty string, so PdfPages then gives -1.
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int PdfPages(const QString& path) {
    for (const QString& line : Run("pdfinfo", {path}).split('\n')) {
        if (line.startsWith("Pages:")) {
            // Skips the six characters of "Pages:"; for a line "Pages:    2" this gives 2.
            return line.mid(6).trimmed().toInt();
        }
    }
    return -1;
}

// Page `page` (from 1) of the PDF at 20 dots per inch.
QImage RenderPage(const QString& pdf, int page, const QString& stem) {
    const QString n = QString::number(page);
    // The first and last page are the same, and -singlefile writes stem.ppm with no page suffix;
    // at 20 dpi an A4 page is about 165 pixels wide.
    Run("pdftoppm", {"-r", "20", "-f", n, "-l", n, "-singlefile", pdf, stem});
    return QImage(stem + ".ppm");
}

bool Near(QColor a, Colour b) {
    // Ten units of slack per channel absorb colour rounding in the PDF and the renderer.
    return std::abs(a.blue() - b.blue) <= 10 && std::abs(a.green() - b.green) <= 10 &&
           std::abs(a.red() - b.red) <= 10;
}

constexpr Colour kWhite{255, 255, 255};

class PrintPreviewDialogTest : public ::testing::Test {
protected:
    // Two pictures: a wide one at 100 dpi and a tall one at 50 dpi.
    std::unique_ptr<PrintPreviewDialog> openDialog(Colour first = {0, 0, 255},
                                                   Colour second = {255, 0, 0}) {
        // The wide picture is 200 x 100 at 100 dpi, so 2 x 1 inch; the tall one is 50 x 100 at 50
        // dpi, so 1 x 2 inches; the dpi vector is parallel to the pictures.
        std::vector<Image> pictures;
        pictures.push_back(Flat(200, 100, first));
        pictures.push_back(Flat(50, 100, second));
        return std::make_unique<PrintPreviewDialog>(std::move(pictures), std::vector<int>{100, 50},
                                                    A4Printer());
    }

    QTemporaryDir dir;
    ScriptedUserDialogs dialogs;
};

TEST_F(PrintPreviewDialogTest, ChoicesFollowTheControls) {
    auto d = openDialog();
    EXPECT_EQ(d->objectName(), "PrintPreviewDialog");
    EXPECT_EQ(d->windowTitle(), "Print preview");
    EXPECT_EQ(d->options(), PrintOptions{});
    EXPECT_FALSE(d->specifiedWidthBox()->isEnabled());
    EXPECT_FALSE(d->specifiedHeightBox()->isEnabled());
    // Shown, so buttons have real geometry for clicks and for comparing their centres.
    d->show();

    // The nine places lie in a 3 x 3 grid the way they do on the page.
    for (int p = 0; p < 9; ++p) {
        const auto position = static_cast<PagePosition>(p);
        QRadioButton* button = d->positionButton(position);
        ASSERT_EQ(button->parentWidget(), d->positionGroup());
        // The click lands near the left edge, on the radio indicator, halfway down.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
        EXPECT_EQ(d->options().position, position) << button->objectName();
        for (int q = 0; q < 9; ++q) {
            const QPoint a = button->geometry().center();
            const QPoint b = d->positionButton(static_cast<PagePosition>(q))->geometry().center();
            if (p % 3 < q % 3) {
                EXPECT_LT(a.x(), b.x()) << p << " left of " << q;
            }
            if (p / 3 < q / 3) {
                EXPECT_LT(a.y(), b.y()) << p << " above " << q;
            }
        }
    }

    struct SizeCase {
        QRadioButton* button;
        PrintSize size;
    };
    // Specified comes twice so the size boxes are seen to come back on after another choice has
    // turned them off.
    const SizeCase sizes[] = {{d->specifiedSizeButton(), PrintSize::Specified},
                              {d->normalSizeButton(), PrintSize::Normal},
                              {d->stretchToPageButton(), PrintSize::StretchToPage},
                              {d->specifiedSizeButton(), PrintSize::Specified},
                              {d->fitToPageButton(), PrintSize::FitToPage}};
    for (const SizeCase& c : sizes) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        QTest::mouseClick(c.button, Qt::LeftButton, {}, QPoint(4, c.button->height() / 2));
        EXPECT_EQ(d->options().size, c.size);
        const bool specified = c.size == PrintSize::Specified;
        EXPECT_EQ(d->specifiedWidthBox()->isEnabled(), specified);
        EXPECT_EQ(d->specifiedHeightBox()->isEnabled(), specified);
    }

    d->leftMarginBox()->setValue(1.25);
    d->topMarginBox()->setValue(0);
    d->rightMarginBox()->setValue(2);
    d->bottomMarginBox()->setValue(0.75);
    d->specifiedWidthBox()->setValue(6.5);
    d->specifiedHeightBox()->setValue(2.25);
    d->gammaBox()->setValue(9);  // above the range: held at 5
    const PrintOptions o = d->options();
    EXPECT_EQ(o.marginLeft, 1.25);
    EXPECT_EQ(o.marginTop, 0);
    EXPECT_EQ(o.marginRight, 2);
    EXPECT_EQ(o.marginBottom, 0.75);
    EXPECT_EQ(o.width, 6.5);
    EXPECT_EQ(o.height, 2.25);
    EXPECT_EQ(o.gamma, 5.0);
    // Zero is held at the lowest gamma, 0.1.
    d->gammaBox()->setValue(0);
    EXPECT_EQ(d->options().gamma, 0.1);
}

TEST_F(PrintPreviewDialogTest, ThePreviewShowsOnePagePerPictureAndFollowsEveryChoice) {
    auto d = openDialog();
    d->show();
    QSignalSpy painted(d->preview(), &QPrintPreviewWidget::paintRequested);
    // One explicit update gives exactly one paint request, the baseline the changes below build
    // on.
    d->preview()->updatePreview();
    EXPECT_EQ(painted.count(), 1);
    EXPECT_EQ(d->preview()->pageCount(), 2);

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"position", [&] { d->positionButton(PagePosition::TopRight)->setChecked(true); }},
        {"left margin", [&] { d->leftMarginBox()->setValue(1); }},
        {"top margin", [&] { d->topMarginBox()->setValue(1); }},
        {"right margin", [&] { d->rightMarginBox()->setValue(1); }},
        {"bottom margin", [&] { d->bottomMarginBox()->setValue(1); }},
        {"size", [&] { d->specifiedSizeButton()->setChecked(true); }},
        {"width", [&] { d->specifiedWidthBox()->setValue(2); }},
        {"height", [&] { d->specifiedHeightBox()->setValue(2); }},
        {"gamma", [&] { d->gammaBox()->setValue(1.8); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        const auto before = painted.count();
        // Each control must redraw exactly once; a change that fired two signals would show as two
        // paints.
        change();
        EXPECT_EQ(painted.count(), before + 1) << "drawn again, once";
    }
    EXPECT_EQ(d->preview()->pageCount(), 2);
    // The first page on screen shows the first picture, red.
    const QImage screen = d->preview()->grab().toImage();
    int red = 0;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            red += Near(screen.pixelColor(x, y), {0, 0, 255}) ? 1 : 0;
        }
    }
    // More than a thousand near-red pixels in the grabbed widget shows the first picture is drawn,
    // not just blank pages.
    EXPECT_GT(red, 1000);
}

TEST_F(PrintPreviewDialogTest, PrintsEachPictureOnAPageOfItsOwnWhereTheLayoutPutsIt) {
    if (!HaveCommand("pdfinfo") || !HaveCommand("pdftoppm")) {
        GTEST_SKIP() << "poppler's pdfinfo and pdftoppm are not installed";
    }
    struct Case {
        const char* name;
        std::function<void(PrintPreviewDialog&)> choose;
        Colour first, second;                // as captured
        Colour printedFirst, printedSecond;  // as printed
    };
    const Case cases[] = {
        {"centre, fit to page",
         [](PrintPreviewDialog&) {},
         {0, 0, 255},
         {255, 0, 0},
         {0, 0, 255},
         {255, 0, 0}},
        {"bottom right, normal, uneven margins, gamma 2",
         [](PrintPreviewDialog& d) {
             d.positionButton(PagePosition::BottomRight)->setChecked(true);
             d.normalSizeButton()->setChecked(true);
             d.rightMarginBox()->setValue(1);
             d.bottomMarginBox()->setValue(1.5);
             // Expected colours follow 255 × (v / 255)^(1/2): 64 gives 128, 128 gives 181, 200
             // gives 226, while 0 and 255 stay put.
             d.gammaBox()->setValue(2);
         },
         {64, 128, 200},
         {200, 64, 0},
         {128, 181, 226},
         {226, 128, 0}},
        {"top left, specified size",
         [](PrintPreviewDialog& d) {
             d.positionButton(PagePosition::TopLeft)->setChecked(true);
             d.specifiedSizeButton()->setChecked(true);
             d.specifiedWidthBox()->setValue(3);
             d.specifiedHeightBox()->setValue(5);
             d.leftMarginBox()->setValue(2);
         },
         {0, 255, 0},
         {0, 0, 0},
         {0, 255, 0},
         {0, 0, 0}},
    };
    // A4 measured in inches, about 8.27 x 11.69, the unit PlaceOnPrintPage works in.
    const QSizeF page = QPageSize(QPageSize::A4).size(QPageSize::Inch);
    // Mirrors the two pictures openDialog creates, in the same order.
    const struct { int width, height, dpi; } sizes[] = {{200, 100, 100}, {50, 100, 50}};

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = openDialog(c.first, c.second);
        c.choose(*d);
        const QString pdf = dir.filePath("pages.pdf");
        ASSERT_TRUE(d->printToPdf(pdf));
        EXPECT_EQ(PdfPages(pdf), 2);

        for (int p = 0; p < 2; ++p) {
            SCOPED_TRACE(p == 0 ? "page 1" : "page 2");
            const QImage shot = RenderPage(pdf, p + 1, dir.filePath("page"));
            ASSERT_FALSE(shot.isNull());
            // The rendered width is the page width times 20, confirming one inch maps to 20 pixels
            // in the lookups below.
            ASSERT_NEAR(shot.width(), page.width() * 20, 1);
            // The rectangle comes from the paper size alone, not the printer's margins, so a
            // picture placed from the printable area would miss these sample points.
            const RectF r = PlaceOnPrintPage(sizes[p].width, sizes[p].height, sizes[p].dpi,
                                             page.width(), page.height(), d->options());
            const auto at = [&](double xInches, double yInches) {
                // Inches become pixels by multiplying by 20 and truncating.
                return shot.pixelColor(int(xInches * 20), int(yInches * 20));
            };
            const Colour printed = p == 0 ? c.printedFirst : c.printedSecond;
            // Sample points stay inside the rectangle, away from edges where rendering blends with
            // the paper.
            for (const auto& [fx, fy] :
                 {std::pair{0.2, 0.2}, {0.8, 0.2}, {0.5, 0.5}, {0.2, 0.8}, {0.8, 0.8}}) {
                EXPECT_PRED2(Near, at(r.x + r.width * fx, r.y + r.height * fy), printed)
                    << "inside at " << fx << ", " << fy;
            }
            // A quarter inch outside each edge, where that is still on the paper.
            const double cx = r.x + r.width / 2, cy = r.y + r.height / 2;
            const std::pair<double, double> outside[] = {{r.x - 0.25, cy},
                                                         {r.x + r.width + 0.25, cy},
                                                         {cx, r.y - 0.25},
                                                         {cx, r.y + r.height + 0.25}};
            for (const auto& [x, y] : outside) {
                // Points past the paper's edge are skipped, as a picture may touch it.
                if (x > 0 && y > 0 && x < page.width() && y < page.height()) {
                    EXPECT_PRED2(Near, at(x, y), kWhite) << "outside at " << x << ", " << y;
                }
            }
        }
    }
}

TEST_F(PrintPreviewDialogTest, PdfButtonAsksForTheFileAndReportsOneItCannotWrite) {
    struct Case {
        const char* name;
        QString answer;   // in a folder of its own; empty: cancelled
        QString written;  // empty: nothing is written
        bool error;
    };
    const Case cases[] = {
        {"cancelled", "", "", false},
        {"a name without an extension", "frames", "frames.pdf", false},
        {"a folder that does not exist", "gone/frames.pdf", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        // An empty answer becomes a null string, which the scripted file dialog returns as a
        // cancel.
        const QString answer = c.answer.isEmpty() ? QString() : folder.filePath(c.answer);
        dialogs.errors.clear();
        dialogs.pathAnswers = {answer};
        auto d = openDialog();
        QTest::mouseClick(d->printToPdfButton(), Qt::LeftButton);
        // The dialog consumed the queued answer, which proves it asked for a file even when
        // cancelled.
        EXPECT_TRUE(dialogs.pathAnswers.empty()) << "the file was asked for";
        if (c.error) {
            EXPECT_EQ(dialogs.errors, QStringList{"Cannot write the file " + answer});
        } else {
            EXPECT_EQ(dialogs.errors, QStringList{});
        }
        // A name without an extension is written with .pdf added; a cancel or a missing folder
        // writes nothing.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
                  c.written.isEmpty() ? QStringList{} : QStringList{c.written});
        if (!c.written.isEmpty()) {
            QFile file(folder.filePath(c.written));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Every PDF starts with these five bytes.
            EXPECT_TRUE(file.read(5) == "%PDF-");
        }
    }
}

TEST_F(PrintPreviewDialogTest, NoPicturesShowAnEmptyPreviewAndPrintNothing) {
    PrintPreviewDialog d({}, 100, A4Printer());
    d.show();
    d.preview()->updatePreview();
    EXPECT_EQ(d.preview()->pageCount(), 0);
    EXPECT_FALSE(d.printButton()->isEnabled());
    EXPECT_FALSE(d.printToPdfButton()->isEnabled());

    EXPECT_FALSE(d.printToPdf(dir.filePath("empty.pdf")));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("direct.pdf"));
    // Printing with no pictures must not create the output file.
    d.printTo(printer);
    // The folder is checked after a choice is also changed, so neither printing nor a redraw with
    // no pictures leaves a file.
    d.stretchToPageButton()->setChecked(true);
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "no file, not even an empty page";

    std::vector<Image> two(2);
    // Two pictures with three dpi values is rejected at construction.
    EXPECT_THROW(PrintPreviewDialog(std::move(two), std::vector<int>{72, 72, 72}),
                 std::invalid_argument);
}

}  // namespace
}  // namespace rw::test
