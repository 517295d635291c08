/*
 * Shows the frame store as a flat Qt list model and keeps views in step by registering itself as
 * the store's observer for its whole lifetime, turning the store's before and after calls into
 * Qt's begin and end row notifications.
 */
#include "store/frame_list_model.h"

#include "ui/image_conversion.h"

namespace rw::ui {

FrameListModel::FrameListModel(FrameStore& store, QObject* parent)
    : QAbstractListModel(parent), store_(store) {
    store_.setObserver(this);
}

FrameListModel::~FrameListModel() {
    store_.setObserver(nullptr);
}

int FrameListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : store_.count();
}

QVariant FrameListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= store_.count()) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(store_.caption(index.row()));
        case Qt::DecorationRole:
            return WrapImage(store_.thumbnail(index.row()));
        default:
            return {};
    }
}

Qt::ItemFlags FrameListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void FrameListModel::framesAboutToBeInserted(int first, int last) {
    // Each call must be followed by framesInserted() once the store has changed, as Qt pairs begin
    // and end.
    beginInsertRows({}, first, last);
}

void FrameListModel::framesInserted() {
    endInsertRows();
}

void FrameListModel::framesAboutToBeRemoved(int first, int last) {
    beginRemoveRows({}, first, last);
}

void FrameListModel::framesRemoved() {
    endRemoveRows();
}

void FrameListModel::thumbnailChanged(int index) {
    const QModelIndex i = this->index(index);
    // Names only the decoration role, as the caption is unchanged.
    emit dataChanged(i, i, {Qt::DecorationRole});
}

}  // namespace rw::ui
