#pragma once

#include <QStyledItemDelegate>

namespace rw::ui {

// Draws a frame as a 200 x 120 cell: the thumbnail centred above its caption,
// and a navy frame two pixels wide around the selected cell.
class ThumbnailDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCellWidth = 200;
    static constexpr int kCellHeight = 120;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace rw::ui
