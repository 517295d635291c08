#pragma once

#include <QWidget>
#include <vector>

#include "core/image/image.h"

class QTimer;

namespace rw::ui {

// The GIF page's preview: the composed frames shown one after another, each
// for its display time, round and round until it is cleared.
class GifPreview : public QWidget {
    Q_OBJECT
public:
    explicit GifPreview(QWidget* parent = nullptr);

    void append(Image frame, int displayMs);
    // Shows the frames from the first one on, looping endlessly.
    void play();
    // Stops and drops every frame.
    void clear();

    int frameCount() const { return static_cast<int>(frames_.size()); }
    const Image& frame(int index) const {
        return frames_.at(static_cast<std::size_t>(index)).image;
    }
    // The frame on show, -1 when there is none.
    int currentFrame() const { return frames_.empty() ? -1 : current_; }
    bool playing() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showNext();

    struct Entry {
        Image image;
        int displayMs = 0;
    };
    std::vector<Entry> frames_;
    int current_ = 0;
    QTimer* timer_ = nullptr;
};

}  // namespace rw::ui
