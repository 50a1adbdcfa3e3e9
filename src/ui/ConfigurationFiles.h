// The File menu: loading and saving configuration files, and the startup file "StartupFile.cfg"
// in the program's directory.
#pragma once

#include <QObject>
#include <QString>

namespace config {
struct ConfigModel;
}
namespace core {
class Popups;
}

namespace ui {

class ConfigurationFiles : public QObject {
    Q_OBJECT
public:
    ConfigurationFiles(config::ConfigModel& model, core::Popups& popups, const QString& programDirectory,
                       QObject* parent = nullptr);

    // The file chosen for a configuration: an existing file, or a new name (which loads every
    // missing-key value); a name typed without ".cfg" gets it. Emits loaded().
    void LoadConfiguration();
    // Saves to a chosen file; a failure is reported with the file's name.
    void SaveConfiguration();
    // Saves to the startup file and says so; a failure is reported instead.
    void SaveAsStartupFile();
    // Start-up: loads the startup file when there is one (the caller shows the model either way).
    void LoadStartupFile();

    QString startupFile() const;
    // The configuration file last loaded or saved.
    QString lastFile() const { return m_lastFile; }

signals:
    // The model holds a loaded configuration: every panel shows it now.
    void loaded();

private:
    bool saveReported(const QString& path);

    config::ConfigModel& m_model;
    core::Popups& m_popups;
    QString m_programDirectory;
    QString m_lastFile;
};

} // namespace ui
