/*
 * A single-column list view of frame thumbnails that paints through ThumbnailDelegate, accepts
 * drops of local picture files and hands them on with filesDropped, turns the Delete key into
 * deletePressed, and shows a hint text while the model has no rows.
 */
#include "store/frame_list_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include "store/image_file_loader.h"
#include "store/thumbnail_delegate.h"

namespace rw::ui {

QStringList DroppedImageFiles(const QList<QUrl>& urls) {
    QStringList paths;
    for (const QUrl& url : urls) {
        // A URL counts only when it is a local file that IsDroppableImageFile accepts, so remote
        // URLs and other files are skipped.
        if (url.isLocalFile() && IsDroppableImageFile(url.toLocalFile())) {
            paths << url.toLocalFile();
        }
    }
    return paths;
}

FrameListView::FrameListView(QWidget* parent) : QListView(parent) {
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::StyledPanel);
    setSpacing(2);
    // The view is the delegate's parent, so Qt deletes the delegate with the view.
    setItemDelegate(new ThumbnailDelegate(this));
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    // Only drops are taken; nothing can be dragged out of the list.
    setDragDropMode(QAbstractItemView::DropOnly);
}

int FrameListView::selectedIndex() const {
    if (!selectionModel()) {
        return -1;
    }
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void FrameListView::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedImageFiles(event->mimeData()->urls()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void FrameListView::dragMoveEvent(QDragMoveEvent* event) {
    // The same check runs on every move, so the drop is allowed wherever the pointer is over the
    // list.
    if (!DroppedImageFiles(event->mimeData()->urls()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void FrameListView::dropEvent(QDropEvent* event) {
    const QStringList paths = DroppedImageFiles(event->mimeData()->urls());
    if (paths.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    emit filesDropped(paths);
}

void FrameListView::paintEvent(QPaintEvent* event) {
    // The hint is drawn after the list so it lies on top of the empty viewport, 12 pixels in from
    // each side.
    QListView::paintEvent(event);
    if (model() && model()->rowCount() == 0) {
        // An empty list says how frames get into it.
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(viewport()->rect().adjusted(12, 0, -12, 0),
                         Qt::AlignCenter | Qt::TextWordWrap,
                         tr("No frames yet.\n\nCaptured frames appear here. You can also drop "
                            "picture files on this list."));
    }
}

void FrameListView::keyPressEvent(QKeyEvent* event) {
    // Delete is consumed here and never reaches QListView.
    if (event->matches(QKeySequence::Delete)) {
        emit deletePressed();
        return;
    }
    QListView::keyPressEvent(event);
}

}  // namespace rw::ui
