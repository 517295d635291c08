#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>

class QPainter;

namespace rw::ui {

// The time strip under the video picture: a scale of the file's duration with
// labelled major ticks, minor ticks and a triangular marker at the playing
// position. Pressing or dragging in the band around the scale chooses a second.
//
// The strip is rendered into an offscreen buffer. The marker is drawn in
// NOT-XOR mode, so drawing it a second time at the same place takes it away and
// leaves the strip as it was; moveMarker relies on that.
class TimeRuler : public QWidget {
    Q_OBJECT

public:
    explicit TimeRuler(QWidget* parent = nullptr);

    // Nothing is drawn and the mouse is ignored until a video graph is open.
    void setGraphOpen(bool open);
    bool graphOpen() const { return graphOpen_; }
    // The file's length in whole seconds; 0 is taken as 1.
    void setDurationSeconds(int seconds);
    int durationSeconds() const { return durationSeconds_; }
    // The x of the marker's apex as last drawn.
    int markerX() const { return markerX_; }
    bool dragging() const { return dragging_; }

    // Renders the whole strip: scale, labels and the marker at the second last
    // given to moveMarker, placed for the current width.
    void drawRuler();
    // Takes the marker away from markerX() and draws it at the given second.
    void moveMarker(std::int64_t markerSeconds);

    // The mouse handlers, in the strip's pixels; the widget's mouse events call them.
    void onMousePress(int x, int y);
    void onMouseMove(int x, int y);
    void onMouseRelease();

    // The rendered strip; null until the first drawRuler with the graph open.
    const QImage& buffer() const { return buffer_; }

signals:
    // A press or drag in the band chose this second of the file.
    void markerSecondsChosen(std::int64_t seconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static void drawMarker(QPainter& painter, int x);
    // Emits the second under x when (x, y) is in the band; tells whether it was.
    bool chooseAt(int x, int y);

    bool graphOpen_ = false;
    int durationSeconds_ = 1;
    std::int64_t markerSeconds_ = 0;
    int markerX_;
    bool dragging_ = false;
    QImage buffer_;
};

}  // namespace rw::ui
