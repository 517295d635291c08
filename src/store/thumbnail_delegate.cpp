/*
 * Paints each cell of the frame list at a fixed size. paint fills the cell and draws the model's
 * DecorationRole image centred in a picture area inset by kMargin. It then puts the DisplayRole
 * caption, elided, below the picture, and draws either the selection border or a thin outline. The
 * painter state is saved first and restored last, so pens, brushes and render hints set here do
 * not carry over to the next cell.
 */
#include "store/thumbnail_delegate.h"

#include <QImage>
#include <QPainter>

#include "core/frames/frame_store.h"

namespace rw::ui {
namespace {

constexpr int kSelectionWidth = 2;
// Centres the picture area across the cell; the same margin is used above it.
constexpr int kMargin = (ThumbnailDelegate::kCellWidth - kThumbnailWidth) / 2;
const QColor kSelectionColour(0, 0, 128);  // navy
const QColor kCellColour(250, 250, 250);
const QColor kPictureBackground(228, 228, 228);

}  // namespace

void ThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    painter->save();
    const QRect cell = option.rect;
    painter->fillRect(cell, kCellColour);

    const QRect pictureArea(cell.left() + kMargin, cell.top() + kMargin, kThumbnailWidth,
                            kThumbnailHeight);
    painter->fillRect(pictureArea, kPictureBackground);
    const QImage thumbnail = index.data(Qt::DecorationRole).value<QImage>();
    if (!thumbnail.isNull()) {
        // A thumbnail that fits is drawn at its own size and never enlarged; for an area of 160 x
        // 90, a 320 x 90 image is bounded to 160 x 90, which differs, so it is scaled keeping
        // aspect to 160 x 45.
        QRect target(QPoint(0, 0), thumbnail.size().boundedTo(pictureArea.size()));
        if (target.size() != thumbnail.size()) {
            target.setSize(thumbnail.size().scaled(pictureArea.size(), Qt::KeepAspectRatio));
        }
        target.moveCenter(pictureArea.center());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(target, thumbnail);
    }

    // Ends the selection width above the cell bottom, so the caption never overlaps the border.
    const QRect captionArea(cell.left() + kMargin, pictureArea.bottom() + 1, kThumbnailWidth,
                            cell.bottom() - pictureArea.bottom() - kSelectionWidth);
    // Middle elision keeps both the start and the end of a long caption.
    const QString caption = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                          Qt::ElideMiddle, captionArea.width());
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(captionArea, Qt::AlignCenter, caption);

    if (option.state & QStyle::State_Selected) {
        QPen pen(kSelectionColour, kSelectionWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // The pen straddles the rectangle's edge, so insetting by half its width keeps the whole
        // 2-pixel line inside the cell.
        painter->drawRect(QRectF(cell).adjusted(kSelectionWidth / 2.0, kSelectionWidth / 2.0,
                                                -kSelectionWidth / 2.0, -kSelectionWidth / 2.0));
    } else {
        painter->setPen(option.palette.color(QPalette::Mid));
        // Shrinking by one pixel keeps the 1-pixel outline, drawn to the right and below the edge,
        // within the cell.
        painter->drawRect(QRect(cell).adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

// Every cell has the same size, whatever the option or item.
QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {kCellWidth, kCellHeight};
}

}  // namespace rw::ui
