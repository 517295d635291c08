#include "gif/gif_animator_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/gif/transition_effects.h"
#include "gif/gif_frame_view.h"
#include "gif/gif_preview.h"
#include "gif/series_dialog.h"
#include "ui/handler.h"
#include "ui/number_fields.h"
#include "ui/spin_buttons.h"

namespace rw::ui {
namespace {

constexpr int kOffsetLimit = 999;

// Shows the captions under the icons while the row has room for them, and
// the icons alone (the hints still name them) when it has not, rather than
// cutting every caption short.
class CaptionsWhenRoom : public QObject {
public:
    CaptionsWhenRoom(QWidget& row, QList<QToolButton*> buttons)
        : QObject(&row), row_(row), buttons_(std::move(buttons)) {
        row.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &row_ && event->type() == QEvent::Resize) {
            const Qt::ToolButtonStyle style = row_.width() >= widthWithCaptions()
                                                  ? Qt::ToolButtonTextUnderIcon
                                                  : Qt::ToolButtonIconOnly;
            for (QToolButton* button : buttons_) {
                button->setToolButtonStyle(style);
            }
        }
        return false;
    }

private:
    int widthWithCaptions() {
        if (widthWithCaptions_ == 0) {
            const Qt::ToolButtonStyle before = buttons_.front()->toolButtonStyle();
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
    int widthWithCaptions_ = 0;
};

using ListCommand = void (GifAnimatorPage::*)();

// The keys of the frame list for the commands on its selected frame; null for
// any other key.
ListCommand ListKeyCommand(const QKeyEvent& key) {
    static const struct {
        QKeySequence keys;
        ListCommand command;
    } kKeys[] = {
        {QKeySequence::Delete, &GifAnimatorPage::SpeedButton21Click},
        {QKeySequence::Copy, &GifAnimatorPage::SpeedButton15Click},
        {QKeySequence::Paste, &GifAnimatorPage::SpeedButton16Click},
        {QKeySequence(Qt::CTRL | Qt::Key_Up), &GifAnimatorPage::SpeedButton17Click},
        {QKeySequence(Qt::CTRL | Qt::Key_Down), &GifAnimatorPage::SpeedButton18Click},
    };
    const QKeySequence pressed(key.keyCombination());
    for (const auto& k : kKeys) {
        if (k.keys == pressed) {
            return k.command;
        }
    }
    return nullptr;
}

}  // namespace

GifAnimatorPage::GifAnimatorPage(FrameStore& store, WorkImage& workImage, ModalRunner runModal,
                                 OutputLink output, QWidget* parent)
    : QWidget(parent),
      store_(store),
      IEn_(workImage),
      runModal_(std::move(runModal)),
      output_(std::move(output)),
      project_(store.workFolder()),
      Form22_(new TForm22(this)) {
    setObjectName("TabSheet2");
    ListBox3_ = new QListWidget(this);
    ListBox3_->setObjectName("ListBox3");
    ListBox3_->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox3_->setFixedWidth(110);

    PageControl3_ = new QStackedWidget(this);
    PageControl3_->setObjectName("PageControl3");
    auto* viewTab = new QWidget(PageControl3_);
    viewTab->setObjectName("GIFframeViewTab");
    // A canvas narrower than its tab sits in the middle of it; a larger one
    // scrolls rather than being cut off.
    GIFviewScroll_ = new QScrollArea(viewTab);
    GIFviewScroll_->setObjectName("GIFviewScroll");
    GIFviewScroll_->setFrameShape(QFrame::NoFrame);
    GIFviewScroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    GIFviewScroll_->viewport()->setAutoFillBackground(false);
    GIFview_ = new GifFrameView;
    GIFview_->setObjectName("GIFview");
    GIFviewScroll_->setWidget(GIFview_);
    auto* viewLayout = new QVBoxLayout(viewTab);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->addWidget(GIFviewScroll_);
    auto* previewTab = new QWidget(PageControl3_);
    previewTab->setObjectName("GIFpreviewTab");
    // Placed by hand: the preview is centred across the tab as it starts.
    GIFpreview_ = new GifPreview(previewTab);
    GIFpreview_->setObjectName("GIFpreview");
    GIFpreview_->hide();
    PageControl3_->addWidget(viewTab);
    PageControl3_->addWidget(previewTab);

    auto* middle = new QHBoxLayout;
    middle->addWidget(ListBox3_);
    middle->addWidget(PageControl3_, 1);
    middle->addWidget(buildSettings());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(buildCommands());
    layout->addLayout(middle, 1);
    connectHandlers();
    showGlobalSize();
    showBackground();
}

GifAnimatorPage::~GifAnimatorPage() = default;

QToolButton* GifAnimatorPage::makeButton(const char* name, const QString& text,
                                         const QString& hint) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    buttons_[name] = button;
    return button;
}

QToolButton* GifAnimatorPage::button(const char* name) const {
    const auto found = buttons_.find(name);
    return found != buttons_.end() ? found->second : nullptr;
}

QWidget* GifAnimatorPage::buildCommands() {
    auto* bar = new QWidget(this);
    bar->setObjectName("GifCommands");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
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
    row->addStretch(1);
    new CaptionsWhenRoom(*bar, tools);
    return bar;
}

QGroupBox* GifAnimatorPage::buildOutputCommands(QWidget* panel) {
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
    btGIFpreview_ = button("btGIFpreview");
    btGIFpreview_->setCheckable(true);
    OptimiseGIF_ = new QCheckBox("Optimise", output);
    OptimiseGIF_->setObjectName("OptimiseGIF");
    OptimiseGIF_->setToolTip(
        "Saves a smaller file: each frame after the first stores only\n"
        "the part that changed from the frame before");
    grid->addWidget(OptimiseGIF_, 2, 0, 1, 2);
    return output;
}

QWidget* GifAnimatorPage::buildSettings() {
    // The transition and output commands stay in sight at the bottom of the
    // column; a window too low for the settings above them scrolls those
    // rather than squeezing their groups.
    auto* side = new QWidget(this);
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
    panel->setFixedWidth(220);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);

    auto* current = new QGroupBox(" Current image ", panel);
    auto* currentGrid = new QGridLayout(current);
    auto* sizeBox = new QGroupBox(" size ", current);
    Label77_ = new QLabel("0x0", sizeBox);
    Label77_->setObjectName("Label77");
    (new QHBoxLayout(sizeBox))->addWidget(Label77_);
    Edit3_ = MakeNumberField(current, "Edit3", -kOffsetLimit, kOffsetLimit, 0, "Left");
    Edit5_ = MakeNumberField(current, "Edit5", -kOffsetLimit, kOffsetLimit, 0, "Top");
    UpDown18_ = MakeSpinner(current, "UpDown18", *Edit3_, -kOffsetLimit, kOffsetLimit, "Left");
    UpDown19_ = MakeSpinner(current, "UpDown19", *Edit5_, -kOffsetLimit, kOffsetLimit, "Top");
    currentGrid->addWidget(sizeBox, 0, 0, 1, 2);
    currentGrid->addWidget(new QLabel("Left", current), 1, 0);
    currentGrid->addLayout(FieldWithSpinner(Edit3_, UpDown18_), 1, 1);
    currentGrid->addWidget(new QLabel("Top", current), 2, 0);
    currentGrid->addLayout(FieldWithSpinner(Edit5_, UpDown19_), 2, 1);
    column->addWidget(current);

    auto* global = new QGroupBox(" Global size ", panel);
    auto* globalGrid = new QGridLayout(global);
    GSizeW_ = MakeNumberField(global, "GSizeW", 0, kGifMaxGlobalSide, 0, "Global width");
    GSizeH_ = MakeNumberField(global, "GSizeH", 0, kGifMaxGlobalSide, 0, "Global height");
    GSizeWUp_ = MakeSpinner(global, "GSizeWUp", *GSizeW_, 0, kGifMaxGlobalSide, "Global width");
    GSizeHUp_ = MakeSpinner(global, "GSizeHUp", *GSizeH_, 0, kGifMaxGlobalSide, "Global height");
    globalGrid->addWidget(new QLabel("Width", global), 0, 0);
    globalGrid->addLayout(FieldWithSpinner(GSizeW_, GSizeWUp_), 0, 1);
    globalGrid->addWidget(new QLabel("Height", global), 1, 0);
    globalGrid->addLayout(FieldWithSpinner(GSizeH_, GSizeHUp_), 1, 1);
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
    swatch->installEventFilter(this);
    Panel2_ = swatch;
    SpeedButton4_ =
        makeButton("SpeedButton4", "Pick", "Takes the background colour from the picture");
    SpeedButton4_->setCheckable(true);
    SpeedButton4_->setIcon(QIcon(":/gif/icons/pipette.svg"));
    SpeedButton4_->setIconSize(QSize(20, 20));
    SpeedButton4_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    background->addWidget(Panel2_);
    background->addWidget(SpeedButton4_);
    background->addStretch();
    column->addLayout(background);

    auto* delay = new QHBoxLayout;
    delay->addWidget(new QLabel("Frame delay (ms):", panel));
    Edit2_ = new QLineEdit(QString::number(kGifDefaultFrameDelay), panel);
    Edit2_->setObjectName("Edit2");
    Edit2_->setMaximumWidth(56);
    Edit2_->setToolTip("frame delay:\n40...5000 msec (GIF),\n40...1000 msec (AVI)");
    delay->addWidget(Edit2_);
    delay->addStretch();
    column->addLayout(delay);

    auto* order = new QGroupBox(" Images order  ", panel);
    order->setObjectName("RadioGroup1");
    forward_ = new QRadioButton("forward", order);
    backward_ = new QRadioButton("backward", order);
    forward_->setChecked(true);
    auto* orderLayout = new QHBoxLayout(order);
    orderLayout->addWidget(forward_);
    orderLayout->addWidget(backward_);
    column->addWidget(order);

    auto* transition = new QGroupBox(" Transition effect ", side);
    transition->setObjectName("GifTransition");
    auto* transitionLayout = new QGridLayout(transition);
    ComboBox8_ = new QComboBox(transition);
    ComboBox8_->setObjectName("ComboBox8");
    for (const std::string_view name : TransitionKindNames()) {
        ComboBox8_->addItem(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
    }
    QToolButton* add = makeButton("SpeedButton2", "Add",
                                  "Adds the selected transition effect \nbetween the current "
                                  "image and the next image");
    QToolButton* sample = makeButton("SpeedButton27", "Sample", "Shows the effect on two samples");
    for (QToolButton* b : {add, sample}) {
        b->setAutoRaise(false);
    }
    transitionLayout->addWidget(ComboBox8_, 0, 0, 1, 2);
    transitionLayout->addWidget(add, 1, 0);
    transitionLayout->addWidget(sample, 1, 1);
    column->addStretch(1);
    scroll->setWidget(panel);
    // The page shows through, as it does around the other groups.
    panel->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    side->setFixedWidth(panel->width() + scroll->verticalScrollBar()->sizeHint().width());
    sideColumn->addWidget(scroll, 1);
    sideColumn->addWidget(transition);
    sideColumn->addWidget(buildOutputCommands(side));
    return side;
}

void GifAnimatorPage::connectHandlers() {
    const struct {
        const char* name;
        void (GifAnimatorPage::*handler)();
    } clicks[] = {
        {"SpeedButton23", &GifAnimatorPage::SpeedButton23Click},
        {"SpeedButton3", &GifAnimatorPage::SpeedButton3Click},
        {"SpeedButton8", &GifAnimatorPage::SpeedButton8Click},
        {"SpeedButton15", &GifAnimatorPage::SpeedButton15Click},
        {"SpeedButton16", &GifAnimatorPage::SpeedButton16Click},
        {"SpeedButton17", &GifAnimatorPage::SpeedButton17Click},
        {"SpeedButton18", &GifAnimatorPage::SpeedButton18Click},
        {"SpeedButton19", &GifAnimatorPage::SpeedButton19Click},
        {"SpeedButton26", &GifAnimatorPage::SpeedButton26Click},
        {"SpeedButton20", &GifAnimatorPage::SpeedButton20Click},
        {"SpeedButton21", &GifAnimatorPage::SpeedButton21Click},
        {"SpeedButton22", &GifAnimatorPage::SpeedButton22Click},
        {"SpeedButton2", &GifAnimatorPage::SpeedButton2Click},
        {"SpeedButton27", &GifAnimatorPage::SpeedButton27Click},
        {"SpeedButton4", &GifAnimatorPage::SpeedButton4Click},
        {"btGIFpreview", &GifAnimatorPage::btGIFpreviewClick},
        {"SpeedButton9", &GifAnimatorPage::SpeedButton9Click},
        {"SplitGIF", &GifAnimatorPage::SplitGIFClick},
        {"SpeedButton24", &GifAnimatorPage::SpeedButton24Click},
    };
    for (const auto& c : clicks) {
        connect(button(c.name), &QToolButton::clicked, this,
                Handler([this, handler = c.handler] { (this->*handler)(); }));
    }
    connect(ListBox3_, &QListWidget::currentRowChanged, this, Handler([this] { ListBox3Click(); }));
    // The frame list's own keys; see ListKeyCommand.
    ListBox3_->installEventFilter(this);
    connect(UpDown18_, &SpinButtons::clicked, this, Handler([this] { ChangeOffset(); }));
    connect(UpDown19_, &SpinButtons::clicked, this, Handler([this] { ChangeOffset(); }));
    connect(Edit3_, &QLineEdit::textChanged, this, Handler([this] { Edit3Change(); }));
    connect(Edit5_, &QLineEdit::textChanged, this, Handler([this] { Edit5Change(); }));
    for (QLineEdit* field : {GSizeW_, GSizeH_}) {
        connect(field, &QLineEdit::textChanged, this, Handler([this] { GSizeWChange(); }));
    }
    for (SpinButtons* spinner : {GSizeWUp_, GSizeHUp_}) {
        connect(spinner, &SpinButtons::clicked, this, Handler([this] { GSizeWChange(); }));
    }
    connect(Edit2_, &QLineEdit::textChanged, this, Handler([this] { Edit2Change(); }));
    connect(backward_, &QRadioButton::toggled, this,
            [this](bool checked) { project_.setBackward(checked); });
    connect(GIFview_, &GifFrameView::mousePressed, this,
            Handler([this](QPoint position) { GIFviewMouseDown(position); }));
}

bool GifAnimatorPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox3_ &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        if (const ListCommand command = ListKeyCommand(*static_cast<QKeyEvent*>(event))) {
            // Claimed at ShortcutOverride, so the main window's Delete never
            // competes with the list's.
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                Handler([this, command] { (this->*command)(); })();
            }
            return true;
        }
    }
    if (watched == Panel2_ && event->type() == QEvent::MouseButtonDblClick) {
        Handler([this] { Panel2DblClick(); })();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

int GifAnimatorPage::frameCount() const {
    return project_.count();
}

int GifAnimatorPage::selectedIndex() const {
    return ListBox3_->currentRow();
}

int GifAnimatorPage::positionOrZero() const {
    return std::max(selectedIndex(), 0);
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
        button(row.name)->setEnabled(row.enabled);
    }
    OptimiseGIF_->setEnabled(states.saveGif);
}

void GifAnimatorPage::projectChanged() {
    syncLabels();
    showGlobalSize();
}

void GifAnimatorPage::syncLabels() {
    const QSignalBlocker quiet(ListBox3_);
    while (ListBox3_->count() > project_.count()) {
        delete ListBox3_->takeItem(ListBox3_->count() - 1);
    }
    while (ListBox3_->count() < project_.count()) {
        ListBox3_->addItem(QString::fromStdString(GifProject::Label(ListBox3_->count())));
    }
}

void GifAnimatorPage::select(int position) {
    const QSignalBlocker quiet(ListBox3_);
    ListBox3_->setCurrentRow(position);
}

void GifAnimatorPage::showGlobalSize() {
    SetField(GSizeW_, project_.globalWidth());
    SetField(GSizeH_, project_.globalHeight());
}

void GifAnimatorPage::showBackground() {
    const Rgb c = project_.background();
    QPalette palette = Panel2_->palette();
    palette.setColor(QPalette::Window, QColor(c.red, c.green, c.blue));
    Panel2_->setPalette(palette);
}

void GifAnimatorPage::clearView() {
    endPreview();
    GIFview_->setCanvas(Image());
}

void GifAnimatorPage::endPreview() {
    btGIFpreview_->setChecked(false);
    GIFpreview_->clear();
    GIFpreview_->hide();
    PageControl3_->setCurrentIndex(0);
}

}  // namespace rw::ui
