/*
 * Keeps a newest-first list of video paths in an INI settings file and mirrors it in a menu of
 * fixed entries. ReadRecentVideos and WriteRecentVideos map list positions to numbered keys.
 * RecentVideos loads the list once when built, and every change made through add, clear or prune
 * goes through setFiles, which writes the file and relabels the menu only when the list really
 * differs.
 */
#include "app/recent_videos.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "core/rules/recent_files.h"
#include "ui/handler.h"

namespace rw::ui {
namespace {

// Keys are numbered from one: position 0 is stored as RecentVideo1.
QString ValueName(std::size_t position) {
    return QStringLiteral("RecentVideo%1").arg(position + 1);
}

std::vector<std::string> ToStrings(const QStringList& files) {
    std::vector<std::string> list;
    for (const QString& file : files) {
        list.push_back(file.toStdString());
    }
    return list;
}

QStringList ToStringList(const std::vector<std::string>& list) {
    QStringList files;
    for (const std::string& file : list) {
        files << QString::fromStdString(file);
    }
    return files;
}

bool IsFileOnDisc(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).isFile();
}

}  // namespace

// Every numbered key up to kRecentFilesLimit is read, a missing one as an empty string, and the
// whole list goes through TidyRecentFiles with a check that accepts every path.
QStringList ReadRecentVideos(QSettings& settings) {
    settings.beginGroup(SettingsGroup());
    std::vector<std::string> stored;
    for (std::size_t i = 0; i < kRecentFilesLimit; ++i) {
        stored.push_back(settings.value(ValueName(i)).toString().toStdString());
    }
    settings.endGroup();
    // Only tidied here: a file on a disc not mounted yet stays until the menu opens.
    return ToStringList(TidyRecentFiles(stored, [](const std::string&) { return true; }));
}

// Keys past the end of `files` are removed so a shorter list leaves nothing stale; entries beyond
// kRecentFilesLimit are not written. sync flushes the change at once.
void WriteRecentVideos(QSettings& settings, const QStringList& files) {
    settings.beginGroup(SettingsGroup());
    for (std::size_t i = 0; i < kRecentFilesLimit; ++i) {
        if (i < static_cast<std::size_t>(files.size())) {
            settings.setValue(ValueName(i), files[static_cast<qsizetype>(i)]);
        } else {
            settings.remove(ValueName(i));
        }
    }
    settings.endGroup();
    settings.sync();
}

// Being the menu's child, the object is deleted with it. Each entry's handler captures its own
// position and reads files_ only when triggered.
RecentVideos::RecentVideos(QMenu& menu, QString settingsFile,
                           std::function<void(const QString&)> open)
    : QObject(&menu), menu_(menu), settingsFile_(std::move(settingsFile)), open_(std::move(open)) {
    menu_.setToolTipsVisible(true);
    // The actions are made once and only relabelled: an entry's own handler
    // changes the list it belongs to.
    for (std::size_t i = 0; i < kRecentFilesLimit; ++i) {
        QAction* entry = menu_.addAction(QString());
        entry->setObjectName(ValueName(i));
        connect(entry, &QAction::triggered, this, Handler([this, i] {
                    if (i < static_cast<std::size_t>(files_.size())) {
                        open_(files_[static_cast<qsizetype>(i)]);
                    }
                }));
        entries_.push_back(entry);
    }
    none_ = menu_.addAction("(none)");
    none_->setEnabled(false);
    menu_.addSeparator();
    clearList_ = menu_.addAction("Clear list");
    clearList_->setObjectName("ClearRecentVideos1");
    connect(clearList_, &QAction::triggered, this, Handler([this] { clear(); }));

    // Loaded after every action exists, since relabel touches all of them.
    QSettings settings(settingsFile_, QSettings::IniFormat);
    files_ = ReadRecentVideos(settings);
    relabel();
    connect(&menu_, &QMenu::aboutToShow, this, Handler([this] { prune(); }));
}

void RecentVideos::add(const QString& path) {
    setFiles(ToStringList(AddRecentFile(ToStrings(files_), path.toStdString())));
}

void RecentVideos::clear() {
    setFiles({});
}

void RecentVideos::prune() {
    setFiles(ToStringList(TidyRecentFiles(ToStrings(files_), IsFileOnDisc)));
}

void RecentVideos::setFiles(const QStringList& files) {
    // A prune that finds every file present writes no settings and relabels nothing.
    if (files == files_) {
        return;
    }
    files_ = files;
    QSettings settings(settingsFile_, QSettings::IniFormat);
    WriteRecentVideos(settings, files_);
    relabel();
}

void RecentVideos::relabel() {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        QAction* entry = entries_[i];
        const bool listed = i < static_cast<std::size_t>(files_.size());
        entry->setVisible(listed);
        const QString path = listed ? files_[static_cast<qsizetype>(i)] : QString();
        // Ampersands are doubled so the menu shows them rather than taking them as shortcut marks:
        // "C:/v/a&b.avi" in position 0 becomes "&1 a&&b.avi", shown as "1 a&b.avi" with 1 as its
        // key.
        const QString name = QFileInfo(path).fileName().replace('&', "&&");
        entry->setText(listed ? QStringLiteral("&%1 %2").arg(i + 1).arg(name) : QString());
        entry->setToolTip(path);
        entry->setStatusTip(path);
    }
    none_->setVisible(files_.isEmpty());
    clearList_->setEnabled(!files_.isEmpty());
}

}  // namespace rw::ui
