#include "config/ConfigMenu.h"

#include "app/Station.h"
#include "core/ConfigFile.h"
#include "config/SettingsPanels.h"

#include <QDir>
#include <QFileInfo>

namespace config {

namespace {

const QString kExtension = QStringLiteral(".cfg");

// Loading takes an existing file or a newly typed name (which loads the missing-key values);
// saving lets the dialog ask before it replaces a file.
core::FileSelectRequest ConfigFileDialog(const app::Station& st, bool save)
{
    core::FileSelectRequest request;
    request.startDirectory = st.proj_dir;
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

// Saves to `file_name`; a failure is reported with the file's name. True when saved.
bool SaveReported(app::Station& st)
{
    if (SaveConfigurationFileToDisk(st) == 0)
        return true;
    st.popups.MessagePopup(QStringLiteral("ATTENTION!"),
                           QStringLiteral("The configuration could not be saved to the file\n%1")
                               .arg(QDir::toNativeSeparators(st.file_name)));
    return false;
}

} // namespace

void LoadConfigurationFileFromDisk(app::Station& st)
{
    LoadConfigurationFile(st.file_name, st.config);
}

int SaveConfigurationFileToDisk(app::Station& st)
{
    return SaveConfigurationFile(st.config, st.file_name);
}

void CBF_MenuBarFile(app::Station& st, app::Item item)
{
    switch (item) {
    case app::Item::LoadConfiguration:
        if (st.popups.FileSelectPopup(ConfigFileDialog(st, false), st.file_name) <= 0)
            return;
        st.file_name = WithExtension(st.file_name, false);
        LoadConfigurationFileFromDisk(st);
        InitConfigurationPanel(st);
        break;
    case app::Item::SaveConfiguration:
        if (st.popups.FileSelectPopup(ConfigFileDialog(st, true), st.file_name) <= 0)
            return;
        st.file_name = WithExtension(st.file_name, true);
        SaveReported(st);
        break;
    case app::Item::SaveAsStartupFile:
        st.file_name = QDir(st.proj_dir).filePath(QStringLiteral("StartupFile.cfg"));
        if (SaveReported(st))
            st.popups.MessagePopup(QStringLiteral("INFO!"),
                                   QStringLiteral("File has been saved as \nstartup configuration file."));
        break;
    default:
        break;
    }
}

} // namespace config
