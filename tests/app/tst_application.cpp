// The program put together: start-up, the main window's menus and pages, the dialogs' close
// handling, the menus following a recording against simulated sensors, quitting, the windows
// beside the main window, and the program's exit code without its resource files.
#include "app/Application.h"
#include "core/Popups.h"
#include "io/SensorLink.h"
#include "sensor-sim/SensorSimulator.h"
#include "station/Recorder.h"
#include "station/SensorChannel.h"
#include "ui/ConnectionDialog.h"
#include "ui/Dialog.h"
#include "ui/MainPanel.h"
#include "ui/OutputFileDialog.h"
#include "ui/PasswordDialogs.h"
#include "ui/ProductParametersDialog.h"
#include "ui/RecordModeDialog.h"
#include "ui/ReviewWindow.h"
#include "ui/SensorDisplays.h"
#include "ui/SensorHealth.h"
#include "ui/SensorPage.h"
#include "ui/SensorSettingsDialog.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

using station::RecorderState;
using ui::Item;
using ui::Menu;

namespace {

// The program on a temporary program directory, its panels from the build's resource files,
// popups answered by the test.
struct Program {
    // Each Program has its own temporary directory, so whatever the program writes there
    // disappears with the test.
    QTemporaryDir dir;
    // ScriptedPopups records every popup and gives the answers the test set beforehand, so no
    // popup waits for a person.
    core::ScriptedPopups popups;
    std::unique_ptr<app::Application> app;

    bool Start()
    {
        if (!dir.isValid())
            return false;
        // STATION_RESOURCE_DIR comes from the build. The program directory is the temporary one,
        // so no startup file lies in it at first.
        app = std::make_unique<app::Application>(dir.path(), QStringLiteral(STATION_RESOURCE_DIR), popups);
        if (!app->LoadPanels())
            return false;
        // InitAll runs before ShowMainWindow, so the window appears with the settings already
        // applied.
        app->InitAll();
        app->ShowMainWindow();
        return true;
    }
    ui::MenuBar& menus() { return app->mainPanel().menus(); }
    // The item is chosen through the QAction the menu bar holds, as the operator's click would.
    void Choose(Item item) { menus().action(item)->trigger(); }
    QString Path(const QString& name) const { return dir.filePath(name); }
};

// Sensor 1 on a simulated TCP sensor, saving to the program directory, recording `mode`.
bool ConfigureOneSensor(Program& p, sim::SensorSimulator& sim, int mode, int count, const QString& id = {},
                        int interval = 0)
{
    sim::SensorConfig sensor;
    sensor.link = sim::Link::Tcp;
    sensor.id = id;
    // One simulated TCP sensor at 200 Hz; sim.start takes one configuration for each simulated
    // sensor.
    sensor.rateHz = 200;
    if (!sim.start({sensor}))
        return false;
    // The settings are written straight into the model, without going through the dialogs.
    config::ConfigModel& m = p.app->settings();
    config::SensorSettings& s = m.sensors[0];
    s.enableSensor = 1;
    s.sensorName = QStringLiteral("Line A");
    s.comProtocol = 1;
    s.ipAddress = QStringLiteral("127.0.0.1");
    // The simulator's port for its first sensor, read after start so the link goes to wherever it
    // actually listens.
    s.portNumber = QString::number(sim.tcpPort(0));
    s.sensSetValue = 50.0;
    s.sensTol = 5.0;
    m.output.saveData = 1;
    m.output.outputDirectory = p.dir.path();
    m.output.filenameAutomatically = 1;
    m.output.filenameManually = 0;
    m.output.saveDataChannel = {1, 0, 0, 0, 0, 1, 0, 0, 1};
    m.record.recordMode = int16_t(mode);
    m.record.recordInterval = uint16_t(interval);
    m.record.recordValues = uint16_t(count);
    return true;
}

bool WaitForState(station::Recorder& r, RecorderState state, int ms = 15000)
{
    // qWaitFor keeps the event loop running while it polls, so the recording moves on during the
    // wait. It returns false once `ms` has passed.
    return QTest::qWaitFor([&] { return r.state() == state; }, ms);
}

// What the popups showed, for a failure's message.
QByteArray Shown(const core::ScriptedPopups& popups)
{
    // Each popup is listed as kind|title|text, joined by " // ", for use in QVERIFY2's failure
    // message.
    QStringList all;
    for (const core::ScriptedPopups::Shown& s : popups.shown())
        all << s.kind + QLatin1Char('|') + s.title + QLatin1Char('|') + s.text;
    return all.join(QStringLiteral(" // ")).toUtf8();
}

QString PrepareProgramDir(const QTemporaryDir& dir, const QStringList& resources)
{
    const QString bin = QStringLiteral(STATION_BIN_DIR);
    QFile::copy(bin + QStringLiteral("/station"), dir.filePath(QStringLiteral("station")));
    // Only the names in `resources` are copied, so leaving one out makes the program start without
    // that file.
    for (const QString& name : resources)
        QFile::copy(bin + QLatin1Char('/') + name, dir.filePath(name));
    // The returned path is the copied program, so it runs from the temporary directory.
    return dir.filePath(QStringLiteral("station"));
}

const QStringList kResources = {QStringLiteral("TenvikV47.uir"), QStringLiteral("TenvikConfV47.uir"),
                                QStringLiteral("TenvikPWCtrlV47.uir")};

// These are the top-level menus the tests check for dimming.
constexpr std::array kMenus = {Menu::File,      Menu::Configuration, Menu::Password,
                               Menu::Recording, Menu::Print,         Menu::View};
} // namespace

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void firstStartMenuStates()
    {
        Program p;
        QVERIFY(p.Start());
        const ui::MenuBar& m = p.menus();
        for (Menu menu : kMenus)
            QVERIFY2(!m.MenuDimmed(menu), "every menu usable at a first start");
        QVERIFY(!m.Usable(Item::Lock));
        QVERIFY(!m.Usable(Item::Unlock));
        QVERIFY(m.Usable(Item::ChangePassword));
        QVERIFY(m.Usable(Item::Start));
        QVERIFY(!m.Usable(Item::Pause));
        QVERIFY(!m.Usable(Item::Continue));
        QVERIFY(!m.Usable(Item::Stop));
        QVERIFY(m.Usable(Item::LoadConfiguration));
        QVERIFY(m.Usable(Item::SensorSettings));
        // The actions themselves follow, so shortcuts cannot reach a dimmed item.
        QVERIFY(!m.action(Item::Stop)->isEnabled());
        QVERIFY(m.action(Item::Start)->isEnabled());
        QVERIFY(p.popups.shown().isEmpty());
    }

    void pagesSitBelowTheMenuBar()
    {
        Program p;
        QVERIFY(p.Start());
        QMainWindow* window = p.app->mainPanel().window();
        QVERIFY(window->isVisible());
        QVERIFY(p.app->page(0).widget()->isVisible());
        QVERIFY(!p.app->page(1).widget()->isVisible());
        for (int i : {0, 1}) {
            QCOMPARE(p.app->page(i).widget()->parentWidget(), static_cast<QWidget*>(window));
            // 22 is the menu bar's height, checked below, so both pages start right under it.
            QCOMPARE(p.app->page(i).widget()->pos(), QPoint(0, 22));
        }
        QCOMPARE(window->menuBar()->height(), 22);
    }

    void viewSwitching_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("page1");
        QTest::addColumn<bool>("page2");
        QTest::newRow("sensors 5-8") << int(Item::ViewSensors5to8) << false << true;
        QTest::newRow("sensors 1-4") << int(Item::ViewSensors1to4) << true << false;
        QTest::newRow("no sensor page") << int(Item::ViewNoSensorPage) << false << false;
    }

    void viewSwitching()
    {
        QFETCH(int, item);
        QFETCH(bool, page1);
        QFETCH(bool, page2);
        Program p;
        QVERIFY(p.Start());
        // Start from the other page so every row changes something.
        p.Choose(page1 ? Item::ViewSensors5to8 : Item::ViewSensors1to4);
        p.Choose(Item(item));
        QCOMPARE(p.app->page(0).widget()->isVisible(), page1);
        QCOMPARE(p.app->page(1).widget()->isVisible(), page2);
    }

    void dialogClose_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<bool>("byEscape");
        QTest::addColumn<bool>("reminds");
        // Seven dialogs are each closed both ways: the four settings dialogs remind the operator
        // to save, while the connection and the two password dialogs do not.
        for (bool esc : {false, true}) {
            for (const char* name :
                 {"sensconfpanel", "prodparaconfpanel", "outputpathconfpanel", "recordconfpanel"})
                QTest::addRow("%s %s", name, esc ? "Esc" : "close box") << name << esc << true;
            for (const char* name : {"comconfpanel", "passwordpanel", "changepwpanel"})
                QTest::addRow("%s %s", name, esc ? "Esc" : "close box") << name << esc << false;
        }
    }

    void dialogClose()
    {
        QFETCH(QString, panel);
        QFETCH(bool, byEscape);
        QFETCH(bool, reminds);
        Program p;
        QVERIFY(p.Start());
        QDialog* dialog = Dialog(*p.app, panel);
        QVERIFY(dialog);
        ui::InstallPopup(dialog);
        QVERIFY(dialog->isVisible());
        if (byEscape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
        QVERIFY(!dialog->isVisible());
        const QStringList expected =
            reminds ? QStringList{QStringLiteral("INFO!|") + QLatin1String(ui::kSaveReminder)}
                    : QStringList{};
        QCOMPARE(p.popups.messages(), expected);

        // Our own removal of a dialog is not the operator's close: no reminder.
        p.popups.clear();
        // The dialog is installed again so that it is visible before RemovePopup hides it.
        ui::InstallPopup(dialog);
        ui::RemovePopup(dialog);
        QVERIFY(!dialog->isVisible());
        QVERIFY(p.popups.shown().isEmpty());
    }

    // Closing the product parameters dialog closes the sensors' TCP links (our own close: nobody
    // is told "disconnected"); the other dialogs leave them open.
    void productParametersCloseClosesTheLinks()
    {
        Program p;
        QVERIFY(p.Start());
        sim::SensorSimulator sim;
        QVERIFY(ConfigureOneSensor(p, sim, 2, 0));
        station::SensorChannel& channel = p.app->recorder().channel(0);
        // TakeRunSettings comes before OpenLink, so the link uses the settings just written to the
        // model.
        channel.TakeRunSettings();
        io::SensorLink& link = channel.OpenLink();
        // Connecting is asynchronous: the event loop runs until the link reports it is open, for
        // up to 5 s.
        QVERIFY(QTest::qWaitFor([&] { return link.isOpen(); }, 5000));

        ui::InstallPopup(p.app->outputFile().dialog());
        // The output file dialog is closed first as a control case: its close must leave the link
        // open.
        p.app->outputFile().dialog()->close();
        QVERIFY(link.isOpen());
        // The spy is created only now, so it counts just what the product parameters close does.
        QSignalSpy lost(&link, &io::SensorLink::lost);
        ui::InstallPopup(p.app->productParameters().dialog());
        QTest::keyClick(p.app->productParameters().dialog(), Qt::Key_Escape);
        QVERIFY(!link.isOpen());
        QCOMPARE(lost.count(), 0);
        QCOMPARE(channel.status(), QString());
        // There are two reminders, one for each settings dialog closed.
        QCOMPARE(p.popups.messages(),
                 QStringList(2, QStringLiteral("INFO!|") + QLatin1String(ui::kSaveReminder)));
    }

    void connectionDialogCloseKeepsSensorSettings()
    {
        Program p;
        QVERIFY(p.Start());
        ui::InstallPopup(p.app->sensorSettings().dialog());
        ui::InstallPopup(p.app->connection().dialog());
        // The connection dialog is a child of the sensor settings dialog; closing the child must
        // neither hide its parent nor show any popup.
        p.app->connection().dialog()->close();
        QVERIFY(!p.app->connection().dialog()->isVisible());
        QVERIFY(p.app->sensorSettings().dialog()->isVisible());
        QVERIFY(p.popups.shown().isEmpty());
    }

    void dimmedItemCannotBeTriggered()
    {
        Program p;
        QVERIFY(p.Start());
        p.menus().SetMenuDimmed(Menu::Configuration, true);
        // activate is called directly on the action, as a shortcut would, and must not open the
        // dialog while its menu is dimmed.
        p.menus().action(Item::SensorSettings)->activate(QAction::Trigger);
        QVERIFY(!p.app->sensorSettings().dialog()->isVisible());
        // The publishing settings belong to the locked menu too.
        p.app->publishingAction()->trigger();
        // A publishing dialog that was never created counts as not shown.
        QVERIFY(!p.app->publishingDialog() || !p.app->publishingDialog()->dialog()->isVisible());
        p.menus().SetMenuDimmed(Menu::Configuration, false);
        p.Choose(Item::SensorSettings);
        QVERIFY(p.app->sensorSettings().dialog()->isVisible());
    }

    // The menus follow the recorder: Start dims what must wait, Pause offers Continue, Stop and
    // printing, the end of the recording brings back the menus as they were before Start.
    void menusFollowTheRecording()
    {
        Program p;
        QVERIFY(p.Start());
        sim::SensorSimulator sim;
        QVERIFY(ConfigureOneSensor(p, sim, 1, 0));
        // Dimmed before the start (a lock): stays dimmed after the recording.
        p.menus().SetMenuDimmed(Menu::File, true);
        station::Recorder& r = p.app->recorder();

        p.Choose(Item::Start);
        // Shown puts every popup's text into the failure message, so a refused start explains
        // itself.
        QVERIFY2(WaitForState(r, RecorderState::Recording), Shown(p.popups).constData());
        const ui::MenuBar& m = p.menus();
        for (Menu menu : {Menu::File, Menu::Configuration, Menu::Password, Menu::Print})
            QVERIFY(m.MenuDimmed(menu));
        QVERIFY(!m.MenuDimmed(Menu::Recording));
        QVERIFY(!m.Usable(Item::Start));
        QVERIFY(m.Usable(Item::Pause));
        QVERIFY(!m.Usable(Item::Continue));
        QVERIFY(m.Usable(Item::Stop));

        p.Choose(Item::Pause);
        QVERIFY(WaitForState(r, RecorderState::Paused));
        QVERIFY(!m.Usable(Item::Pause));
        QVERIFY(m.Usable(Item::Continue));
        QVERIFY(m.Usable(Item::Stop));
        QVERIFY(!m.MenuDimmed(Menu::Print));
        QVERIFY(m.MenuDimmed(Menu::Configuration));

        p.Choose(Item::Continue);
        QVERIFY(WaitForState(r, RecorderState::Recording));
        QVERIFY(m.Usable(Item::Pause));
        QVERIFY(!m.Usable(Item::Continue));
        QVERIFY(m.MenuDimmed(Menu::Print));

        p.Choose(Item::Stop);
        QVERIFY(WaitForState(r, RecorderState::Idle));
        QVERIFY(m.Usable(Item::Start));
        QVERIFY(!m.Usable(Item::Pause));
        QVERIFY(!m.Usable(Item::Continue));
        QVERIFY(!m.Usable(Item::Stop));
        QVERIFY(m.MenuDimmed(Menu::File));
        for (Menu menu : {Menu::Configuration, Menu::Password, Menu::Print})
            QVERIFY(!m.MenuDimmed(menu));
    }

    // A start refused before the recording (here: the operator declines the missing sensor)
    // brings the menus back at once.
    void refusedStartRestoresTheMenus()
    {
        Program p;
        QVERIFY(p.Start());
        sim::SensorSimulator sim;
        QVERIFY(ConfigureOneSensor(p, sim, 1, 0));
        p.app->settings().sensors[0].portNumber = QStringLiteral("1"); // nobody listens there
        // The question about the missing sensor is answered no, which should abort the start.
        p.popups.AnswerConfirm(false);
        p.Choose(Item::Start);
        QVERIFY(WaitForState(p.app->recorder(), RecorderState::Idle));
        QCOMPARE(p.popups.messages().last(), QStringLiteral("INFO!|Recording aborted."));
        for (Menu menu : kMenus)
            QVERIFY(!p.menus().MenuDimmed(menu));
        QVERIFY(p.menus().Usable(Item::Start));
        QVERIFY(!p.menus().Usable(Item::Stop));
        // The failed sensor's status still shows the connection failure after the menus come back.
        QCOMPARE(p.app->displays().status(0), QStringLiteral("CONNECTION FAILURE"));
    }

    // A counted recording through the whole program: readings reach the data file, the page's
    // displays, the link's counters and the health window; the menus return when it ends.
    void countedRecordingReachesEveryOutput()
    {
        Program p;
        QVERIFY(p.Start());
        sim::SensorSimulator sim;
        // A reply takes its time over TCP: the shortest interval that waits for it is 1 s.
        QVERIFY(ConfigureOneSensor(p, sim, 0, 2, QStringLiteral("SIM A"), 1));
        p.Choose(Item::Start);
        QVERIFY(WaitForState(p.app->recorder(), RecorderState::Recording));
        // Recording is awaited first and then Idle: a counted recording ends by itself after its
        // values.
        QVERIFY(WaitForState(p.app->recorder(), RecorderState::Idle));
        QCOMPARE(p.app->displays().status(0), QStringLiteral("SIM A"));

        // The data file is named after the sensor name with a leading underscore. If it is
        // missing, the failure message lists the directory.
        QFile data(p.Path(QStringLiteral("_Line A.dat")));
        QVERIFY2(data.open(QIODevice::ReadOnly),
                 qPrintable(QDir(p.dir.path()).entryList().join(QLatin1Char(' '))));
        const QList<QByteArray> lines = data.readAll().split('\n');
        // A reading line is one longer than 10 characters with '-' at offsets 2 and 5; lines of
        // any other shape are not counted.
        const int readings = int(std::count_if(lines.begin(), lines.end(), [](const QByteArray& l) {
            return l.size() > 10 && l.at(2) == '-' && l.at(5) == '-';
        }));
        QCOMPARE(readings, 2);
        // Display updates are flushed first, so the page's GF field is read after them.
        p.app->displays().flush();
        QVERIFY(!p.app->page(0).block(0).gf->text().isEmpty());
        QVERIFY(p.menus().Usable(Item::Start));

        const io::SensorLink* link = p.app->recorder().channel(0).link();
        QVERIFY(link);
        QCOMPARE(link->counters().framesReceived, quint64(3)); // the identification and two replies
        p.app->ShowSensorHealth();
        QVERIFY(p.app->healthWindow());
        QVERIFY(p.app->healthWindow()->isVisible());
        QCOMPARE(p.app->healthWindow()->accessibleName(), QStringLiteral("Sensor health"));

        // The file just written opens in the review window with the band of its sensor.
        p.popups.AnswerFile(data.fileName());
        p.app->ReviewDataFile();
        QVERIFY(p.app->reviewWindow());
        QVERIFY(p.app->reviewWindow()->isVisible());
        QVERIFY(p.app->reviewWindow()->band().has_value());
        // The band matches the 50.0 and 5.0 that ConfigureOneSensor set for the first sensor.
        QCOMPARE(p.app->reviewWindow()->band()->setValue, 50.0);
        QCOMPARE(p.app->reviewWindow()->band()->tolerance, 5.0);
    }

    // A set value typed on the sensor page (not fixed) is the band the readings are judged by.
    void bandTypedOnThePageJudgesTheReadings()
    {
        Program p;
        QVERIFY(p.Start());
        config::SensorSettings& s = p.app->settings().sensors[2];
        s.enableSensor = 1;
        s.sensSetValue = 10.0;
        s.sensTol = 1.0;
        // These calls put the configured values into the page fields, as InitConfigurationPanel
        // would.
        p.app->sensorSettings().SetvalueSensors();
        p.app->sensorSettings().TolSensors();
        station::SensorChannel& channel = p.app->recorder().channel(2);
        QCOMPARE(channel.setValue(), 10.0);
        p.app->displays().showSetValue(2, 20.0);
        QCOMPARE(channel.setValue(), 20.0);
        // 20.5 lies within 20 ± 1 but far outside the configured 10 ± 1, so the channel is shown
        // to judge by the band typed on the page.
        QCOMPARE(channel.Evaluate(20.5).gfInTolerance, true);
        QCOMPARE(s.sensSetValue, 10.0); // the configuration keeps its own value
    }

    // Closing the main window while the sensors are being connected ends the start and then the
    // program, without a further question.
    void closingWhileConnectingQuits()
    {
        Program p;
        QVERIFY(p.Start());
        sim::SensorSimulator sim;
        QVERIFY(ConfigureOneSensor(p, sim, 1, 0));
        p.app->settings().sensors[0].ipAddress = QStringLiteral("127.0.0.1");
        station::Recorder& r = p.app->recorder();
        QObject::connect(&r, &station::Recorder::stateChanged, &r, [&](RecorderState s) {
            // The close is posted through a zero timer, so it runs from the event loop rather than
            // inside the state signal.
            if (s == RecorderState::Connecting)
                QTimer::singleShot(0, p.app->mainPanel().window(),
                                   [&] { p.app->mainPanel().window()->close(); });
        });
        // Start is chosen from inside exec(), so the connecting, the close and the quit all happen
        // in the running event loop.
        QTimer::singleShot(0, [&] { p.Choose(Item::Start); });
        QTimer guard;
        guard.setSingleShot(true);
        // exec returns 99 only if the guard fires; 0 means the program quit by itself.
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(15000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(r.state(), RecorderState::Idle);
        QVERIFY2(p.popups.shown().isEmpty(), Shown(p.popups).constData());
    }

    void closingMainWindowQuits()
    {
        Program p;
        QVERIFY(p.Start());
        QTimer::singleShot(0, p.app->mainPanel().window(), [&p] { p.app->mainPanel().window()->close(); });
        // A close that did not quit would hang here: the guard ends the loop with a distinct code.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(10000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(p.app->recorder().state(), RecorderState::Idle);
    }

    void missingResourceFileExitsWithMinusOne_data()
    {
        QTest::addColumn<QString>("missing");
        // There is one row per resource file, each run with that file left out.
        for (const QString& name : kResources)
            QTest::newRow(qPrintable(name)) << name;
    }

    void missingResourceFileExitsWithMinusOne()
    {
        QFETCH(QString, missing);
        QTemporaryDir dir;
        QStringList present = kResources;
        present.removeAll(missing);
        const QString program = PrepareProgramDir(dir, present);
        QProcess process;
        // The built program runs as a separate process, because a missing resource ends the whole
        // program.
        process.start(program, {});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // 255 is -1 as it reads through an eight-bit process exit status.
        QCOMPARE(process.exitCode(), 255);
    }

    void programStaysUpWithAllResources()
    {
        QTemporaryDir dir;
        const QString program = PrepareProgramDir(dir, kResources);
        QProcess process;
        process.start(program, {});
        QVERIFY(process.waitForStarted());
        // Still running after a while: it waits for the main window to be closed.
        QVERIFY(!process.waitForFinished(3000));
        // The program would otherwise go on waiting for its main window to be closed, so it is
        // killed.
        process.kill();
        process.waitForFinished();
    }

private:
    // Maps the panel names used in the data rows to the program's dialogs. An unknown name gives
    // nullptr, which fails QVERIFY(dialog).
    static QDialog* Dialog(app::Application& a, const QString& panel)
    {
        if (panel == QLatin1String("sensconfpanel"))
            return a.sensorSettings().dialog();
        if (panel == QLatin1String("prodparaconfpanel"))
            return a.productParameters().dialog();
        if (panel == QLatin1String("outputpathconfpanel"))
            return a.outputFile().dialog();
        if (panel == QLatin1String("recordconfpanel"))
            return a.recordMode().dialog();
        if (panel == QLatin1String("comconfpanel"))
            return a.connection().dialog();
        if (panel == QLatin1String("passwordpanel"))
            return a.password().entryDialog();
        if (panel == QLatin1String("changepwpanel"))
            return a.password().changeDialog();
        return nullptr;
    }
};

// QTEST_MAIN creates the application object that the widgets and the QCoreApplication::exec calls
// here need.
QTEST_MAIN(TestApplication)
#include "tst_application.moc"
