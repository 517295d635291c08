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

const QString kRangeSaveFilter =
    "Windows Bitmap (BMP) (*.bmp);;JPEG Bitmap (JPG) (*.jpg);;CompuServe Bitmap (GIF) "
    "(*.gif);;TIFF Bitmap (TIF) (*.tif);;PaintBrush (PCX) (*.pcx);;Portable Network Graphics "
    "(PNG) (*.png);;Targa Bitmap (TGA) (*.tga)";

Tenths FieldTenths(const QLineEdit* h, const QLineEdit* m, const QLineEdit* s) {
    return FieldsToTenths(h->text().toStdString(), m->text().toStdString(),
                          s->text().toStdString());
}

}  // namespace

void Tform_video::btAbortClick() {
    AbortRequested_ = true;
    // Frames decoded ahead and not yet written go now; the file being written is completed.
    if (rangeSaver_) {
        rangeSaver_->stop();
    }
    GroupBox6_->btAbort()->setEnabled(false);
}

void Tform_video::done(int result) {
    AbortRequested_ = true;
    if (rangeSaver_) {
        rangeSaver_->stop();
    }
    QDialog::done(result);
}

void Tform_video::Capture_Save(QObject* sender) {
    if (!GraphOpen_ || !graph_->isOpen() || rangeRunning_) {
        return;
    }
    const bool saving = sender == GroupBox6_->btRangeSave();
    RangeGroup& group = *GroupBox6_;
    group.btAbort()->setEnabled(true);
    AbortRequested_ = false;
    const auto idle = qScopeGuard([this] {
        GroupBox6_->btAbort()->setEnabled(false);
        AbortRequested_ = false;
    });

    const Tenths in = FieldTenths(group.Edit1(), group.Edit6(), group.Edit7());
    const Tenths out = FieldTenths(group.Edit8(), group.Edit9(), group.Edit10());
    const Tenths interval = IntervalTenths(group.SamplingValue()->value());
    const Tenths limit = LimitTenths(graph_->duration());
    if (!RangeIsValid(in, out, limit)) {
        UserDialogs::instance().warning(kRangeInvalidMessage);
        return;
    }
    const std::vector<Tenths> samples = SampleTimes(in, out, interval);

    QProgressBar& gauge = *group.Gauge1();
    gauge.setRange(0, SampleCount(in, out, interval));
    gauge.setValue(0);
    gauge.setVisible(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto finished = qScopeGuard([&gauge] {
        QApplication::restoreOverrideCursor();
        gauge.setValue(gauge.maximum());
        gauge.setValue(0);
        gauge.setVisible(false);
    });
    OnPauseButton();

    std::optional<RangeSaveTarget> saveTo;
    if (saving) {
        const QFileInfo video(selectedVideoFile_);
        const QString preset = video.dir().filePath(
            QString::fromStdString(PresetSaveName(selectedVideoFile_.toStdString())));
        // The preset name has no extension of its own ("clip_avi"): the format
        // picked in the dialog gives it one.
        const QString chosen = UserDialogs::instance().saveFile("Save", preset, kRangeSaveFilter,
                                                                {.suffixFromFilter = true});
        if (chosen.isEmpty() || !OfferToCreateFolder(QFileInfo(chosen).absolutePath())) {
            return;
        }
        saveTo = SplitSaveName(chosen.toStdString());
    }

    // The range buttons wait while a series runs; everything else stays live.
    rangeRunning_ = true;
    group.btCaptureRange()->setEnabled(false);
    group.btRangeSave()->setEnabled(false);
    const auto buttonsBack = qScopeGuard([this] {
        rangeRunning_ = false;
        GroupBox6_->btCaptureRange()->setEnabled(true);
        GroupBox6_->btRangeSave()->setEnabled(true);
    });

    const std::optional<std::int64_t> last = runSeries(samples, saveTo);
    if (last && graph_->isOpen()) {
        graph_->seek(*last);
        ShowCurrentFrame();
        UpdateTimeLabel();
    }
}

std::optional<std::int64_t> Tform_video::runSeries(const std::vector<Tenths>& samples,
                                                   const std::optional<RangeSaveTarget>& saveTo) {
    std::vector<media::MediaTime> targets;
    targets.reserve(samples.size());
    for (const Tenths t : samples) {
        targets.push_back(TenthsToMediaTime(t));
    }
    media::FrameSeries series(selectedVideoFile_.toStdString(), std::move(targets));
    std::optional<RangeSaver> saver;
    if (saveTo) {
        saver.emplace(*saveTo, workImage_.dpi, freeSpace_);
        rangeSaver_ = &*saver;
    }
    const auto saverGone = qScopeGuard([this] { rangeSaver_ = nullptr; });
    QProgressBar& gauge = *GroupBox6_->Gauge1();
    const QString name = fileName();
    std::optional<std::int64_t> last;
    bool diskWarned = false;
    const auto warnDiskFull = [&] {
        if (saver && saver->diskFull() && !diskWarned) {
            diskWarned = true;
            OnPauseButton();
            UserDialogs::instance().warning(kLowDiskMessage);
        }
    };

    media::SeriesFrame frame;
    while (true) {
        QApplication::processEvents();
        if (AbortRequested_) {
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
        const std::int64_t position = frame.stamp;
        last = position;
        showSeriesFrame(frame.image, position, frame.position);
        if (saver) {
            saver->submit(std::move(frame.image), position);
        } else {
            workImage_.image = std::move(frame.image);
            appendFrame_(name + "[" + QString::fromStdString(FormatStamp(position)) + "]");
        }
        if (gauge.value() < gauge.maximum()) {
            gauge.setValue(gauge.value() + 1);
        }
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

void Tform_video::showSeriesFrame(const Image& frame, std::int64_t position,
                                  std::int64_t frameStart) {
    MarkerSeconds_ = WholeSeconds(position);
    PaintBox1_->MoveMarker(MarkerSeconds_);
    ImageEnView1_->setFrame(frame);
    if (GraphOpen_) {
        showTime(frameStart);
    }
}

}  // namespace rw::ui
