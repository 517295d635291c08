// The range commands of the Video window: the frames of IN, IN + interval, ...
// up to OUT appended to the frame store or written as image files.

#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <chrono>

#include "core/base/error.h"
#include "core/base/time_text.h"
#include "core/frames/range_saver.h"
#include "media/decode/frame_series.h"
#include "media/playback/video_graph.h"
#include "ui/output_folder.h"
#include "ui/user_dialogs.h"
#include "video/range_group.h"
#include "video/time_ruler.h"
#include "video/video_view.h"
#include "video/video_window.h"

namespace rw::ui {
namespace {

// How long the series waits for a frame before serving the window's events again.
constexpr std::chrono::milliseconds kEventInterval{20};

// Each entry is a label and its pattern, entries joined by double semicolons; with
// suffixFromFilter set, the entry picked in the save dialog supplies the extension of the chosen
// name.
const QString kRangeSaveFilter =
    "Windows Bitmap (BMP) (*.bmp);;JPEG Bitmap (JPG) (*.jpg);;CompuServe Bitmap (GIF) "
    "(*.gif);;TIFF Bitmap (TIF) (*.tif);;PaintBrush (PCX) (*.pcx);;Portable Network Graphics "
    "(PNG) (*.png);;Targa Bitmap (TGA) (*.tga)";

// Whatever the three fields hold goes to FieldsToTenths as it is; an empty or odd entry is only
// judged later, when RangeIsValid compares the result with the other end and the file's length.
Tenths FieldTenths(const QLineEdit* h, const QLineEdit* m, const QLineEdit* s) {
    return FieldsToTenths(h->text().toStdString(), m->text().toStdString(),
                          s->text().toStdString());
}

}  // namespace

// runSeries reads the flag each time its loop comes back from processEvents, so a click here takes
// effect on the loop's next pass.
void VideoWindow::stopRange() {
    abortRequested_ = true;
    // Frames decoded ahead and not yet written go now; the file being written is completed.
    if (rangeSaver_) {
        rangeSaver_->stop();
    }
    rangeGroup_->stopRangeButton()->setEnabled(false);
}

// A window closed during a series is closed from inside runSeries's processEvents call; raising
// the flag and stopping the saver first lets that loop leave at its next check instead of decoding
// on.
void VideoWindow::done(int result) {
    abortRequested_ = true;
    if (rangeSaver_) {
        rangeSaver_->stop();
    }
    QDialog::done(result);
}

// Only the save button's click writes files; any other sender appends the frames to the frame
// store. rangeRunning_ keeps a second series from starting while the first one's loop serves
// events.
void VideoWindow::captureOrSaveRange(QObject* sender) {
    if (!graphOpen_ || !graph_->isOpen() || rangeRunning_) {
        return;
    }
    const bool saving = sender == rangeGroup_->saveRangeButton();
    RangeGroup& group = *rangeGroup_;
    group.stopRangeButton()->setEnabled(true);
    abortRequested_ = false;
    // Runs on every way out, the early returns included, so the stop button never stays enabled
    // and a stale abort never reaches the next series.
    const auto idle = qScopeGuard([this] {
        rangeGroup_->stopRangeButton()->setEnabled(false);
        abortRequested_ = false;
    });

    const Tenths in =
        FieldTenths(group.inHoursField(), group.inMinutesField(), group.inSecondsField());
    const Tenths out =
        FieldTenths(group.outHoursField(), group.outMinutesField(), group.outSecondsField());
    const Tenths interval = IntervalTenths(group.samplingIntervalBox()->value());
    const Tenths limit = LimitTenths(graph_->duration());
    if (!RangeIsValid(in, out, limit)) {
        UserDialogs::instance().warning(kRangeInvalidMessage);
        return;
    }
    const std::vector<Tenths> samples = SampleTimes(in, out, interval);

    QProgressBar& gauge = *group.progressBar();
    // The bar counts SampleCount steps; runSeries only advances it while below the maximum, so
    // more frames than that cannot push it past its end.
    gauge.setRange(0, SampleCount(in, out, interval));
    gauge.setValue(0);
    gauge.setVisible(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Guards run in reverse order of declaration: this one runs after buttonsBack and before idle,
    // restoring the cursor and hiding the bar however the command ends.
    const auto finished = qScopeGuard([&gauge] {
        QApplication::restoreOverrideCursor();
        gauge.setValue(gauge.maximum());
        gauge.setValue(0);
        gauge.setVisible(false);
    });
    pause();

    std::optional<RangeSaveTarget> saveTo;
    if (saving) {
        const QFileInfo video(selectedVideoFile_);
        const QString preset = video.dir().filePath(
            QString::fromStdString(PresetSaveName(selectedVideoFile_.toStdString())));
        // The preset name has no extension of its own ("clip_avi"): the format
        // picked in the dialog gives it one.
        const QString chosen = UserDialogs::instance().saveFile("Save", preset, kRangeSaveFilter,
                                                                {.suffixFromFilter = true});
        // A cancelled dialog or a refused folder ends the command here; the guards above put the
        // cursor, bar and stop button back.
        if (chosen.isEmpty() || !OfferToCreateFolder(QFileInfo(chosen).absolutePath())) {
            return;
        }
        saveTo = SplitSaveName(chosen.toStdString());
    }

    // The range buttons wait while a series runs; everything else stays live.
    rangeRunning_ = true;
    group.captureRangeButton()->setEnabled(false);
    group.saveRangeButton()->setEnabled(false);
    const auto buttonsBack = qScopeGuard([this] {
        rangeRunning_ = false;
        rangeGroup_->captureRangeButton()->setEnabled(true);
        rangeGroup_->saveRangeButton()->setEnabled(true);
    });

    // last is the stamp of the final frame shown, so playback is left where the series stopped;
    // the graph is checked again because events ran meanwhile. With no frame shown, the position
    // stays.
    const std::optional<std::int64_t> last = runSeries(samples, saveTo);
    if (last && graph_->isOpen()) {
        graph_->seek(*last);
        showCurrentFrame();
        updateTimeLabel();
    }
}

// Each pass serves the window's events, checks for an abort, then waits up to kEventInterval:
// Pending loops back so the window stays live, End ends the series, and a frame is shown, then
// saved or appended. Returns the last frame's stamp, or nothing if none came.
std::optional<std::int64_t> VideoWindow::runSeries(const std::vector<Tenths>& samples,
                                                   const std::optional<RangeSaveTarget>& saveTo) {
    std::vector<media::MediaTime> targets;
    targets.reserve(samples.size());
    for (const Tenths t : samples) {
        targets.push_back(TenthsToMediaTime(t));
    }
    media::FrameSeries series(selectedVideoFile_.toStdString(), std::move(targets));
    std::optional<RangeSaver> saver;
    if (saveTo) {
        // The saver lives on this function's stack and rangeSaver_ lets stopRange and done reach
        // it; saverGone, declared after it, is destroyed first, so the pointer is cleared before
        // the saver goes.
        saver.emplace(*saveTo, saveDpi_, freeSpace_);
        rangeSaver_ = &*saver;
    }
    const auto saverGone = qScopeGuard([this] { rangeSaver_ = nullptr; });
    QProgressBar& gauge = *rangeGroup_->progressBar();
    const QString name = fileName();
    std::optional<std::int64_t> last;
    bool diskWarned = false;
    // Warns at most once, and only after finish, when the series is over.
    const auto warnDiskFull = [&] {
        if (saver && saver->diskFull() && !diskWarned) {
            diskWarned = true;
            pause();
            UserDialogs::instance().warning(kLowDiskMessage);
        }
    };

    media::SeriesFrame frame;
    while (true) {
        QApplication::processEvents();
        if (abortRequested_) {
            series.stop();
            if (saver) {
                saver->stop();
            }
            break;
        }
        const media::SeriesWait got = series.next(frame, kEventInterval);
        if (got == media::SeriesWait::End) {
            break;
        }
        if (got == media::SeriesWait::Pending) {
            continue;
        }
        // stamp is the sample time asked for and names the frame; frame.position, the frame's own
        // start, goes to the time label.
        const std::int64_t position = frame.stamp;
        last = position;
        showSeriesFrame(frame.image, position, frame.position);
        if (saver) {
            saver->submit(std::move(frame.image), position);
        } else {
            appendFrame_(frame.image,
                         name + "[" + QString::fromStdString(FormatStamp(position)) + "]");
        }
        if (gauge.value() < gauge.maximum()) {
            gauge.setValue(gauge.value() + 1);
        }
        // A full disk ends the series early; samples not yet decoded are skipped.
        if (saver && saver->diskFull()) {
            series.stop();
            break;
        }
    }
    if (saver) {
        saver->finish();
        warnDiskFull();
    }
    return last;
}

// The ruler's marker follows the sample time in whole seconds; the time label, shown only with the
// graph open, follows the frame's own start.
void VideoWindow::showSeriesFrame(const Image& frame, std::int64_t position,
                                  std::int64_t frameStart) {
    markerSeconds_ = WholeSeconds(position);
    timeRuler_->moveMarker(markerSeconds_);
    videoView_->setFrame(frame);
    if (graphOpen_) {
        showTime(frameStart);
    }
}

}  // namespace rw::ui
