/*
 * Builds the fixed-size About dialog: icon, product name and version in a title grid, then a grid
 * of labelled links to the home page and the support mail, and an OK button that accepts. Only the
 * two links are kept as members, so callers reach them through the header's accessors; every other
 * widget is simply parented to the dialog.
 */
#include "app/about_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/help_links.h"
#include "core/base/version.h"
#include "ui/link_label.h"

namespace rw::ui {

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent),
      homePage_(new LinkLabel(tr("Reelwright help and news"), HomePageUrl(), this)),
      support_(new LinkLabel(tr("write to support"), SupportMailUrl("Information request"), this)) {
    setObjectName("AboutForm");
    setWindowTitle("About");
    // A fixed size sets both minimum and maximum to 268 x 178, so the user cannot resize the
    // dialog.
    setFixedSize(268, 178);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(":/icons/reelwright.svg").pixmap(48, 48));
    auto* product = new QLabel(kProductName, this);
    QFont big = product->font();
    // The product name is drawn five points larger than the default font, in bold.
    big.setPointSize(big.pointSize() + 5);
    big.setBold(true);
    product->setFont(big);
    auto* version = new QLabel(QStringLiteral("Version %1").arg(kVersion), this);

    auto* links = new QGridLayout;
    links->addWidget(new QLabel("Home Page:", this), 0, 0);
    links->addWidget(homePage_, 0, 1);
    links->addWidget(new QLabel("Support:", this), 1, 0);
    links->addWidget(support_, 1, 1);
    // Stretching column 1 gives the spare width to the links and keeps their labels narrow.
    links->setColumnStretch(1, 1);

    auto* title = new QGridLayout;
    // The icon spans both rows of column 0, beside the name and the version.
    title->addWidget(icon, 0, 0, 2, 1);
    title->addWidget(product, 0, 1);
    title->addWidget(version, 1, 1);
    title->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(title);
    layout->addLayout(links);
    layout->addStretch(1);
    layout->addWidget(buttons);
}

}  // namespace rw::ui
