/*
 * A dialog that turns the pictures listed from one folder into an AVI movie. The folder browser
 * drives the caption and the file list, which is refilled from the folder and the chosen image
 * filter; choosing a file previews it, shows its details and zoom, and widens the frame size
 * fields to fit it. Save collects the listed paths, asks for an output name and hands them with
 * the frame size, background colour and rate to WriteImagesAvi, whose progress callback moves the
 * bar and keeps events flowing while writing_ blocks a second save and closing. A checked pipette
 * button lets the event filter turn a left press on the preview into the background colour.
 */
#include "avitools/avi_export_form.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>
#include <vector>

#include "core/codecs/image_readers.h"
#include "core/rules/picture_file_info.h"
#include "media/avi/images_avi.h"
#include "ui/colour_swatch.h"
#include "ui/cursors.h"
#include "ui/folder_browser.h"
#include "ui/handler.h"
#include "ui/image_files.h"
#include "ui/number_fields.h"
#include "ui/preview_view.h"
#include "ui/spin_buttons.h"
#include "ui/tab_order.h"
#include "ui/user_dialogs.h"
#include "ui/window_actions.h"

namespace rw::ui {
namespace {

// Frame sides run from 0 to kMaxSide and start at kDefaultSide; the rate runs from kMinRate to
// kMaxRate frames per second, starting at kDefaultRate.
constexpr int kMaxSide = 10000;
constexpr int kDefaultSide = 100;
constexpr int kDefaultRate = 10;
constexpr int kMinRate = 1;
constexpr int kMaxRate = 30;

// A frame side field starts at 100 until a larger previewed picture widens it.
QSpinBox* MakeSideField(QWidget* parent, const char* name, const QString& hint) {
    auto* field = new QSpinBox(parent);
    field->setObjectName(name);
    field->setRange(0, kMaxSide);
    field->setValue(kDefaultSide);
    field->setToolTip(hint);
    return field;
}

// Converts a Qt path to the file system's local 8-bit encoding for the image reader and the AVI
// writer, which take std::filesystem paths.
std::filesystem::path LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

TAVIexportForm::TAVIexportForm(QWidget* parent) : QDialog(parent) {
    setObjectName("AVIexportForm");
    setWindowTitle("Create AVI file from a series of image files");

    // Made in the order of the layout, which is the order Tab moves in.
    browser_ = new FolderBrowser(this);
    folderCaption_ = new QLabel(this);
    folderCaption_->setObjectName("FolderCaption");
    // The ignored horizontal policy lets the caption be narrower than its text; showFolder elides
    // the text to whatever width it gets.
    folderCaption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Its resizes reach eventFilter, which elides the folder text again for the new width.
    folderCaption_->installEventFilter(this);
    FilterComboBox1_ = new QComboBox(this);
    FilterComboBox1_->setObjectName("FilterComboBox1");
    AddImageFilters(*FilterComboBox1_);
    FileListBox1_ = new QListWidget(this);
    FileListBox1_->setObjectName("FileListBox1");
    ImageDisplay_ = new PreviewView(this);
    ImageDisplay_->setObjectName("ImageDisplay");
    // Presses on the preview pass through eventFilter first so the pipette can take them.
    ImageDisplay_->installEventFilter(this);
    // Saved before any pipette cursor is set, so endPicking can put this one back.
    previewCursor_ = ImageDisplay_->cursor();
    Label6_ = new QLabel(this);
    Label6_->setObjectName("Label6");
    Label1_ = new QLabel(this);
    Label1_->setObjectName("Label1");
    Label1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QWidget* parameters = makeParameters();
    Gauge1_ = new QProgressBar(this);
    Gauge1_->setObjectName("Gauge1");
    Gauge1_->setRange(0, 100);
    // Each save resets the range to the number of listed files.
    Gauge1_->setValue(0);

    // Long folder names must not widen the browser beyond its share.
    for (QComboBox* combo : {browser_->drives(), FilterComboBox1_}) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(8);
    }
    auto* browserColumn = new QVBoxLayout;
    browserColumn->addWidget(browser_->drives());
    browserColumn->addWidget(folderCaption_);
    browserColumn->addWidget(browser_->folders(), 1);
    browserColumn->addWidget(FilterComboBox1_);
    auto* lists = new QHBoxLayout;
    // Stretch factors 3:3:4 share the width between the browser column, the file list and the
    // preview.
    lists->addLayout(browserColumn, 3);
    lists->addWidget(FileListBox1_, 3);
    lists->addWidget(ImageDisplay_, 4);

    // Everything below the lists sits in a band of fixed height, so the file
    // list and the preview are always the window's height less kBelowLists.
    constexpr int kTopMargin = 6;
    auto* below = new QWidget(this);
    // At the default height of 427 the band is 194 pixels tall; with the 6-pixel top margin, no
    // bottom margin and no spacing, the lists get 427 - 200 = 227 pixels.
    below->setFixedHeight(kBelowLists - kTopMargin);
    auto* info = new QHBoxLayout;
    info->addWidget(Label6_, 1);
    info->addWidget(Label1_);
    auto* belowLayout = new QVBoxLayout(below);
    belowLayout->setContentsMargins(0, 4, 0, 6);
    belowLayout->addLayout(info);
    belowLayout->addWidget(parameters, 1);
    belowLayout->addWidget(Gauge1_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, kTopMargin, 6, 0);
    layout->setSpacing(0);
    layout->addLayout(lists, 1);
    layout->addWidget(below);

    setMinimumSize(kWidth, kMinHeight);
    resize(kWidth, kHeight);

    connect(browser_, &FolderBrowser::folderChanged, this, Handler([this] {
                showFolder();
                listFiles();
            }));
    connect(FilterComboBox1_, &QComboBox::currentIndexChanged, this,
            Handler([this] { listFiles(); }));
    // Row -1 arrives when the list is emptied or loses its current item; only a real row previews.
    connect(FileListBox1_, &QListWidget::currentRowChanged, this, Handler([this](int row) {
                if (row >= 0) {
                    FileListBox1Click();
                }
            }));
    // Enter (or a double-click) previews again; the dialog has no default
    // button for Enter to press.
    connect(FileListBox1_, &QListWidget::itemActivated, this,
            Handler([this] { FileListBox1Click(); }));
    // The zoom label follows every change of the preview's view, including the fit done after a
    // picture loads.
    connect(ImageDisplay_, &PreviewView::viewChanged, this, [this] { showZoom(); });
    connect(Panel6_, &ColourSwatch::doubleClicked, this, Handler([this] { Panel6DblClick(); }));
    connect(SpeedButton28_, &QToolButton::clicked, this, Handler([this] { SpeedButton28Click(); }));
    connect(SpeedButton36_, &QPushButton::clicked, this, Handler([this] { SpeedButton36Click(); }));

    setTabOrder();
    InstallWindowActions(*this,
                         {{"saveAction", QKeySequence(Qt::CTRL | Qt::Key_Return), SpeedButton36_}});
    // Called after the connections, so a folderChanged raised while opening the home folder
    // reaches showFolder and listFiles.
    setFolder(QDir::homePath());
}

// Builds the row under the file details: the parameter groups on the left, Save pushed right by a
// stretch. It creates the swatch, pipette and Save widgets the constructor connects, so it must
// run before those connect calls.
QWidget* TAVIexportForm::makeParameters() {
    auto* row = new QWidget(this);
    aviParameters_ = new QGroupBox(" AVI parameters ", row);
    aviParameters_->setObjectName("AviParameters");

    auto* size = new QGroupBox(" size ", aviParameters_);
    SpinEdit6_ = MakeSideField(size, "SpinEdit6", "Frame width");
    SpinEdit7_ = MakeSideField(size, "SpinEdit7", "Frame height");
    auto* sizeGrid = new QGridLayout(size);
    sizeGrid->addWidget(new QLabel("Width", size), 0, 0);
    sizeGrid->addWidget(SpinEdit6_, 0, 1);
    sizeGrid->addWidget(new QLabel("Height", size), 1, 0);
    sizeGrid->addWidget(SpinEdit7_, 1, 1);

    auto* background = new QGroupBox("background", aviParameters_);
    Panel6_ = new ColourSwatch(background);
    Panel6_->setObjectName("Panel6");
    Panel6_->setColour(Rgb{255, 255, 255});
    Panel6_->setToolTip("Background color - Double Click to Edit");
    Panel6_->setCursor(Qt::ArrowCursor);
    SpeedButton28_ = new QToolButton(background);
    SpeedButton28_->setObjectName("SpeedButton28");
    SpeedButton28_->setCheckable(true);
    SpeedButton28_->setIcon(PipetteCursor().pixmap());
    SpeedButton28_->setToolTip("Takes the background colour from the preview");
    auto* backgroundRow = new QHBoxLayout(background);
    backgroundRow->addWidget(Panel6_);
    backgroundRow->addWidget(SpeedButton28_);

    auto* rate = new QGroupBox(" Frame Rate ", aviParameters_);
    Edit2_ = MakeNumberField(rate, "Edit2", kMinRate, kMaxRate, kDefaultRate);
    // Being read-only, the rate changes only through the spinner arrows or, through eventFilter,
    // the Up and Down keys.
    Edit2_->setReadOnly(true);
    Edit2_->installEventFilter(this);
    UpDown1_ = MakeSpinner(rate, "UpDown1", *Edit2_, kMinRate, kMaxRate);
    auto* rateRow = new QHBoxLayout(rate);
    rateRow->addLayout(FieldWithSpinner(Edit2_, UpDown1_));
    rateRow->addWidget(new QLabel("frames\nper second", rate));

    auto* groups = new QHBoxLayout(aviParameters_);
    groups->addWidget(size);
    groups->addWidget(background);
    groups->addWidget(rate);

    SpeedButton36_ = new QPushButton("Save", row);
    SpeedButton36_->setObjectName("SpeedButton36");
    SpeedButton36_->setToolTip("Writes the listed images as an AVI file");
    // Enter in the file list previews; it must not press Save.
    SpeedButton36_->setAutoDefault(false);
    QFont bold = SpeedButton36_->font();
    bold.setBold(true);
    SpeedButton36_->setFont(bold);
    SpeedButton36_->setMinimumHeight(40);

    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(aviParameters_);
    rowLayout->addStretch(1);
    rowLayout->addWidget(SpeedButton36_);
    return row;
}

void TAVIexportForm::setTabOrder() {
    // One list fixes the whole Tab sequence, from the drive list to Save.
    SetTabOrder({browser_->drives(), browser_->folders(), FilterComboBox1_, FileListBox1_,
                 SpinEdit6_, SpinEdit7_, SpeedButton28_, Edit2_, SpeedButton36_});
}

QComboBox* TAVIexportForm::DriveComboBox() const {
    return browser_->drives();
}

QListWidget* TAVIexportForm::DirectoryListBox() const {
    return browser_->folders();
}

void TAVIexportForm::setFolder(const QString& folder) {
    browser_->setFolder(folder);
}

QString TAVIexportForm::folder() const {
    return browser_->folder();
}

// Each item's text is joined to the current folder, so the paths follow list order and the folder
// shown now.
QStringList TAVIexportForm::listedFiles() const {
    QStringList paths;
    for (int i = 0; i < FileListBox1_->count(); ++i) {
        paths << JoinFolderAndFile(folder(), FileListBox1_->item(i)->text());
    }
    return paths;
}

// The folder list shows no path: the caption above it does, its start
// dropped when it is too long.
void TAVIexportForm::showFolder() {
    // The tooltip carries the full path even while the text is elided.
    folderCaption_->setToolTip(folder());
    folderCaption_->setText(folderCaption_->fontMetrics().elidedText(
        folder(), Qt::ElideLeft, folderCaption_->contentsRect().width()));
}

void TAVIexportForm::listFiles() {
    // Refilling is not a click: the preview stays as it was.
    const QSignalBlocker blocker(FileListBox1_);
    FileListBox1_->clear();
    // Items are bare file names matched by the filter's masks; listedFiles and FileListBox1Click
    // join them to the folder again.
    FileListBox1_->addItems(FilesInFolder(folder(), ChosenMasks(*FilterComboBox1_)));
}

void TAVIexportForm::FileListBox1Click() {
    const QListWidgetItem* item = FileListBox1_->currentItem();
    // Nothing previews without a current item, nor for a path that is no longer a regular file.
    if (item == nullptr) {
        return;
    }
    const QString path = JoinFolderAndFile(folder(), item->text());
    const QFileInfo file(path);
    if (!file.isFile()) {
        return;
    }
    // Width and height are taken before the picture is moved into the preview.
    Image picture = ReadImageFile(LocalPath(path));
    const int width = picture.width();
    const int height = picture.height();
    ImageDisplay_->setPicture(std::move(picture));
    ImageDisplay_->fit();
    showZoom();
    // The frame grows to hold every picture previewed; it never shrinks here.
    if (SpinEdit6_->value() < width) {
        SpinEdit6_->setValue(width);
    }
    if (SpinEdit7_->value() < height) {
        SpinEdit7_->setValue(height);
    }
    // Shows the listed name with the picture's size and the file's size in bytes, formatted by
    // PictureFileInfo.
    Label6_->setText(QString::fromStdString(PictureFileInfo(
        item->text().toStdString(), width, height, static_cast<std::uintmax_t>(file.size()))));
}

void TAVIexportForm::showZoom() {
    // The zoom is truncated toward zero, so 66.7 shows as "66%".
    Label1_->setText(QString::number(static_cast<int>(ImageDisplay_->zoom())) + "%");
}

void TAVIexportForm::SpeedButton36Click() {
    // A second call while a movie is being written, for example from the Ctrl+Return action while
    // processEvents runs, does nothing.
    if (writing_) {
        return;
    }
    const QStringList files = listedFiles();
    // Zero or one listed file is refused with a message before any dialog opens.
    if (files.size() < 2) {
        UserDialogs::instance().information("The images quantity must be more, than 1");
        return;
    }
    // The bar runs from 0 to one less than the file count: five files give 0 .. 4, so a callback
    // index of 4 fills it.
    Gauge1_->setRange(0, static_cast<int>(files.size()) - 1);
    Gauge1_->setValue(0);
    // The picker adds ".avi" to a name typed without an extension; one with
    // another extension is taken as the user typed it.
    const QString path = UserDialogs::instance().saveFile(
        "Export AVI", folder(), "AVI files (*.avi)", {.defaultSuffix = "avi"});
    if (path.isEmpty()) {
        return;
    }
    std::vector<std::filesystem::path> frames;
    frames.reserve(files.size());
    for (const QString& file : files) {
        frames.push_back(LocalPath(file));
    }
    // Size, colour and rate are read once here, so edits made while writing do not reach this
    // movie.
    const media::ImagesAviSettings settings{SpinEdit6_->value(), SpinEdit7_->value(),
                                            Panel6_->colour(), FieldValue(Edit2_)};

    // The busy cursor only once the user has named the file: the save dialog
    // keeps the ordinary one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    writing_ = true;
    SpeedButton36_->setEnabled(false);
    // The guard re-enables Save, clears writing_ and restores the cursor on every way out, an
    // exception from WriteImagesAvi included.
    const auto restore = qScopeGuard([this] {
        SpeedButton36_->setEnabled(true);
        writing_ = false;
        QApplication::restoreOverrideCursor();
    });
    // The callback shows each reported index and lets the event loop run, so the dialog repaints
    // during a long write.
    media::WriteImagesAvi(frames, LocalPath(path), settings, [this](int index) {
        Gauge1_->setValue(index);
        QApplication::processEvents();
    });
}

void TAVIexportForm::Panel6DblClick() {
    const Rgb c = Panel6_->colour();
    // An empty optional means the colour dialog was cancelled and the swatch keeps its colour; the
    // chosen channels are narrowed to bytes.
    const std::optional<QColor> chosen =
        UserDialogs::instance().colour(QColor(c.red, c.green, c.blue));
    if (chosen) {
        Panel6_->setColour(Rgb{static_cast<std::uint8_t>(chosen->red()),
                               static_cast<std::uint8_t>(chosen->green()),
                               static_cast<std::uint8_t>(chosen->blue())});
    }
}

void TAVIexportForm::SpeedButton28Click() {
    // Checking turns the preview's cursor into the pipette; unchecking by hand ends picking the
    // same way a taken colour does.
    if (SpeedButton28_->isChecked()) {
        ImageDisplay_->setCursor(PipetteCursor());
    } else {
        endPicking();
    }
}

void TAVIexportForm::ImageDisplayMouseDown(QPoint position) {
    const Image& picture = ImageDisplay_->picture();
    // Ignored unless the pipette is down and the point lies within 0 .. width-1 and 0 .. height-1
    // of the picture.
    if (!SpeedButton28_->isChecked() || position.x() < 0 || position.y() < 0 ||
        position.x() >= picture.width() || position.y() >= picture.height()) {
        return;
    }
    // Each pixel takes three bytes of its row, read as blue, green, red: at x = 10 bytes 32, 31
    // and 30 become the swatch's red, green and blue.
    const std::uint8_t* pixel =
        picture.row(position.y()) + static_cast<std::ptrdiff_t>(position.x()) * 3;
    Panel6_->setColour(Rgb{pixel[2], pixel[1], pixel[0]});
    // One press takes one colour and leaves picking mode.
    endPicking();
}

void TAVIexportForm::endPicking() {
    // setChecked does not emit clicked, so SpeedButton28Click is not entered again from here.
    SpeedButton28_->setChecked(false);
    ImageDisplay_->setCursor(previewCursor_);
}

bool TAVIexportForm::eventFilter(QObject* watched, QEvent* event) {
    // The event is still passed on after the caption is redrawn.
    if (watched == folderCaption_ && event->type() == QEvent::Resize) {
        showFolder();
    }
    if (watched == ImageDisplay_ && event->type() == QEvent::MouseButtonPress &&
        SpeedButton28_->isChecked()) {
        // While picking, a press takes a colour instead of starting a drag.
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton) {
            const QPoint at = press->position().toPoint();
            // The press position is passed on as the event reports it, run through Handler like
            // the connected slots.
            Handler([this, at] { ImageDisplayMouseDown(at); })();
        }
        // Every press while picking is consumed, right and middle buttons too, so the preview
        // never starts a drag from it.
        return true;
    }
    if (watched == Edit2_ && event->type() == QEvent::KeyPress) {
        // The read-only rate field steps with the arrow keys as with its arrows.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            UpDown1_->step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    // Other keys in the rate field and all other events take the base class path.
    return QDialog::eventFilter(watched, event);
}

void TAVIexportForm::reject() {
    // Escape and the close button both end here, so neither closes the dialog while WriteImagesAvi
    // is still calling back.
    if (!writing_) {
        QDialog::reject();
    }
}

}  // namespace rw::ui
