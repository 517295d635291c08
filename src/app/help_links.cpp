/*
 * Builds the help, home and support links. The help page is looked for beside the executable and
 * then in the installed share folder, the home link is that page's "about" section, and support is
 * a mailto URL with only a subject.
 */
#include "app/help_links.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrlQuery>

namespace rw::ui {

QUrl HelpPageUrl() {
    const QString dir = QCoreApplication::applicationDirPath();
    const QString candidates[] = {dir + "/help/reelwright.html",
                                  dir + "/../share/reelwright/help/reelwright.html"};
    for (const QString& path : candidates) {
        if (QFileInfo::exists(path)) {
            return QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath());
        }
    }
    // When neither file exists, the path beside the executable is returned unchecked.
    return QUrl::fromLocalFile(candidates[0]);
}

QUrl HomePageUrl() {
    QUrl url = HelpPageUrl();
    url.setFragment("about");
    return url;
}

QUrl SupportMailUrl(const QString& subject) {
    // With no recipient in the URL, the mail program is left to ask for one.
    QUrl url("mailto:");
    QUrlQuery query;
    query.addQueryItem("subject", subject);
    url.setQuery(query);
    return url;
}

}  // namespace rw::ui
