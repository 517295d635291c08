/*
 * Builds the GIF animator page's widgets onto a given page and shows project state in them. The
 * top is a bar of icon buttons; below it sit the frame list, a two-page stack holding the frame
 * view and the preview, and a settings column whose transition and output groups stay pinned under
 * a scrolling panel. Every tool button made through makeButton is recorded by object name, so
 * button() can find it later. The remaining methods push the project's frame labels, selection,
 * global size and background colour into the widgets, blocking the list's signals so a refresh
 * does not look like user input. endPreview and clearView switch the stack back to the frame view,
 * and growWindowFor enlarges the main window for a large canvas.
 */
#include "gif/gif_page_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/gif/gif_project.h"
#include "core/gif/transition_effects.h"
#include "core/rules/main_window_geometry.h"
#include "gif/gif_frame_view.h"
#include "gif/gif_preview.h"
#include "ui/number_fields.h"
#include "ui/spin_buttons.h"

namespace rw::ui {
namespace {

// Bound for both the left and top offset fields and their spinners, so an offset ranges from -999
// to 999.
constexpr int kOffsetLimit = 999;

// Shows the captions under the icons while the row has room for them, and
// the icons alone (the hints still name them) when it has not, rather than
// cutting every caption short.
class CaptionsWhenRoom : public QObject {
public:
    // The filter is parented to the row, so it is deleted with the row and needs no other owner.
    // `buttons` must not be empty, because widthWithCaptions reads its front entry.
    CaptionsWhenRoom(QWidget& row, QList<QToolButton*> buttons)
        : QObject(&row), row_(row), buttons_(std::move(buttons)) {
        row.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only resizes of the watched row matter. For example, if the buttons need 744 px with
        // captions and the row is 700 px wide, every button switches to icons only; at 744 px or
        // more the captions come back.
        if (watched == &row_ && event->type() == QEvent::Resize) {
            const Qt::ToolButtonStyle style = row_.width() >= widthWithCaptions()
                                                  ? Qt::ToolButtonTextUnderIcon
                                                  : Qt::ToolButtonIconOnly;
            for (QToolButton* button : buttons_) {
                button->setToolButtonStyle(style);
            }
        }
        // Returning false lets the resize go on to the row; the filter only watches it.
        return false;
    }

private:
    // Measured on the first resize and then cached. Each button is switched to captions to read
    // its size hint, then set back to the style the first button had; this is safe because the
    // filter always keeps all of them in one style.
    int widthWithCaptions() {
        // Zero means not measured yet; once the sum is set, it is kept for the filter's whole
        // life.
        if (widthWithCaptions_ == 0) {
            const Qt::ToolButtonStyle before = buttons_.front()->toolButtonStyle();
            // A row without a layout adds no spacing. Spacing is counted once per button: with 12
            // buttons of 60 px and a spacing of 2, the total is 12 × 62 = 744.
            const int spacing = row_.layout() ? row_.layout()->spacing() : 0;
            for (QToolButton* button : buttons_) {
                button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
                widthWithCaptions_ += button->sizeHint().width() + spacing;
                button->setToolButtonStyle(before);
            }
        }
        return widthWithCaptions_;
    }

    QWidget& row_;
    QList<QToolButton*> buttons_;
    // The cached width the row needs to show every caption; 0 until it is first measured.
    int widthWithCaptions_ = 0;
};

}  // namespace

// Every widget is a child of `page`, directly or through a layout, so the page owns them.
// buildSettings runs before buildCommands, which means the settings and output buttons enter
// buttons_ first and previewButton_ is set before any endPreview call.
GifPageControls::GifPageControls(QWidget& page) : page_(page) {
    frameList_ = new QListWidget(&page_);
    frameList_->setObjectName("ListBox3");
    frameList_->setSelectionMode(QAbstractItemView::SingleSelection);
    frameList_->setFixedWidth(110);

    // Index 0 is the frame view tab and index 1 is the preview tab; endPreview relies on index 0
    // being the view.
    viewPages_ = new QStackedWidget(&page_);
    viewPages_->setObjectName("PageControl3");
    auto* viewTab = new QWidget(viewPages_);
    viewTab->setObjectName("GIFframeViewTab");
    // A canvas narrower than its tab sits in the middle of it; a larger one
    // scrolls rather than being cut off.
    frameViewScroll_ = new QScrollArea(viewTab);
    frameViewScroll_->setObjectName("GIFviewScroll");
    frameViewScroll_->setFrameShape(QFrame::NoFrame);
    frameViewScroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The viewport does not paint its own background, so the tab shows around a canvas narrower
    // than it.
    frameViewScroll_->viewport()->setAutoFillBackground(false);
    // Created without a parent; setWidget moves it into the scroll area's viewport, which then
    // owns it.
    frameView_ = new GifFrameView;
    frameView_->setObjectName("GIFview");
    frameViewScroll_->setWidget(frameView_);
    auto* viewLayout = new QVBoxLayout(viewTab);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->addWidget(frameViewScroll_);
    auto* previewTab = new QWidget(viewPages_);
    previewTab->setObjectName("GIFpreviewTab");
    // Placed by hand: the preview is centred across the tab as it starts.
    preview_ = new GifPreview(previewTab);
    preview_->setObjectName("GIFpreview");
    // Stays hidden until a preview is shown; endPreview hides it again.
    preview_->hide();
    viewPages_->addWidget(viewTab);
    viewPages_->addWidget(previewTab);

    auto* middle = new QHBoxLayout;
    middle->addWidget(frameList_);
    // Stretch 1 gives all spare width to the view stack, while the list and the settings column
    // keep their fixed widths.
    middle->addWidget(viewPages_, 1);
    middle->addWidget(buildSettings());
    auto* layout = new QVBoxLayout(&page_);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(buildCommands());
    layout->addLayout(middle, 1);
}

// Registers the button under `name`; a second button with the same name would replace the first in
// buttons_. Buttons are auto-raised by default, and the output and transition buttons turn that
// off.
QToolButton* GifPageControls::makeButton(const char* name, const QString& text,
                                         const QString& hint) {
    auto* button = new QToolButton(&page_);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    buttons_[name] = button;
    return button;
}

// Looks the name up in buttons_; an unknown name gives null rather than inserting an entry.
QToolButton* GifPageControls::button(const char* name) const {
    const auto found = buttons_.find(name);
    return found != buttons_.end() ? found->second : nullptr;
}

QWidget* GifPageControls::buildCommands() {
    auto* bar = new QWidget(&page_);
    bar->setObjectName("GifCommands");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // Each entry gives object name, caption, hint and icon resource; the array order is the
    // left-to-right order of the bar.
    const struct {
        const char* name;
        const char* text;
        const char* hint;
        const char* icon;
    } buttons[] = {
        {"SpeedButton23", "From list", "Loads a captured frames into GIF project",
         ":/gif/icons/from_list.svg"},
        {"SpeedButton3", "To list", "Captures an images", ":/gif/icons/to_list.svg"},
        {"SpeedButton8", "Open GIF", "Open GIF", ":/gif/icons/open_gif.svg"},
        {"SpeedButton15", "Copy", "Copies an image and places it on the Clipboard",
         ":/gif/icons/copy.svg"},
        {"SpeedButton16", "Paste", "Pastes the image data from the Clipboard",
         ":/gif/icons/paste.svg"},
        {"SpeedButton17", "Up", "Moves image up", ":/gif/icons/up.svg"},
        {"SpeedButton18", "Down", "Moves image down", ":/gif/icons/down.svg"},
        {"SpeedButton19", "Add image", "Adds an image", ":/gif/icons/add_image.svg"},
        {"SpeedButton26", "Add series", "Adds an images series", ":/gif/icons/add_series.svg"},
        {"SpeedButton20", "Add blank", "Adds the empty image", ":/gif/icons/add_blank.svg"},
        {"SpeedButton21", "Remove", "Removes the current image", ":/icons/remove.svg"},
        {"SpeedButton22", "Remove all", "Removes all images", ":/icons/remove_all.svg"},
    };
    QList<QToolButton*> tools;
    for (const auto& b : buttons) {
        QToolButton* tool = makeButton(b.name, b.text, b.hint);
        tool->setIcon(QIcon(b.icon));
        tool->setIconSize(QSize(24, 24));
        tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        row->addWidget(tool);
        tools.push_back(tool);
    }
    // The trailing stretch keeps the buttons packed to the left when the row is wider than they
    // need.
    row->addStretch(1);
    // The filter is owned by the bar through its QObject parent, so no pointer to it is kept.
    new CaptionsWhenRoom(*bar, tools);
    return bar;
}

QGroupBox* GifPageControls::buildOutputCommands(QWidget* panel) {
    auto* output = new QGroupBox(" Output ", panel);
    output->setObjectName("GifOutput");
    auto* grid = new QGridLayout(output);
    grid->setVerticalSpacing(2);
    const struct {
        const char* name;
        const char* text;
        const char* hint;
        const char* icon;
    } buttons[] = {
        {"btGIFpreview", "Preview", "Preview", ":/gif/icons/preview.svg"},
        {"SpeedButton9", "Save GIF", "Save GIF", ":/gif/icons/save_gif.svg"},
        {"SplitGIF", "Split", "Saves an images to disk separately", ":/gif/icons/split.svg"},
        {"SpeedButton24", "Export To AVI", "Export To AVI", ":/gif/icons/export_avi.svg"},
    };
    // Lays the buttons out two per row: place / 2 picks the row and place % 2 the column. Preview
    // lands at (0,0), Save GIF at (0,1), Split at (1,0) and Export To AVI at (1,1); Optimise then
    // spans row 2.
    int place = 0;
    for (const auto& b : buttons) {
        QToolButton* tool = makeButton(b.name, b.text, b.hint);
        tool->setIcon(QIcon(b.icon));
        tool->setIconSize(QSize(16, 16));
        tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        tool->setAutoRaise(false);
        tool->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        grid->addWidget(tool, place / 2, place % 2);
        ++place;
    }
    // Found through the name map. endPreview dereferences previewButton_, so it must be set before
    // that is ever called.
    previewButton_ = button("btGIFpreview");
    previewButton_->setCheckable(true);
    optimiseCheck_ = new QCheckBox("Optimise", output);
    optimiseCheck_->setObjectName("OptimiseGIF");
    optimiseCheck_->setToolTip(
        "Saves a smaller file: each frame after the first stores only\n"
        "the part that changed from the frame before");
    grid->addWidget(optimiseCheck_, 2, 0, 1, 2);
    return output;
}

QWidget* GifPageControls::buildSettings() {
    // The transition and output commands stay in sight at the bottom of the
    // column; a window too low for the settings above them scrolls those
    // rather than squeezing their groups.
    auto* side = new QWidget(&page_);
    side->setObjectName("GifSide");
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(side);
    scroll->setObjectName("GifSettingsScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* panel = new QWidget(scroll);
    panel->setObjectName("GifSettings");
    // The panel's fixed 220 px width, plus the scrollbar width added below, fixes the width of the
    // whole column.
    panel->setFixedWidth(220);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);

    auto* current = new QGroupBox(" Current image ", panel);
    auto* currentGrid = new QGridLayout(current);
    auto* sizeBox = new QGroupBox(" size ", current);
    frameSizeLabel_ = new QLabel("0x0", sizeBox);
    frameSizeLabel_->setObjectName("Label77");
    (new QHBoxLayout(sizeBox))->addWidget(frameSizeLabel_);
    // Offsets start at 0 and range from -kOffsetLimit to kOffsetLimit; each spinner steps the
    // field passed to it, within the same bounds.
    leftOffsetField_ = MakeNumberField(current, "Edit3", -kOffsetLimit, kOffsetLimit, 0, "Left");
    topOffsetField_ = MakeNumberField(current, "Edit5", -kOffsetLimit, kOffsetLimit, 0, "Top");
    leftOffsetSpinner_ =
        MakeSpinner(current, "UpDown18", *leftOffsetField_, -kOffsetLimit, kOffsetLimit, "Left");
    topOffsetSpinner_ =
        MakeSpinner(current, "UpDown19", *topOffsetField_, -kOffsetLimit, kOffsetLimit, "Top");
    currentGrid->addWidget(sizeBox, 0, 0, 1, 2);
    currentGrid->addWidget(new QLabel("Left", current), 1, 0);
    currentGrid->addLayout(FieldWithSpinner(leftOffsetField_, leftOffsetSpinner_), 1, 1);
    currentGrid->addWidget(new QLabel("Top", current), 2, 0);
    currentGrid->addLayout(FieldWithSpinner(topOffsetField_, topOffsetSpinner_), 2, 1);
    column->addWidget(current);

    auto* global = new QGroupBox(" Global size ", panel);
    auto* globalGrid = new QGridLayout(global);
    // The global size ranges from 0 to kGifMaxGlobalSide and starts at 0 until showGlobalSize
    // fills it from a project.
    globalWidthField_ = MakeNumberField(global, "GSizeW", 0, kGifMaxGlobalSide, 0, "Global width");
    globalHeightField_ =
        MakeNumberField(global, "GSizeH", 0, kGifMaxGlobalSide, 0, "Global height");
    globalWidthSpinner_ =
        MakeSpinner(global, "GSizeWUp", *globalWidthField_, 0, kGifMaxGlobalSide, "Global width");
    globalHeightSpinner_ =
        MakeSpinner(global, "GSizeHUp", *globalHeightField_, 0, kGifMaxGlobalSide, "Global height");
    globalGrid->addWidget(new QLabel("Width", global), 0, 0);
    globalGrid->addLayout(FieldWithSpinner(globalWidthField_, globalWidthSpinner_), 0, 1);
    globalGrid->addWidget(new QLabel("Height", global), 1, 0);
    globalGrid->addLayout(FieldWithSpinner(globalHeightField_, globalHeightSpinner_), 1, 1);
    column->addWidget(global);

    auto* background = new QHBoxLayout;
    background->addWidget(new QLabel("Background:", panel));
    auto* swatch = new QFrame(panel);
    swatch->setObjectName("Panel2");
    swatch->setFrameShape(QFrame::Panel);
    swatch->setFrameShadow(QFrame::Sunken);
    swatch->setFixedSize(40, 20);
    swatch->setAutoFillBackground(true);
    swatch->setToolTip("Background color - Double Click to Edit");
    backgroundSwatch_ = swatch;
    pipetteButton_ =
        makeButton("SpeedButton4", "Pick", "Takes the background colour from the picture");
    pipetteButton_->setCheckable(true);
    pipetteButton_->setIcon(QIcon(":/gif/icons/pipette.svg"));
    pipetteButton_->setIconSize(QSize(20, 20));
    pipetteButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    background->addWidget(backgroundSwatch_);
    background->addWidget(pipetteButton_);
    background->addStretch();
    column->addLayout(background);

    auto* delay = new QHBoxLayout;
    delay->addWidget(new QLabel("Frame delay (ms):", panel));
    // Starts at the project's default delay. The field itself sets no range; the tooltip names the
    // limits for each output.
    frameDelayField_ = new QLineEdit(QString::number(kGifDefaultFrameDelay), panel);
    frameDelayField_->setObjectName("Edit2");
    frameDelayField_->setMaximumWidth(56);
    frameDelayField_->setToolTip("frame delay:\n40...5000 msec (GIF),\n40...1000 msec (AVI)");
    delay->addWidget(frameDelayField_);
    delay->addStretch();
    column->addLayout(delay);

    auto* order = new QGroupBox(" Images order  ", panel);
    order->setObjectName("RadioGroup1");
    forward_ = new QRadioButton("forward", order);
    backward_ = new QRadioButton("backward", order);
    // Forward starts checked, so the order group always has a choice made.
    forward_->setChecked(true);
    auto* orderLayout = new QHBoxLayout(order);
    orderLayout->addWidget(forward_);
    orderLayout->addWidget(backward_);
    column->addWidget(order);

    // Parented to `side` rather than `panel`, so the group sits outside the scroll area and stays
    // visible.
    auto* transition = new QGroupBox(" Transition effect ", side);
    transition->setObjectName("GifTransition");
    auto* transitionLayout = new QGridLayout(transition);
    transitionList_ = new QComboBox(transition);
    transitionList_->setObjectName("ComboBox8");
    // One combo entry per transition name, in the order TransitionKindNames gives them. The
    // explicit size is passed because a string_view need not end in a null.
    for (const std::string_view name : TransitionKindNames()) {
        transitionList_->addItem(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
    }
    QToolButton* add = makeButton("SpeedButton2", "Add",
                                  "Adds the selected transition effect \nbetween the current "
                                  "image and the next image");
    QToolButton* sample = makeButton("SpeedButton27", "Sample", "Shows the effect on two samples");
    for (QToolButton* b : {add, sample}) {
        b->setAutoRaise(false);
    }
    transitionLayout->addWidget(transitionList_, 0, 0, 1, 2);
    transitionLayout->addWidget(add, 1, 0);
    transitionLayout->addWidget(sample, 1, 1);
    // The stretch at the end of the panel pushes its groups to the top when the scroll area is
    // taller than they are.
    column->addStretch(1);
    scroll->setWidget(panel);
    // The page shows through, as it does around the other groups.
    panel->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // Leaves room for a vertical scrollbar, so one appearing does not cover part of the 220 px
    // panel.
    side->setFixedWidth(panel->width() + scroll->verticalScrollBar()->sizeHint().width());
    // Stretch 1 gives the scroll area all spare height; the transition and output groups added
    // after it keep their natural height at the bottom.
    sideColumn->addWidget(scroll, 1);
    sideColumn->addWidget(transition);
    sideColumn->addWidget(buildOutputCommands(side));
    return side;
}

int GifPageControls::selectedIndex() const {
    // QListWidget gives -1 when no row is current, for example when the list is empty.
    return frameList_->currentRow();
}

int GifPageControls::positionOrZero() const {
    // -1 becomes 0, so an empty list or a list with no selection still gives position 0.
    return std::max(selectedIndex(), 0);
}

void GifPageControls::syncLabels(const GifProject& project) {
    // The blocker silences the list's signals until the function returns, so trimming or adding
    // rows does not fire selection handlers.
    const QSignalBlocker quiet(frameList_);
    // Rows are trimmed from the end and then appended, so rows whose index survives keep their
    // label. A list of 5 shown for 3 frames loses rows 4 and 3; a list of 5 shown for 7 frames
    // gains labels for indexes 5 and 6.
    while (frameList_->count() > project.count()) {
        // takeItem only detaches the item from the list; the delete frees it.
        delete frameList_->takeItem(frameList_->count() - 1);
    }
    while (frameList_->count() < project.count()) {
        frameList_->addItem(QString::fromStdString(GifProject::Label(frameList_->count())));
    }
}

void GifPageControls::select(int position) {
    // Blocked so a programmatic selection does not reach the handlers meant for user clicks.
    const QSignalBlocker quiet(frameList_);
    frameList_->setCurrentRow(position);
}

void GifPageControls::showGlobalSize(const GifProject& project) {
    SetField(globalWidthField_, project.globalWidth());
    SetField(globalHeightField_, project.globalHeight());
}

void GifPageControls::showBackground(const GifProject& project) {
    const Rgb c = project.background();
    QPalette palette = backgroundSwatch_->palette();
    // The swatch fills its background from the Window role because autoFillBackground is set, so
    // the swatch shows this colour.
    palette.setColor(QPalette::Window, QColor(c.red, c.green, c.blue));
    backgroundSwatch_->setPalette(palette);
}

void GifPageControls::clearView() {
    // Ends the preview first, so the view page is the one left showing the empty canvas.
    endPreview();
    frameView_->setCanvas(Image());
}

void GifPageControls::endPreview() {
    previewButton_->setChecked(false);
    preview_->clear();
    preview_->hide();
    // Index 0 brings the frame view tab back in front of the preview tab.
    viewPages_->setCurrentIndex(0);
}

void GifPageControls::growWindowFor(int canvasWidth, int canvasHeight) {
    QWidget* main = page_.window();
    const QScreen* screen = main->screen();
    // With no screen known, the window is left as it is.
    if (screen == nullptr) {
        return;
    }
    const QSize screenSize = screen->size();
    // GrowWindowForGifCanvas works out the new size from the window, canvas and screen sizes; the
    // window is resized only when that result differs, avoiding a needless resize.
    const WindowSize grown =
        GrowWindowForGifCanvas({main->width(), main->height()}, {canvasWidth, canvasHeight},
                               {screenSize.width(), screenSize.height()});
    if (grown.width != main->width() || grown.height != main->height()) {
        main->resize(grown.width, grown.height);
    }
}

}  // namespace rw::ui
