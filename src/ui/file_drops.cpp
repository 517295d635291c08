/*
 * Lets any widget take file drops through an event filter that is a child of the widget, so the
 * filter is deleted with it. Drag-enter and drag-move events are accepted only while the predicate
 * takes at least one local file. A drop passes the taken paths to the callback through Handler.
 * AcceptedLocalFiles does the filtering, and IsPictureFile is a predicate that checks a path's
 * extension against the ones the image readers list.
 */
#include "ui/file_drops.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QWidget>
#include <algorithm>
#include <string>

#include "core/codecs/image_readers.h"
#include "ui/handler.h"

namespace rw::ui {
namespace {

class FileDropFilter : public QObject {
public:
    FileDropFilter(QWidget& target, PathPredicate accepts,
                   std::function<void(const QStringList&)> dropped)
        : QObject(&target), accepts_(std::move(accepts)), dropped_(std::move(dropped)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                // QDragEnterEvent derives from QDragMoveEvent, so this cast holds for both event
                // types.
                auto* drag = static_cast<QDragMoveEvent*>(event);
                if (taken(*drag).isEmpty()) {
                    drag->ignore();
                    // Returning false passes the event on to the widget and from there to its
                    // parents.
                    return false;
                }
                drag->acceptProposedAction();
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                const QStringList paths = taken(*drop);
                if (paths.isEmpty()) {
                    return false;
                }
                drop->acceptProposedAction();
                // Wrapped so that an exception thrown by the callback is shown to the user.
                Handler(dropped_)(paths);
                return true;
            }
            default:
                return false;
        }
    }

private:
    QStringList taken(const QDropEvent& event) const {
        const QMimeData* data = event.mimeData();
        // A drop without MIME data counts as having no files.
        return data != nullptr ? AcceptedLocalFiles(data->urls(), accepts_) : QStringList{};
    }

    PathPredicate accepts_;
    std::function<void(const QStringList&)> dropped_;
};

}  // namespace

QObject* InstallFileDrops(QWidget& target, PathPredicate accepts,
                          std::function<void(const QStringList& paths)> dropped) {
    auto* filter = new FileDropFilter(target, std::move(accepts), std::move(dropped));
    target.setAcceptDrops(true);
    target.installEventFilter(filter);
    return filter;
}

QStringList AcceptedLocalFiles(const QList<QUrl>& urls, const PathPredicate& accepts) {
    QStringList paths;
    for (const QUrl& url : urls) {
        // URLs that are not local files are skipped.
        if (url.isLocalFile() && accepts(url.toLocalFile())) {
            paths << url.toLocalFile();
        }
    }
    return paths;
}

bool IsPictureFile(const QString& path) {
    const std::string suffix = QFileInfo(path).suffix().toLower().toStdString();
    // A file without an extension is rejected without searching the list.
    if (suffix.empty()) {
        return false;
    }
    const auto extensions = ImageReaderExtensions();
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](std::string_view e) { return e.substr(1) == suffix; });
}

}  // namespace rw::ui
