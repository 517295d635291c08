#include "ui/tab_order.h"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "tab_chain.h"

namespace rw::ui {
namespace {

// Controls made in another order than they are read in: Tab follows the
// order given, and a hidden control in it is passed over.
TEST(TabOrder, TabFollowsTheOrderGiven) {
    QWidget window;
    auto* folder = new QLineEdit(&window);
    auto* ok = new QPushButton("OK", &window);
    auto* name = new QLineEdit(&window);
    auto* browse = new QPushButton("...", &window);
    auto* grid = new QGridLayout(&window);
    grid->addWidget(name, 0, 0);
    grid->addWidget(folder, 1, 0);
    grid->addWidget(browse, 1, 1);
    grid->addWidget(ok, 2, 1);
    ASSERT_NE(test::TabChain(*name), (QList<QWidget*>{name, folder, browse, ok}));

    SetTabOrder({name, folder, browse, ok});
    EXPECT_EQ(test::TabChain(*name), (QList<QWidget*>{name, folder, browse, ok}));
    browse->hide();
    EXPECT_EQ(test::TabChain(*name), (QList<QWidget*>{name, folder, ok}));
}

}  // namespace
}  // namespace rw::ui
