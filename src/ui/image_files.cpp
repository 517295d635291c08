/*
 * Supplies the file-type list of the picture pickers and helpers for listing files. Each combo
 * entry carries its masks as a QStringList; ChosenMasks reads them back, and FilesInFolder hands
 * them to QDir as name filters.
 */
#include "ui/image_files.h"

#include <QComboBox>
#include <QDir>

namespace rw::ui {
namespace {

struct Filter {
    const char* name;
    const char* masks;
};

constexpr Filter kFilters[] = {
    {"All graphics",
     "*.tif;*.tiff;*.gif;*.jpg;*.jpeg;*.jpe;*.pcx;*.bmp;*.dib;*.rle;*.ico;*.cur;*.png;*.wmf;*.emf"},
    {"TIF, TIFF", "*.tif;*.tiff"},
    {"GIF", "*.gif"},
    {"JPG, JPEG, JPE", "*.jpg;*.jpeg;*.jpe"},
    {"PCX", "*.pcx"},
    {"BMP, DIB, RLE", "*.bmp;*.dib;*.rle"},
    {"ICO", "*.ico"},
    {"CUR", "*.cur"},
    {"PNG", "*.png"},
    {"WMF", "*.wmf"},
    {"EMF", "*.emf"},
};

}  // namespace

void AddImageFilters(QComboBox& filters) {
    for (const Filter& f : kFilters) {
        // Splitting at ';' turns "*.tif;*.tiff" into the two masks "*.tif" and "*.tiff".
        filters.addItem(f.name, QString(f.masks).split(';'));
    }
}

QStringList ChosenMasks(const QComboBox& filters) {
    return filters.currentData().toStringList();
}

QStringList FilesInFolder(const QString& folder, const QStringList& masks) {
    // Without QDir::CaseSensitive the name filters match ignoring case.
    return QDir(folder).entryList(masks, QDir::Files | QDir::Hidden | QDir::System,
                                  QDir::Name | QDir::IgnoreCase);
}

QString JoinFolderAndFile(const QString& folder, const QString& name) {
    QString base = folder;
    // Only one slash is dropped, so the root "/" becomes "" and the result is "/a.png".
    if (base.endsWith('/')) {
        base.chop(1);
    }
    return base + '/' + name;
}

}  // namespace rw::ui
