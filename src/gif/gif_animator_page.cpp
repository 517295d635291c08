#include "gif/gif_animator_page.h"

#include <QHBoxLayout>
#include <QListWidget>

namespace rw::ui {

GifAnimatorPage::GifAnimatorPage(QWidget* parent)
    : QWidget(parent), ListBox3_(new QListWidget(this)) {
    setObjectName("TabSheet2");
    ListBox3_->setObjectName("ListBox3");
    ListBox3_->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox3_->setMaximumWidth(220);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(ListBox3_);
    layout->addStretch(1);
}

int GifAnimatorPage::frameCount() const {
    return ListBox3_->count();
}

int GifAnimatorPage::selectedIndex() const {
    return ListBox3_->currentRow();
}

}  // namespace rw::ui
