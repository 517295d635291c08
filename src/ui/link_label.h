#pragma once

#include <QLabel>
#include <QUrl>

namespace rw::ui {

// A blue text that is underlined while the mouse is over it and opens its
// address when clicked.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& text, QUrl url, QWidget* parent = nullptr);

    const QUrl& url() const { return url_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setUnderlined(bool on);

    QUrl url_;
};

}  // namespace rw::ui
