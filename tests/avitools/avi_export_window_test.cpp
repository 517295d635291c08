/*
 * Drives the window that makes an AVI from a series of pictures the way a user would, and checks
 * what it lists, previews and writes. A fixture makes a pictures folder in a temporary directory,
 * and helpers write real images or empty files into it and select one in the file list to preview
 * it. The user's replies to save and colour dialogs come from the queued answers of
 * ScriptedUserDialogs, and its records show which messages and errors appeared. Written movies are
 * checked by running ffprobe and ffmpeg on them, so both programs must be on the path.
 */
#include "avitools/avi_export_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <optional>
#include <vector>

#include "../core/tiny_disk.h"
#include "main_window_fixture.h"
#include "qt_printers.h"
#include "scripted_user_dialogs.h"
#include "ui/colour_swatch.h"
#include "ui/cursors.h"
#include "ui/preview_view.h"
#include "ui/spin_buttons.h"

namespace rw::ui {
namespace {

// Collects the item texts in row order, so a comparison also checks how the list is sorted.
QStringList Texts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
    }
    return texts;
}

// Format_RGB32 gives an opaque picture of a single colour, so every pixel the export reads back is
// known in advance.
QImage Filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// What ffprobe reads from a movie's first video stream:
// "codec,width,height,rate,frames", or its complaint.
QString ProbeMovie(const QString& path) {
    QProcess probe;
    // -count_frames makes ffprobe decode the stream so that nb_read_frames is a real count, and
    // csv=p=0 drops the section name, leaving the five values joined by commas.
    probe.start(
        "ffprobe",
        {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=codec_name,width,height,r_frame_rate,nb_read_frames", "-of", "csv=p=0", path});
    if (!probe.waitForFinished(30000)) {
        return "ffprobe did not finish";
    }
    // Standard error is appended to the output, so a failing probe shows its complaint in the
    // comparison instead of an empty string.
    return QString::fromUtf8(probe.readAllStandardOutput() + probe.readAllStandardError())
        .trimmed();
}

// The movie's frames decoded by ffmpeg, as 24-bit RGB pictures of `size`.
std::vector<QImage> DecodeMovie(const QString& path, QSize size) {
    QProcess decode;
    decode.start("ffmpeg", {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    if (!decode.waitForFinished(30000)) {
        return {};
    }
    const QByteArray bytes = decode.readAllStandardOutput();
    // Each rgb24 frame is three bytes a pixel with no row padding: an 80x60 movie gives 14,400
    // bytes a frame, and the loop condition drops a trailing partial frame.
    const qsizetype frameBytes = qsizetype{3} * size.width() * size.height();
    std::vector<QImage> frames;
    for (qsizetype at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        // The wrapping QImage only borrows the buffer of `bytes`, which ends with this function,
        // so copy() gives each frame its own pixels.
        frames.push_back(QImage(reinterpret_cast<const uchar*>(bytes.constData() + at),
                                size.width(), size.height(), 3 * size.width(),
                                QImage::Format_RGB888)
                             .copy());
    }
    return frames;
}

// MS Video 1 keeps 5 bits a channel: a flat colour comes back within 8.
bool Near(QRgb got, QColor expected) {
    // The tolerance is checked on each channel separately, and alpha is not compared.
    return std::abs(qRed(got) - expected.red()) <= 8 &&
           std::abs(qGreen(got) - expected.green()) <= 8 &&
           std::abs(qBlue(got) - expected.blue()) <= 8;
}

class AviExportWindowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The canonical path is used so that expected paths compare equal to the ones the window
        // reports, even when the temporary directory is reached through a link.
        folder_ = QDir(dir_.path()).canonicalPath();
        ASSERT_TRUE(QDir(folder_).mkdir("pictures"));
        pictures_ = folder_ + "/pictures";
    }

    QString picture(const QString& name) const { return pictures_ + "/" + name; }
    void save(const QString& name, const QImage& image) {
        // QImage picks the format from the name's suffix, and a failed write stops the test with
        // the name in the message.
        ASSERT_TRUE(image.save(picture(name))) << name.toStdString();
    }
    void touch(const QString& name) {
        QFile f(picture(name));  // listed by name, never read
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Shows the window over the pictures folder, as the user sees it.
    void open() {
        window_.show();
        window_.setFolder(pictures_);
    }
    void preview(const QString& name) {
        // Requiring exactly one exact match keeps a wrong or duplicated listing from previewing
        // some other file; making the item current is what triggers the preview.
        const QList<QListWidgetItem*> found = window_.fileList()->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        window_.fileList()->setCurrentItem(found.front());
    }

    // Declared before the window, so the scripted dialogs are built before it and destroyed after
    // it.
    test::ScriptedUserDialogs dialogs_;
    QTemporaryDir dir_;
    QString folder_;
    QString pictures_;
    AviExportWindow window_;
};

TEST_F(AviExportWindowTest, ControlsAsTheUserFindsThem) {
    EXPECT_EQ(window_.windowTitle(), "Create AVI file from a series of image files");
    EXPECT_EQ(window_.size(), QSize(560, 427));
    for (const char* name :
         {"DriveComboBox", "DirectoryListBox", "FilterComboBox1", "FileListBox1", "SpinEdit6",
          "SpinEdit7", "Panel6", "SpeedButton28", "Edit2", "UpDown1", "SpeedButton36", "Label6",
          "Label1", "ImageDisplay", "Gauge1"}) {
        // Object names are looked up directly, so renaming any of these controls fails here.
        EXPECT_NE(window_.findChild<QObject*>(name), nullptr) << name;
    }
    // The two size fields share the same default and range and differ only in their tooltips.
    const struct {
        QSpinBox* field;
        const char* hint;
    } sides[] = {{window_.frameWidthField(), "Frame width"},
                 {window_.frameHeightField(), "Frame height"}};
    for (const auto& side : sides) {
        EXPECT_EQ(side.field->value(), 100);
        EXPECT_EQ(side.field->minimum(), 0);
        EXPECT_EQ(side.field->maximum(), 10000);
        EXPECT_EQ(side.field->toolTip(), side.hint);
    }
    EXPECT_EQ(window_.backgroundSwatch()->colour(), (Rgb{255, 255, 255}));
    EXPECT_EQ(window_.backgroundSwatch()->toolTip(), "Background color - Double Click to Edit");
    EXPECT_TRUE(window_.pipetteButton()->isCheckable());
    EXPECT_EQ(window_.frameRateField()->text(), "10");
    EXPECT_TRUE(window_.frameRateField()->isReadOnly());
    EXPECT_EQ(window_.frameRateSpinner()->minimum(), 1);
    EXPECT_EQ(window_.frameRateSpinner()->maximum(), 30);
    EXPECT_EQ(window_.saveButton()->text(), "Save");
    EXPECT_TRUE(window_.saveButton()->font().bold());

    // The three parameter groups sit inside " AVI parameters ".
    QStringList inner;
    // findChildren searches all descendants, so the exact list of three titles also shows that no
    // other group box sits inside.
    for (const QGroupBox* group : window_.aviParameters()->findChildren<QGroupBox*>()) {
        inner << group->title();
    }
    EXPECT_EQ(window_.aviParameters()->title(), " AVI parameters ");
    EXPECT_EQ(inner, QStringList({" size ", "background", " Frame Rate "}));
    EXPECT_EQ(qobject_cast<QGroupBox*>(window_.backgroundSwatch()->parentWidget())->title(),
              "background");
    EXPECT_EQ(qobject_cast<QGroupBox*>(window_.frameRateField()->parentWidget())->title(),
              " Frame Rate ");
    bool rateLabel = false;
    // The caption may be on any label in the window; only its exact two-line text is required.
    for (const QLabel* label : window_.findChildren<QLabel*>()) {
        rateLabel = rateLabel || label->text() == "frames\nper second";
    }
    EXPECT_TRUE(rateLabel) << "the rate's caption on two lines";
}

TEST_F(AviExportWindowTest, ListsTheFolderFilesOfTheFilterByNameIgnoringCase) {
    // A hidden file, an upper-case name, a non-picture file, an EMF and, below, a folder named
    // like a PNG together test what the listing takes in.
    for (const char* name : {"img2.png", "img10.png", "IMG3.PNG", ".hidden.png", "b.gif", "c.jpeg",
                             "notes.txt", "d.emf"}) {
        touch(name);
    }
    ASSERT_TRUE(QDir(pictures_).mkdir("sub.png"));
    open();
    QComboBox* filter = window_.fileTypeFilter();
    const QStringList names = {"All graphics", "TIF, TIFF",     "GIF", "JPG, JPEG, JPE",
                               "PCX",          "BMP, DIB, RLE", "ICO", "CUR",
                               "PNG",          "WMF",           "EMF"};
    ASSERT_EQ(filter->count(), names.size());
    for (int i = 0; i < filter->count(); ++i) {
        EXPECT_EQ(filter->itemText(i), names[i]);
    }
    EXPECT_EQ(filter->currentIndex(), 0);
    // The sort is case-insensitive and plain rather than numeric: img10.png precedes img2.png
    // because '1' sorts below '2', and IMG3.PNG follows both. The hidden file is listed, while
    // notes.txt and the sub.png folder are not.
    const struct {
        const char* filter;
        QStringList files;
    } cases[] = {
        {"All graphics",
         {".hidden.png", "b.gif", "c.jpeg", "d.emf", "img10.png", "img2.png", "IMG3.PNG"}},
        {"PNG", {".hidden.png", "img10.png", "img2.png", "IMG3.PNG"}},
        {"GIF", {"b.gif"}},
        {"TIF, TIFF", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        filter->setCurrentText(c.filter);
        EXPECT_EQ(Texts(window_.fileList()), c.files);
    }
    filter->setCurrentText("PNG");
    // listedFiles returns full paths in the same order as the visible list.
    EXPECT_EQ(window_.listedFiles(), QStringList({picture(".hidden.png"), picture("img10.png"),
                                                  picture("img2.png"), picture("IMG3.PNG")}));

    // The folder list moves into sub-folders and back up.
    EXPECT_EQ(Texts(window_.folderList()), QStringList({"..", "sub.png"}));
    // Row 0 is "..", so activating it moves up from the pictures folder to the temporary folder,
    // which holds no files, only the pictures folder.
    emit window_.folderList()->itemActivated(window_.folderList()->item(0));
    EXPECT_EQ(window_.folder(), folder_);
    EXPECT_EQ(Texts(window_.fileList()), QStringList());
    // The drive list offers the root folder among its entries.
    EXPECT_GE(window_.driveList()->findData("/"), 0);
}

TEST_F(AviExportWindowTest, PreviewGrowsTheFrameSizeNeverShrinksItAndDescribesTheFile) {
    save("photo1.bmp", Filled(640, 480, Qt::blue));
    save("small.png", Filled(320, 240, Qt::red));
    save("tall.png", Filled(50, 700, Qt::red));
    save("tiny.png", Filled(20, 10, Qt::red));
    // 640 x 480 x 3 bytes is 921,600, plus the 54-byte header of a 24-bit BMP; 921,654 / 1024 is
    // just over 900, which is the "900 Kb" expected below.
    ASSERT_EQ(QFileInfo(picture("photo1.bmp")).size(), 921'654) << "a 24-bit BMP";
    open();

    preview("photo1.bmp");
    EXPECT_EQ(window_.fileInfoLabel()->text(), "photo1.bmp (640x480 pixels; 900 Kb)");
    EXPECT_EQ(window_.frameWidthField()->value(), 640);
    EXPECT_EQ(window_.frameHeightField()->value(), 480);
    PreviewView* view = window_.previewView();
    EXPECT_EQ(view->picture().width(), 640);
    // The 640x480 picture is larger than the view, so it is drawn below 100%, and the label shows
    // the zoom's integer part.
    EXPECT_LT(view->zoom(), 100);
    EXPECT_LE(640 * view->zoom() / 100, view->width()) << "shrunk to fit";
    EXPECT_LE(480 * view->zoom() / 100, view->height());
    EXPECT_EQ(window_.zoomLabel()->text(), QString::number(static_cast<int>(view->zoom())) + "%");

    // The frame size only grows: after 640x480, the 320x240 picture leaves it alone, the 50x700
    // one raises only the height to 700, and the 20x10 one changes nothing and fits at 100%.
    const struct {
        const char* file;
        int width, height;  // the frame size after previewing it
        const char* zoom;   // "" where it depends on the preview's size
    } cases[] = {
        {"small.png", 640, 480, ""},
        {"tall.png", 640, 700, ""},
        {"tiny.png", 640, 700, "100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        preview(c.file);
        EXPECT_EQ(window_.frameWidthField()->value(), c.width);
        EXPECT_EQ(window_.frameHeightField()->value(), c.height);
        if (*c.zoom) {
            EXPECT_EQ(window_.zoomLabel()->text(), QString(c.zoom));
        }
    }
    // The 20x10 picture is described in bytes rather than Kb, so only the two ends of its text are
    // checked.
    EXPECT_TRUE(window_.fileInfoLabel()->text().startsWith("tiny.png (20x10 pixels; "));
    EXPECT_TRUE(window_.fileInfoLabel()->text().endsWith(" bytes)"));

    // A file gone since the listing changes nothing.
    const QString shown = window_.fileInfoLabel()->text();
    // The file is still in the list, so selecting it tries to load something that is gone; the
    // last preview and text must stay, with no message shown.
    ASSERT_TRUE(QFile::remove(picture("photo1.bmp")));
    preview("photo1.bmp");
    EXPECT_EQ(window_.fileInfoLabel()->text(), shown);
    EXPECT_EQ(window_.previewView()->picture().width(), 20);
    EXPECT_TRUE(dialogs_.shown.isEmpty());
}

TEST_F(AviExportWindowTest, SaveNeedsTwoPicturesAndAsksNothingElse) {
    // The empty folder and a folder with one picture both get the same message.
    for (int files : {0, 1}) {
        SCOPED_TRACE(files);
        if (files == 1) {
            save("only.png", Filled(4, 4, Qt::red));
        }
        open();
        // Cleared on each pass so that the second pass's message is checked on its own.
        dialogs_.shown.clear();
        dialogs_.pathAnswers = {folder_ + "/movie.avi"};
        window_.saveButton()->click();
        EXPECT_EQ(dialogs_.shown, QStringList({"The images quantity must be more, than 1"}));
        // The queued path is still unused, which shows the save dialog never opened.
        EXPECT_EQ(dialogs_.pathAnswers.size(), 1u) << "no save dialog";
        EXPECT_FALSE(QFile::exists(folder_ + "/movie.avi"));
    }
}

TEST_F(AviExportWindowTest, SaveWritesTheListedPicturesAsAnAviFrameByFrame) {
    save("b.png", Filled(64, 48, Qt::red));
    save("C.png", Filled(40, 30, Qt::green));
    save("a.png", Filled(64, 48, Qt::blue));
    open();
    preview("b.png");
    // The frame is set larger than any picture, so each frame's corner shows a picture and (70,
    // 50) shows the background.
    window_.frameWidthField()->setValue(80);
    window_.frameHeightField()->setValue(60);
    window_.backgroundSwatch()->setColour(Rgb{255, 255, 0});
    // Two steps up from the default of 10 give the 12/1 rate that ffprobe reports below.
    window_.frameRateSpinner()->step(+1);
    window_.frameRateSpinner()->step(+1);

    // Cancelling the save dialog writes nothing.
    window_.writeAvi();
    // With no path queued the save dialog yields no file; entryList with QDir::Files ignores the
    // pictures folder, so any file found here would be a written movie.
    EXPECT_TRUE(QDir(folder_).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    dialogs_.pathAnswers = {folder_ + "/movie.avi"};
    window_.writeAvi();
    EXPECT_EQ(dialogs_.lastSaveCaption, "Export AVI");
    EXPECT_EQ(dialogs_.lastFilter, "AVI files (*.avi)");
    EXPECT_EQ(dialogs_.lastSaveOptions.defaultSuffix, "avi") << "added to a bare name";
    EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join("\n").toStdString();
    // The expected text is the MS Video 1 codec, the 80x60 frame, 12 frames a second and three
    // frames, one for each picture.
    EXPECT_EQ(ProbeMovie(folder_ + "/movie.avi"), "msvideo1,80,60,12/1,3");
    // With three pictures the bar's maximum is 2, and it ends full.
    EXPECT_EQ(window_.progressBar()->maximum(), 2);
    EXPECT_EQ(window_.progressBar()->value(), 2);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(window_.saveButton()->isEnabled());

    // The frames in list order, each picture at the top left on the background.
    const std::vector<QImage> frames = DecodeMovie(folder_ + "/movie.avi", {80, 60});
    ASSERT_EQ(frames.size(), 3u);
    const struct {
        QColor corner;
        QColor beside;  // at (70, 50): background for every picture here
    } expected[] = {{Qt::blue, Qt::yellow}, {Qt::red, Qt::yellow}, {Qt::green, Qt::yellow}};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Near(frames[i].pixel(2, 2), expected[i].corner));
        EXPECT_TRUE(Near(frames[i].pixel(70, 50), expected[i].beside));
    }
}

TEST_F(AviExportWindowTest, AFailedSaveShowsTheErrorAndRestoresTheCursor) {
    save("a.png", Filled(8, 8, Qt::red));
    // An empty file cannot be decoded, so the save fails after the dialog has answered with a
    // path.
    touch("b.png");  // not a picture
    open();
    dialogs_.pathAnswers = {folder_ + "/movie.avi"};
    window_.saveButton()->click();
    EXPECT_EQ(dialogs_.errors.size(), 1);
    EXPECT_FALSE(QFile::exists(folder_ + "/movie.avi"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(window_.saveButton()->isEnabled());
}

// A damaged picture in the list, or a folder that cannot take the movie: one
// message naming the file (and the system's reason for the folder), nothing
// left under the movie's name or beside it, and the next save works.
TEST_F(AviExportWindowTest, DamagedPicturesAndFoldersThatCannotTakeTheMovieAreReported) {
    save("a.png", Filled(320, 240, Qt::red));
    save("c.png", Filled(320, 240, Qt::blue));
    QFile a(picture("a.png"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    const QByteArray good = a.readAll();
    QByteArray corrupt = good;
    // Every third byte from offset 12 onward has its bits flipped, while the first twelve bytes
    // stay as they were.
    for (qsizetype i = 12; i < corrupt.size(); i += 3) {
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0xA5);
    }
    const QString out = folder_ + "/out";
    ASSERT_TRUE(QDir(folder_).mkdir("out"));
    // Each case either puts damaged bytes in b.png or breaks the out folder; with no `picture`,
    // b.png is absent and only a.png and c.png are saved.
    const struct {
        const char* what;
        std::optional<QByteArray> picture;  // b.png, between the two good ones
        std::optional<test::FolderFault> folder;
    } cases[] = {
        {"an empty picture", QByteArray(), {}},
        {"a cut-off picture", good.left(good.size() / 2), {}},
        {"a corrupt picture", corrupt, {}},
        {"a read-only folder", {}, test::FolderFault::ReadOnly},
        {"a vanished folder", {}, test::FolderFault::Vanished},
        {"a full disk", {}, test::FolderFault::DiskFull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // b.png is removed first, so a folder case saves with only the two good pictures.
        QFile::remove(picture("b.png"));
        if (c.picture) {
            QFile b(picture("b.png"));
            ASSERT_TRUE(b.open(QIODevice::WriteOnly));
            b.write(*c.picture);
        }
        std::optional<test::BrokenFolder> broken;
        // When BrokenFolder could not set up its fault, the case is skipped instead of failing.
        if (c.folder && !broken.emplace(out.toStdString(), *c.folder).made()) {
            continue;
        }
        open();
        dialogs_.errors.clear();
        dialogs_.pathAnswers = {out + "/movie.avi"};
        window_.saveButton()->click();
        ASSERT_EQ(dialogs_.errors.size(), 1);
        // A picture fault must be reported with the picture's path, and a folder fault with the
        // folder's.
        EXPECT_TRUE(dialogs_.errors[0].contains(c.picture ? picture("b.png") : out))
            << dialogs_.errors[0].toStdString();
        if (broken) {
            EXPECT_TRUE(dialogs_.errors[0].contains(QString::fromStdString(broken->reason())))
                << dialogs_.errors[0].toStdString();
        }
        // Not even a partial or temporary file may be left in the output folder.
        EXPECT_TRUE(test::EntryNames(out.toStdString()).empty());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(window_.saveButton()->isEnabled());
    }
    QFile::remove(picture("b.png"));
    open();
    dialogs_.errors.clear();
    dialogs_.pathAnswers = {out + "/movie.avi"};
    window_.saveButton()->click();
    EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join("\n").toStdString();
    // With b.png gone, two pictures are written at the untouched default frame of 100x100 and 10
    // frames a second.
    EXPECT_EQ(ProbeMovie(out + "/movie.avi"), "msvideo1,100,100,10/1,2");
}

TEST_F(AviExportWindowTest, BackgroundFromTheColourDialogOrThePreviewPixelUnderThePipette) {
    QImage image = Filled(640, 480, Qt::white);
    image.setPixel(5, 7, qRgb(10, 20, 30));
    save("spot.png", image);
    open();
    preview("spot.png");
    ASSERT_LT(window_.previewView()->zoom(), 100) << "shown shrunk and centred";

    dialogs_.colourAnswers = {QColor(200, 100, 50)};
    // The first double-click takes the queued colour from the colour dialog; the second finds no
    // colour queued and must leave the swatch as it is.
    emit window_.backgroundSwatch()->doubleClicked();
    EXPECT_EQ(window_.backgroundSwatch()->colour(), (Rgb{200, 100, 50}));
    emit window_.backgroundSwatch()->doubleClicked();  // cancelled
    EXPECT_EQ(window_.backgroundSwatch()->colour(), (Rgb{200, 100, 50}));

    // Without the pipette, a click on the preview picks no colour.
    QTest::mouseClick(window_.previewView(), Qt::LeftButton, {}, QPoint(5, 7));
    EXPECT_EQ(window_.backgroundSwatch()->colour(), (Rgb{200, 100, 50})) << "no pipette, no colour";

    window_.pipetteButton()->click();
    // A pixmap cursor's shape is always Qt::BitmapCursor, so the pixmaps themselves are compared
    // by their cache keys.
    EXPECT_EQ(window_.previewView()->cursor().pixmap().cacheKey(),
              PipetteCursor().pixmap().cacheKey());
    // The press position is read as picture coordinates, whatever the zoom.
    QTest::mouseClick(window_.previewView(), Qt::LeftButton, {}, QPoint(5, 7));
    // (5, 7) is the only dark pixel in a white picture, so reading any other pixel would give
    // white.
    EXPECT_EQ(window_.backgroundSwatch()->colour(), (Rgb{10, 20, 30}));
    // One pick unchecks the pipette and puts back the view's open-hand cursor.
    EXPECT_FALSE(window_.pipetteButton()->isChecked());
    EXPECT_EQ(window_.previewView()->cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(AviExportWindowTest, ListAndPreviewTakeAllButTwoHundredPixelsOfTheHeight) {
    open();
    // 300x200 is below the window's minimum and comes back as 560x400. In every case the list and
    // the preview are 200 pixels shorter than the window: 300, 200 and 227.
    const struct {
        QSize asked;
        QSize got;
    } cases[] = {
        {{700, 500}, {700, 500}},
        {{300, 200}, {560, 400}},
        {{560, 427}, {560, 427}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked.width() << "x" << c.asked.height());
        window_.resize(c.asked);
        // Layout happens through events, so they are processed before the sizes are read.
        QApplication::processEvents();
        EXPECT_EQ(window_.size(), c.got);
        EXPECT_EQ(window_.fileList()->height(), c.got.height() - 200);
        EXPECT_EQ(window_.previewView()->height(), c.got.height() - 200);
    }
}

TEST_F(AviExportWindowTest, KeyboardPreviewsWithEnterStepsTheRateSavesAndClosesWithEscape) {
    save("a.png", Filled(30, 20, Qt::red));
    save("b.png", Filled(40, 20, Qt::red));
    open();
    // Key clicks reach the focused widget only when its window is active.
    QApplication::setActiveWindow(&window_);
    window_.fileList()->setFocus();
    window_.fileList()->setCurrentRow(1);
    // The preview is cleared so that the Enter below is seen to load b.png, which is row 1 and 40
    // pixels wide.
    window_.previewView()->setPicture({});
    dialogs_.pathAnswers = {folder_ + "/movie.avi"};
    QTest::keyClick(window_.fileList(), Qt::Key_Return);
    EXPECT_EQ(window_.previewView()->picture().width(), 40) << "Enter previews";
    EXPECT_EQ(dialogs_.pathAnswers.size(), 1u) << "and does not save";

    // The rate field steps with the arrow keys, within 1..30.
    window_.frameRateField()->setFocus();
    // Starting from 10, 25 steps up would pass 30 and 40 steps down would pass 1, so both ends of
    // the range are reached.
    for (int i = 0; i < 25; ++i) {
        QTest::keyClick(window_.frameRateField(), Qt::Key_Up);
    }
    EXPECT_EQ(window_.frameRateField()->text(), "30");
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(window_.frameRateField(), Qt::Key_Down);
    }
    EXPECT_EQ(window_.frameRateField()->text(), "1");

    // Ctrl+Enter presses Save, from a field too.
    QTest::keyClick(window_.frameRateField(), Qt::Key_Return, Qt::ControlModifier);
    // The save dialog consumed the queued path, and the movie was written under it.
    EXPECT_EQ(dialogs_.pathAnswers.size(), 0u) << "Save asked for the file";
    EXPECT_TRUE(QFile::exists(folder_ + "/movie.avi"));

    QTest::keyClick(&window_, Qt::Key_Escape);
    EXPECT_FALSE(window_.isVisible());
    // Escape closes the dialog with a rejected result.
    EXPECT_EQ(window_.result(), QDialog::Rejected);
}

using AviExportMenuTest = test::MainWindowFixture;

TEST_F(AviExportMenuTest, OptionsMenuOpensTheWindowModally) {
    auto w = openWindow();
    QStringList menus;
    for (const QAction* action : w->menuBar()->actions()) {
        menus << action->text();
    }
    EXPECT_EQ(menus, QStringList({"Open video", "Recent videos", "Capture", "Options", "Help"}));
    auto* item = w->findChild<QAction*>("ExportAVIfromanimagesequence1");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Create AVI file from a series of image files");

    QString shown;
    // The runner only records the window's object name instead of running it modally, so trigger()
    // returns at once.
    w->setModalRunner([&](QDialog& window) { shown = window.objectName(); });
    item->trigger();
    EXPECT_EQ(shown, "AVIexportForm");
    EXPECT_EQ(w->findChild<AviExportWindow*>(), nullptr) << "gone once closed";
}

}  // namespace
}  // namespace rw::ui
