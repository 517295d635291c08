#pragma once

#include <QString>

class QSettings;

namespace rw::ui {

// The three values the program keeps between runs.
struct OutputSettings {
    int outFormat = 0;
    QString outDir;  // the user's home folder when never set
    int resolution = 100;
};

// The program's key path in the settings file; the remembered windows and
// picker folders are kept under it.
QString SettingsRoot();
// Key path and section under which the values are stored.
QString SettingsGroup();
// The per-user settings file.
QString DefaultSettingsFile();

OutputSettings ReadOutputSettings(QSettings& settings);
void WriteOutputSettings(QSettings& settings, const OutputSettings& values);

}  // namespace rw::ui
