/*
 * Lists the recording codecs reported as available, each item carrying its codec's enum value as
 * item data, preselects the one the dialog was opened with, and keeps a short description of the
 * selected codec under the list. codec() reads the value back from the current item and falls back
 * to the opening codec when nothing is selected. OK is disabled when the list is empty.
 */
#include "capture/compression_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "capture/dialog_buttons.h"

namespace rw::ui {

QString RecordingCodecDescription(media::RecordingCodec codec) {
    switch (codec) {
        case media::RecordingCodec::MsVideo1:
            return "Small CPU cost, large files, 16-bit colour.";
        case media::RecordingCodec::MotionJpeg:
            return "Moderate CPU cost, medium files, every frame a picture of its own.";
        case media::RecordingCodec::Mpeg4Part2:
            return "Moderate CPU cost, small files, plays almost everywhere.";
        case media::RecordingCodec::H264:
            return "Smallest files, highest CPU cost: a slow computer may drop frames.";
        case media::RecordingCodec::Uncompressed:
            return "Largest files, no CPU cost, exact colours.";
    }
    // Reached only for a value matching none of the cases, such as an integer cast outside the
    // enumerators; the description is then empty.
    return {};
}

CompressionDialog::CompressionDialog(media::RecordingCodec current, QWidget* parent)
    : QDialog(parent), current_(current) {
    setObjectName("CompressionDialog");
    setWindowTitle("Video Compression");

    codecs_ = new QListWidget(this);
    codecs_->setObjectName("codecs");
    for (const media::RecordingCodec codec : media::AvailableRecordingCodecs()) {
        auto* item = new QListWidgetItem(QString::fromUtf8(media::RecordingCodecText(codec)));
        // Stored as an int so codec() can cast it back; the list's order need not follow the
        // enum's.
        item->setData(Qt::UserRole, static_cast<int>(codec));
        codecs_->addItem(item);
        if (codec == current) {
            codecs_->setCurrentItem(item);
        }
    }
    // When the opening codec is not among those available, the first row is preselected instead,
    // so the description and codec() reflect a listed entry.
    if (!codecs_->currentItem() && codecs_->count() > 0) {
        codecs_->setCurrentRow(0);
    }
    auto* listLabel = new QLabel("&Compressor:", this);
    listLabel->setBuddy(codecs_);

    description_ = new QLabel(this);
    description_->setObjectName("description");
    description_->setWordWrap(true);
    // Room for two lines, so a longer sentence does not move the buttons.
    description_->setMinimumHeight(2 * description_->fontMetrics().lineSpacing());
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(codecs_->count() > 0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addWidget(codecs_);
    layout->addWidget(description_);
    layout->addWidget(buttons);

    // The selection above was made before this connection existed, so the explicit call below
    // fills the description for it; from then on each row change refreshes it.
    connect(codecs_, &QListWidget::currentRowChanged, this, [this] { showDescription(); });
    connect(codecs_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    showDescription();

    QWidget::setTabOrder(codecs_, buttons);
    codecs_->setFocus();
    setFixedSize(320, 240);
}

media::RecordingCodec CompressionDialog::codec() const {
    const QListWidgetItem* item = codecs_->currentItem();
    return item ? static_cast<media::RecordingCodec>(item->data(Qt::UserRole).toInt()) : current_;
}

void CompressionDialog::showDescription() {
    description_->setText(codecs_->currentItem() ? RecordingCodecDescription(codec()) : QString());
}

}  // namespace rw::ui
