#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QSettings;

namespace rw::ui {

// The stored list, newest first, under RecentVideo1 .. RecentVideo8 in the
// settings group of the output settings.
QStringList ReadRecentVideos(QSettings& settings);
void WriteRecentVideos(QSettings& settings, const QStringList& files);

// Fills the "Recent videos" menu: "&1 name" .. "&8 name" (the full path in the
// tooltip and status tip), then "Clear list"; "(none)" when it is empty. The
// list is written to the settings file whenever it changes, and the files no
// longer on disc leave it when the menu opens.
class RecentVideos : public QObject {
public:
    RecentVideos(QMenu& menu, QString settingsFile, std::function<void(const QString&)> open);

    // Puts `path` first (moving it up when listed), dropping the oldest beyond eight.
    void add(const QString& path);
    void clear();
    // Drops the files no longer on disc.
    void prune();
    const QStringList& files() const { return files_; }

private:
    void setFiles(const QStringList& files);
    void relabel();

    QMenu& menu_;
    QString settingsFile_;
    std::function<void(const QString&)> open_;
    QStringList files_;
    std::vector<QAction*> entries_;  // one per place in the list, hidden when unused
    QAction* none_ = nullptr;
    QAction* clearList_ = nullptr;
};

}  // namespace rw::ui
