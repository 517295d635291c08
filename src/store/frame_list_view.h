#pragma once

#include <QListView>
#include <QStringList>

namespace rw::ui {

// The thumbnail list: one column of 200 x 120 cells, at most one selected.
// Picture files dropped on it are handed on with filesDropped.
class FrameListView : public QListView {
    Q_OBJECT
public:
    explicit FrameListView(QWidget* parent = nullptr);

    // The marked thumbnail, -1 when none is.
    int selectedIndex() const;

signals:
    void filesDropped(const QStringList& paths);
    // The Delete key, asking to remove the marked frame.
    void deletePressed();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The droppable picture files among dropped URLs, in their order.
QStringList DroppedImageFiles(const QList<QUrl>& urls);

}  // namespace rw::ui
