#include "store/image_file_loader.h"

#include <QFileInfo>
#include <QImageReader>

#include "core/error.h"
#include "ui/image_conversion.h"

namespace rw::ui {

bool IsDroppableImageFile(const QString& path) {
    static const QStringList kExtensions = {"png", "jpg", "jpeg", "bmp", "gif", "tif", "tiff"};
    return kExtensions.contains(QFileInfo(path).suffix().toLower());
}

Image LoadImageFile(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Room for the largest picture accepted (512 megapixels at 4 bytes) and no more.
    reader.setAllocationLimit(2048);
    const QSize declared = reader.size();
    if (declared.isValid()) {
        Image::checkSize(declared.width(), declared.height());
    }
    QImage picture;
    if (!reader.read(&picture)) {
        throw Error("Cannot read the image " + path.toStdString() + ": " +
                    reader.errorString().toStdString());
    }
    return ToImage(picture);
}

}  // namespace rw::ui
