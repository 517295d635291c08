/*
 * Reads and writes the output format, output folder and resolution under a settings group whose
 * path holds the program version, so each version keeps its own values. Reading checks each value
 * and falls back to a default; writing syncs at once.
 */
#include "app/app_settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include "core/base/version.h"

namespace rw::ui {
namespace {

constexpr int kDefaultResolution = 100;
constexpr int kFormatCount = 10;

}  // namespace

QString SettingsRoot() {
    // The version in the path means a different version's stored values are not read.
    return QStringLiteral("Software/ZEK/Reelwright/%1").arg(QString::fromLatin1(kVersion));
}

QString SettingsGroup() {
    return SettingsRoot() + QStringLiteral("/Options");
}

QString DefaultSettingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/ZEK/Reelwright.ini");
}

OutputSettings ReadOutputSettings(QSettings& settings) {
    OutputSettings v;
    settings.beginGroup(SettingsGroup());
    bool ok = false;
    const int format = settings.value("OutFormat", 0).toInt(&ok);
    // A value that is not a number or lies outside 0 to 9 becomes 0; a stored 12 reads as 0.
    v.outFormat = ok && format >= 0 && format < kFormatCount ? format : 0;
    v.outDir = settings.value("OutDir", QDir::homePath()).toString();
    const int resolution = settings.value("Resolution", kDefaultResolution).toInt(&ok);
    // Only the conversion is checked, so a zero or negative stored resolution passes through.
    v.resolution = ok ? resolution : kDefaultResolution;
    settings.endGroup();
    return v;
}

void WriteOutputSettings(QSettings& settings, const OutputSettings& values) {
    settings.beginGroup(SettingsGroup());
    settings.setValue("OutFormat", values.outFormat);
    settings.setValue("OutDir", values.outDir);
    settings.setValue("Resolution", values.resolution);
    settings.endGroup();
    // Writes the values to storage now instead of whenever QSettings next syncs.
    settings.sync();
}

}  // namespace rw::ui
