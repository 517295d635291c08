#pragma once

#include <QDialog>

#include "capture/preview_options.h"

class QCheckBox;
class QSpinBox;

namespace rw::ui {

// "Display": the capture window's preview options.
class DisplayDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinIntervalMs = 20;
    static constexpr int kMaxIntervalMs = 1000;

    explicit DisplayDialog(const PreviewOptions& current, QWidget* parent = nullptr);

    // The options as the controls hold them; the interval within the spin box's range.
    PreviewOptions options() const;

    QCheckBox* fitToView() const { return fitToView_; }
    QCheckBox* smoothScaling() const { return smoothScaling_; }
    QSpinBox* previewInterval() const { return previewInterval_; }

private:
    QCheckBox* fitToView_ = nullptr;
    QCheckBox* smoothScaling_ = nullptr;
    QSpinBox* previewInterval_ = nullptr;
};

}  // namespace rw::ui
