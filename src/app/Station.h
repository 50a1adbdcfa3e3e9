// The station: the one object that owns every piece of state the program holds once — the
// settings, the protocol buffers, the nine links, the recording session, the eight evaluation
// histories and the panels. Subsystems are functions over it. A test builds a fresh station
// with its own program directory.
#pragma once

#include "core/Frame.h"
#include "comm/LinkState.h"
#include "core/ConfigModel.h"
#include "core/Popups.h"
#include "platform/SerialRuntime.h"
#include "platform/TcpRuntime.h"
#include "core/DataFile.h"
#include "recording/RecordingSession.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QDialog;
class QMainWindow;
class QMenu;
class QMenuBar;
class QWidget;

namespace recording {
class GfHistory;
class SensorDisplay;
} // namespace recording

namespace app {

class MenuBar;

struct Panels {
    QMainWindow* mainpanel = nullptr;
    QWidget* sens1234panel = nullptr;
    QWidget* sens5678panel = nullptr;
    QDialog* sensconfpanel = nullptr;
    QDialog* prodparaconfpanel = nullptr;
    QDialog* outputpathconfpanel = nullptr;
    QDialog* recordconfpanel = nullptr;
    QDialog* comconfpanel = nullptr;
    QDialog* passwordpanel = nullptr;
    QDialog* changepwpanel = nullptr;
    QMenuBar* mainpanelmenubar = nullptr;
    // Each sensor's no-data indicators, on its sensor page and on the main window ([1..8]).
    std::array<QWidget*, 9> noDataSens{};
    std::array<QWidget*, 9> mainNoDataSens{};
};

class Station {
public:
    // `programDirectory` holds the station's own files (startup configuration, IP history,
    // password file, screenshots, serial port mapping); `resourceDirectory` the three resource
    // files (the program's directory in a normal run).
    Station(const QString& programDirectory, const QString& resourceDirectory, core::Popups& popups);
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // Registers the resource files and loads every panel; false when one is missing.
    bool LoadPanels();

    // The sensor page that shows sensor n (1-8).
    QWidget* SensorPage(int n) const;

    QString proj_dir;
    QString resourceDir;
    QString file_name; // the shared path buffer: every user fills it just before use
    core::Popups& popups;

    platform::SerialRuntime serial;
    platform::TcpRuntime tcp;

    config::ConfigModel config;
    comm::Protocol proto;
    comm::LinkState links;
    recording::RecordingSession rec;
    recording::DataFileSinks dataFiles;     // each sensor's data file during a recording
    std::vector<recording::GfHistory> hist; // [1..8]; [0] unused

    // Password state.
    QString passWord;
    QString passWordEnable;
    QString passWordFileName;

    // IP address history, most recent first.
    QStringList ipHistory;

    Panels panels;
    std::unique_ptr<MenuBar> menus;
    std::unique_ptr<recording::SensorDisplay> display; // the monitoring displays of the eight sensors

    // Local date and time of data lines and reports; tests inject a fixed clock.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

} // namespace app
