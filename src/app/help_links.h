#pragma once

#include <QUrl>

namespace rw::ui {

// The help page shipped with the program (help/reelwright.html beside the
// executable, or in the installed share folder).
QUrl HelpPageUrl();
// The maker's home page. There is no public site, so it is the "About" section
// of the shipped help page.
QUrl HomePageUrl();
// A new mail to the maker's support address with the given subject. No address
// is published, so the user's mail program asks for one.
QUrl SupportMailUrl(const QString& subject);

}  // namespace rw::ui
