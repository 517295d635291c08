/*
 * Converts between the program's 24-bit Image and QImage. WrapImage shares the Image's bytes with
 * its row stride and copies nothing. ToImage converts to BGR888 and copies width×3 bytes per row.
 */
#include "app/image_conversion.h"

#include <cstring>

namespace rw::ui {

QImage WrapImage(const Image& image) {
    if (image.isEmpty()) {
        return {};
    }
    return QImage(image.bits(), image.width(), image.height(),
                  static_cast<qsizetype>(image.stride()), QImage::Format_BGR888);
}

Image ToImage(const QImage& source) {
    if (source.isNull()) {
        return {};
    }
    Image image(source.width(), source.height());
    const QImage bgr = source.convertToFormat(QImage::Format_BGR888);
    const std::size_t rowBytes = static_cast<std::size_t>(image.width()) * 3;
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(image.row(y), bgr.constScanLine(y), rowBytes);
    }
    return image;
}

}  // namespace rw::ui
