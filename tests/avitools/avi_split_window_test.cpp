/*
 * Drives the window that splits an AVI file into a video file and an audio file, using real clips
 * made by ffmpeg in a temporary folder. The fixture owns the window through a pointer, so a test
 * can destroy it in the middle of a run. ScriptedUserDialogs answers its file pickers and replace
 * questions and records its messages and errors. A split runs in the background: tests click Run,
 * wait until splitHeld() turns false, then read the status label for the outcome. The outputs are
 * checked against the source with ffprobe stream lists, ffmpeg packet hashes and decoded samples.
 */
#include "avitools/avi_split_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "../core/tiny_disk.h"
#include "main_window_fixture.h"
#include "qt_printers.h"
#include "qt_quiet_period.h"
#include "scripted_user_dialogs.h"

namespace rw::ui {
namespace {

// How long, in milliseconds, a test waits for a split to end before failing.
constexpr int kWaitMs = 20000;

// What a program prints to its standard output, or its complaint.
QString RunProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        return program + " did not finish";
    }
    // Standard error is appended to the output, so a complaint shows up in the expectation instead
    // of an empty result.
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())
        .trimmed();
}

// The hashes of a file's packets of one stream ("v" or "a"), in order.
QStringList PacketHashes(const QString& path, const char* stream) {
    // framemd5 with stream copy hashes each packet as stored, without decoding, so equal lists
    // mean the packets were copied byte for byte.
    const QString out =
        RunProgram("ffmpeg", {"-v", "error", "-i", path, "-map", QString("0:") + stream, "-c",
                              "copy", "-f", "framemd5", "-"});
    QStringList hashes;
    for (const QString& line : out.split('\n')) {
        // Lines starting with '#' are the header; on every other line the hash is the last
        // comma-separated field.
        if (!line.startsWith('#')) {
            hashes << line.section(',', -1).trimmed();
        }
    }
    return hashes;
}

// A file's streams as ffprobe reads them: "codec_name,codec_type" a line.
QString Streams(const QString& path) {
    return RunProgram("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,codec_name",
                                  "-of", "csv=p=0", path});
}

// The decoded samples of a file's first audio stream as 16-bit PCM.
QByteArray Samples(const QString& path) {
    QProcess process;
    // s16le writes raw samples with no header, so two files holding the same audio give equal byte
    // arrays whatever their container.
    process.start("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a:0", "-f", "s16le", "-"});
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

class AviSplitWindowTest : public testing::Test {
protected:
    // Selects which streams clip() puts in the file; Long is a sixty-second clip at 100 frames a
    // second.
    enum class Clip { Both, VideoOnly, AudioOnly, Long };

    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        folder_ = QDir(dir_.path()).canonicalPath();
        // Made here rather than as a plain member, so a test can reset the pointer to destroy the
        // window during a run.
        window_ = std::make_unique<AviSplitWindow>();
    }

    QString path(const QString& name) const { return folder_ + "/" + name; }

    // Makes a small AVI clip of mpeg4 video (25 frames a second) and 16-bit
    // PCM audio, or only one of them, and returns its path.
    QString clip(Clip kind) {
        const QStringList video = {"-f", "lavfi", "-i", "testsrc=size=96x72:rate=25:duration=2"};
        const QStringList audio = {"-f", "lavfi", "-i",
                                   "sine=frequency=440:sample_rate=8000:duration=2"};
        // -y lets ffmpeg overwrite a clip of the same kind made earlier in the same test.
        QStringList arguments = {"-v", "error", "-y"};
        QString name;
        switch (kind) {
            case Clip::Both:
                name = "source.avi";
                arguments << video << audio;
                break;
            case Clip::VideoOnly:
                name = "silent.avi";
                arguments << video;
                break;
            case Clip::AudioOnly:
                name = "sound.avi";
                arguments << audio;
                break;
            case Clip::Long:
                // Long enough in packets for the split to be caught running.
                name = "long.avi";
                // Sixty seconds at 100 frames a second gives 6,000 video frames, each only 32x24.
                arguments << "-f"
                          << "lavfi"
                          << "-i"
                          << "testsrc=size=32x24:rate=100:duration=60"
                          << "-f"
                          << "lavfi"
                          << "-i"
                          << "sine=frequency=440:sample_rate=8000:duration=60";
                break;
        }
        // Both codecs are named for every kind of clip.
        arguments << "-c:v"
                  << "mpeg4"
                  << "-c:a"
                  << "pcm_s16le" << path(name);
        const QString complaint = RunProgram("ffmpeg", arguments);
        // At the error log level a successful ffmpeg prints nothing, so any text here is a
        // failure.
        EXPECT_TRUE(complaint.isEmpty()) << complaint.toStdString();
        return path(name);
    }

    // Fills the three name fields directly, without using the pickers.
    void names(const QString& source, const QString& video, const QString& audio) {
        window_->sourceField()->setText(source);
        window_->videoOutputField()->setText(video);
        window_->audioOutputField()->setText(audio);
    }

    // Clicks Run and waits for the split to end.
    void runToTheEnd() {
        window_->runButton()->click();
        // The split counts as ended once splitHeld() is false; when Run starts nothing it is false
        // at once, so the wait returns immediately.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->splitHeld(); }, kWaitMs));
    }

    QString status() const { return window_->statusLabel()->text(); }

    void expectWholeSplit(const QString& source, const QString& video, const QString& audio) {
        // Each output must hold only its own stream, with content matching the source's.
        EXPECT_EQ(Streams(video), "mpeg4,video");
        EXPECT_EQ(PacketHashes(video, "v"), PacketHashes(source, "v")) << "copied unchanged";
        EXPECT_EQ(Streams(audio), "pcm_s16le,audio");
        EXPECT_EQ(Samples(audio), Samples(source));
    }

    // The files in the folder other than the clips the test made.
    QStringList outputs() const {
        // Hidden files are listed too, so a leftover file with a dot name would still be seen.
        QStringList files = QDir(folder_).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        files.removeIf([](const QString& f) {
            return f == "source.avi" || f == "silent.avi" || f == "sound.avi" || f == "long.avi";
        });
        return files;
    }

    test::ScriptedUserDialogs dialogs_;
    QTemporaryDir dir_;
    QString folder_;
    std::unique_ptr<AviSplitWindow> window_;
};

TEST_F(AviSplitWindowTest, ControlsAsTheUserFindsThem) {
    AviSplitWindow& form = *window_;
    EXPECT_EQ(form.windowTitle(), "Split AVI file into audio and video files");
    EXPECT_EQ(form.objectName(), "SplitForm");
    EXPECT_EQ(form.size(), QSize(362, 307));
    EXPECT_EQ(form.note()->text(),
              "if \"Source.avi\" is DivX/mp3, then result will be \n- Video.avi (DivX) \n- "
              "Audio.mp3 (mp3)");
    const struct {
        const char* name;
        QString text;
    } texts[] = {
        {"Label1", "Source AVI file"},
        {"Label2", "AVI Video output"},
        {"Label3", "Audio output"},
        {"Label4", "Closed"},
        {"Button1", "Run"},
        {"Button2", "Open"},
        {"Button3", "Open"},
        {"Button4", "Open"},
        {"Button5", "Pause"},
        {"Button6", "Close"},
    };
    for (const auto& t : texts) {
        const QObject* control = form.findChild<QObject*>(t.name);
        ASSERT_NE(control, nullptr) << t.name;
        // Each control's text is read through the "text" property, which labels and buttons both
        // have.
        EXPECT_EQ(control->property("text").toString(), t.text) << t.name;
    }
    for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
        const auto* edit = form.findChild<QLineEdit*>(name);
        ASSERT_NE(edit, nullptr) << name;
        EXPECT_EQ(edit->text(), "") << name;
    }
    ASSERT_NE(form.findChild<QProgressBar*>("progress1"), nullptr);
    EXPECT_EQ(form.progressBar()->value(), 0);
    ASSERT_NE(form.findChild<QTimer*>("Timer1"), nullptr);
    EXPECT_FALSE(form.progressTimer()->isActive());
    // The timer exists with a 100 ms interval but runs only during a split.
    EXPECT_EQ(form.progressTimer()->interval(), 100);

    // Tab goes down the names, each followed by its picker, then the commands.
    QStringList order;
    // Walks the focus chain from the source field, keeping only tab-focusable widgets until nine
    // have been collected.
    for (QWidget* w = form.sourceField(); order.size() < 9; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus) {
            order << w->objectName();
        }
    }
    EXPECT_EQ(order, QStringList({"Edit1", "Button2", "Edit2", "Button3", "Edit3", "Button4",
                                  "Button1", "Button5", "Button6"}));
}

TEST_F(AviSplitWindowTest, PickersFillTheNamesAndCancellingKeepsThem) {
    AviSplitWindow& form = *window_;
    // Each picker click consumes one queued path as the dialog's answer.
    dialogs_.pathAnswers = {"/videos/in.avi"};
    form.chooseSourceButton()->click();
    EXPECT_EQ(form.sourceField()->text(), "/videos/in.avi");
    EXPECT_EQ(dialogs_.lastFilter, "AVI files (*.avi)");

    dialogs_.pathAnswers = {"/out/video.avi"};
    form.chooseVideoOutputButton()->click();
    EXPECT_EQ(form.videoOutputField()->text(), "/out/video.avi");
    EXPECT_EQ(dialogs_.lastFilter, "AVI files (*.avi)");
    EXPECT_EQ(dialogs_.lastSaveOptions.defaultSuffix, "avi");
    EXPECT_FALSE(dialogs_.lastSaveOptions.confirmReplace) << "Run asks its own question";

    dialogs_.pathAnswers = {"/out/sound.mp3"};
    form.chooseAudioOutputButton()->click();
    EXPECT_EQ(form.audioOutputField()->text(), "/out/sound.mp3");
    EXPECT_EQ(dialogs_.lastFilter, "MP3 files (*.mp3)");
    EXPECT_EQ(dialogs_.lastSaveOptions.defaultSuffix, "mp3");
    EXPECT_FALSE(dialogs_.lastSaveOptions.confirmReplace);

    // Cancelled pickers leave every name as it was.
    for (QPushButton* button : {form.chooseSourceButton(), form.chooseVideoOutputButton(),
                                form.chooseAudioOutputButton()}) {
        // No paths are queued now, so all three pickers are cancelled.
        button->click();
    }
    EXPECT_EQ(form.sourceField()->text(), "/videos/in.avi");
    // The audio picker, clicked last, was offered the name already in its field as its starting
    // path.
    EXPECT_EQ(dialogs_.lastSavePath, "/out/sound.mp3") << "proposes the name already given";
    EXPECT_EQ(form.videoOutputField()->text(), "/out/video.avi");
    EXPECT_EQ(form.audioOutputField()->text(), "/out/sound.mp3");
    EXPECT_TRUE(dialogs_.shown.isEmpty());
}

TEST_F(AviSplitWindowTest, RunSplitsTheVideoAndTheAudioIntoTheirFiles) {
    const QString source = clip(Clip::Both);
    names(source, path("video.avi"), path("audio.mp3"));
    window_->runButton()->click();
    // The status, the bar's maximum and the timer change on the click itself, before the split has
    // ended.
    EXPECT_EQ(status(), "Running...");
    EXPECT_EQ(window_->progressBar()->maximum(), 2);
    EXPECT_TRUE(window_->progressTimer()->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->splitHeld(); }, kWaitMs));

    EXPECT_EQ(status(), "Completed");
    // At the end the bar goes back to 0 and the timer stops.
    EXPECT_EQ(window_->progressBar()->value(), 0);
    EXPECT_FALSE(window_->progressTimer()->isActive());
    EXPECT_TRUE(dialogs_.shown.isEmpty()) << dialogs_.shown.join("\n").toStdString();
    EXPECT_EQ(outputs(), QStringList({"audio.mp3", "video.avi"})) << "nothing else left";
    // The audio dialog proposes ".mp3", but PCM comes out as an ordinary WAV file.
    QFile audio(path("audio.mp3"));
    ASSERT_TRUE(audio.open(QIODevice::ReadOnly));
    const QByteArray head = audio.read(12);
    // A WAV file starts with "RIFF", then a four-byte size, then "WAVE", so the first 12 bytes are
    // checked at both ends.
    EXPECT_TRUE(head.startsWith("RIFF") && head.endsWith("WAVE"));
    expectWholeSplit(source, path("video.avi"), path("audio.mp3"));
}

TEST_F(AviSplitWindowTest, ReplaceQuestionsForExistingOutputsAndNoCancelsTheRun) {
    const QString source = clip(Clip::Both);
    const QString video = path("video.avi");
    const QString audio = path("audio.mp3");
    names(source, video, audio);
    const QString videoQuestion = video + " already exists.\nDo you want to replace it?";
    const QString audioQuestion = audio + " already exists.\nDo you want to replace it?";
    // Answers are used in order, with the video question first. A No at either question stops the
    // run and leaves both files as they were, and an output that does not exist is not asked
    // about.
    const struct {
        bool videoExists, audioExists;
        std::deque<bool> answers;
        QStringList questions;
        bool runs;
    } cases[] = {
        {true, true, {false}, {videoQuestion}, false},
        {true, true, {true, false}, {videoQuestion, audioQuestion}, false},
        {false, true, {false}, {audioQuestion}, false},
        {true, false, {true}, {videoQuestion}, true},
        {true, true, {true, true}, {videoQuestion, audioQuestion}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.questions.join(" / ").toStdString());
        for (const auto& [name, exists] :
             {std::pair{video, c.videoExists}, {audio, c.audioExists}}) {
            // Each case starts from its own files; an existing one holds the 3 bytes "old", so its
            // size shows whether it was replaced.
            QFile::remove(name);
            if (exists) {
                QFile file(name);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("old");
            }
        }
        // The status is reset so that a run that never started reads "Closed" instead of an
        // earlier "Completed".
        window_->statusLabel()->setText("Closed");
        dialogs_.questions.clear();
        dialogs_.confirmAnswers = c.answers;

        runToTheEnd();
        EXPECT_EQ(dialogs_.questions, c.questions);
        if (c.runs) {
            EXPECT_EQ(status(), "Completed");
            expectWholeSplit(source, video, audio);
        } else {
            EXPECT_EQ(status(), "Closed") << "nothing runs";
            // A missing file has size 0, so the size also confirms that an absent output stayed
            // absent.
            EXPECT_EQ(QFileInfo(video).size(), c.videoExists ? 3 : 0);
            EXPECT_EQ(QFileInfo(audio).size(), c.audioExists ? 3 : 0);
        }
    }
    EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join("\n").toStdString();
}

TEST_F(AviSplitWindowTest, MissingStreamsAreToldAndOnlyWhatIsThereIsSplit) {
    const struct {
        Clip clip;
        const char* message;
        bool videoWritten;
    } cases[] = {
        {Clip::VideoOnly, "Audio pin not found", true},
        {Clip::AudioOnly, "Video pin not found", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const QString source = clip(c.clip);
        // Removed on each pass so that the video file's existence reflects this case alone.
        QFile::remove(path("video.avi"));
        names(source, path("video.avi"), path("audio.mp3"));
        dialogs_.shown.clear();

        runToTheEnd();
        EXPECT_EQ(dialogs_.shown, QStringList({c.message}));
        EXPECT_EQ(status(), "Completed");
        EXPECT_EQ(QFileInfo::exists(path("video.avi")), c.videoWritten);
        EXPECT_FALSE(QFileInfo::exists(path("audio.mp3")));
        if (c.videoWritten) {
            EXPECT_EQ(PacketHashes(path("video.avi"), "v"), PacketHashes(source, "v"));
        }
    }
}

// Only the sound asked for, from a source without any: told, nothing written,
// and the window is back where it started rather than left half way.
TEST_F(AviSplitWindowTest, OnlyTheSoundOfASourceWithoutSoundIsToldAndRunsNothing) {
    const QString source = clip(Clip::VideoOnly);
    // The empty video name asks for the sound only, and this source has none.
    names(source, "", path("audio.wav"));
    window_->runButton()->click();
    EXPECT_EQ(dialogs_.shown, QStringList({"Audio pin not found"}));
    EXPECT_EQ(status(), "Closed");
    EXPECT_FALSE(window_->splitHeld());
    EXPECT_FALSE(window_->progressTimer()->isActive());
    // A split's end is posted the moment its thread stops; 200 ms of event
    // processing would show one that had been queued.
    test::ProcessEventsThroughQuietPeriod(std::chrono::milliseconds(200));
    EXPECT_EQ(status(), "Closed");
    EXPECT_TRUE(outputs().isEmpty()) << outputs().join(", ").toStdString();
}

// A source whose index points past its data is split from the data itself,
// and the window says so when it has completed.
TEST_F(AviSplitWindowTest, AnIndexThatDoesNotMatchTheDataIsToldAtTheEnd) {
    const QString whole = clip(Clip::Both);
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    // Skips the "idx1" id and its four-byte size, then five 16-byte entries, landing on the sixth
    // entry; the line after next overwrites bytes 8 to 11 of that entry.
    const qsizetype entry = bytes.lastIndexOf("idx1") + 8 + 5 * 16;
    ASSERT_LT(entry + 16, bytes.size());
    bytes.replace(entry + 8, 4, QByteArray("\xff\xff\xff\x00", 4));  // its offset
    const QString source = path("damaged.avi");
    QFile damaged(source);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(bytes);
    damaged.close();

    names(source, path("video.avi"), path("audio.wav"));
    runToTheEnd();
    EXPECT_EQ(status(), "Completed");
    EXPECT_EQ(dialogs_.shown, QStringList({"The index of " + source +
                                           " does not match its data; the streams were read "
                                           "from the data itself."}));
    EXPECT_TRUE(dialogs_.errors.isEmpty());
    // The outputs must equal a split of the undamaged clip.
    expectWholeSplit(whole, path("video.avi"), path("audio.wav"));
}

TEST_F(AviSplitWindowTest, AMissingSourceRunsNothingAndWhatCannotBeReadOrWrittenIsAnError) {
    names(path("nowhere.avi"), path("video.avi"), path("audio.mp3"));
    window_->runButton()->click();
    // The status stays at "Initializing..." instead of returning to "Closed", and no split is
    // held.
    EXPECT_EQ(status(), "Initializing...");
    EXPECT_FALSE(window_->splitHeld());
    EXPECT_TRUE(dialogs_.shown.isEmpty()) << "no message";

    QFile text(path("notes.avi"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("these are not the frames you are looking for");
    text.close();
    const QString source = clip(Clip::Both);
    const struct {
        const char* what;
        QString source, video;
    } cases[] = {
        {"not an AVI file", path("notes.avi"), path("video.avi")},
        {"no folder for the video", source, path("missing/video.avi")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs_.errors.clear();
        names(c.source, c.video, path("audio.mp3"));
        runToTheEnd();
        EXPECT_EQ(dialogs_.errors.size(), 1);
        EXPECT_EQ(status(), "Closed");
        EXPECT_FALSE(window_->progressTimer()->isActive());
        EXPECT_EQ(window_->progressBar()->value(), 0);
        // notes.avi is not among the clip names that outputs() filters out, so it is the only file
        // allowed to remain.
        EXPECT_EQ(outputs(), QStringList({"notes.avi"})) << "nothing written";
    }

    // The window stays usable.
    dialogs_.shown.clear();
    names(source, path("video.avi"), path("audio.mp3"));
    runToTheEnd();
    EXPECT_EQ(status(), "Completed");
    EXPECT_TRUE(dialogs_.shown.isEmpty()) << dialogs_.shown.join("\n").toStdString();
    expectWholeSplit(source, path("video.avi"), path("audio.mp3"));
}

// Damaged sources and output folders that cannot take the files: one message
// naming the file (with the system's reason for a folder), nothing under the
// output names or beside them, and the window splits again afterwards.
TEST_F(AviSplitWindowTest, DamagedSourcesAndFoldersThatCannotTakeTheFilesAreErrors) {
    const QString source = clip(Clip::Both);
    QFile whole(source);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray good = whole.readAll();
    QByteArray corrupt = good;
    for (qsizetype i = 12; i < corrupt.size(); i += 3) {
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0xA5);
    }
    ASSERT_TRUE(QDir(folder_).mkdir("out"));
    // A folder named like an AVI file makes a source that exists but is not a file.
    ASSERT_TRUE(QDir(folder_).mkdir("folder.avi"));
    const QString out = path("out");
    const struct {
        const char* what;
        std::optional<QByteArray> bytes;  // of damaged.avi, the source when given
        QString source;
        std::optional<test::FolderFault> folder;
        const char* told = nullptr;  // what is told instead of an error ("": nothing)
    } cases[] = {
        {"an empty source", QByteArray(), path("damaged.avi"), {}},
        {"a corrupt source", corrupt, path("damaged.avi"), {}, "Video pin not found"},
        {"a folder for a source", {}, path("folder.avi"), {}, ""},  // like a missing one
        {"a read-only folder", {}, source, test::FolderFault::ReadOnly},
        {"a vanished folder", {}, source, test::FolderFault::Vanished},
        {"a full disk", {}, source, test::FolderFault::DiskFull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.bytes) {
            QFile damaged(c.source);
            // Truncate ensures the corrupt bytes fully replace whatever an earlier case left in
            // damaged.avi.
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            damaged.write(*c.bytes);
        }
        std::optional<test::BrokenFolder> broken;
        // A fault that could not be set up skips its case.
        if (c.folder && !broken.emplace(out.toStdString(), *c.folder).made()) {
            continue;
        }
        dialogs_.errors.clear();
        dialogs_.shown.clear();
        names(c.source, out + "/video.avi", out + "/audio.wav");
        runToTheEnd();
        // Cases with `told` set expect no error, only the listed message or none, and an empty
        // output folder.
        if (c.told) {
            EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join("\n").toStdString();
            EXPECT_EQ(dialogs_.shown, *c.told ? QStringList{c.told} : QStringList{});
            EXPECT_TRUE(test::EntryNames(out.toStdString()).empty());
            continue;
        }
        ASSERT_EQ(dialogs_.errors.size(), 1) << dialogs_.shown.join("\n").toStdString();
        // A folder fault must name the output folder, and any other fault the source.
        EXPECT_TRUE(dialogs_.errors[0].contains(c.folder ? out : c.source))
            << dialogs_.errors[0].toStdString();
        if (broken) {
            EXPECT_TRUE(dialogs_.errors[0].contains(QString::fromStdString(broken->reason())))
                << dialogs_.errors[0].toStdString();
        }
        EXPECT_EQ(status(), "Closed");
        EXPECT_TRUE(test::EntryNames(out.toStdString()).empty());
    }
    dialogs_.shown.clear();
    names(source, out + "/video.avi", out + "/audio.wav");
    // After every failure, the same window still splits the good clip into the out folder.
    runToTheEnd();
    EXPECT_EQ(status(), "Completed");
    EXPECT_TRUE(dialogs_.shown.isEmpty()) << dialogs_.shown.join("\n").toStdString();
    expectWholeSplit(source, out + "/video.avi", out + "/audio.wav");
}

TEST_F(AviSplitWindowTest, RunAfterPauseRestartsWithTheSourceAndResumesWithoutOne) {
    const QString source = clip(Clip::Long);
    const struct {
        const char* what;
        QString sourceOnResume;
    } cases[] = {{"restarts", source}, {"resumes", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path("video.avi"));
        QFile::remove(path("audio.mp3"));
        names(source, path("video.avi"), path("audio.mp3"));
        window_->runButton()->click();
        // Pause is pressed right away, while the long clip is still being split.
        window_->pauseButton()->click();
        ASSERT_TRUE(window_->splitHeld()) << "the clip is too short to be caught running";
        // 300 ms held: a split that went on would write or end the long clip's
        // first packets in far less.
        test::ProcessEventsThroughQuietPeriod(std::chrono::milliseconds(300));
        EXPECT_TRUE(window_->splitHeld()) << "paused";
        EXPECT_EQ(status(), "Running...");
        EXPECT_FALSE(outputs().contains("video.avi") || outputs().contains("audio.mp3"))
            << "nothing under the names before the end";

        // An empty source name makes the next Run resume the held split, while the same name again
        // restarts it; both must end with a whole split.
        window_->sourceField()->setText(c.sourceOnResume);
        runToTheEnd();
        EXPECT_TRUE(dialogs_.questions.isEmpty()) << "the outputs were not in place yet";
        EXPECT_EQ(status(), "Completed");
        EXPECT_EQ(outputs(), QStringList({"audio.mp3", "video.avi"}));
        expectWholeSplit(source, path("video.avi"), path("audio.mp3"));
    }
    EXPECT_TRUE(dialogs_.shown.isEmpty()) << dialogs_.shown.join("\n").toStdString();
}

TEST_F(AviSplitWindowTest, ClosingDuringARunLeavesNothingUnderTheOutputNames) {
    const QString source = clip(Clip::Long);
    // The Close button is tried first, then destroying the window while the split runs.
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "Close" : "window destroyed");
        if (!window_) {
            window_ = std::make_unique<AviSplitWindow>();
        }
        window_->show();
        names(source, path("video.avi"), path("audio.mp3"));
        window_->runButton()->click();
        // Checked right after the click, while the long clip is still being split.
        ASSERT_TRUE(window_->splitHeld());
        if (byButton) {
            window_->closeButton()->click();
            EXPECT_FALSE(window_->isVisible());
            EXPECT_FALSE(window_->splitHeld());
        } else {
            // Destroying the window mid-run must stop the split, just as Close does.
            window_.reset();
        }
        // Anything the aborted split had queued is posted at once; 200 ms of
        // event processing delivers it.
        test::ProcessEventsThroughQuietPeriod(std::chrono::milliseconds(200));
        // Neither way of closing may leave a finished or partial output.
        EXPECT_TRUE(outputs().isEmpty()) << outputs().join(", ").toStdString();
        EXPECT_TRUE(dialogs_.shown.isEmpty()) << "an abort shows nothing";
    }
}

TEST_F(AviSplitWindowTest, EnterInANameDoesNotRunButPressesAFocusedButtonAndCtrlEnterRuns) {
    const QString source = clip(Clip::Both);
    names(source, path("video.avi"), path("audio.mp3"));
    window_->show();
    // Key clicks reach the focused widget only when the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    for (QLineEdit* edit :
         {window_->sourceField(), window_->videoOutputField(), window_->audioOutputField()}) {
        edit->setFocus();
        // Return in a name field must neither start a run nor press an Open button.
        QTest::keyClick(edit, Qt::Key_Return);
    }
    EXPECT_EQ(status(), "Closed");
    EXPECT_FALSE(window_->splitHeld());
    EXPECT_TRUE(dialogs_.lastFilter.isEmpty()) << "no button pressed, not even Open";

    dialogs_.pathAnswers = {path("other.avi")};
    window_->chooseVideoOutputButton()->setFocus();
    // Return on a focused button presses that button, so the video picker takes the queued path.
    QTest::keyClick(window_->chooseVideoOutputButton(), Qt::Key_Return);
    EXPECT_EQ(window_->videoOutputField()->text(), path("other.avi"));

    // Ctrl+Enter presses Run, from a name field too.
    window_->sourceField()->setFocus();
    QTest::keyClick(window_->sourceField(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(status(), "Running...");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->splitHeld(); }, kWaitMs));
    EXPECT_EQ(status(), "Completed");

    // Escape closes the window.
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    EXPECT_FALSE(window_->isVisible());
}

using SplitMenuTest = test::MainWindowFixture;

TEST_F(SplitMenuTest, OptionsMenuOpensTheWindowModally) {
    auto w = openWindow();
    auto* options = w->findChild<QMenu*>("Options1");
    ASSERT_NE(options, nullptr);
    QStringList items;
    for (const QAction* action : options->actions()) {
        items << action->text();
    }
    EXPECT_EQ(items, QStringList({"Create AVI file from a series of image files",
                                  "Split AVI file into audio and video files"}));

    QString shown;
    // The runner only records the window's object name instead of showing it, so trigger() returns
    // at once.
    w->setModalRunner([&](QDialog& window) { shown = window.objectName(); });
    w->findChild<QAction*>("SplitAVIfile1")->trigger();
    EXPECT_EQ(shown, "SplitForm");
    EXPECT_EQ(w->findChild<AviSplitWindow*>(), nullptr) << "gone once closed";
}

}  // namespace
}  // namespace rw::ui
