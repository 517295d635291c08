#pragma once

#include <QDialog>
#include <QString>

#include "media/record/recording_codec.h"

class QLabel;
class QListWidget;

namespace rw::ui {

// One sentence on what recording with `codec` costs: file size, CPU, colours.
QString RecordingCodecDescription(media::RecordingCodec codec);

// "Video Compression": picks the codec a recording is written with, among
// those this FFmpeg can encode.
class CompressionDialog : public QDialog {
    Q_OBJECT
public:
    explicit CompressionDialog(media::RecordingCodec current, QWidget* parent = nullptr);

    // The selected codec; `current` when the list offers nothing.
    media::RecordingCodec codec() const;

    QListWidget* codecs() const { return codecs_; }
    QLabel* description() const { return description_; }

private:
    void showDescription();

    const media::RecordingCodec current_;
    QListWidget* codecs_ = nullptr;
    QLabel* description_ = nullptr;
};

}  // namespace rw::ui
