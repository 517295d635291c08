#include "editor/editor_page.h"

#include <QVBoxLayout>
#include <filesystem>

#include "core/bmp_codec.h"
#include "editor/image_view.h"

namespace rw::ui {

EditorPage::EditorPage(FrameStore& store, QWidget* parent)
    : QWidget(parent), store_(store), FrameEditor_(new ImageView(this)) {
    setObjectName("TabSheet4");
    FrameEditor_->setObjectName("FrameEditor");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(FrameEditor_);
}

bool EditorPage::LoadEditorFrame(int index) {
    if (index < 0 || index >= store_.count()) {
        return false;
    }
    const std::filesystem::path file = store_.frameFile(index);
    if (!std::filesystem::exists(file)) {
        return false;
    }
    FrameEditor_->setImage(ReadBmp(file).image);
    return true;
}

void EditorPage::clearFrame() {
    FrameEditor_->clear();
}

}  // namespace rw::ui
