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
      ImageEnMView1_(new FrameListView(this)),
      FramesPanel_(new QWidget(this)) {
    setObjectName("FramePanel");
    setFixedWidth(kWidth);
    ImageEnMView1_->setObjectName("ImageEnMView1");
    ImageEnMView1_->setModel(model_);
    FramesPanel_->setObjectName("FramesPanel");

    SpeedButton1_ =
        makeButton("SpeedButton1", tr("Remove"), ":/icons/remove.svg", "Removes the marked image");
    SpeedButton114_ =
        makeButton("SpeedButton114", tr("Clear"), ":/icons/remove_all.svg", "Removes all images");
    SpeedButton5_ =
        makeButton("SpeedButton5", tr("Print"), ":/icons/print.svg", "Prints an images");
    SpeedButton115_ = makeButton("SpeedButton115", tr("Save"), ":/icons/save.svg",
                                 "Saves an images to disk as Windows Bitmap");

    auto* buttons = new QGridLayout(FramesPanel_);
    buttons->setContentsMargins(0, 2, 0, 2);
    buttons->setSpacing(2);
    buttons->addWidget(SpeedButton1_, 0, 0);
    buttons->addWidget(SpeedButton114_, 0, 1);
    buttons->addWidget(SpeedButton5_, 0, 2);
    buttons->addWidget(SpeedButton115_, 0, 3);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(ImageEnMView1_, 1);
    layout->addWidget(FramesPanel_);

    connect(SpeedButton1_, &QToolButton::clicked, this, Handler([this] { SpeedButton1Click(); }));
    connect(SpeedButton114_, &QToolButton::clicked, this,
            Handler([this] { SpeedButton114Click(); }));
    connect(ImageEnMView1_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            Handler([this](const QModelIndex& current, const QModelIndex&) {
                if (!selectingByProgram_ && current.isValid()) {
                    ImageEnMView1ImageSelect(current.row());
                }
            }));
    // A click on the thumbnail that is already marked changes nothing above, yet
    // the user means that frame (after an append the editor is on frame 0).
    connect(ImageEnMView1_, &QAbstractItemView::clicked, this,
            Handler([this](const QModelIndex& index) {
                if (index.isValid() && index.row() != store_.CurrentFrameIndex()) {
                    ImageEnMView1ImageSelect(index.row());
                }
            }));
    connect(ImageEnMView1_, &FrameListView::deletePressed, this, Handler([this] {
                if (SpeedButton1_->isEnabled()) {
                    SpeedButton1Click();
                }
            }));
    connect(ImageEnMView1_, &FrameListView::filesDropped, this,
            Handler([this](const QStringList& paths) { appendImageFiles(paths); }));
}

QToolButton* FramePanel::makeButton(const char* name, const QString& text, const QString& icon,
                                    const QString& hint) {
    auto* button = new QToolButton(FramesPanel_);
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
    const int index = store_.AppendFrame(picture, resolution_(), caption.toStdString());
    selectThumbnail(index);
}

void FramePanel::appendImageFiles(const QStringList& paths) {
    if (LongCommand::running() || paths.isEmpty()) {
        return;
    }
    QStringList problems;
    {
        LongCommand command(static_cast<int>(paths.size()));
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
    if (!problems.isEmpty()) {
        UserDialogs::instance().error(problems.join('\n'));
    }
}

int FramePanel::selectedIndex() const {
    return ImageEnMView1_->selectedIndex();
}

void FramePanel::selectThumbnail(int index) {
    const QScopedValueRollback byProgram(selectingByProgram_, true);
    const QModelIndex i = model_->index(index);
    ImageEnMView1_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    ImageEnMView1_->scrollTo(i);
}

void FramePanel::SpeedButton1Click() {
    if (LongCommand::running()) {
        return;
    }
    // The hint follows the list whatever happens below, also when the next
    // frame cannot be loaded into the editor.
    const auto hintAtEnd = qScopeGuard([this] { updateHint(); });
    const int index = selectedIndex();
    if (index >= 0 &&
        UserDialogs::instance().confirm("Marked image will be deleted. Are you sure?")) {
        const bool editorShowing = editor_.showing();
        {
            const QScopedValueRollback byProgram(selectingByProgram_, true);
            store_.RemoveFrame(index, editorShowing);
        }
        if (store_.isEmpty()) {
            editor_.clear();
        } else if (editorShowing && editor_.loadFrame(0)) {
            selectThumbnail(0);
        }
    }
}

void FramePanel::SpeedButton114Click() {
    if (LongCommand::running()) {
        return;
    }
    const auto hintAtEnd = qScopeGuard([this] { updateHint(); });
    if (UserDialogs::instance().confirm("All images will be removed. Are you sure?")) {
        {
            const QScopedValueRollback byProgram(selectingByProgram_, true);
            store_.RemoveAll();
        }
        editor_.clear();
    }
}

void FramePanel::ImageEnMView1ImageSelect(int index) {
    if (editor_.showing() && !store_.isEmpty()) {
        store_.SelectThumbnail(index, true);
        editor_.loadFrame(index);
    }
}

void FramePanel::updateHint() {
    ImageEnMView1_->setToolTip(QString::fromStdString(FrameStore::HintText(store_.count())));
}

}  // namespace rw::ui
