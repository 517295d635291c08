/*
 * Builds the "Add an images series" dialog on TForm22: a FolderBrowser drives a file list filtered
 * by FilterComboBox1, selecting files previews one of them scaled into ImageEn1, and SpeedButton3
 * and SpeedButton4 copy selected files into ListBox1 as full paths or remove its selected entries.
 * Label1 is hidden and holds the current folder, written on each folderChanged signal and read
 * back by folder(), listFiles and every path join. Timer1 ticks every 500 ms while the dialog
 * shows and enables each arrow button only when its list has a selection.
 */
#include "gif/series_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/error.h"
#include "core/codecs/image_readers.h"
#include "core/ops/resample_image.h"
#include "ui/folder_browser.h"
#include "ui/handler.h"
#include "ui/image_conversion.h"

namespace rw::ui {

TForm22::TForm22(QWidget* parent) : QDialog(parent) {
    setObjectName("Form22");
    setWindowTitle("Add an images series");

    browser_ = new FolderBrowser(this);
    Label1_ = new QLabel(this);
    Label1_->setObjectName("Label1");
    // Kept hidden; folder() reads the current folder from its text.
    Label1_->hide();
    FilterComboBox1_ = new QComboBox(this);
    FilterComboBox1_->setObjectName("FilterComboBox1");
    AddImageFilters(*FilterComboBox1_);
    FileListBox1_ = new QListWidget(this);
    FileListBox1_->setObjectName("FileListBox1");
    FileListBox1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ImageEn1_ = new QLabel(this);
    ImageEn1_->setObjectName("ImageEn1");
    // The box has the exact bounds PreviewSize fits pictures into.
    ImageEn1_->setFixedSize(kPreviewWidth, kPreviewHeight);
    ImageEn1_->setAlignment(Qt::AlignCenter);
    ImageEn1_->setAutoFillBackground(true);
    QPalette silver = ImageEn1_->palette();
    silver.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    ImageEn1_->setPalette(silver);
    CheckBox15_ = new QCheckBox("Antialiasing", this);
    CheckBox15_->setObjectName("CheckBox15");
    SpeedButton3_ = new QToolButton(this);
    SpeedButton3_->setObjectName("SpeedButton3");
    SpeedButton3_->setToolTip("adds to list");
    SpeedButton3_->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    SpeedButton4_ = new QToolButton(this);
    SpeedButton4_->setObjectName("SpeedButton4");
    SpeedButton4_->setToolTip("removes the selected item (items) from list");
    SpeedButton4_->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    ListBox1_ = new QListWidget(this);
    ListBox1_->setObjectName("ListBox1");
    ListBox1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListBox1_->setMinimumWidth(260);
    JvXPButton1_ = new QPushButton("OK", this);
    JvXPButton1_->setObjectName("JvXPButton1");
    JvXPButton1_->setDefault(true);
    JvXPButton2_ = new QPushButton("Cancel", this);
    JvXPButton2_->setObjectName("JvXPButton2");
    Timer1_ = new QTimer(this);
    Timer1_->setObjectName("Timer1");
    Timer1_->setInterval(500);

    folderCaption_ = new QLabel(this);
    folderCaption_->setObjectName("FolderCaption");
    folderCaption_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* browser = new QVBoxLayout;
    browser->addWidget(browser_->drives());
    browser->addWidget(browser_->folders(), 1);
    browser->addWidget(FilterComboBox1_);
    auto* preview = new QVBoxLayout;
    preview->addWidget(ImageEn1_);
    preview->addWidget(CheckBox15_);
    preview->addStretch(1);
    auto* listButtons = new QVBoxLayout;
    listButtons->addStretch(1);
    listButtons->addWidget(SpeedButton3_);
    listButtons->addWidget(SpeedButton4_);
    listButtons->addStretch(1);
    // Builds a column with a caption over a list that takes the column's spare height.
    const auto captioned = [this](const QString& caption, QWidget* list) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(caption, this));
        column->addWidget(list, 1);
        return column;
    };
    auto* lists = new QHBoxLayout;
    lists->addLayout(browser);
    lists->addLayout(captioned("Files", FileListBox1_));
    lists->addLayout(preview);
    lists->addLayout(listButtons);
    lists->addLayout(captioned("Images to add, in order", ListBox1_));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(JvXPButton1_);
    buttons->addWidget(JvXPButton2_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folderCaption_);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(900, 380);
    // Fixes the size at 900 x 380, enlarged wherever the layout's minimum size hint demands, so
    // the dialog cannot be resized.
    setFixedSize(size().expandedTo(minimumSizeHint()));

    // Label1 is updated before listFiles because listFiles reads the folder back from it.
    connect(browser_, &FolderBrowser::folderChanged, this, Handler([this](const QString& path) {
                Label1_->setText(path);
                folderCaption_->setText(path);
                listFiles();
            }));
    connect(FilterComboBox1_, &QComboBox::currentIndexChanged, this,
            Handler([this] { listFiles(); }));
    connect(FileListBox1_, &QListWidget::itemSelectionChanged, this,
            Handler([this] { FileListBox1Click(); }));
    connect(CheckBox15_, &QCheckBox::clicked, this, Handler([this] { FileListBox1Click(); }));
    connect(SpeedButton3_, &QToolButton::clicked, this, Handler([this] { SpeedButton3Click(); }));
    connect(SpeedButton4_, &QToolButton::clicked, this, Handler([this] { SpeedButton4Click(); }));
    connect(JvXPButton1_, &QPushButton::clicked, this, &QDialog::accept);
    connect(JvXPButton2_, &QPushButton::clicked, this, &QDialog::reject);
    connect(Timer1_, &QTimer::timeout, this, Handler([this] { Timer1Timer(); }));

    setFolder(QDir::homePath());
    // Gives the arrow buttons their state now; Timer1 starts only when the dialog shows.
    Timer1Timer();
}

QStringList TForm22::chosenFiles() const {
    QStringList paths;
    for (int i = 0; i < ListBox1_->count(); ++i) {
        paths << ListBox1_->item(i)->text();
    }
    return paths;
}

void TForm22::clearChosen() {
    ListBox1_->clear();
}

QString TForm22::folder() const {
    return Label1_->text();
}

QComboBox* TForm22::DriveComboBox() const {
    return browser_->drives();
}

QListWidget* TForm22::DirectoryListBox() const {
    return browser_->folders();
}

void TForm22::setFolder(const QString& folder) {
    browser_->setFolder(folder);
}

void TForm22::listFiles() {
    // Refilling is not a click: the preview stays as it was.
    const QSignalBlocker blocker(FileListBox1_);
    // The blocker silences itemSelectionChanged from clear and addItems until the method returns.
    FileListBox1_->clear();
    FileListBox1_->addItems(FilesInFolder(folder(), ChosenMasks(*FilterComboBox1_)));
}

void TForm22::SpeedButton3Click() {
    // Goes through FileListBox1 in order, so ListBox1 gets files in list order whatever the click
    // order; a file added twice gets two entries.
    for (int i = 0; i < FileListBox1_->count(); ++i) {
        const QListWidgetItem* item = FileListBox1_->item(i);
        if (item->isSelected()) {
            ListBox1_->addItem(JoinFolderAndFile(folder(), item->text()));
        }
    }
}

void TForm22::SpeedButton4Click() {
    // Runs from the end so a removal never shifts an unvisited item: going forward with rows 1 and
    // 2 selected, row 2 would move to row 1 after the first removal and be passed over.
    for (int i = ListBox1_->count() - 1; i >= 0; --i) {
        if (ListBox1_->item(i)->isSelected()) {
            // takeItem hands the item to the caller, so it is deleted here.
            delete ListBox1_->takeItem(i);
        }
    }
}

void TForm22::Timer1Timer() {
    // Polled on each Timer1 tick rather than tied to selection signals.
    SpeedButton3_->setEnabled(!FileListBox1_->selectedItems().isEmpty());
    SpeedButton4_->setEnabled(!ListBox1_->selectedItems().isEmpty());
}

void TForm22::FileListBox1Click() {
    if (FileListBox1_->count() == 0) {
        return;
    }
    // Previews the selected row with the highest index, or row 0 when nothing is selected: with
    // rows 2 and 5 selected, row 5 is previewed.
    int chosen = 0;
    for (int i = FileListBox1_->count() - 1; i >= 0; --i) {
        if (FileListBox1_->item(i)->isSelected()) {
            chosen = i;
            break;
        }
    }
    // Blanks the preview before loading, so a missing or unreadable file leaves ImageEn1 empty
    // rather than showing the last picture.
    showPreview({});
    const QString path = JoinFolderAndFile(folder(), FileListBox1_->item(chosen)->text());
    if (!QFileInfo(path).isFile()) {
        return;
    }
    Image picture;
    try {
        // QFile::encodeName turns the path into local 8-bit file-name bytes.
        picture = ReadImageFile(QFile::encodeName(path).toStdString());
        const QSize size = PreviewSize({picture.width(), picture.height()});
        // Resamples only when fitting changed the size, so a picture that already fits is shown at
        // its own size; CheckBox15 picks Triangle over None.
        if (size != QSize(picture.width(), picture.height())) {
            picture = ResampleImage(
                picture, size.width(), size.height(),
                CheckBox15_->isChecked() ? ResampleFilter::Triangle : ResampleFilter::None);
        }
    } catch (const Error&) {
        return;  // the preview shows only what it can read, without a message
    }
    // copy() makes a deep copy, so preview_ outlives the local picture.
    showPreview(WrapImage(picture).copy());
}

void TForm22::showPreview(const QImage& image) {
    // preview_ backs previewImage(); a null image removes ImageEn1's pixmap.
    preview_ = image;
    ImageEn1_->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void TForm22::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* s = screen()) {
        // Centres the dialog on its screen's available area on every showing.
        move(s->availableGeometry().center() - rect().center());
    }
    // The dialog lives as long as the program; its timer runs only while it shows.
    Timer1Timer();
    Timer1_->start();
}

void TForm22::hideEvent(QHideEvent* event) {
    // Timer1 stops first, so no tick comes while the dialog is hidden.
    Timer1_->stop();
    QDialog::hideEvent(event);
}

}  // namespace rw::ui
