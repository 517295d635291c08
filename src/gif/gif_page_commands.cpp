// The GIF animator page's commands: what each button, field and click does to
// the project and the frame view.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>

#include "core/codecs/image_readers.h"
#include "core/gif/transition_effects.h"
#include "core/rules/main_window_geometry.h"
#include "gif/gif_animator_page.h"
#include "gif/gif_frame_view.h"
#include "gif/series_dialog.h"
#include "gif/transit_form.h"
#include "ui/cursors.h"
#include "ui/image_conversion.h"
#include "ui/long_command.h"
#include "ui/number_fields.h"
#include "ui/spin_buttons.h"
#include "ui/user_dialogs.h"

namespace rw::ui {
namespace {

// Busy cursor for a short command, restored however it ends.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

const QString kAddImageFilter =
    "All graphics (*.jpg *.jpeg *.gif *.tif *.tiff *.pcx *.png *.bmp *.wmf *.emf *.ico *.cur);;"
    "JPEG files (*.jpg *.jpeg);;GIF files (*.gif);;TIFF files (*.tif *.tiff);;PCX files (*.pcx);;"
    "PNG files (*.png);;BMP files (*.bmp);;WMF files (*.wmf);;EMF files (*.emf);;"
    "ICO files (*.ico);;CUR files (*.cur)";

}  // namespace

void GifAnimatorPage::ListBox3Click() {
    endPreview();
    const int p = selectedIndex();
    if (project_.isEmpty() || p < 0) {
        return;
    }
    PageControl3_->setCurrentIndex(0);
    const std::filesystem::path file = project_.frameFile(p);
    if (!std::filesystem::exists(file)) {
        return;
    }
    IEn_.image = project_.frameImage(p);
    Label77_->setText(QString("%1x%2").arg(IEn_.image.width()).arg(IEn_.image.height()));
    const GifFrame& frame = project_.frame(p);
    SetField(Edit3_, frame.offsetX);
    SetField(Edit5_, frame.offsetY);

    Image canvas = project_.ComposeCanvas(IEn_.image, frame.offsetX, frame.offsetY);
    growWindowFor(canvas.width(), canvas.height());
    GIFview_->setCanvas(std::move(canvas));
    GIFview_->show();
}

void GifAnimatorPage::growWindowFor(int canvasWidth, int canvasHeight) {
    QWidget* main = window();
    const QScreen* screen = main->screen();
    if (screen == nullptr) {
        return;
    }
    const QSize screenSize = screen->size();
    const WindowSize grown =
        GrowWindowForGifCanvas({main->width(), main->height()}, {canvasWidth, canvasHeight},
                               {screenSize.width(), screenSize.height()});
    if (grown.width != main->width() || grown.height != main->height()) {
        main->resize(grown.width, grown.height);
    }
}

void GifAnimatorPage::ChangeOffset() {
    const int p = selectedIndex();
    if (p < 0 || p >= project_.count()) {
        return;
    }
    project_.setOffset(p, FieldValue(Edit3_), FieldValue(Edit5_));
    ListBox3Click();
}

void GifAnimatorPage::Edit3Change() {
    const int p = selectedIndex();
    if (p < 0 || p >= project_.count()) {
        return;
    }
    project_.setOffset(p, FieldValue(Edit3_), project_.frame(p).offsetY);
    ListBox3Click();
}

void GifAnimatorPage::Edit5Change() {
    const int p = selectedIndex();
    if (p < 0 || p >= project_.count()) {
        return;
    }
    project_.setOffset(p, project_.frame(p).offsetX, FieldValue(Edit5_));
    ListBox3Click();
}

void GifAnimatorPage::GSizeWChange() {
    project_.setGlobalSize(FieldValue(GSizeW_), FieldValue(GSizeH_));
    ListBox3Click();
}

void GifAnimatorPage::Edit2Change() {
    project_.setFrameDelayText(Edit2_->text().toStdString());
}

void GifAnimatorPage::SpeedButton23Click() {
    if (LongCommand::running()) {
        return;
    }
    const auto showAtEnd = qScopeGuard([this] {
        syncLabels();
        showGlobalSize();
    });
    LongCommand command(store_.count());
    project_.loadCapturedFrames(store_, [&](int i) { command.beforeItem(i); });
}

void GifAnimatorPage::SpeedButton3Click() {
    if (LongCommand::running() || project_.isEmpty()) {
        return;
    }
    LongCommand command(project_.count() - 1);
    project_.captureInto(store_, IEn_.dpi, [&](int k) { command.beforeItem(k); });
}

void GifAnimatorPage::SpeedButton8Click() {
    if (LongCommand::running()) {
        return;
    }
    const QString path = UserDialogs::instance().openFile("Open GIF", {}, "GIF files (*.gif)");
    if (path.isEmpty()) {
        refreshAfterOpen();
        return;
    }
    openGifFile(path);
}

void GifAnimatorPage::openGifFile(const QString& path) {
    if (LongCommand::running()) {
        return;
    }
    const auto refreshAtEnd = qScopeGuard([this] { refreshAfterOpen(); });
    lastOpenGifPath_ = path;
    LongCommand command(0);
    project_.openGif(path.toStdString(), IEn_.dpi, [&](int i) { command.beforeItem(i); });
}

void GifAnimatorPage::refreshAfterOpen() {
    syncLabels();
    showGlobalSize();
    SetField(Edit2_, project_.frameDelay());
    if (!project_.isEmpty()) {
        select(0);
        ListBox3Click();
    }
}

void GifAnimatorPage::SpeedButton15Click() {
    if (GIFview_->canvas().isEmpty()) {
        return;
    }
    QApplication::clipboard()->setImage(WrapImage(GIFview_->canvas()).copy());
}

void GifAnimatorPage::SpeedButton16Click() {
    const QImage pasted = QApplication::clipboard()->image();
    if (pasted.isNull()) {
        UserDialogs::instance().warning("Clipboard does not contain graphic objects");
        return;
    }
    if (LongCommand::running() || project_.isEmpty()) {
        return;
    }
    const BusyCursor busy;
    IEn_.image = ToImage(pasted);
    project_.replaceImage(positionOrZero(), IEn_.image, IEn_.dpi);
    ListBox3Click();
}

void GifAnimatorPage::SpeedButton17Click() {
    if (LongCommand::running() || project_.isEmpty()) {
        return;
    }
    select(project_.moveUp(positionOrZero()));
    ListBox3Click();
}

void GifAnimatorPage::SpeedButton18Click() {
    if (LongCommand::running() || project_.isEmpty()) {
        return;
    }
    select(project_.moveDown(positionOrZero()));
    ListBox3Click();
}

void GifAnimatorPage::SpeedButton19Click() {
    if (LongCommand::running()) {
        return;
    }
    const BusyCursor busy;
    const int p = positionOrZero();
    const QString path = UserDialogs::instance().openFile("Add an image", {}, kAddImageFilter);
    const auto refreshAtEnd = qScopeGuard([this] { ListBox3Click(); });
    if (path.isEmpty()) {
        return;
    }
    IEn_.image = ReadImageFile(path.toStdString());
    project_.addImage(p, IEn_.image, IEn_.dpi);
    syncLabels();
    showGlobalSize();
    select(project_.count() - 1);
}

void GifAnimatorPage::SpeedButton26Click() {
    if (LongCommand::running()) {
        return;
    }
    runModal_(*Form22_);
    const QStringList paths = Form22_->chosenFiles();
    if (Form22_->result() != QDialog::Accepted || paths.isEmpty()) {
        return;
    }
    const auto clearAtEnd = qScopeGuard([this] { Form22_->clearChosen(); });
    addImageFiles(paths);
}

void GifAnimatorPage::addImageFiles(const QStringList& paths) {
    if (LongCommand::running() || paths.isEmpty()) {
        return;
    }
    const auto atEnd = qScopeGuard([this] {
        syncLabels();
        showGlobalSize();
    });
    LongCommand command(static_cast<int>(paths.size()));
    for (int v = 0; v < paths.size(); ++v) {
        command.beforeItem(v);
        IEn_.image = ReadImageFile(paths[v].toStdString());
        if (project_.isEmpty()) {
            project_.setGlobalSize(IEn_.image.width(), IEn_.image.height());
        }
        project_.appendFrame(IEn_.image, IEn_.dpi);
    }
}

void GifAnimatorPage::SpeedButton20Click() {
    if (LongCommand::running()) {
        return;
    }
    const BusyCursor busy;
    project_.addEmptyImage(positionOrZero(), IEn_.dpi);
    syncLabels();
    showGlobalSize();
    ListBox3Click();
}

void GifAnimatorPage::SpeedButton21Click() {
    const int p = selectedIndex();
    if (LongCommand::running() || project_.isEmpty() || p < 0) {
        return;
    }
    if (!UserDialogs::instance().confirm("This image will be deleted. Are you sure?")) {
        return;
    }
    const BusyCursor busy;
    project_.remove(p);
    syncLabels();
    if (project_.isEmpty()) {
        clearView();
        return;
    }
    select(std::min(p, project_.count() - 1));
    ListBox3Click();
}

void GifAnimatorPage::SpeedButton22Click() {
    if (LongCommand::running() || project_.isEmpty()) {
        return;
    }
    const BusyCursor busy;
    if (!UserDialogs::instance().confirm("All images will be deleted. Are you sure?")) {
        return;
    }
    project_.removeAll();
    syncLabels();
    clearView();
    showGlobalSize();
    SetField(Edit3_, 0);
    SetField(Edit5_, 0);
    Label77_->setText("0x0");
}

void GifAnimatorPage::SpeedButton2Click() {
    int p = selectedIndex();
    if (LongCommand::running() || project_.isEmpty() || p < 0 || p >= project_.count() - 1) {
        return;
    }
    project_.requireCanvas();
    const int from = p;
    const Image a = project_.ComposeFrame(p);
    const Image b = project_.ComposeFrame(p + 1);
    const Image blank = project_.BlankCanvas();
    Image out = a;
    int randomTotal = 0;
    const auto atEnd = qScopeGuard([this, from] {
        syncLabels();
        select(from);
    });
    LongCommand command(kTransitionSteps + 1);
    for (int i = 1; i < kTransitionSteps; ++i) {
        const auto kind = TransitionKindFromIndex(ComboBox8_->currentIndex());
        RenderTransitionStep(kind.value_or(TransitionKind::CrossDissolve), i, a, b, blank, out,
                             randomTotal);
        command.beforeItem(i + 1);
        IEn_.image = out;
        ++p;
        project_.insertFrame(p, IEn_.image, IEn_.dpi);
        syncLabels();
    }
}

void GifAnimatorPage::SpeedButton27Click() {
    TTransitForm window(this);
    runModal_(window);
}

void GifAnimatorPage::Panel2DblClick() {
    const Rgb c = project_.background();
    const std::optional<QColor> chosen =
        UserDialogs::instance().colour(QColor(c.red, c.green, c.blue));
    if (!chosen) {
        return;
    }
    project_.setBackground(Rgb{static_cast<std::uint8_t>(chosen->red()),
                               static_cast<std::uint8_t>(chosen->green()),
                               static_cast<std::uint8_t>(chosen->blue())});
    showBackground();
}

void GifAnimatorPage::SpeedButton4Click() {
    if (SpeedButton4_->isChecked()) {
        GIFview_->setCursor(PipetteCursor());
    } else {
        GIFview_->unsetCursor();
    }
}

void GifAnimatorPage::GIFviewMouseDown(QPoint position) {
    const Image& canvas = GIFview_->canvas();
    if (!SpeedButton4_->isChecked() || position.x() < 0 || position.y() < 0 ||
        position.x() >= canvas.width() || position.y() >= canvas.height()) {
        return;
    }
    const std::uint8_t* pixel =
        canvas.row(position.y()) + static_cast<std::ptrdiff_t>(position.x()) * 3;
    project_.setBackground(Rgb{pixel[2], pixel[1], pixel[0]});
    showBackground();
    SpeedButton4_->setChecked(false);
    GIFview_->unsetCursor();
}

}  // namespace rw::ui
