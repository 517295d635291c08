#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QObject;
class QWidget;

namespace rw::ui {

using PathPredicate = std::function<bool(const QString& path)>;

// Lets `target` take files dragged onto it, from outside: the widget itself
// needs no changes. A drag is accepted when `accepts` takes one of its local
// files; a drop hands the taken ones, in their order, to `dropped` (an error it
// throws is shown). A drag nothing in is taken goes on to the widget's parents.
// Returns the event filter, a child of `target`.
QObject* InstallFileDrops(QWidget& target, PathPredicate accepts,
                          std::function<void(const QStringList& paths)> dropped);

// The local files among `urls` that `accepts` takes, in order.
QStringList AcceptedLocalFiles(const QList<QUrl>& urls, const PathPredicate& accepts);

// Whether the file's extension is one of the picture formats the program reads.
bool IsPictureFile(const QString& path);

}  // namespace rw::ui
