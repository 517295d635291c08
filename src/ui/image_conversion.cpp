/*
 * Converts between the program's 24-bit Image and QImage. WrapImage shares the Image's bytes
 * without copying them. ToImage copies a QImage into a new Image one strip at a time through a
 * conversion the caller can supply, and checks each converted strip.
 */
#include "ui/image_conversion.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/base/error.h"

namespace rw::ui {
namespace {

constexpr int kStripRows = 64;

}  // namespace

QImage WrapImage(const Image& image) {
    if (image.isEmpty()) {
        return {};
    }
    // Passing the stride lets Qt skip any padding at the end of each row.
    return QImage(image.bits(), image.width(), image.height(),
                  static_cast<qsizetype>(image.stride()), QImage::Format_BGR888);
}

Image ToImage(const QImage& source) {
    return ToImage(
        source, [](const QImage& strip) { return strip.convertToFormat(QImage::Format_BGR888); });
}

Image ToImage(const QImage& source, const StripConversion& convert) {
    if (source.isNull()) {
        return {};
    }
    Image image(source.width(), source.height());
    const std::size_t rowBytes = static_cast<std::size_t>(image.width()) * 3;
    // For example, 150 rows are converted in strips of 64, 64 and 22.
    for (int top = 0; top < image.height(); top += kStripRows) {
        const int rows = std::min(kStripRows, image.height() - top);
        // A read-only view of the source rows; only the converted strip is new memory.
        QImage strip(source.constScanLine(top), source.width(), rows, source.bytesPerLine(),
                     source.format());
        // Indexed formats need the colour table so that the view converts to the right colours.
        strip.setColorTable(source.colorTable());
        const QImage bgr = convert(strip);
        // A null result, a wrong format or a changed size is reported as running out of memory.
        if (bgr.isNull() || bgr.format() != QImage::Format_BGR888 || bgr.size() != strip.size()) {
            throw Error("Not enough memory to convert the picture (" +
                        std::to_string(image.width()) + " x " + std::to_string(image.height()) +
                        " pixels)");
        }
        for (int y = 0; y < rows; ++y) {
            // Copies only width × 3 bytes per row, leaving out any padding after the pixels in the
            // converted strip.
            std::memcpy(image.row(top + y), bgr.constScanLine(y), rowBytes);
        }
    }
    return image;
}

}  // namespace rw::ui
