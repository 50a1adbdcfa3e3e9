#include "app/StartUp.h"

#include "app/MainWindow.h"
#include "app/Password.h"
#include "app/ProductParameters.h"
#include "app/Station.h"
#include "platform/Popups.h"
#include "config/ConfigMenu.h"
#include "config/IpHistory.h"
#include "config/SettingsPanels.h"
#include "recording/RecordingControl.h"
#include "recording/SensorDisplay.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cstdio>
#include <cstdlib>

namespace app {

namespace {
bool g_uiStarted = false;

// Qt ends the process with abort() when it cannot open a display; before the user interface
// runs, a fatal message ends the program with -1 instead, without showing anything.
void StartUpMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg && !g_uiStarted)
        std::_Exit(255);
}

constexpr int kPageTop = 22;

// Permission bits say nothing when the program runs as root, and a read-only mount ignores them:
// only creating a file shows whether the folder takes our files.
bool CanCreateFileIn(const QString& directory)
{
    QTemporaryFile probe(QDir(directory).filePath(QStringLiteral(".station-write-test-XXXXXX")));
    return probe.open();
}
} // namespace

QString ProgramDirectory(const QString& applicationDirectory)
{
    if (CanCreateFileIn(applicationDirectory))
        return applicationDirectory;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return applicationDirectory;
    return data;
}

void InitAll(Station& st)
{
    st.proto = comm::Protocol{}; // anzframe 18, sync 0x55, order 1
    st.links.comport = 1;
    st.links.baudrate = 1;
    for (comm::SensorLink& link : st.links.link)
        link.tcpcon = 0;
    st.links.aktSensor = 0;

    recording::AttachSensorDisplays(st);
    WireMainWindow(st);
    config::WireSettingsPanels(st);
    WireProductParameters(st);
    WirePasswordPanels(st);
    recording::WireRecording(st);

    config::InitIpComboBox(st);
    InitPasswordPanel(st);

    st.file_name = st.proj_dir + QStringLiteral("/StartupFile.cfg");
    if (QFileInfo::exists(st.file_name))
        config::LoadConfigurationFileFromDisk(st);
    config::InitConfigurationPanel(st);

    // Idle recording menu: Start usable, Pause, Continue and Stop dimmed.
    st.menus->SetItemDimmed(Item::Start, false);
    for (Item item : {Item::Pause, Item::Continue, Item::Stop})
        st.menus->SetItemDimmed(item, true);
}

void ShowMainWindow(Station& st)
{
    QMainWindow* main = st.panels.mainpanel;
    main->menuBar()->setFixedHeight(kPageTop);
    for (QWidget* page : {st.panels.sens1234panel, st.panels.sens5678panel})
        page->move(0, kPageTop);
    st.panels.sens1234panel->show();
    st.panels.sens5678panel->hide();
    main->show();
    st.panels.sens1234panel->show();
    st.panels.sens1234panel->raise();
}

int WinMain(int argc, char** argv)
{
    qInstallMessageHandler(StartUpMessageHandler);
    QApplication application(argc, argv);
    // Closing the main window ends the program through its own close handling, after a running
    // recording has ended; Qt must not quit on its own when the last window goes.
    application.setQuitOnLastWindowClosed(false);
    g_uiStarted = true;
    qInstallMessageHandler(nullptr);

    QCoreApplication::setApplicationName(QStringLiteral("station"));
    // The resource files lie beside the program (links followed); the station's own files go
    // there too unless that folder is not writable, as for an installed copy.
    const QString applicationDirectory = QCoreApplication::applicationDirPath();
    platform::QtPopups popups;
    Station st(ProgramDirectory(applicationDirectory), applicationDirectory, popups);
    if (!st.LoadPanels())
        return -1;
    InitAll(st);
    ShowMainWindow(st);
    application.exec();
    return 0;
}

} // namespace app
