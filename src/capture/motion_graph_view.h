#pragma once

#include <QWidget>
#include <optional>

#include "core/image/image.h"

namespace rw::ui {

// The motion detector's similarity graph: one column per frame, the newest
// on the right, inside a 3-pixel frame.
class MotionGraphView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 145;
    static constexpr int kHeight = 76;

    explicit MotionGraphView(QWidget* parent = nullptr);

    // Adds the column of one frame's score, with the threshold's mark when
    // one is given. A graph of another size than the view's starts afresh.
    void advance(double score, std::optional<double> threshold);
    const Image& graph() const { return graph_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Image graph_;
};

}  // namespace rw::ui
