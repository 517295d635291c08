#include "video/video_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

namespace rw::test {
namespace {

// A 160 x 120 picture whose every pixel tells where it is: blue = x, green = y.
Image PositionPicture() {
    Image image(160, 120);
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* p = image.row(y);
        for (int x = 0; x < image.width(); ++x, p += 3) {
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 200;
        }
    }
    return image;
}

// The picture pixel drawn at (x, y) of the view, as (x, y) of the picture.
QPoint PictureSpotAt(ui::VideoView& view, int x, int y) {
    const QColor c = view.viewport()->grab().toImage().pixelColor(x, y);
    return {c.blue(), c.green()};
}

void Drag(QWidget* viewport, QPoint from, QPoint to) {
    const auto send = [viewport](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

TEST(VideoViewTest, AZoomedPictureLargerThanTheViewScrollsAndPansToEveryPart) {
    ui::VideoView view;
    view.resize(240, 180);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setFrame(PositionPicture());
    QScrollBar* across = view.horizontalScrollBar();
    QScrollBar* down = view.verticalScrollBar();

    // At 100% the picture fits: centred, nothing to scroll.
    QApplication::processEvents();
    EXPECT_FALSE(across->isVisible());
    EXPECT_FALSE(down->isVisible());
    EXPECT_EQ(view.pictureRect().topLeft(), QPointF(40, 30));

    // At 400% (640 x 480) both bars appear, starting on the middle of the picture.
    view.setZoom(400);
    QApplication::processEvents();
    ASSERT_TRUE(across->isVisible());
    ASSERT_TRUE(down->isVisible());
    const QSize shown = view.viewport()->size();
    EXPECT_EQ(across->maximum(), 640 - shown.width());
    EXPECT_EQ(down->maximum(), 480 - shown.height());
    const QPoint middle = PictureSpotAt(view, shown.width() / 2, shown.height() / 2);
    EXPECT_NEAR(middle.x(), 80, 1);
    EXPECT_NEAR(middle.y(), 60, 1);

    // Each corner of the picture can be brought into view.
    across->setValue(0);
    down->setValue(0);
    EXPECT_EQ(PictureSpotAt(view, 0, 0), QPoint(0, 0));
    across->setValue(across->maximum());
    down->setValue(down->maximum());
    EXPECT_EQ(PictureSpotAt(view, shown.width() - 1, shown.height() - 1), QPoint(159, 119));

    // Dragging moves the picture with the mouse.
    Drag(view.viewport(), QPoint(100, 100), QPoint(140, 120));
    EXPECT_EQ(across->value(), across->maximum() - 40);
    EXPECT_EQ(down->value(), down->maximum() - 20);
    EXPECT_EQ(PictureSpotAt(view, shown.width() - 1, shown.height() - 1), QPoint(149, 114));

    // Fit shows the whole picture again without bars.
    view.setZoom(view.fitZoom());
    QApplication::processEvents();
    EXPECT_FALSE(across->isVisible());
    EXPECT_FALSE(down->isVisible());
    EXPECT_EQ(view.pictureRect().size(), QSizeF(240, 180));
    EXPECT_EQ(PictureSpotAt(view, 0, 0), QPoint(0, 0));
}

}  // namespace
}  // namespace rw::test
