/*
 * A side panel that shows the frames of a FrameStore as thumbnails through FrameListModel and
 * FrameListView, with four tool buttons under them. Button clicks, the current-index change, plain
 * clicks, the Delete key and file drops all arrive through Handler-wrapped slots and end in
 * removeMarkedFrame, removeAllFrames, onThumbnailSelected or appendImageFiles. The panel changes
 * frames only through store_ and reaches the editor page only through the three functions of
 * FrameEditorLink. selectingByProgram_ is shared state that tells the current-index slot to ignore
 * selections the panel makes itself, so only the user's choices load a frame into the editor.
 */
#include "store/frame_panel.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/base/error.h"
#include "store/frame_list_model.h"
#include "store/frame_list_view.h"
#include "store/image_file_loader.h"
#include "ui/handler.h"
#include "ui/long_command.h"
#include "ui/user_dialogs.h"

namespace rw::ui {

FramePanel::FramePanel(FrameStore& store, FrameResolution resolution, FrameEditorLink editor,
                       QWidget* parent)
    : QWidget(parent),
      store_(store),
      resolution_(std::move(resolution)),
      editor_(std::move(editor)),
      model_(new FrameListModel(store, this)),
      frameList_(new FrameListView(this)),
      buttonPanel_(new QWidget(this)) {
    setObjectName("FramePanel");
    setFixedWidth(kWidth);
    frameList_->setObjectName("ImageEnMView1");
    // setModel must come before the connects below, since the view's selection model exists only
    // once a model is set.
    frameList_->setModel(model_);
    buttonPanel_->setObjectName("FramesPanel");

    removeMarkedButton_ =
        makeButton("SpeedButton1", tr("Remove"), ":/icons/remove.svg", "Removes the marked image");
    removeAllButton_ =
        makeButton("SpeedButton114", tr("Clear"), ":/icons/remove_all.svg", "Removes all images");
    printButton_ = makeButton("SpeedButton5", tr("Print"), ":/icons/print.svg", "Prints an images");
    saveAllButton_ = makeButton("SpeedButton115", tr("Save"), ":/icons/save.svg",
                                "Saves an images to disk as Windows Bitmap");

    auto* buttons = new QGridLayout(buttonPanel_);
    buttons->setContentsMargins(0, 2, 0, 2);
    buttons->setSpacing(2);
    buttons->addWidget(removeMarkedButton_, 0, 0);
    buttons->addWidget(removeAllButton_, 0, 1);
    buttons->addWidget(printButton_, 0, 2);
    buttons->addWidget(saveAllButton_, 0, 3);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(frameList_, 1);
    layout->addWidget(buttonPanel_);

    connect(removeMarkedButton_, &QToolButton::clicked, this,
            Handler([this] { removeMarkedFrame(); }));
    connect(removeAllButton_, &QToolButton::clicked, this, Handler([this] { removeAllFrames(); }));
    // Runs for user moves of the current item. It is skipped while selectingByProgram_ is set, and
    // when the list loses its current item and passes an invalid index.
    connect(frameList_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            Handler([this](const QModelIndex& current, const QModelIndex&) {
                if (!selectingByProgram_ && current.isValid()) {
                    onThumbnailSelected(current.row());
                }
            }));
    // A click on the thumbnail that is already marked changes nothing above, yet
    // the user means that frame (after an append the editor is on frame 0).
    connect(frameList_, &QAbstractItemView::clicked, this,
            Handler([this](const QModelIndex& index) {
                if (index.isValid() && index.row() != store_.CurrentFrameIndex()) {
                    onThumbnailSelected(index.row());
                }
            }));
    // The Delete key removes the marked frame only while the Remove button is enabled, so the key
    // and the button follow the same state.
    connect(frameList_, &FrameListView::deletePressed, this, Handler([this] {
                if (removeMarkedButton_->isEnabled()) {
                    removeMarkedFrame();
                }
            }));
    connect(frameList_, &FrameListView::filesDropped, this,
            Handler([this](const QStringList& paths) { appendImageFiles(paths); }));
}

// Every button starts disabled, as a child of buttonPanel_, with a 24-pixel icon above its text;
// it widens with its grid cell but keeps a fixed height.
QToolButton* FramePanel::makeButton(const char* name, const QString& text, const QString& icon,
                                    const QString& hint) {
    auto* button = new QToolButton(buttonPanel_);
    button->setObjectName(name);
    button->setText(text);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setEnabled(false);
    return button;
}

void FramePanel::AppendFrame(const Image& picture, const QString& caption) {
    // resolution_ is called on each append, so a frame takes the resolution current at that
    // moment; the returned index is then marked without loading the editor.
    const int index = store_.AppendFrame(picture, resolution_(), caption.toStdString());
    selectThumbnail(index);
}

void FramePanel::appendImageFiles(const QStringList& paths) {
    // Returns at once while a LongCommand runs or when no paths are given.
    if (LongCommand::running() || paths.isEmpty()) {
        return;
    }
    QStringList problems;
    {
        // The inner block destroys command before any error dialog opens.
        LongCommand command(static_cast<int>(paths.size()));
        // A file that fails to load is skipped and the loop goes on; a failed append ends it.
        // Example: a.png, b.txt and c.png with b.txt unreadable appends a.png and c.png and
        // reports one problem.
        for (int i = 0; i < paths.size(); ++i) {
            command.beforeItem(i);
            Image picture;
            try {
                picture = LoadImageFile(paths[i]);
            } catch (const Error& e) {
                problems << QString::fromStdString(e.what());
                continue;
            }
            try {
                AppendFrame(picture, QFileInfo(paths[i]).fileName());
            } catch (const Error& e) {
                // The frame could not be stored (disk full, folder gone): the
                // files after it would fail the same way.
                problems << QString::fromStdString(e.what());
                break;
            }
        }
    }
    // All collected problems are shown in one dialog, one per line.
    if (!problems.isEmpty()) {
        UserDialogs::instance().error(problems.join('\n'));
    }
}

int FramePanel::selectedIndex() const {
    return frameList_->selectedIndex();
}

void FramePanel::selectThumbnail(int index) {
    // The rollback sets selectingByProgram_ for this scope only and restores the old value on
    // exit, so the currentChanged slot does not treat this as the user's choice.
    const QScopedValueRollback byProgram(selectingByProgram_, true);
    const QModelIndex i = model_->index(index);
    frameList_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    frameList_->scrollTo(i);
}

void FramePanel::removeMarkedFrame() {
    if (LongCommand::running()) {
        return;
    }
    // The hint follows the list whatever happens below, also when the next
    // frame cannot be loaded into the editor.
    const auto hintAtEnd = qScopeGuard([this] { updateHint(); });
    // A result of -1 (nothing marked) skips the question and the removal; the guard still updates
    // the hint.
    const int index = selectedIndex();
    if (index >= 0 &&
        UserDialogs::instance().confirm("Marked image will be deleted. Are you sure?")) {
        // Read before removing, so the same answer drives RemoveFrame and the reload below.
        const bool editorShowing = editor_.showing();
        {
            // Selection moves caused by removing the row do not reach onThumbnailSelected.
            const QScopedValueRollback byProgram(selectingByProgram_, true);
            store_.RemoveFrame(index, editorShowing);
        }
        // An empty store clears the editor. Otherwise a showing editor gets frame 0, and thumbnail
        // 0 is marked only when that load succeeds.
        if (store_.isEmpty()) {
            editor_.clear();
        } else if (editorShowing && editor_.loadFrame(0)) {
            selectThumbnail(0);
        }
    }
}

void FramePanel::removeAllFrames() {
    if (LongCommand::running()) {
        return;
    }
    const auto hintAtEnd = qScopeGuard([this] { updateHint(); });
    if (UserDialogs::instance().confirm("All images will be removed. Are you sure?")) {
        {
            // As in removeMarkedFrame, selection changes from emptying the model do not reach
            // onThumbnailSelected.
            const QScopedValueRollback byProgram(selectingByProgram_, true);
            store_.RemoveAll();
        }
        editor_.clear();
    }
}

void FramePanel::onThumbnailSelected(int index) {
    // Does nothing when the editor page is hidden or the store is empty; the result of loadFrame
    // is not checked here.
    if (editor_.showing() && !store_.isEmpty()) {
        store_.SelectThumbnail(index, true);
        editor_.loadFrame(index);
    }
}

void FramePanel::updateHint() {
    frameList_->setToolTip(QString::fromStdString(FrameStore::HintText(store_.count())));
}

}  // namespace rw::ui
