#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

#include "media/capture/capture_device.h"

class QLabel;
class QPushButton;

namespace rw::ui {

// "Source": the device's picture settings (brightness, contrast, ...), one row
// each. A change goes to the device at once; a value the device refuses is
// reported and the row goes back to what the device holds. The rows always show
// the device's values, read back after every change.
class SourceDialog : public QDialog {
    Q_OBJECT
public:
    SourceDialog(media::CaptureDevice& device, QWidget* parent = nullptr);

    static bool Available(const media::CaptureDevice& device) { return !device.controls().empty(); }

    // Sets every control to its default. Throws rw::Error with the refusals,
    // one a line, after trying them all.
    void restoreDefaults();

    // The slider, check box or list of control `id` ("control<id>"), and the
    // value shown beside a slider ("value<id>"); nullptr when there is none.
    QWidget* control(std::uint32_t id) const;
    QLabel* valueLabel(std::uint32_t id) const;
    QPushButton* defaultsButton() const { return defaults_; }
    QPushButton* closeButton() const { return close_; }

private:
    struct Row {
        media::CaptureControl control;
        QWidget* widget = nullptr;
        QLabel* value = nullptr;  // sliders only
    };

    QWidget* makeEditor(Row& row);
    void apply(std::uint32_t id, std::int64_t value);
    // Puts every row to the value the device holds, without applying it again.
    void showDeviceValues();

    media::CaptureDevice& device_;
    std::vector<Row> rows_;
    QPushButton* defaults_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace rw::ui
