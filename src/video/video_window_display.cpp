// The Video window's display: zoom and the colour adjustments, which change
// the picture drawn but never the frames captured.

#include <QLabel>
#include <QSlider>

#include "core/rules/video_navigation.h"
#include "video/video_view.h"
#include "video/video_window.h"

namespace rw::ui {

void Tform_video::TrackBar2Change() {
    ImageEnView1_->setZoom(TrackBar2_->value());
    Label18_->setText(QStringLiteral("Zoom: %1%").arg(TrackBar2_->value()));
}

void Tform_video::ActualSizeButtonClick() {
    ImageEnView1_->setZoom(100);
    TrackBar2_->setValue(100);
    Label18_->setText("Zoom: 100%");
}

void Tform_video::ZoomFitButtonClick() {
    const double fit = ImageEnView1_->fitZoom();
    ImageEnView1_->setZoom(fit);
    // Moving the track bar sets the zoom to its whole, clamped value; when it
    // does not move, the exact fit stays.
    TrackBar2_->setValue(ZoomFitPosition(fit));
    Label18_->setText(QStringLiteral("Zoom: %1%").arg(TrackBar2_->value()));
}

void Tform_video::adjustmentChanged() {
    ImageEnView1_->setAdjustment(
        {TrackBar3_->value(), TrackBar4_->value(), TrackBar5_->value(), TrackBar7_->value()});
}

void Tform_video::TrackBar6Change() {
    for (QSlider* channel : {TrackBar3_, TrackBar4_, TrackBar5_}) {
        channel->setValue(TrackBar6_->value());
    }
}

void Tform_video::btnDefaultClick() {
    for (QSlider* bar : {TrackBar3_, TrackBar4_, TrackBar5_, TrackBar6_, TrackBar7_}) {
        bar->setValue(0);
    }
    ActualSizeButtonClick();
}

}  // namespace rw::ui
