/*
 * Builds a dialog with one row per device control: a slider with a value label for integers, a
 * check box for booleans and a combo box for menus. Each editor's change goes through apply, which
 * sends the value to the device and then redraws every row from device_.controls().
 * showDeviceValues blocks each editor's signals while redrawing, so reading values back never
 * sends them again. Rows sit in rows_ in the device's order, and control and valueLabel find them
 * by id.
 */
#include "capture/source_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "core/base/error.h"
#include "ui/handler.h"

namespace rw::ui {
namespace {

using Kind = media::CaptureControl::Kind;

constexpr int kWidth = 440;
// Taller lists of controls scroll.
constexpr int kMaxRowsHeight = 420;

// Clamps a 64-bit control value into int, the range QSlider takes, so an extreme minimum or
// maximum saturates instead of wrapping.
int ToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// A slider position on the control's steps from its minimum, within its range.
std::int64_t OnStep(std::int64_t value, const media::CaptureControl& control) {
    // A step of zero or less counts as 1, so the divisions below never divide by zero.
    const std::int64_t step = std::max<std::int64_t>(1, control.step);
    const std::int64_t lastStep = (control.maximum - control.minimum) / step;
    // Rounds to the nearest step and caps at the last whole step inside the range. With minimum 0,
    // maximum 255 and step 10, lastStep is 25. Value 247 gives (247 + 5) / 10 = 25, so 250. Value
    // 255 gives 26, which is capped to 25, so 250 rather than 260.
    const std::int64_t steps =
        (std::clamp(value, control.minimum, control.maximum) - control.minimum + step / 2) / step;
    return control.minimum + std::min(steps, lastStep) * step;
}

// Object names are a prefix followed by the control id, such as name7 or control7.
QString NameOf(std::uint32_t id, const char* prefix) {
    return QString::fromLatin1(prefix) + QString::number(id);
}

}  // namespace

SourceDialog::SourceDialog(media::CaptureDevice& device, QWidget* parent)
    : QDialog(parent), device_(device) {
    setObjectName("SourceDialog");
    setWindowTitle("Source");

    auto* rowsWidget = new QWidget;
    auto* grid = new QGridLayout(rowsWidget);
    grid->setColumnStretch(1, 1);
    QWidget* previous = nullptr;
    for (const media::CaptureControl& control : device_.controls()) {
        // The row keeps a copy of the control as first read; current values come from
        // device_.controls() in showDeviceValues.
        Row& row = rows_.emplace_back(Row{control});
        const int line = static_cast<int>(rows_.size()) - 1;
        auto* name = new QLabel(QString::fromStdString(control.name) + ":", rowsWidget);
        name->setObjectName(NameOf(control.id, "name"));
        QWidget* editor = makeEditor(row);
        name->setBuddy(editor);
        grid->addWidget(name, line, 0);
        grid->addWidget(editor, line, 1);
        if (row.value) {
            grid->addWidget(row.value, line, 2);
        }
        if (previous) {
            QWidget::setTabOrder(previous, editor);
        }
        previous = editor;
    }
    // A stretching empty row after the last one keeps the rows packed at the top when the area is
    // taller.
    grid->setRowStretch(static_cast<int>(rows_.size()), 1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("controls");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(rowsWidget);
    // The height is the rows' size hint, capped at kMaxRowsHeight.
    scroll->setFixedHeight(std::min(rowsWidget->sizeHint().height(), kMaxRowsHeight));

    auto* buttons = new QDialogButtonBox(this);
    defaults_ = buttons->addButton("&Defaults", QDialogButtonBox::ResetRole);
    defaults_->setObjectName("Defaults");
    close_ = buttons->addButton("Close", QDialogButtonBox::RejectRole);
    close_->setObjectName("Close");
    close_->setDefault(true);
    connect(defaults_, &QPushButton::clicked, this, Handler([this] { restoreDefaults(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addWidget(buttons);

    // Tab runs through the editors in row order, then Defaults, then Close; with no rows it starts
    // at Defaults.
    if (previous) {
        QWidget::setTabOrder(previous, defaults_);
    }
    QWidget::setTabOrder(defaults_, close_);
    if (!rows_.empty()) {
        rows_.front().widget->setFocus();
    }
    // The editors take the device's current values before the height is taken from the size hint.
    showDeviceValues();
    setFixedSize(kWidth, sizeHint().height());
}

QWidget* SourceDialog::makeEditor(Row& row) {
    const media::CaptureControl& control = row.control;
    const std::uint32_t id = control.id;
    QWidget* editor = nullptr;
    switch (control.kind) {
        case Kind::Integer: {
            auto* slider = new QSlider(Qt::Horizontal);
            slider->setRange(ToInt(control.minimum), ToInt(control.maximum));
            const int step = std::max(1, ToInt(control.step));
            slider->setSingleStep(step);
            // The page step is a tenth of the range, rounded down to whole steps and at least one
            // step. For range 0..255 with step 10: 255 / 10 = 25, then / 10 = 2, then times 10 =
            // 20.
            const std::int64_t tenth = (control.maximum - control.minimum) / 10 / step * step;
            slider->setPageStep(ToInt(std::max<std::int64_t>(step, tenth)));
            connect(slider, &QSlider::valueChanged, this,
                    Handler([this, slider, control](int position) {
                        // A position between steps is snapped first; only a position already on a
                        // step reaches the device.
                        const std::int64_t value = OnStep(position, control);
                        if (value != position) {
                            slider->setValue(ToInt(value));  // applies through this handler
                            return;
                        }
                        apply(control.id, value);
                    }));
            row.value = new QLabel;
            row.value->setObjectName(NameOf(id, "value"));
            row.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            const QFontMetrics metrics = row.value->fontMetrics();
            // The label is wide enough for the longer of the minimum and maximum as text, so it
            // does not resize as the value changes.
            row.value->setFixedWidth(
                std::max(metrics.horizontalAdvance(QString::number(control.minimum)),
                         metrics.horizontalAdvance(QString::number(control.maximum))) +
                4);
            editor = slider;
            break;
        }
        case Kind::Boolean: {
            auto* box = new QCheckBox;
            connect(box, &QCheckBox::toggled, this,
                    Handler([this, id](bool on) { apply(id, on ? 1 : 0); }));
            editor = box;
            break;
        }
        case Kind::Menu: {
            auto* list = new QComboBox;
            for (const auto& [value, text] : control.menu) {
                list->addItem(QString::fromStdString(text), QVariant::fromValue<qint64>(value));
            }
            connect(list, &QComboBox::currentIndexChanged, this,
                    Handler([this, id, list](int index) {
                        // An index of -1 means no selection and sends nothing.
                        if (index >= 0) {
                            apply(id, list->itemData(index).toLongLong());
                        }
                    }));
            editor = list;
            break;
        }
    }
    editor->setObjectName(NameOf(id, "control"));
    row.widget = editor;
    return editor;
}

QWidget* SourceDialog::control(std::uint32_t id) const {
    // Linear search by control id; the first row with that id wins.
    const auto row = std::ranges::find(rows_, id, [](const Row& r) { return r.control.id; });
    return row != rows_.end() ? row->widget : nullptr;
}

QLabel* SourceDialog::valueLabel(std::uint32_t id) const {
    const auto row = std::ranges::find(rows_, id, [](const Row& r) { return r.control.id; });
    return row != rows_.end() ? row->value : nullptr;
}

// The rows are redrawn from the device whether or not it accepted the value. On failure the
// exception is rethrown after that redraw, so the row already shows the device's value by the time
// the error goes on to the caller.
void SourceDialog::apply(std::uint32_t id, std::int64_t value) {
    try {
        device_.setControl(id, value);
    } catch (...) {
        showDeviceValues();
        throw;
    }
    showDeviceValues();
}

// Only rw::Error is collected per control, so the loop goes on after a refusal. Any other
// exception leaves at once, without the redraw.
void SourceDialog::restoreDefaults() {
    QStringList refusals;
    for (const media::CaptureControl& control : device_.controls()) {
        try {
            device_.setControl(control.id, control.defaultValue);
        } catch (const Error& e) {
            refusals << QString::fromStdString(e.what());
        }
    }
    showDeviceValues();
    if (!refusals.empty()) {
        throw Error(refusals.join('\n').toStdString());
    }
}

// Rows are matched by id against the device's current list. A control the device no longer lists
// keeps its last shown value, and one it newly lists is skipped.
void SourceDialog::showDeviceValues() {
    for (const media::CaptureControl& control : device_.controls()) {
        const auto row =
            std::ranges::find(rows_, control.id, [](const Row& r) { return r.control.id; });
        if (row == rows_.end()) {
            continue;
        }
        // Blocking signals keeps setValue, setChecked and setCurrentIndex from reaching apply.
        const QSignalBlocker quiet(row->widget);
        switch (row->control.kind) {
            case Kind::Integer:
                // The slider takes the clamped value while the label shows the full 64-bit number.
                static_cast<QSlider*>(row->widget)->setValue(ToInt(control.value));
                row->value->setText(QString::number(control.value));
                break;
            case Kind::Boolean:
                static_cast<QCheckBox*>(row->widget)->setChecked(control.value != 0);
                break;
            case Kind::Menu: {
                auto* list = static_cast<QComboBox*>(row->widget);
                // A value with no matching item gives findData -1, which leaves the list with no
                // selection.
                list->setCurrentIndex(list->findData(QVariant::fromValue<qint64>(control.value)));
                break;
            }
        }
    }
}

}  // namespace rw::ui
