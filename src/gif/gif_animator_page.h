#pragma once

#include <QWidget>

class QListWidget;

namespace rw::ui {

// The "GIF animator" page: the animation project's frame list ListBox3.
class GifAnimatorPage : public QWidget {
    Q_OBJECT
public:
    explicit GifAnimatorPage(QWidget* parent = nullptr);

    int frameCount() const;
    // Selected project entry, -1 when none is.
    int selectedIndex() const;

    QListWidget* ListBox3() const { return ListBox3_; }

private:
    QListWidget* ListBox3_;
};

}  // namespace rw::ui
