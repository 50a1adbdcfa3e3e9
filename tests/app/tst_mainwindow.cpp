// Start-up, the main window's menus and pages, the dialogs' close handling and quitting.
#include "app/MainWindow.h"
#include "app/Menus.h"
#include "app/StartUp.h"
#include "app/Station.h"
#include "comm/SensorLinks.h"
#include "support/DialogDriver.h"
#include "support/StationFixture.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

using app::Item;
using app::Menu;

// Each private slot is one Qt Test case. A slot whose name ends in _data fills a table of rows,
// and the slot of the same name without the suffix runs once per row. Each case builds its own
// StationFixture or temporary directory, so no window state carries over between cases.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void firstStartMenuStates();
    void pagesSitBelowTheMenuBar();
    void viewSwitching_data();
    void viewSwitching();
    void dialogClose_data();
    void dialogClose();
    void reminderShowsOverTheDialog_data();
    void reminderShowsOverTheDialog();
    void connectionDialogCloseKeepsSensorSettings();
    void dimmedItemCannotBeTriggered();
    void closingMainWindowQuits();
    void missingResourceFileExitsWithMinusOne_data();
    void missingResourceFileExitsWithMinusOne();
    void programStaysUpWithAllResources();
};

// On a first start all six menus are usable and Lock and Unlock are dimmed. Of the recording items
// only Start can be chosen, and start-up must raise no message.
void TestMainWindow::firstStartMenuStates()
{
    StationFixture f;
    QVERIFY(f.Start());
    const app::MenuBar& m = *f.st().menus;
    for (Menu menu :
         {Menu::File, Menu::Configuration, Menu::Password, Menu::Recording, Menu::Print, Menu::View})
        QVERIFY2(!m.MenuDimmed(menu), "every menu usable at a first start");
    // Lock and Unlock stay dimmed at a first start; tst_password shows that only a protected start
    // makes them usable.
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
    QVERIFY(!m.Action(Item::Stop)->isEnabled());
    QVERIFY(m.Action(Item::Start)->isEnabled());
    // A first start with no password file and default settings must show no message at all.
    QVERIFY(f.popups.shown().isEmpty());
}

// Both sensor pages are children of the main panel placed at y = 22, the same as the menu bar's
// height. A page's top edge therefore meets the bar's bottom edge and nothing hides under the bar.
// Sensors 1–4 is the page shown after start-up.
void TestMainWindow::pagesSitBelowTheMenuBar()
{
    StationFixture f;
    QVERIFY(f.Start());
    // A child widget only reports isVisible() once its top-level window is shown, so the window is
    // shown before the checks.
    app::ShowMainWindow(f.st());
    const app::Panels& p = f.st().panels;
    QVERIFY(p.mainpanel->isVisible());
    QVERIFY(p.sens1234panel->isVisible());
    QVERIFY(!p.sens5678panel->isVisible());
    for (QWidget* page : {p.sens1234panel, p.sens5678panel}) {
        QCOMPARE(page->parentWidget(), static_cast<QWidget*>(p.mainpanel));
        QCOMPARE(page->pos(), QPoint(0, 22));
    }
    QCOMPARE(p.mainpanelmenubar->height(), 22);
}

// Each row names the View item to trigger and the expected visibility of the sensors 1–4 page and
// the sensors 5–8 page. The item travels as an int and is cast back to Item when fetched.
void TestMainWindow::viewSwitching_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("page1");
    QTest::addColumn<bool>("page2");
    QTest::newRow("sensors 5-8") << int(Item::ViewSensors5to8) << false << true;
    QTest::newRow("sensors 1-4") << int(Item::ViewSensors1to4) << true << false;
    // Choosing no sensor page hides both pages.
    QTest::newRow("no sensor page") << int(Item::ViewNoSensorPage) << false << false;
}

void TestMainWindow::viewSwitching()
{
    QFETCH(int, item);
    QFETCH(bool, page1);
    QFETCH(bool, page2);
    StationFixture f;
    QVERIFY(f.Start());
    app::ShowMainWindow(f.st());
    // Start from the other page so every row changes something.
    f.st().menus->Action(page1 ? Item::ViewSensors5to8 : Item::ViewSensors1to4)->trigger();
    // Item(item) turns the row's int back into the menu item whose action is fired.
    f.st().menus->Action(Item(item))->trigger();
    QCOMPARE(f.st().panels.sens1234panel->isVisible(), page1);
    QCOMPARE(f.st().panels.sens5678panel->isVisible(), page2);
}

// Seven dialogs, each closed once through its close box and once with Esc, give 14 rows named like
// "recordconfpanel Esc". The four configuration dialogs must show the save reminder when the
// operator closes them; the connection and password dialogs must not.
void TestMainWindow::dialogClose_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("byEscape");
    QTest::addColumn<bool>("reminds");
    const char* reminding[] = {"sensconfpanel", "prodparaconfpanel", "outputpathconfpanel",
                               "recordconfpanel"};
    const char* silent[] = {"comconfpanel", "passwordpanel", "changepwpanel"};
    for (bool esc : {false, true}) {
        for (const char* name : reminding)
            QTest::addRow("%s %s", name, esc ? "Esc" : "close box") << name << esc << true;
        for (const char* name : silent)
            QTest::addRow("%s %s", name, esc ? "Esc" : "close box") << name << esc << false;
    }
}

void TestMainWindow::dialogClose()
{
    QFETCH(QString, panel);
    QFETCH(bool, byEscape);
    QFETCH(bool, reminds);
    StationFixture f;
    QVERIFY(f.Start());
    app::ShowMainWindow(f.st());
    // The dialog is found by object name among the main panel's descendants, so the row names must
    // match the panels' object names.
    auto* dialog = f.st().panels.mainpanel->findChild<QDialog*>(panel);
    QVERIFY(dialog);
    // InstallPopup is what brings the dialog up; the next check confirms it.
    app::InstallPopup(dialog);
    QVERIFY(dialog->isVisible());
    if (byEscape)
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        dialog->close();
    QVERIFY(!dialog->isVisible());
    // Messages are recorded as title and text joined by '|'. A reminder therefore reads "INFO!|"
    // followed by kSaveReminder, and a silent dialog must leave the list empty.
    const QStringList expected =
        reminds ? QStringList{QStringLiteral("INFO!|") + QLatin1String(app::kSaveReminder)} : QStringList{};
    QCOMPARE(f.popups.messages(), expected);

    // Our own removal of a dialog is not the operator's close: no reminder.
    f.popups.clear();
    // The same dialog is brought up again and then taken down with RemovePopup, which must not
    // count as an operator's close.
    app::InstallPopup(dialog);
    app::RemovePopup(dialog);
    QVERIFY(!dialog->isVisible());
    QVERIFY(f.popups.shown().isEmpty());
}

// Only the four reminding dialogs make rows here, each with both ways of closing.
void TestMainWindow::reminderShowsOverTheDialog_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("byEscape");
    for (bool esc : {false, true})
        for (const char* name :
             {"sensconfpanel", "prodparaconfpanel", "outputpathconfpanel", "recordconfpanel"})
            QTest::addRow("%s %s", name, esc ? "Esc" : "close box") << name << esc;
}

// With the real message box: the reminder comes while the dialog is still up, and the dialog goes
// when it is answered. The product parameters dialog has closed the TCP links before.
void TestMainWindow::reminderShowsOverTheDialog()
{
    QFETCH(QString, panel);
    QFETCH(bool, byEscape);
    StationFixture f;
    // With realDialogs the reminder comes up as a real QMessageBox, which the driver below must
    // find and answer.
    f.realDialogs = true;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    app::ShowMainWindow(st);
    auto* dialog = st.panels.mainpanel->findChild<QDialog*>(panel);
    QVERIFY(dialog);

    // A local listening server gives sensor 3 something to connect to. listen() with no port picks
    // a free one, which serverPort() reads back.
    QTcpServer sensor;
    QVERIFY(sensor.listen(QHostAddress::LocalHost));
    st.links.aktSensor = 3;
    st.links.sensor[3].ipBuf = QStringLiteral("127.0.0.1");
    st.links.sensor[3].portNum = sensor.serverPort();
    comm::InitTCP_IP(st);
    // A tcpcon of 1 marks the link as open before any close, so the value caught in the callback
    // shows whether closing the dialog changed it.
    QCOMPARE(st.links.link[3].tcpcon, int16_t(1));

    app::InstallPopup(dialog);
    bool dialogUp = false;
    int linkOpen = -1;
    DialogDriver driver;
    // The callback runs while the reminder box is up. It records whether the dialog is still
    // visible and the link's state at that moment, then presses Ok to answer the box.
    driver.Then([&](QWidget* box) {
        dialogUp = dialog->isVisible();
        linkOpen = st.links.link[3].tcpcon;
        PressButton(box, QMessageBox::Ok);
    });
    if (byEscape)
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        dialog->close();
    // seen() lists each box the driver met, as class, title and text joined by '|'. The single
    // expected entry means exactly one box, the reminder, came up.
    QCOMPARE(driver.seen().join("//"),
             QStringLiteral("QMessageBox|INFO!|") + QLatin1String(app::kSaveReminder));
    QVERIFY2(dialogUp, "the reminder shows over the dialog");
    QVERIFY(!dialog->isVisible());
    // Only the product parameters dialog has the link closed (0) by the time its reminder shows;
    // every other dialog leaves it open (1).
    QCOMPARE(linkOpen, panel == QLatin1String("prodparaconfpanel") ? 0 : 1);
}

// The connection dialog opened over sensor settings is closed. Only that dialog goes, and no
// reminder appears even though sensor settings is a reminding dialog.
void TestMainWindow::connectionDialogCloseKeepsSensorSettings()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::ShowMainWindow(f.st());
    app::InstallPopup(f.st().panels.sensconfpanel);
    app::InstallPopup(f.st().panels.comconfpanel);
    f.st().panels.comconfpanel->close();
    QVERIFY(!f.st().panels.comconfpanel->isVisible());
    QVERIFY(f.st().panels.sensconfpanel->isVisible());
    QVERIFY(f.popups.shown().isEmpty());
}

void TestMainWindow::dimmedItemCannotBeTriggered()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::ShowMainWindow(f.st());
    // With Configuration dimmed, activating the Sensor settings action directly, as a shortcut
    // would, must not open the dialog. Undimming makes the same action open it.
    f.st().menus->SetMenuDimmed(Menu::Configuration, true);
    f.st().menus->Action(Item::SensorSettings)->activate(QAction::Trigger);
    QVERIFY(!f.st().panels.sensconfpanel->isVisible());
    f.st().menus->SetMenuDimmed(Menu::Configuration, false);
    f.st().menus->Action(Item::SensorSettings)->trigger();
    QVERIFY(f.st().panels.sensconfpanel->isVisible());
}

void TestMainWindow::closingMainWindowQuits()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::ShowMainWindow(f.st());
    // The zero timer queues the close, so it runs only once exec() below has started the event
    // loop.
    QTimer::singleShot(0, f.st().panels.mainpanel, [&f] { f.st().panels.mainpanel->close(); });
    // A close that did not quit would hang here: the guard ends the loop with a distinct code.
    QTimer guard;
    // The guard runs once, ten seconds after start, and exits with 99 so a missed quit fails the
    // comparison instead of blocking.
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    // A quit caused by the close makes exec() return 0. After it, recordPoll must read 0.
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(f.st().rec.recordPoll, uint16_t(0));
}

namespace {
// A program directory holding a copy of the program and the named resource files.
QString PrepareProgramDir(const QTemporaryDir& dir, const QStringList& resources)
{
    // STATION_BIN_DIR is set by the build and holds the built program and its resource files.
    // Copying into a fresh temporary directory lets a case leave any file out.
    const QString bin = QStringLiteral(STATION_BIN_DIR);
    QFile::copy(bin + QStringLiteral("/station"), dir.filePath(QStringLiteral("station")));
    for (const QString& name : resources)
        QFile::copy(bin + QLatin1Char('/') + name, dir.filePath(name));
    return dir.filePath(QStringLiteral("station"));
}

// The three resource files the program loads at start. Each case below leaves out one or none.
const QStringList kResources = {QStringLiteral("TenvikV47.uir"), QStringLiteral("TenvikConfV47.uir"),
                                QStringLiteral("TenvikPWCtrlV47.uir")};
} // namespace

// One row per resource file, named after it.
void TestMainWindow::missingResourceFileExitsWithMinusOne_data()
{
    QTest::addColumn<QString>("missing");
    for (const QString& name : kResources)
        QTest::newRow(qPrintable(name)) << name;
}

void TestMainWindow::missingResourceFileExitsWithMinusOne()
{
    QFETCH(QString, missing);
    QTemporaryDir dir;
    QStringList present = kResources;
    // Every resource except the row's one is copied next to the program.
    present.removeAll(missing);
    const QString program = PrepareProgramDir(dir, present);
    QProcess process;
    process.start(program, {});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // An exit code of -1 reaches the parent as 255, because only the low eight bits of the exit
    // status are passed on. NormalExit rules out a crash or a kill.
    QCOMPARE(process.exitCode(), 255);
}

void TestMainWindow::programStaysUpWithAllResources()
{
    QTemporaryDir dir;
    const QString program = PrepareProgramDir(dir, kResources);
    QProcess process;
    process.start(program, {});
    QVERIFY(process.waitForStarted());
    // Still running after a while: it waits for the main window to be closed.
    QVERIFY(!process.waitForFinished(3000));
    // kill() and the wait after it end the child and reap it before the temporary directory is
    // removed.
    process.kill();
    process.waitForFinished();
}

// QTEST_MAIN supplies main(), which creates the application object the widgets need and runs every
// test slot. The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
