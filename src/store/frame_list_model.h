#pragma once

#include <QAbstractListModel>

#include "core/frames/frame_store.h"

namespace rw::ui {

// The frame store as a list model: one row per frame, its caption as the
// display text and its thumbnail as the decoration.
class FrameListModel : public QAbstractListModel, private FrameStoreObserver {
    Q_OBJECT
public:
    explicit FrameListModel(FrameStore& store, QObject* parent = nullptr);
    ~FrameListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void framesAboutToBeInserted(int first, int last) override;
    void framesInserted() override;
    void framesAboutToBeRemoved(int first, int last) override;
    void framesRemoved() override;
    void thumbnailChanged(int index) override;

    FrameStore& store_;
};

}  // namespace rw::ui
