#include "store/image_file_loader.h"

#include <QFileInfo>
#include <algorithm>
#include <string>

#include "core/codecs/image_readers.h"

namespace rw::ui {

bool IsDroppableImageFile(const QString& path) {
    const std::string suffix = QFileInfo(path).suffix().toLower().toStdString();
    if (suffix.empty()) {
        return false;
    }
    const auto extensions = ImageReaderExtensions();
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](std::string_view e) { return e.substr(1) == suffix; });
}

Image LoadImageFile(const QString& path) {
    return ReadImageFile(path.toStdString());
}

}  // namespace rw::ui
