/*
 * Tests the output commands of the GIF animator page: playing a preview, saving a GIF, splitting
 * frames into single pictures and exporting an AVI. Each test fills the page's project through
 * addOffsetProject or by appending frames, and queues answers on the fixture's dialogs stub for
 * the file picker and questions. Then it calls a GifPageOutput command and checks the messages,
 * captions, progress bar and cursor it leaves. Written files are checked by running ffprobe,
 * ffmpeg or ImageMagick's convert and comparing the text or pixels they print.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../core/run_command.h"
#include "../core/test_gif.h"
#include "../core/test_image.h"
#include "../core/tiny_disk.h"
#include "app/bottom_bar.h"
#include "core/codecs/output_format.h"
#include "core/gif/gif_output.h"
#include "core/rules/save_dialog_rules.h"
#include "gif/gif_animator_page.h"
#include "gif/gif_preview.h"
#include "main_window_fixture.h"
#include "store/save_params_dialog.h"
#include "ui/directory_edit.h"
#include "ui/handler.h"

namespace rw::test {
namespace {

namespace fs = std::filesystem;

const Rgb kRed{220, 30, 30};
const Rgb kGreen{30, 200, 60};
const Rgb kBlue{30, 60, 220};

// Builds a picture of one colour; the fill call takes the channels in blue, green, red order, so
// they are passed that way.
Image Flat(int width, int height, Rgb c) {
    Image image(width, height);
    image.fill(c.blue, c.green, c.red);
    return image;
}

// Returns the file's bytes unchanged; binary mode keeps line endings as they are on disk.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Frame `index` of a movie or animation as ffmpeg decodes it, RGB rows.
struct Decoded {
    std::string rgb;
    int width = 0;
    // Rows are packed with three bytes per pixel and no padding, so pixel (36, 24) of a 48-wide
    // frame starts at byte (24 * 48 + 36) * 3 = 3564; string::at throws if ffmpeg printed fewer
    // bytes.
    Rgb at(int x, int y) const {
        const auto i = static_cast<std::size_t>((y * width + x) * 3);
        return {static_cast<std::uint8_t>(rgb.at(i)), static_cast<std::uint8_t>(rgb.at(i + 1)),
                static_cast<std::uint8_t>(rgb.at(i + 2))};
    }
};

// The select filter keeps only the frame whose number equals index; its comma is escaped so ffmpeg
// does not split the filter there. The decoded frame goes to standard output as raw rgb24. The
// width is passed in rather than read from the file, so it must match the movie for at() to find
// rows.
Decoded DecodeFrame(const fs::path& file, int index, int width) {
    return {RunCommand("ffmpeg -v error -i '" + file.string() + "' -vf 'select=eq(n\\," +
                       std::to_string(index) + ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 -"),
            width};
}

// "codec,width,height,frames" of the first video stream.
std::string Probe(const fs::path& file) {
    // -count_frames makes ffprobe decode the stream, so nb_read_frames is the real number of
    // frames.
    std::string out = RunCommand(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_name,width,height,nb_read_frames -of csv=p=0 '" +
        file.string() + "'");
    // Drops the trailing newline and any empty trailing fields, so "gif,48,32,3\n" compares equal
    // to "gif,48,32,3".
    while (!out.empty() && (out.back() == '\n' || out.back() == ',')) {
        out.pop_back();
    }
    return out;
}

// Compares each channel separately against the tolerance; `where` labels the failure.
void ExpectNear(Rgb actual, Rgb expected, int tolerance, const char* where) {
    EXPECT_NEAR(actual.red, expected.red, tolerance) << where;
    EXPECT_NEAR(actual.green, expected.green, tolerance) << where;
    EXPECT_NEAR(actual.blue, expected.blue, tolerance) << where;
}

class GifPageOutputTest : public MainWindowFixture {
protected:
    static ui::GifAnimatorPage& page(ui::MainWindow& w) { return *w.gifPage(); }

    // Resolves a name inside the fixture's directory, so every test writes into its own place.
    fs::path path(const std::string& name) const {
        return fs::path(dir.path().toStdString()) / name;
    }

    // Three frames on a 48 x 32 red canvas: red, a small green one at
    // (30, 20), blue; 100 ms each. The second changes only a corner of the first.
    static void addOffsetProject(ui::MainWindow& w) {
        // The 12 x 8 frame at offset (30, 20) covers x 30 to 41 and y 20 to 27, so pixel (36, 24)
        // lies inside it and (4, 4) shows the red background.
        GifProject& project = page(w).project();
        project.appendFrame(Flat(48, 32, kRed), 100);
        project.appendFrame(Flat(12, 8, kGreen), 100);
        project.appendFrame(Flat(48, 32, kBlue), 100);
        project.setOffset(1, 30, 20);
        project.setGlobalSize(48, 32);
        project.setBackground(kRed);
        // Tells the page the project changed after editing it directly, so the controls see the
        // new frames.
        page(w).projectChanged();
        page(w).controls().frameDelayField()->setText("100");
    }
};

TEST_F(GifPageOutputTest, PreviewPlaysTheOutputOrderUntilTheFrameViewIsRefreshed) {
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    GifProject& project = p.project();
    // Each frame stores its index in the channel written first, so reading row 0, byte 0 of a
    // shown frame tells which project frame it is.
    for (int tag = 0; tag < 3; ++tag) {
        Image picture(6, 4);
        picture.fill(static_cast<std::uint8_t>(tag), 0, 0);
        project.appendFrame(picture, 100);
    }
    project.setGlobalSize(6, 4);
    p.projectChanged();
    p.controls().backwardButton()->setChecked(true);
    // The leading zero checks that starting the preview rewrites the field as a plain number
    // ("200").
    p.controls().frameDelayField()->setText("0200");
    w->pages()->setCurrentWidget(&p);
    w->show();
    // Runs one command-state update, which must enable the preview button before it can be
    // clicked.
    w->onCommandTick();
    QToolButton* preview = p.button("btGIFpreview");
    ASSERT_TRUE(preview->isEnabled());

    preview->click();
    EXPECT_TRUE(preview->isChecked());
    EXPECT_EQ(p.controls().viewPages()->currentWidget()->objectName(), "GIFpreviewTab");
    EXPECT_EQ(p.controls().frameDelayField()->text(), "200");
    ui::GifPreview& shown = *p.controls().preview();
    ASSERT_EQ(shown.frameCount(), 3);
    std::vector<int> order;
    for (int i = 0; i < 3; ++i) {
        order.push_back(shown.frame(i).row(0)[0]);
    }
    // The backward button is checked, so the preview holds the frames last to first.
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(shown.size(), QSize(6, 4));
    const int tabWidth = p.controls().viewPages()->currentWidget()->width();
    EXPECT_GT(tabWidth, 100);
    // The 6 x 4 preview is centred horizontally in its tab.
    EXPECT_EQ(shown.x(), (tabWidth - 6) / 2);
    EXPECT_EQ(w->progressBar()->value(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // It loops: after the last frame comes the first again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.currentFrame() == 2; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.currentFrame() == 0; }, 5000));

    // Choosing a frame in the list brings the frame view back.
    p.controls().frameList()->setCurrentRow(1);
    EXPECT_FALSE(preview->isChecked());
    EXPECT_EQ(shown.frameCount(), 0);
    EXPECT_FALSE(shown.playing());
    EXPECT_EQ(p.controls().viewPages()->currentWidget()->objectName(), "GIFframeViewTab");
}

TEST_F(GifPageOutputTest, DelayOutsideItsRangeIsReportedAndNothingIsMade) {
    // Each case gives a delay that breaks a rule, the command to run with it, and which rule
    // applies: the GIF limits or the AVI limits.
    const struct {
        const char* name;
        const char* delay;
        void (ui::GifPageOutput::*command)();
        bool gifRange;
    } cases[] = {
        {"preview", "39", &ui::GifPageOutput::onPreviewToggled, true},
        {"save GIF", "39", &ui::GifPageOutput::saveGif, true},
        {"save GIF", "5001", &ui::GifPageOutput::saveGif, true},
        {"export AVI", "1001", &ui::GifPageOutput::exportAvi, false},
    };
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    addOffsetProject(*w);
    const fs::path out = path("out.file");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.delay);
        dialogs.shown.clear();
        dialogs.lastSaveCaption.clear();
        // A path is queued, so a command that wrongly went ahead would write `out` and fail the
        // checks below.
        dialogs.pathAnswers = {QString::fromStdString(out.string())};
        p.controls().frameDelayField()->setText(c.delay);
        // The preview command reads the button's state, so it is pressed only for the preview
        // case.
        p.button("btGIFpreview")->setChecked(c.command == &ui::GifPageOutput::onPreviewToggled);
        (p.output().*c.command)();
        const int d = p.project().frameDelay();
        // The expected message is computed by the same rule functions the page uses, so the test
        // does not depend on the wording.
        const std::optional<std::string> problem =
            c.gifRange ? GifDelayProblem(d) : AviDelayProblem(d);
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(dialogs.shown, QStringList{QString::fromStdString(*problem)});
        EXPECT_TRUE(dialogs.lastSaveCaption.isEmpty());
        EXPECT_FALSE(fs::exists(out));
        EXPECT_EQ(p.controls().preview()->frameCount(), 0);
        // The rejected delay stays in the field as typed and is not corrected.
        EXPECT_EQ(p.controls().frameDelayField()->text(), c.delay);
    }
    // The warned preview stays down; releasing it shows the frame view.
    p.controls().frameDelayField()->setText("39");
    // The first click presses the button even though the delay is refused; the second click
    // releases it.
    p.button("btGIFpreview")->click();
    EXPECT_TRUE(p.button("btGIFpreview")->isChecked());
    p.button("btGIFpreview")->click();
    EXPECT_FALSE(p.button("btGIFpreview")->isChecked());
    EXPECT_EQ(p.controls().viewPages()->currentIndex(), 0);
}

TEST_F(GifPageOutputTest, SaveGifShowsWhatWasBuiltAndReplacesAFileOnlyOnYes) {
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    addOffsetProject(*w);
    const fs::path file = path("anim.gif");
    // An existing file holds "old", so the test can tell whether it was replaced.
    std::ofstream(file) << "old";

    dialogs.pathAnswers = {QString::fromStdString(file.string())};
    // Answering No to the replace question must leave the file alone and show no further message.
    dialogs.confirmAnswers = {false};
    p.output().saveGif();
    EXPECT_EQ(dialogs.shown, QStringList{QString::fromStdString(file.string()) +
                                         " already exists.\r\nDo you want to replace it?"});
    EXPECT_EQ(ReadAll(file), "old");
    // The caption is built before asking for a path, so it already gives the frame count and size
    // even though the save is declined.
    EXPECT_TRUE(dialogs.lastSaveCaption.startsWith("Save GIF \u2014 3 frames, 48 x 32, "))
        << dialogs.lastSaveCaption.toStdString();
    EXPECT_EQ(dialogs.lastFilter, "GIF Image (*.gif)");
    EXPECT_EQ(dialogs.lastSaveOptions.defaultSuffix, "gif");
    EXPECT_EQ(w->progressBar()->value(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    dialogs.shown.clear();
    dialogs.pathAnswers = {QString::fromStdString(file.string())};
    dialogs.confirmAnswers = {true};
    p.output().saveGif();
    EXPECT_EQ(dialogs.shown.size(), 1);  // the question, nothing after it
    EXPECT_EQ(Probe(file), "gif,48,32,3");
    // The caption's size is the file's.
    EXPECT_TRUE(dialogs.lastSaveCaption.endsWith(QLocale().formattedDataSize(
        static_cast<qint64>(fs::file_size(file)), 1, QLocale::DataSizeTraditionalFormat)));
    // The small frame sits at its offsets on the canvas.
    const Decoded second = DecodeFrame(file, 1, 48);
    // Pixel (36, 24) lies inside the small frame placed at (30, 20). Tolerance 4 allows for
    // palette rounding.
    ExpectNear(second.at(36, 24), kGreen, 4, "frame at its offsets");
    ExpectNear(second.at(4, 4), kRed, 4, "background");
    ExpectNear(DecodeFrame(file, 2, 48).at(4, 4), kBlue, 4, "last frame");

    // Optimised: the same frames, a smaller file.
    const fs::path small = path("small.gif");
    // With optimising on, unchanged areas may be left to the previous frame, so pixel (4, 4) of
    // frame 1 must still read red.
    p.controls().optimiseCheck()->setChecked(true);
    dialogs.pathAnswers = {QString::fromStdString(small.string())};
    const QString firstCaption = dialogs.lastSaveCaption;
    p.output().saveGif();
    EXPECT_EQ(Probe(small), "gif,48,32,3");
    // The caption tells the new size; the picker's folder is remembered under
    // one name all the same, not a settings key per caption.
    EXPECT_NE(dialogs.lastSaveCaption, firstCaption);
    EXPECT_EQ(dialogs.lastSaveOptions.folderKey, "Save GIF");
    EXPECT_LT(fs::file_size(small), fs::file_size(file));
    const Decoded optimised = DecodeFrame(small, 1, 48);
    ExpectNear(optimised.at(36, 24), kGreen, 4, "optimised frame");
    ExpectNear(optimised.at(4, 4), kRed, 4, "kept from the frame before");
}

// A folder that cannot take the GIF: one message with the file's name and the
// system's reason, nothing under the name or beside it, the bar idle, and the
// next save works.
TEST_F(GifPageOutputTest, SaveGifIntoAFolderThatCannotTakeItIsReported) {
    // Uses 160 x 120 pattern frames, so the GIF has enough bytes for a full disk to matter.
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    for (int i = 0; i < 3; ++i) {
        p.project().appendFrame(PatternImage(160, 120, i), 100);
    }
    p.project().setGlobalSize(160, 120);
    p.projectChanged();
    p.controls().frameDelayField()->setText("100");
    const fs::path out = path("out");
    fs::create_directory(out);
    const QString file = QString::fromStdString((out / "anim.gif").string());
    for (const FolderFault fault :
         {FolderFault::ReadOnly, FolderFault::Vanished, FolderFault::DiskFull}) {
        SCOPED_TRACE(FolderFaultName(fault));
        // Each fault is set up on `out` for this iteration only; faults the system cannot create
        // here are skipped.
        const BrokenFolder broken(out, fault);
        if (!broken.made()) {
            continue;
        }
        dialogs.errors.clear();
        dialogs.pathAnswers = {file};
        // Wrapping the call in a Handler routes a thrown failure to dialogs.errors, the way the
        // page's button reaches it.
        ui::Handler([&] { p.output().saveGif(); })();  // as its button calls it
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_TRUE(dialogs.errors[0].contains(file)) << dialogs.errors[0].toStdString();
        EXPECT_TRUE(dialogs.errors[0].contains(QString::fromStdString(broken.reason())))
            << dialogs.errors[0].toStdString();
        // A failed save must leave no partial or temporary file in the folder.
        EXPECT_TRUE(EntryNames(out).empty());
        EXPECT_EQ(w->progressBar()->value(), 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    dialogs.errors.clear();
    dialogs.pathAnswers = {file};
    // The last BrokenFolder has gone out of scope, so the folder is writable again and the same
    // save must succeed.
    ui::Handler([&] { p.output().saveGif(); })();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
    EXPECT_EQ(Probe(out / "anim.gif"), "gif,160,120,3");
}

TEST_F(GifPageOutputTest, SaveGifProposesTheLastOpenedGifAndCancelWritesNothing) {
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    addOffsetProject(*w);
    // No path answer is queued, so the picker returns nothing and no question or file follows.
    p.output().saveGif();  // cancelled
    EXPECT_EQ(dialogs.lastSavePath, QString::fromStdString(ProposedGifName("")));
    EXPECT_TRUE(dialogs.shown.isEmpty());

    const fs::path opened = path("clip.gif");
    // Writes a 2 x 2 one-frame GIF so that openGif has something to open; the queued path answers
    // its picker.
    test::gif::WriteGif(opened, {2, 2, true, 0, {{0, 0, "01|23", test::gif::Control(1, 10)}}});
    dialogs.pathAnswers = {QString::fromStdString(opened.string())};
    p.commands().openGif();
    p.output().saveGif();
    // After opening a GIF, the name the save picker proposes is derived from that file's path.
    EXPECT_EQ(dialogs.lastSavePath, QString::fromStdString(ProposedGifName(opened.string())));
}

TEST_F(GifPageOutputTest, SplitWritesEveryFrameAtItsOwnSizeInProjectOrder) {
    if (!HaveImageMagick()) {
        GTEST_SKIP() << "ImageMagick is not installed";
    }
    const fs::path out = path("out");
    fs::create_directory(out);
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    w->bottomBar()->outputDirectoryEdit()->setText(QString::fromStdString(out.string()));
    // Splitting writes in the bottom bar's output folder and format, here BMP.
    w->bottomBar()->outputFormatList()->setCurrentIndex(static_cast<int>(OutputFormat::BMP));
    std::vector<std::pair<SaveTab, QSize>> dialogsShown;
    // Stands in for showing the modal save-parameters dialog: it prepares it as shown and records
    // the tab and source size it was given. Then it accepts the values, so each dialog shown adds
    // one entry.
    w->setModalRunner([&](QDialog& dialog) {
        auto& parameters = dynamic_cast<ui::SaveParamsDialog&>(dialog);
        parameters.onShown();
        const Image& source = parameters.sourceView()->picture();
        dialogsShown.emplace_back(parameters.activeTab(), QSize(source.width(), source.height()));
        parameters.acceptValues();
    });
    addOffsetProject(*w);
    p.controls().backwardButton()->setChecked(true);
    p.output().splitIntoPictures();

    // Only one parameters dialog is shown, with the first project frame (48 x 32) as its source,
    // even though the backward button is checked.
    EXPECT_EQ(dialogsShown, (std::vector<std::pair<SaveTab, QSize>>{{SaveTab::BMP, {48, 32}}}));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join("|").toStdString();
    // Size and the colour of the top-left pixel: no canvas, no offsets, no background.
    const std::string described =
        RunCommand("cd '" + out.string() +
                   "' && convert Image000001.bmp Image000002.bmp Image000003.bmp -format "
                   "'%f %wx%h %[pixel:p{0,0}]\\n' info:");
    // Files are numbered in project order. Each has its own frame size, and its top-left pixel is
    // the frame's own colour.
    EXPECT_EQ(described,
              "Image000001.bmp 48x32 srgb(220,30,30)\n"
              "Image000002.bmp 12x8 srgb(30,200,60)\n"
              "Image000003.bmp 48x32 srgb(30,60,220)\n");
    // Exactly the three pictures are written, nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 3);

    // Splitting again asks before each file is replaced; No skips it quietly.
    fs::remove(out / "Image000002.bmp");
    p.output().splitIntoPictures();
    // Only Image000001 and Image000003 still exist, so two replace questions are asked; the
    // removed Image000002 is written again without one.
    EXPECT_EQ(dialogs.questions.size(), 2);
    EXPECT_TRUE(fs::exists(out / "Image000002.bmp"));
}

TEST_F(GifPageOutputTest, ExportToAviKeepsTheOldMovieAndDrawsFramesAtTheCorner) {
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    addOffsetProject(*w);
    const fs::path movie = path("movie.avi");
    // The existing movie's contents let the test check that it is moved to movie.bak and not
    // overwritten.
    std::ofstream(movie) << "old movie";

    // No path is queued, so the picker is cancelled; its caption and filter are still recorded.
    p.output().exportAvi();  // cancelled
    EXPECT_EQ(ReadAll(movie), "old movie");
    EXPECT_EQ(dialogs.lastSaveCaption, "Export AVI");
    EXPECT_EQ(dialogs.lastFilter, "AVI files (*.avi)");

    dialogs.pathAnswers = {QString::fromStdString(movie.string())};
    p.output().exportAvi();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join("|").toStdString();
    EXPECT_EQ(ReadAll(path("movie.bak")), "old movie");
    // The movie keeps the canvas size and the frame count.
    EXPECT_EQ(Probe(movie), "msvideo1,48,32,3");
    // The small frame is drawn at (0, 0): its offsets are not applied.
    const Decoded second = DecodeFrame(movie, 1, 48);
    // A tolerance of 12, wider than the GIF checks use, allows for the lossy video codec.
    ExpectNear(second.at(4, 4), kGreen, 12, "frame at the corner");
    ExpectNear(second.at(36, 24), kRed, 12, "background");
    EXPECT_EQ(w->progressBar()->value(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace rw::test
