#pragma once

#include <QWidget>

#include "core/frame_store.h"

namespace rw::ui {

class ImageView;

// The "Image Editor" page: the frame being edited in the view FrameEditor.
class EditorPage : public QWidget {
    Q_OBJECT
public:
    explicit EditorPage(FrameStore& store, QWidget* parent = nullptr);

    // Loads frame `index` of the store into the editor view; a frame whose
    // file is missing is skipped without a message. Returns whether it loaded.
    bool LoadEditorFrame(int index);
    // Empties the editor view.
    void clearFrame();

    ImageView* FrameEditor() const { return FrameEditor_; }

private:
    FrameStore& store_;
    ImageView* FrameEditor_;
};

}  // namespace rw::ui
