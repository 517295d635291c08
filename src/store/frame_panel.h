#pragma once

#include <QWidget>
#include <functional>

#include "core/frames/frame_store.h"
#include "ui/append_frame.h"

class QToolButton;

namespace rw::ui {

class FrameListModel;
class FrameListView;

// What the frame panel needs of the "Image Editor" page; the main window wires it.
struct FrameEditorLink {
    // Whether the editor page is the active page.
    std::function<bool()> showing;
    // Loads frame `index` into the editor view; false when its file is missing.
    std::function<bool(int index)> loadFrame;
    // Empties the editor view.
    std::function<void()> clear;
};

// The left panel of the main window: the thumbnail list of the captured
// frames and the four buttons under it.
class FramePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 229;

    FramePanel(FrameStore& store, FrameResolution resolution, FrameEditorLink editor,
               QWidget* parent = nullptr);

    // Appends `picture` as a new frame at the frame resolution and marks its thumbnail.
    void AppendFrame(const Image& picture, const QString& caption);
    // Appends each picture file as a frame captioned with its file name.
    void appendImageFiles(const QStringList& paths);

    // The marked thumbnail, -1 when none is.
    int selectedIndex() const;
    // Marks thumbnail `index` without it counting as the user's choice.
    void selectThumbnail(int index);

    // "Removes the marked image" and "Removes all images".
    void removeMarkedFrame();
    void removeAllFrames();
    // The user marked thumbnail `index`.
    void onThumbnailSelected(int index);

    FrameListView* frameList() const { return frameList_; }
    QToolButton* removeMarkedButton() const { return removeMarkedButton_; }
    QToolButton* removeAllButton() const { return removeAllButton_; }
    QToolButton* printButton() const { return printButton_; }
    QToolButton* saveAllButton() const { return saveAllButton_; }

private:
    QToolButton* makeButton(const char* name, const QString& text, const QString& icon,
                            const QString& hint);
    void updateHint();

    FrameStore& store_;
    FrameResolution resolution_;
    FrameEditorLink editor_;
    FrameListModel* model_;
    FrameListView* frameList_;
    QWidget* buttonPanel_;
    QToolButton* removeMarkedButton_;
    QToolButton* removeAllButton_;
    QToolButton* printButton_;
    QToolButton* saveAllButton_;
    bool selectingByProgram_ = false;
};

}  // namespace rw::ui
