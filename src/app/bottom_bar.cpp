/*
 * Builds the bottom bar's resolution field, output folder field and format list, and places them
 * by hand with setGeometry instead of a layout. The constructor lays the labels and the resolution
 * field out left to right from their text widths, which fixes where the folder field starts.
 * placeControls then sizes the folder field and puts the format list; the constructor's own call
 * places them for an 800-pixel width.
 */
#include "app/bottom_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "ui/directory_edit.h"

namespace rw::ui {
namespace {

constexpr int kDirectoryLeft = 225;
constexpr int kFormatListWidth = 70;
constexpr int kResolutionWidth = 32;

}  // namespace

BottomBar::BottomBar(QWidget* parent)
    : QWidget(parent),
      resolutionLabel_(new QLabel("Resolution:", this)),
      resolutionEdit_(new QLineEdit("100", this)),
      dpiLabel_(new QLabel("dpi", this)),
      directoryLabel_(new QLabel("Output directory:", this)),
      outputDirectoryEdit_(new DirectoryEdit(this)),
      outputFormatList_(new QComboBox(this)) {
    setObjectName("Panel5");
    setFixedHeight(kHeight);
    // The bar holds a fixed 225 pixels of labels left of the directory field.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    resolutionEdit_->setObjectName("ResolutionEdit");
    resolutionEdit_->setToolTip("changes the resolution of an images");
    resolutionEdit_->setAlignment(Qt::AlignRight);
    outputDirectoryEdit_->setObjectName("DirectoryEdit1");
    outputDirectoryEdit_->setToolTip("Output directory");
    outputFormatList_->setObjectName("ComboBox6");
    outputFormatList_->setToolTip("Output format");
    // Ten items, so the index kept as the output format runs from 0 for BMP to 9 for PDF, the
    // range ReadOutputSettings accepts.
    outputFormatList_->addItems(
        {"BMP", "JPG", "GIF", "TIF", "PCX", "PNG", "TGA", "WBMP", "PS", "PDF"});
    outputFormatList_->setCurrentIndex(0);
    resolutionLabel_->setBuddy(resolutionEdit_);
    directoryLabel_->setBuddy(outputDirectoryEdit_);

    // The fixed part left of the directory field, laid out from the text widths.
    const int h = kHeight - 4;
    int x = 4;
    for (QWidget* w :
         {static_cast<QWidget*>(resolutionLabel_), static_cast<QWidget*>(resolutionEdit_),
          static_cast<QWidget*>(dpiLabel_), static_cast<QWidget*>(directoryLabel_)}) {
        const auto* label = qobject_cast<QLabel*>(w);
        // Labels get their text width plus 2 pixels and the resolution field a fixed 32, each
        // followed by a 2-pixel gap.
        const int width =
            label ? label->fontMetrics().horizontalAdvance(label->text()) + 2 : kResolutionWidth;
        w->setGeometry(x, 2, width, h);
        x += width + 2;
    }
    // The folder field starts at 225 or further right when the labels need more; labels ending at
    // x = 240 move it to 240.
    directoryLeft_ = std::max(x, kDirectoryLeft);
    // An 800-pixel bar: the field asks for 495 pixels and the format list sits at 725.
    placeControls(800 - 305, 800 - 75);
}

void BottomBar::placeControls(int directoryEditWidth, int formatListLeft) {
    const int h = kHeight - 4;
    // With wide fonts the labels take more room; the field then gives way to the list.
    const int width = std::min(directoryEditWidth, formatListLeft - 4 - directoryLeft_);
    outputDirectoryEdit_->setGeometry(directoryLeft_, 2, width, h);
    outputFormatList_->setGeometry(formatListLeft, 2, kFormatListWidth, h);
}

}  // namespace rw::ui
