/*
 * Builds the "Add an images series" dialog and keeps its lists in step: a folder browser feeds a
 * filtered file list, selecting files previews one of them scaled into a fixed box, and the arrow
 * buttons copy selected files into an ordered chosen list as full paths or remove its selected
 * entries. The current folder lives in a hidden label written on each folderChanged signal;
 * folder(), listFiles and every path join read it there. A 500 ms timer, running only while the
 * dialog shows, enables each arrow button only when its list has a selection.
 */
#include "gif/image_series_dialog.h"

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

ImageSeriesDialog::ImageSeriesDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("Form22");
    setWindowTitle("Add an images series");

    browser_ = new FolderBrowser(this);
    currentFolderLabel_ = new QLabel(this);
    currentFolderLabel_->setObjectName("Label1");
    // Hidden: its text is the current folder, which folder() returns.
    currentFolderLabel_->hide();
    filterList_ = new QComboBox(this);
    filterList_->setObjectName("FilterComboBox1");
    AddImageFilters(*filterList_);
    fileList_ = new QListWidget(this);
    fileList_->setObjectName("FileListBox1");
    fileList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    previewBox_ = new QLabel(this);
    previewBox_->setObjectName("ImageEn1");
    // Fixed at the bounds PreviewSize fits pictures into, so a picture scaled by PreviewSize fits
    // the label.
    previewBox_->setFixedSize(kPreviewWidth, kPreviewHeight);
    previewBox_->setAlignment(Qt::AlignCenter);
    previewBox_->setAutoFillBackground(true);
    QPalette silver = previewBox_->palette();
    silver.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    previewBox_->setPalette(silver);
    antialiasingCheck_ = new QCheckBox("Antialiasing", this);
    antialiasingCheck_->setObjectName("CheckBox15");
    addToListButton_ = new QToolButton(this);
    addToListButton_->setObjectName("SpeedButton3");
    addToListButton_->setToolTip("adds to list");
    addToListButton_->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    removeFromListButton_ = new QToolButton(this);
    removeFromListButton_->setObjectName("SpeedButton4");
    removeFromListButton_->setToolTip("removes the selected item (items) from list");
    removeFromListButton_->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    chosenList_ = new QListWidget(this);
    chosenList_->setObjectName("ListBox1");
    chosenList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    chosenList_->setMinimumWidth(260);
    okButton_ = new QPushButton("OK", this);
    okButton_->setObjectName("JvXPButton1");
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton("Cancel", this);
    cancelButton_->setObjectName("JvXPButton2");
    listButtonsTimer_ = new QTimer(this);
    listButtonsTimer_->setObjectName("Timer1");
    listButtonsTimer_->setInterval(500);

    folderCaption_ = new QLabel(this);
    folderCaption_->setObjectName("FolderCaption");
    folderCaption_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* browser = new QVBoxLayout;
    browser->addWidget(browser_->drives());
    browser->addWidget(browser_->folders(), 1);
    browser->addWidget(filterList_);
    auto* preview = new QVBoxLayout;
    preview->addWidget(previewBox_);
    preview->addWidget(antialiasingCheck_);
    preview->addStretch(1);
    auto* listButtons = new QVBoxLayout;
    listButtons->addStretch(1);
    listButtons->addWidget(addToListButton_);
    listButtons->addWidget(removeFromListButton_);
    listButtons->addStretch(1);
    // Puts a caption above a list that takes all of the column's spare height.
    const auto captioned = [this](const QString& caption, QWidget* list) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(caption, this));
        column->addWidget(list, 1);
        return column;
    };
    auto* lists = new QHBoxLayout;
    lists->addLayout(browser);
    lists->addLayout(captioned("Files", fileList_));
    lists->addLayout(preview);
    lists->addLayout(listButtons);
    lists->addLayout(captioned("Images to add, in order", chosenList_));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folderCaption_);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(900, 380);
    // Locks the size at 900 x 380, grown wherever the layout's minimum size hint needs more, so
    // the user cannot resize the dialog.
    setFixedSize(size().expandedTo(minimumSizeHint()));

    // Both labels are set before listFiles, which reads the folder back from the hidden label.
    connect(browser_, &FolderBrowser::folderChanged, this, Handler([this](const QString& path) {
                currentFolderLabel_->setText(path);
                folderCaption_->setText(path);
                listFiles();
            }));
    connect(filterList_, &QComboBox::currentIndexChanged, this, Handler([this] { listFiles(); }));
    connect(fileList_, &QListWidget::itemSelectionChanged, this,
            Handler([this] { previewSelectedFile(); }));
    connect(antialiasingCheck_, &QCheckBox::clicked, this,
            Handler([this] { previewSelectedFile(); }));
    connect(addToListButton_, &QToolButton::clicked, this, Handler([this] { addSelectedFiles(); }));
    connect(removeFromListButton_, &QToolButton::clicked, this,
            Handler([this] { removeSelectedEntries(); }));
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(listButtonsTimer_, &QTimer::timeout, this, Handler([this] { onListButtonsTick(); }));

    setFolder(QDir::homePath());
    // Sets the arrow buttons' state once, since the timer is not running yet.
    onListButtonsTick();
}

QStringList ImageSeriesDialog::chosenFiles() const {
    QStringList paths;
    for (int i = 0; i < chosenList_->count(); ++i) {
        paths << chosenList_->item(i)->text();
    }
    return paths;
}

void ImageSeriesDialog::clearChosen() {
    chosenList_->clear();
}

QString ImageSeriesDialog::folder() const {
    return currentFolderLabel_->text();
}

QComboBox* ImageSeriesDialog::driveList() const {
    return browser_->drives();
}

QListWidget* ImageSeriesDialog::folderList() const {
    return browser_->folders();
}

void ImageSeriesDialog::setFolder(const QString& folder) {
    browser_->setFolder(folder);
}

void ImageSeriesDialog::listFiles() {
    // Refilling is not a click: the preview stays as it was.
    const QSignalBlocker blocker(fileList_);
    // The blocker keeps clear and addItems from emitting itemSelectionChanged until it goes out of
    // scope at the end of this method.
    fileList_->clear();
    fileList_->addItems(FilesInFolder(folder(), ChosenMasks(*filterList_)));
}

void ImageSeriesDialog::addSelectedFiles() {
    // Walks the file list top to bottom, so entries are added in list order, not selection order;
    // adding a file again adds a second entry.
    for (int i = 0; i < fileList_->count(); ++i) {
        const QListWidgetItem* item = fileList_->item(i);
        if (item->isSelected()) {
            chosenList_->addItem(JoinFolderAndFile(folder(), item->text()));
        }
    }
}

void ImageSeriesDialog::removeSelectedEntries() {
    // Walks backwards so a removal does not shift the items still to be checked: going forward
    // with rows 1 and 2 selected, removing row 1 would move row 2 into slot 1 and skip it.
    for (int i = chosenList_->count() - 1; i >= 0; --i) {
        if (chosenList_->item(i)->isSelected()) {
            // takeItem hands the item over to the caller, so it is deleted here.
            delete chosenList_->takeItem(i);
        }
    }
}

void ImageSeriesDialog::onListButtonsTick() {
    // Polled by the timer rather than driven by selection signals.
    addToListButton_->setEnabled(!fileList_->selectedItems().isEmpty());
    removeFromListButton_->setEnabled(!chosenList_->selectedItems().isEmpty());
}

void ImageSeriesDialog::previewSelectedFile() {
    if (fileList_->count() == 0) {
        return;
    }
    // With nothing selected, row 0 is previewed; otherwise the selected row with the highest
    // index: with rows 2 and 5 selected, row 5.
    int chosen = 0;
    for (int i = fileList_->count() - 1; i >= 0; --i) {
        if (fileList_->item(i)->isSelected()) {
            chosen = i;
            break;
        }
    }
    // Empties the preview first, so a file that is gone or unreadable leaves it blank instead of
    // showing the previous picture.
    showPreview({});
    const QString path = JoinFolderAndFile(folder(), fileList_->item(chosen)->text());
    if (!QFileInfo(path).isFile()) {
        return;
    }
    Image picture;
    try {
        // QFile::encodeName gives the path as local 8-bit file-name bytes.
        picture = ReadImageFile(QFile::encodeName(path).toStdString());
        const QSize size = PreviewSize({picture.width(), picture.height()});
        // Resamples only when fitting changed the size, so a picture that already fits is shown as
        // it is; Triangle when antialiasing is checked, None otherwise.
        if (size != QSize(picture.width(), picture.height())) {
            picture = ResampleImage(
                picture, size.width(), size.height(),
                antialiasingCheck_->isChecked() ? ResampleFilter::Triangle : ResampleFilter::None);
        }
    } catch (const Error&) {
        return;  // the preview shows only what it can read, without a message
    }
    // copy() makes a deep copy, so preview_ does not depend on the local picture, which ends with
    // this method.
    showPreview(WrapImage(picture).copy());
}

void ImageSeriesDialog::showPreview(const QImage& image) {
    // preview_ is kept for previewImage(); a null image clears the box's pixmap.
    preview_ = image;
    previewBox_->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void ImageSeriesDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* s = screen()) {
        // Centres the dialog on its screen's available area each time it is shown.
        move(s->availableGeometry().center() - rect().center());
    }
    // The dialog lives as long as the program; its timer runs only while it shows.
    onListButtonsTick();
    listButtonsTimer_->start();
}

void ImageSeriesDialog::hideEvent(QHideEvent* event) {
    listButtonsTimer_->stop();
    QDialog::hideEvent(event);
}

}  // namespace rw::ui
