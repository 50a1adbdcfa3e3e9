#include "ui/ConfigurationFiles.h"

#include "core/ConfigFile.h"
#include "core/Popups.h"

#include <QDir>
#include <QFileInfo>

namespace ui {

namespace {

const QString kExtension = QStringLiteral(".cfg");

// Loading takes an existing file or a newly typed name (which loads the missing-key values);
// saving lets the dialog ask before it replaces a file.
core::FileSelectRequest ConfigFileDialog(const QString& programDirectory, bool save)
{
    core::FileSelectRequest request;
    request.startDirectory = programDirectory;
    request.defaultName = QStringLiteral("config.cfg");
    request.filter = QStringLiteral("*.cfg");
    request.title = QStringLiteral("config");
    request.newName = true;
    request.confirmOverwrite = save;
    request.acceptLabel = QStringLiteral("OK");
    return request;
}

// A name typed without the extension gets it (the dialogs offer configuration files only). An
// existing file chosen for loading is taken as it is.
QString WithExtension(const QString& path, bool save)
{
    if (path.endsWith(kExtension, Qt::CaseInsensitive))
        return path;
    if (!save && QFileInfo::exists(path))
        return path;
    return path + kExtension;
}

} // namespace

ConfigurationFiles::ConfigurationFiles(config::ConfigModel& model, core::Popups& popups,
                                       const QString& programDirectory, QObject* parent)
    : QObject(parent), m_model(model), m_popups(popups), m_programDirectory(QDir::cleanPath(programDirectory))
{
}

QString ConfigurationFiles::startupFile() const
{
    return QDir(m_programDirectory).filePath(QStringLiteral("StartupFile.cfg"));
}

void ConfigurationFiles::LoadConfiguration()
{
    QString path;
    if (m_popups.FileSelectPopup(ConfigFileDialog(m_programDirectory, false), path) <= 0)
        return;
    m_lastFile = WithExtension(path, false);
    config::LoadConfigurationFile(m_lastFile, m_model);
    emit loaded();
}

void ConfigurationFiles::SaveConfiguration()
{
    QString path;
    if (m_popups.FileSelectPopup(ConfigFileDialog(m_programDirectory, true), path) <= 0)
        return;
    m_lastFile = WithExtension(path, true);
    saveReported(m_lastFile);
}

void ConfigurationFiles::SaveAsStartupFile()
{
    m_lastFile = startupFile();
    if (saveReported(m_lastFile))
        m_popups.MessagePopup(QStringLiteral("INFO!"),
                              QStringLiteral("File has been saved as \nstartup configuration file."));
}

void ConfigurationFiles::LoadStartupFile()
{
    if (QFileInfo::exists(startupFile()))
        config::LoadConfigurationFile(startupFile(), m_model);
}

// True when saved.
bool ConfigurationFiles::saveReported(const QString& path)
{
    if (config::SaveConfigurationFile(m_model, path) == 0)
        return true;
    m_popups.MessagePopup(QStringLiteral("ATTENTION!"),
                          QStringLiteral("The configuration could not be saved to the file\n%1")
                              .arg(QDir::toNativeSeparators(path)));
    return false;
}

} // namespace ui
