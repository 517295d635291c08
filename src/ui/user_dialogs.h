#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace rw::ui {

// How a save picker treats the name the user gives.
struct SaveFileOptions {
    // Added to a name that has no extension ("gif").
    QString defaultSuffix;
    // Whether the picker itself asks before an existing file is chosen; off
    // where the command asks its own question.
    bool confirmReplace = true;
    // The name the picker's last folder is remembered under; the caption when
    // empty. A caption that tells changing facts (sizes, counts) needs one.
    QString folderKey;
    // A name without an extension gets that of the filter chosen in the
    // picker (FilterSuffix) instead of defaultSuffix.
    bool suffixFromFilter = false;
};

// The extension a picker's name filter stands for: that of its first pattern
// ("PNG (*.png)" gives "png"); empty when that pattern names none ("*").
QString FilterSuffix(const QString& nameFilter);
// `path` with "." + `suffix` added when its file name has no dot and the
// suffix is not empty, as a save picker adds its default suffix.
QString WithDefaultSuffix(const QString& path, const QString& suffix);

// Every message box and picker the program shows goes through this interface,
// so tests can answer them from a script and see what was said.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // A plain message with OK.
    virtual void information(const QString& text) = 0;
    // Which button Enter presses in a question.
    enum class DefaultAnswer { No, Yes };
    // A question with Yes and No; anything but Yes declines. No is the default
    // answer unless declining would throw away the user's work.
    virtual bool confirm(const QString& text, DefaultAnswer byDefault = DefaultAnswer::No) = 0;
    // A warning with a single Yes button.
    virtual void warning(const QString& text) = 0;
    // An error an operation ended with.
    virtual void error(const QString& text) = 0;

    // Pickers return an empty text (or no colour) when the user cancels.
    virtual QString openFile(const QString& caption, const QString& folder,
                             const QString& filter) = 0;
    virtual QStringList openFiles(const QString& caption, const QString& folder,
                                  const QString& filter) = 0;
    virtual QString saveFile(const QString& caption, const QString& path, const QString& filter,
                             const SaveFileOptions& options = {}) = 0;
    virtual QString folder(const QString& caption, const QString& start) = 0;
    virtual std::optional<QColor> colour(const QColor& initial) = 0;
    // One entry of `palette`, shown as swatches with `initial` marked.
    virtual std::optional<QColor> paletteColour(const QList<QColor>& palette,
                                                const QColor& initial) = 0;

    // The dialogs in use: the real ones unless a test installed its own.
    static UserDialogs& instance();
    // Installs `dialogs` (not owned) in place of the real ones; nullptr restores them.
    static void install(UserDialogs* dialogs);
};

// Shows the message of an exception that ended a handler.
void ShowError(const std::exception& e);

}  // namespace rw::ui
