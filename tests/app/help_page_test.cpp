#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include "app/help_links.h"

namespace rw::ui {
namespace {

QString BuiltInHelpPage() {
    QFile page(":/help/reelwright.html");
    if (!page.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(page.readAll());
}

// The first capture group of every match of `pattern` in `text`.
QStringList Captures(const QString& text, const QString& pattern) {
    QStringList found;
    for (const QRegularExpressionMatch& match : QRegularExpression(pattern).globalMatch(text)) {
        found << match.captured(1);
    }
    return found;
}

// The help window reads the page from the program's resources, so a picture
// missing there shows as a broken image only in the installed program.
TEST(HelpPage, EveryPictureItShowsIsBuiltInAndEverySectionLinkedToExists) {
    const QString page = BuiltInHelpPage();
    ASSERT_FALSE(page.isEmpty()) << "the help page is built into the program";

    const QStringList pictures = Captures(page, R"re(<img\s[^>]*src="([^"]+)")re");
    EXPECT_FALSE(pictures.isEmpty());
    for (const QString& picture : pictures) {
        EXPECT_FALSE(picture.startsWith('/') || picture.contains(':'))
            << picture.toStdString() << " must be relative to the page";
        EXPECT_FALSE(QImage(":/help/" + picture).isNull())
            << picture.toStdString() << " is not a picture built into the program";
    }

    const QStringList idList = Captures(page, R"re(\sid="([^"]+)")re");
    const QSet<QString> ids(idList.begin(), idList.end());
    EXPECT_EQ(ids.size(), idList.size()) << "section ids are unique";
    // The program's own links (Help > Web page, the About box) and the page's
    // table of contents and cross references.
    QStringList linked = {HomePageUrl().fragment()};
    linked << Captures(page, R"re(href="#([^"]+)")re");
    for (const QString& section : linked) {
        EXPECT_TRUE(ids.contains(section)) << "no section \"" << section.toStdString() << '"';
    }
}

}  // namespace
}  // namespace rw::ui
