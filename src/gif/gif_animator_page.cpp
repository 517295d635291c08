/*
 * Builds the GIF animator page. It owns the GifProject and hands references to it, to the controls
 * and to the remembered GIF path to GifPageCommands and GifPageOutput, which do the work.
 * connectHandlers routes each tool button, found by object name, and each field and spinner signal
 * to one command member. An event filter adds the frame list's keys and the swatch's double click,
 * and the main window drives the page through applyCommandStates and projectChanged.
 */
#include "gif/gif_animator_page.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>

#include "gif/gif_frame_view.h"
#include "gif/image_series_dialog.h"
#include "ui/handler.h"
#include "ui/spin_buttons.h"

namespace rw::ui {
namespace {

using ListCommand = void (GifPageCommands::*)();

// The keys of the frame list for the commands on its selected frame; null for
// any other key.
ListCommand ListKeyCommand(const QKeyEvent& key) {
    // Built once on first use; a match yields a command member that eventFilter calls on
    // commands_.
    static const struct {
        QKeySequence keys;
        ListCommand command;
    } kKeys[] = {
        {QKeySequence::Delete, &GifPageCommands::removeSelectedFrame},
        {QKeySequence::Copy, &GifPageCommands::copyCanvas},
        {QKeySequence::Paste, &GifPageCommands::pasteOverSelected},
        {QKeySequence(Qt::CTRL | Qt::Key_Up), &GifPageCommands::moveFrameUp},
        {QKeySequence(Qt::CTRL | Qt::Key_Down), &GifPageCommands::moveFrameDown},
    };
    // The pressed key with its modifiers as one sequence, so Ctrl+Up matches only with Ctrl held.
    const QKeySequence pressed(key.keyCombination());
    for (const auto& k : kKeys) {
        if (k.keys == pressed) {
            return k.command;
        }
    }
    // A null result leaves the key to the list.
    return nullptr;
}

}  // namespace

// Members are built in declaration order, so the project, the remembered path, the dialog and the
// controls exist before commands_ and output_ take references to them. The series dialog is a
// child of the page and is deleted with it.
GifAnimatorPage::GifAnimatorPage(FrameStore& store, FrameResolution resolution,
                                 ModalRunner runModal, OutputLink output, QWidget* parent)
    : QWidget(parent),
      project_(store.workFolder()),
      seriesDialog_(new ImageSeriesDialog(this)),
      controls_(*this),
      commands_(project_, controls_, store, std::move(resolution), *seriesDialog_,
                std::move(runModal), lastOpenedGif_),
      output_(project_, controls_, std::move(output), lastOpenedGif_) {
    setObjectName("TabSheet2");
    connectHandlers();
    // The global size fields and the background swatch start out showing the project's values.
    controls_.showGlobalSize(project_);
    controls_.showBackground(project_);
}

GifAnimatorPage::~GifAnimatorPage() = default;

void GifAnimatorPage::connectHandlers() {
    const struct {
        const char* name;
        void (GifPageCommands::*command)();
    } commandClicks[] = {
        {"SpeedButton23", &GifPageCommands::loadCapturedFrames},
        {"SpeedButton3", &GifPageCommands::copyFramesToFrameList},
        {"SpeedButton8", &GifPageCommands::openGif},
        {"SpeedButton15", &GifPageCommands::copyCanvas},
        {"SpeedButton16", &GifPageCommands::pasteOverSelected},
        {"SpeedButton17", &GifPageCommands::moveFrameUp},
        {"SpeedButton18", &GifPageCommands::moveFrameDown},
        {"SpeedButton19", &GifPageCommands::addImage},
        {"SpeedButton26", &GifPageCommands::addImageSeries},
        {"SpeedButton20", &GifPageCommands::addBlankImage},
        {"SpeedButton21", &GifPageCommands::removeSelectedFrame},
        {"SpeedButton22", &GifPageCommands::removeAllFrames},
        {"SpeedButton2", &GifPageCommands::addTransition},
        {"SpeedButton27", &GifPageCommands::showTransitionSample},
        {"SpeedButton4", &GifPageCommands::onPipetteToggled},
    };
    // Each entry's member pointer is captured by value, so each click runs its own command on
    // commands_ through Handler.
    for (const auto& c : commandClicks) {
        connect(button(c.name), &QToolButton::clicked, this,
                Handler([this, command = c.command] { (commands_.*command)(); }));
    }
    const struct {
        const char* name;
        void (GifPageOutput::*command)();
    } outputClicks[] = {
        {"btGIFpreview", &GifPageOutput::onPreviewToggled},
        {"SpeedButton9", &GifPageOutput::saveGif},
        {"SplitGIF", &GifPageOutput::splitIntoPictures},
        {"SpeedButton24", &GifPageOutput::exportAvi},
    };
    for (const auto& c : outputClicks) {
        connect(button(c.name), &QToolButton::clicked, this,
                Handler([this, command = c.command] { (output_.*command)(); }));
    }
    connect(controls_.frameList(), &QListWidget::currentRowChanged, this,
            Handler([this] { commands_.showSelectedFrame(); }));
    // The frame list's own keys; see ListKeyCommand.
    controls_.frameList()->installEventFilter(this);
    // A double click on the background swatch chooses its colour.
    controls_.backgroundSwatch()->installEventFilter(this);
    // A spinner step stores both offsets at once, while typing into a field changes only its own
    // axis.
    for (SpinButtons* spinner : {controls_.leftOffsetSpinner(), controls_.topOffsetSpinner()}) {
        connect(spinner, &SpinButtons::clicked, this,
                Handler([this] { commands_.onOffsetStepped(); }));
    }
    connect(controls_.leftOffsetField(), &QLineEdit::textChanged, this,
            Handler([this] { commands_.onLeftOffsetChanged(); }));
    connect(controls_.topOffsetField(), &QLineEdit::textChanged, this,
            Handler([this] { commands_.onTopOffsetChanged(); }));
    // Typing or stepping either dimension sends both fields to the project.
    for (QLineEdit* field : {controls_.globalWidthField(), controls_.globalHeightField()}) {
        connect(field, &QLineEdit::textChanged, this,
                Handler([this] { commands_.onGlobalSizeChanged(); }));
    }
    for (SpinButtons* spinner : {controls_.globalWidthSpinner(), controls_.globalHeightSpinner()}) {
        connect(spinner, &SpinButtons::clicked, this,
                Handler([this] { commands_.onGlobalSizeChanged(); }));
    }
    connect(controls_.frameDelayField(), &QLineEdit::textChanged, this,
            Handler([this] { commands_.onFrameDelayChanged(); }));
    // The direction radio writes straight to the project, without Handler.
    connect(controls_.backwardButton(), &QRadioButton::toggled, this,
            [this](bool checked) { project_.setBackward(checked); });
    // Positions are points of the unscaled canvas, which the pipette uses as pixels.
    connect(controls_.frameView(), &GifFrameView::mousePressed, this,
            Handler([this](QPoint position) { commands_.onFrameViewPressed(position); }));
}

bool GifAnimatorPage::eventFilter(QObject* watched, QEvent* event) {
    // ShortcutOverride comes before KeyPress; accepting it makes Qt deliver the key to the list
    // instead of firing an application shortcut.
    if (watched == controls_.frameList() &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        if (const ListCommand command = ListKeyCommand(*static_cast<QKeyEvent*>(event))) {
            // Claimed at ShortcutOverride, so the main window's Delete never
            // competes with the list's.
            event->accept();
            // The command runs only on KeyPress, so one keystroke runs it once though both events
            // are claimed.
            if (event->type() == QEvent::KeyPress) {
                Handler([this, command] { (commands_.*command)(); })();
            }
            // Returning true also keeps the list from handling the key itself.
            return true;
        }
    }
    if (watched == controls_.backgroundSwatch() && event->type() == QEvent::MouseButtonDblClick) {
        // A double click on the swatch opens the colour chooser and is consumed.
        Handler([this] { commands_.chooseBackgroundColour(); })();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

int GifAnimatorPage::frameCount() const {
    return project_.count();
}

int GifAnimatorPage::selectedIndex() const {
    return controls_.selectedIndex();
}

void GifAnimatorPage::applyCommandStates(const CommandStates& states) {
    const struct {
        const char* name;
        bool enabled;
    } rows[] = {
        {"SpeedButton23", states.loadFramesIntoGif},
        {"SpeedButton3", states.copyGifToFrames},
        {"SpeedButton22", states.removeAllGifFrames},
        {"SpeedButton15", states.copyGifFrame},
        {"SpeedButton16", states.pasteGifFrame},
        {"SpeedButton21", states.removeGifFrame},
        {"SpeedButton17", states.moveGifFrameUp},
        {"SpeedButton18", states.moveGifFrameDown},
        {"SpeedButton2", states.addTransition},
        {"btGIFpreview", states.previewGif},
        {"SpeedButton9", states.saveGif},
        {"SplitGIF", states.splitGif},
        {"SpeedButton24", states.exportGifToAvi},
    };
    for (const auto& row : rows) {
        // Buttons not in the table keep their enabled state.
        button(row.name)->setEnabled(row.enabled);
    }
    // The optimise checkbox follows the Save GIF state.
    controls_.optimiseCheck()->setEnabled(states.saveGif);
}

void GifAnimatorPage::projectChanged() {
    // The frame view is left as it is.
    controls_.syncLabels(project_);
    controls_.showGlobalSize(project_);
}

}  // namespace rw::ui
