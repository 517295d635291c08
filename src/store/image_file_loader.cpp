/*
 * Thin wrappers that pass Qt path strings to the picture-file check and the image reader.
 */
#include "store/image_file_loader.h"

#include "core/codecs/image_readers.h"
#include "ui/file_drops.h"

namespace rw::ui {

bool IsDroppableImageFile(const QString& path) {
    return IsPictureFile(path);
}

Image LoadImageFile(const QString& path) {
    return ReadImageFile(path.toStdString());
}

}  // namespace rw::ui
