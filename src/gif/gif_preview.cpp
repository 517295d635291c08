/*
 * Plays appended images in a loop on a silver background: a single-shot timer is restarted after
 * each frame with the next frame's own delay, so frames may differ in duration. play starts again
 * from frame 0, clear stops the timer and empties the list, and paintEvent draws only the current
 * frame at the top-left.
 */
#include "gif/gif_preview.h"

#include <QPainter>
#include <QTimer>
#include <utility>

#include "ui/image_conversion.h"

namespace rw::ui {

GifPreview::GifPreview(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &GifPreview::showNext);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(silver);
    setAutoFillBackground(true);
}

void GifPreview::append(Image frame, int displayMs) {
    frames_.push_back({std::move(frame), displayMs});
}

void GifPreview::play() {
    current_ = 0;
    update();
    if (!frames_.empty()) {
        timer_->start(frames_.front().displayMs);
    }
}

void GifPreview::clear() {
    timer_->stop();
    frames_.clear();
    current_ = 0;
    update();
}

bool GifPreview::playing() const {
    return timer_->isActive();
}

void GifPreview::showNext() {
    if (frames_.empty()) {
        return;
    }
    // Wraps around: with 3 frames, frame 2 is followed by frame 0.
    current_ = (current_ + 1) % frameCount();
    update();
    timer_->start(frames_[static_cast<std::size_t>(current_)].displayMs);
}

void GifPreview::paintEvent(QPaintEvent*) {
    if (frames_.empty()) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), WrapImage(frames_[static_cast<std::size_t>(current_)].image));
}

}  // namespace rw::ui
