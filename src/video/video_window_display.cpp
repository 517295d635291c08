// The Video window's display: zoom and the colour adjustments, which change
// the picture drawn but never the frames captured.

#include <QLabel>
#include <QSlider>

#include "core/rules/video_navigation.h"
#include "video/video_view.h"
#include "video/video_window.h"

namespace rw::ui {

void VideoWindow::onZoomSliderChanged() {
    videoView_->setZoom(zoomSlider_->value());
    zoomLabel_->setText(QStringLiteral("Zoom: %1%").arg(zoomSlider_->value()));
}

void VideoWindow::zoomToActualSize() {
    videoView_->setZoom(100);
    zoomSlider_->setValue(100);
    zoomLabel_->setText("Zoom: 100%");
}

void VideoWindow::zoomToFit() {
    const double fit = videoView_->fitZoom();
    videoView_->setZoom(fit);
    // Moving the track bar sets the zoom to its whole, clamped value; when it
    // does not move, the exact fit stays.
    zoomSlider_->setValue(ZoomFitPosition(fit));
    zoomLabel_->setText(QStringLiteral("Zoom: %1%").arg(zoomSlider_->value()));
}

void VideoWindow::onAdjustmentChanged() {
    videoView_->setAdjustment({redSlider_->value(), greenSlider_->value(), blueSlider_->value(),
                               contrastSlider_->value()});
}

void VideoWindow::onLuminosityChanged() {
    for (QSlider* channel : {redSlider_, greenSlider_, blueSlider_}) {
        channel->setValue(luminositySlider_->value());
    }
}

void VideoWindow::resetDisplay() {
    for (QSlider* bar :
         {redSlider_, greenSlider_, blueSlider_, luminositySlider_, contrastSlider_}) {
        bar->setValue(0);
    }
    zoomToActualSize();
}

}  // namespace rw::ui
