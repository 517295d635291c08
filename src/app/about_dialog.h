#pragma once

#include <QDialog>

namespace rw::ui {

class LinkLabel;

// The About box: product, version and the maker's links.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    LinkLabel* homePageLink() const { return homePage_; }
    LinkLabel* supportLink() const { return support_; }

private:
    LinkLabel* homePage_;
    LinkLabel* support_;
};

}  // namespace rw::ui
