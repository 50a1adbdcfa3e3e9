// The connection dialog driven offscreen: opening for a sensor, the protocol switch, a trial
// against the sensor simulator over TCP and over a pseudo-terminal, Accept for the sensor named
// in the title, the help texts, and the address history behind the address field.
#include "PanelDriver.h"
#include "app/ControlNames.h"
#include "comm/ConnectionDialog.h"
#include "config/IpHistory.h"
#include "core/IpHistoryFile.h"
#include "config/SettingsPanels.h"
#include "sensor-sim/SensorSimulator.h"
#include "support/StationFixture.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimer>

using namespace drive;

namespace {

// Looks up a control on the connection dialog by name. The default QWidget type is enough for
// visibility checks.
template <class T = QWidget> T* Conf(app::Station& st, const char* name)
{
    return Ctrl<T>(st.panels.comconfpanel, QLatin1String(name));
}

// One history-file record: the UTF-8 text, NUL padding up to kIpHistoryRecordBytes, then CR LF.
// Ten records make 1020 bytes below, so each record is 102 bytes and the padded field is 100.
QByteArray Record(const QString& text)
{
    QByteArray r = text.toUtf8();
    r.append(config::kIpHistoryRecordBytes - r.size(), '\0');
    return r + "\r\n";
}

// Returns a marker text instead of empty bytes when the file cannot be opened.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The combo box's item texts in row order, for comparing with the station's history list.
QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Clicks sensor n's connection button on the sensor settings panel. This opens the dialog titled
// "SENSOR n".
void OpenFor(app::Station& st, int n)
{
    Ctrl<QPushButton>(st.panels.sensconfpanel, names::N(names::cfgConnectionSens, n))->click();
}

// Selects the COM port entry whose number is `port`.
void ChoosePort(app::Station& st, int port)
{
    auto* box = Conf<QComboBox>(st, names::confComPort);
    // findData gives the row whose item data equals the port number. If no row matches it returns
    // -1, Choose's loop then does not run, and the first entry stays picked.
    Choose(box, box->findData(port));
}

// Port 4 is the COM number the serial trial picks with ChoosePort(st, 4), reached through the
// ports file that the simulator writes.
sim::SensorConfig Sensor(sim::Link link, const QString& id, sim::Fault fault = sim::Fault::None)
{
    sim::SensorConfig c;
    c.link = link;
    c.id = id;
    c.fault = fault;
    c.com = 4;
    return c;
}

} // namespace

class TestConnectionDialog : public QObject {
    Q_OBJECT
private slots:
    void opensForTheSensorWithLastEntries();
    void protocolSwitch();
    void comPortsShowTheirDevices();
    void trial_data();
    void trial();
    void acceptTouchesOnlyTheTitledSensor_data();
    void acceptTouchesOnlyTheTitledSensor();
    void acceptWithUnknownTitleAssignsNothing();
    void helpTexts_data();
    void helpTexts();
    void historyFileAfterCommits();
    void typedAddressIsTakenAsTyped();
    void historyLoadedAtStartUp();
};

void TestConnectionDialog::opensForTheSensorWithLastEntries()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    // All eight sensors are enabled and the panels refreshed before any connection button is
    // clicked.
    for (config::SensorSettings& s : st.config.sensors)
        s.enableSensor = 1;
    config::InitConfigurationPanel(st);
    QDialog* dialog = st.panels.comconfpanel;

    OpenFor(st, 1);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("SENSOR 1"));
    // Row 1 of the protocol selector is TCP/IP, as protocolSwitch shows by the fields that appear.
    Choose(Conf<QComboBox>(st, names::confProtocol), 1);
    // The address is typed into the combo box's own text field, and Enter commits it.
    Type(Conf<QComboBox>(st, names::confIpAddress)->lineEdit(), QStringLiteral("192.168.7.1"));
    Type(Conf<QLineEdit>(st, names::confPortNumber), QStringLiteral("4001"));
    dialog->reject(); // the close box
    QVERIFY(!dialog->isVisible());
    QVERIFY(f.popups.messages().isEmpty());

    // Sensor 2 has other settings, but the dialog shows what was entered last.
    st.config.sensors[1].comProtocol = 0;
    OpenFor(st, 2);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("SENSOR 2"));
    QCOMPARE(Conf<QComboBox>(st, names::confProtocol)->currentIndex(), 1);
    QCOMPARE(Conf<QComboBox>(st, names::confIpAddress)->currentText(), QStringLiteral("192.168.7.1"));
    QCOMPARE(Conf<QLineEdit>(st, names::confPortNumber)->text(), QStringLiteral("4001"));
    // Nothing was assigned by closing.
    QCOMPARE(st.config.sensors[0].comProtocol, int16_t(0));
    QCOMPARE(st.config.sensors[0].ipAddress, QString());
    dialog->reject();
}

// Each protocol choice is copied into st.links.comprotocol and swaps the serial fields (port, baud
// rate) for the TCP fields (address, port number).
void TestConnectionDialog::protocolSwitch()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    auto* protocol = Conf<QComboBox>(st, names::confProtocol);
    auto serialShown = [&] {
        return !Conf(st, names::confComPort)->isHidden() && !Conf(st, names::confBaudRate)->isHidden();
    };
    auto tcpShown = [&] {
        return !Conf(st, names::confIpAddress)->isHidden() && !Conf(st, names::confPortNumber)->isHidden();
    };
    auto tcpHidden = [&] {
        return Conf(st, names::confIpAddress)->isHidden() && Conf(st, names::confPortNumber)->isHidden();
    };
    QCOMPARE(protocol->currentIndex(), 0);
    QVERIFY(serialShown() && tcpHidden());
    Choose(protocol, 1);
    QCOMPARE(st.links.comprotocol, int16_t(1));
    QVERIFY(tcpShown());
    QVERIFY(Conf(st, names::confComPort)->isHidden() && Conf(st, names::confBaudRate)->isHidden());
    Choose(protocol, 0);
    QCOMPARE(st.links.comprotocol, int16_t(0));
    QVERIFY(serialShown() && tcpHidden());
}

void TestConnectionDialog::comPortsShowTheirDevices()
{
    StationFixture f;
    // The ports file is written before Start, so the mapping is read at start-up.
    QFile ports(f.Path(QStringLiteral("SerialPorts.ini")));
    QVERIFY(ports.open(QIODevice::WriteOnly));
    ports.write("[Serial Ports]\r\nCOM3 = /dev/ttyUSB0\r\n");
    ports.close();
    QVERIFY(f.Start());
    app::Station& st = f.st();
    OpenFor(st, 1);
    auto* box = Conf<QComboBox>(st, names::confComPort);
    // At least 16 entries. Entry i holds port i + 1 as its data, and its text starts with "COMn "
    // and contains that port's device path.
    QVERIFY(box->count() >= 16);
    for (int i = 0; i < box->count(); ++i) {
        const int port = box->itemData(i).toInt();
        QCOMPARE(port, i + 1);
        QVERIFY2(box->itemText(i).startsWith(QStringLiteral("COM%1 ").arg(port)),
                 qPrintable(box->itemText(i)));
        QVERIFY2(box->itemText(i).contains(st.serial.DevicePath(port)), qPrintable(box->itemText(i)));
    }
    // Row 2 is COM3, the port mapped in the file above.
    QVERIFY(box->itemText(2).contains(QStringLiteral("/dev/ttyUSB0")));
    QCOMPARE(box->currentData().toInt(), 1); // the working copy at start-up
    QCOMPARE(Conf<QComboBox>(st, names::confBaudRate)->currentIndex(), 1);
}

void TestConnectionDialog::trial_data()
{
    // A status of the sensor's id means the trial got an answer. "TIMEOUT" covers a silent sensor
    // and a port number past 65535 (70000).
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("portText"); // TCP: %1 is the simulator's port
    QTest::addColumn<QString>("status");
    const QString id = QStringLiteral("GAUGE 12 V3.0");
    QTest::newRow("tcp") << true << false << "%1" << id;
    // Blanks, a plus sign and trailing letters around the number still reach the simulator's port.
    QTest::newRow("tcp, port text with blanks, sign and tail") << true << false << "  +%1x" << id;
    QTest::newRow("tcp, silent") << true << true << "%1"
                                 << "TIMEOUT";
    QTest::newRow("tcp, port out of range") << true << false << "70000"
                                            << "TIMEOUT";
    QTest::newRow("pty") << false << false << "" << id;
    QTest::newRow("pty, silent") << false << true << ""
                                 << "TIMEOUT";
}

void TestConnectionDialog::trial()
{
    QFETCH(bool, tcp);
    QFETCH(bool, silent);
    QFETCH(QString, portText);
    QFETCH(QString, status);
    // The simulator starts first so its ports file can be placed in the fixture's directory before
    // the station starts.
    sim::SensorSimulator sensors;
    QVERIFY2(sensors.start({Sensor(tcp ? sim::Link::Tcp : sim::Link::Pty, QStringLiteral("GAUGE 12 V3.0"),
                                   silent ? sim::Fault::Silent : sim::Fault::None)}),
             qPrintable(sensors.errorString()));
    StationFixture f;
    QVERIFY(sensors.writePortsFile(f.Path(QStringLiteral("SerialPorts.ini"))));
    QVERIFY(f.Start());
    app::Station& st = f.st();
    const config::ConfigModel before = st.config;

    OpenFor(st, 3);
    if (tcp) {
        Choose(Conf<QComboBox>(st, names::confProtocol), 1);
        Type(Conf<QComboBox>(st, names::confIpAddress)->lineEdit(), QStringLiteral("127.0.0.1"));
        Type(Conf<QLineEdit>(st, names::confPortNumber),
             portText.contains(QLatin1String("%1")) ? portText.arg(sensors.tcpPort(0)) : portText);
    } else {
        // COM 4 is the port given to the simulated sensor by Sensor().
        ChoosePort(st, 4);
        Choose(Conf<QComboBox>(st, names::confBaudRate), 1);
    }

    // While the trial waits, the Try button is dimmed and the status says "TRY".
    auto* tryButton = Conf<QPushButton>(st, names::confTry);
    auto* statusField = Conf<QLineEdit>(st, names::confStatus);
    bool dimmedDuring = false;
    QString statusDuring;
    // The timer fires only if click() runs the event loop while the trial waits. It records the
    // button and status at that moment.
    QTimer::singleShot(50, statusField, [&] {
        dimmedDuring = !tryButton->isEnabled();
        statusDuring = statusField->text();
    });
    QElapsedTimer clock;
    clock.start();
    tryButton->click();
    // Taking more than 50 ms shows that click() did not return before the timer's turn.
    QVERIFY2(clock.elapsed() > 50, "the trial pumps events while it waits");
    QVERIFY(dimmedDuring);
    QCOMPARE(statusDuring, QStringLiteral("TRY"));
    QCOMPARE(statusField->text(), status);
    QVERIFY(tryButton->isEnabled());
    // After the trial, aktSensor is back at 0.
    QCOMPARE(st.links.aktSensor, 0);
    QCOMPARE(st.links.link[0].tcpcon, int16_t(0)); // the trial's conversation is closed again
    // On a successful TCP trial, links.portNum holds the parsed port. It matches the simulator's
    // port also for the padded "  +%1x" text.
    if (tcp && status != QLatin1String("TIMEOUT"))
        QCOMPARE(st.links.portNum, long(sensors.tcpPort(0)));
    // A trial changes no sensor setting.
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(st.config.sensors[size_t(i)].comProtocol, before.sensors[size_t(i)].comProtocol);
        QCOMPARE(st.config.sensors[size_t(i)].ipAddress, before.sensors[size_t(i)].ipAddress);
        QCOMPARE(st.config.sensors[size_t(i)].portNumber, before.sensors[size_t(i)].portNumber);
    }
    // The dialog stays open after a trial.
    QVERIFY(st.panels.comconfpanel->isVisible());
}

void TestConnectionDialog::acceptTouchesOnlyTheTitledSensor_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::newRow("TCP/IP") << true;
    QTest::newRow("RS232") << false;
}

void TestConnectionDialog::acceptTouchesOnlyTheTitledSensor()
{
    QFETCH(bool, tcp);
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    for (int i = 0; i < 8; ++i) {
        config::SensorSettings& s = st.config.sensors[size_t(i)];
        s.enableSensor = 1;
        // Every sensor starts on the opposite protocol to the one picked in the dialog, so sensor
        // 5's change is visible.
        s.comProtocol = int16_t(tcp ? 0 : 1);
        // Each sensor gets a distinct port and address, so a value copied onto the wrong sensor
        // would fail the comparison below.
        s.comPort = uint16_t(i + 1);
        s.baudRate = 2;
        s.ipAddress = QStringLiteral("10.0.0.%1").arg(i + 1);
    }
    config::InitConfigurationPanel(st);
    const config::ConfigModel before = st.config;

    OpenFor(st, 5);
    if (tcp) {
        Choose(Conf<QComboBox>(st, names::confProtocol), 1);
        Type(Conf<QComboBox>(st, names::confIpAddress)->lineEdit(), QStringLiteral("gauge5.local"));
        Type(Conf<QLineEdit>(st, names::confPortNumber), QStringLiteral("4005"));
    } else {
        Choose(Conf<QComboBox>(st, names::confProtocol), 0);
        ChoosePort(st, 11);
        // Baud row 4 appears on the settings panel as "115200".
        Choose(Conf<QComboBox>(st, names::confBaudRate), 4);
    }
    // Accept assigns the entries to the sensor numbered in the title ("SENSOR 5") and closes the
    // dialog.
    Conf<QPushButton>(st, names::confAccept)->click();
    QVERIFY(!st.panels.comconfpanel->isVisible());
    QVERIFY(f.popups.messages().isEmpty());

    const config::SensorSettings& s5 = st.config.sensors[4];
    QCOMPARE(s5.comProtocol, int16_t(tcp ? 1 : 0));
    if (tcp) {
        QCOMPARE(s5.ipAddress, QStringLiteral("gauge5.local"));
        QCOMPARE(s5.portNumber, QStringLiteral("4005"));
    } else {
        QCOMPARE(s5.comPort, uint16_t(11));
        QCOMPARE(s5.baudRate, int16_t(4));
    }
    for (int i = 0; i < 8; ++i) {
        if (i == 4)
            continue;
        const config::SensorSettings& s = st.config.sensors[size_t(i)];
        const config::SensorSettings& b = before.sensors[size_t(i)];
        QCOMPARE(s.comProtocol, b.comProtocol);
        QCOMPARE(s.comPort, b.comPort);
        QCOMPARE(s.baudRate, b.baudRate);
        QCOMPARE(s.ipAddress, b.ipAddress);
        QCOMPARE(s.portNumber, b.portNumber);
    }

    // The settings panel and the sensor page show sensor 5's new link, with the fields of its
    // protocol; sensor 4 keeps the other protocol's fields.
    const QWidget* cfg = st.panels.sensconfpanel;
    QCOMPARE(Ctrl<QLineEdit>(cfg, names::N(names::cfgProtocolSens, 5))->text(),
             tcp ? QStringLiteral("TCP/IP") : QStringLiteral("RS232"));
    QCOMPARE(Ctrl<QWidget>(cfg, names::N(names::cfgIpAddressSens, 5))->isHidden(), !tcp);
    QCOMPARE(Ctrl<QWidget>(cfg, names::N(names::cfgComPortSens, 5))->isHidden(), tcp);
    // Sensor 4 keeps the opposite protocol, so its COM field shows exactly when sensor 5 switched
    // to TCP/IP.
    QCOMPARE(Ctrl<QWidget>(cfg, names::N(names::cfgComPortSens, 4))->isHidden(), !tcp);
    const QWidget* page = st.SensorPage(5);
    if (tcp) {
        QCOMPARE(Ctrl<QLineEdit>(cfg, names::N(names::cfgPortNumberSens, 5))->text(), QStringLiteral("4005"));
        QCOMPARE(Ctrl<QLineEdit>(page, names::N(names::ipAddressSens, 5))->text(),
                 QStringLiteral("gauge5.local"));
    } else {
        QCOMPARE(Ctrl<QLineEdit>(cfg, names::N(names::cfgBaudRateSens, 5))->text(), QStringLiteral("115200"));
        QCOMPARE(Ctrl<QLineEdit>(page, names::N(names::comPortSens, 5))->text(), QStringLiteral("11"));
    }
    QCOMPARE(Ctrl<QWidget>(page, names::N(names::ipAddressSens, 5))->isHidden(), !tcp);
}

void TestConnectionDialog::acceptWithUnknownTitleAssignsNothing()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    const config::ConfigModel before = st.config;
    OpenFor(st, 2);
    // "SENSOR 9" names none of the eight sensors. Accept still closes the dialog but changes no
    // sensor, as the loop checks.
    st.panels.comconfpanel->setWindowTitle(QStringLiteral("SENSOR 9"));
    Choose(Conf<QComboBox>(st, names::confProtocol), 1);
    Type(Conf<QLineEdit>(st, names::confPortNumber), QStringLiteral("4009"));
    Conf<QPushButton>(st, names::confAccept)->click();
    QVERIFY(!st.panels.comconfpanel->isVisible());
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(st.config.sensors[size_t(i)].comProtocol, before.sensors[size_t(i)].comProtocol);
        QCOMPARE(st.config.sensors[size_t(i)].portNumber, before.sensors[size_t(i)].portNumber);
    }
}

void TestConnectionDialog::helpTexts_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::newRow("protocol") << names::confProtocol << comm::kHelpProtocol;
    QTest::newRow("COM port") << names::confComPort << comm::kHelpComPort;
    QTest::newRow("baud rate") << names::confBaudRate << comm::kHelpBaudRate;
    QTest::newRow("address") << names::confIpAddress << comm::kHelpIpAddress;
    QTest::newRow("port number") << names::confPortNumber << comm::kHelpPortNumber;
    QTest::newRow("Try") << names::confTry << comm::kHelpTry;
    QTest::newRow("Accept") << names::confAccept << comm::kHelpAccept;
}

void TestConnectionDialog::helpTexts()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    // The bool becomes row 1 (TCP/IP) for the address and port number rows, so those fields are
    // visible before the right click; every other row uses row 0.
    Choose(Conf<QComboBox>(st, names::confProtocol),
           control == names::confIpAddress || control == names::confPortNumber);
    QWidget* widget = Ctrl<QWidget>(st.panels.comconfpanel, control);
    // On the address combo box the right click lands on its text field.
    if (auto* box = qobject_cast<QComboBox*>(widget); box && box->lineEdit())
        widget = box->lineEdit();
    // Sends a context menu event at (2, 2) inside the widget, the way a right mouse click arrives.
    RightClick(widget);
    // Exactly one INFO popup with that control's help text.
    QCOMPARE(f.popups.messages(), QStringList{QStringLiteral("INFO!|") + text});
    // The right click commits nothing.
    QCOMPARE(Conf<QLineEdit>(st, names::confStatus)->text(), QString());
    // Nothing was committed to the address history.
    QVERIFY(st.ipHistory.isEmpty());
}

void TestConnectionDialog::historyFileAfterCommits()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    const QString file = f.Path(QStringLiteral("IPComboBox.ini"));
    // The history file sits in the station's directory under the name IPComboBox.ini.
    QCOMPARE(config::IpComboBoxFileName(st), file);
    auto* box = Conf<QComboBox>(st, names::confIpAddress);
    Choose(Conf<QComboBox>(st, names::confProtocol), 1);

    QStringList typed;
    for (int i = 1; i <= 11; ++i) {
        typed.prepend(QStringLiteral("192.168.1.%1").arg(i));
        Type(box->lineEdit(), typed.first());
        // Each commit also sets links.ipBuf to the typed address.
        QCOMPARE(st.links.ipBuf, typed.first());
    }
    const QStringList ten = typed.mid(0, 10); // 192.168.1.11 .. 192.168.1.2
    QCOMPARE(st.ipHistory, ten);
    QCOMPARE(Items(box), ten);
    QByteArray expected;
    for (const QString& entry : ten)
        expected += Record(entry);
    QCOMPARE(expected.size(), 1020);
    QCOMPARE(ReadAll(file), expected);
    // A focus loss after the commit is not a second commit.
    emit box->lineEdit()->editingFinished();
    QCOMPARE(st.ipHistory, ten);

    // The third entry picked from the list moves to the top; the length stays.
    const QString third = ten[2];
    // Picking row 2 from the open list moves that entry to the top; the others keep their order,
    // and the file is rewritten to match.
    PickFromList(box, 2);
    QStringList moved = ten;
    moved.move(2, 0);
    QCOMPARE(st.ipHistory, moved);
    QCOMPARE(Items(box), moved);
    QCOMPARE(box->currentText(), third);
    expected.clear();
    for (const QString& entry : moved)
        expected += Record(entry);
    QCOMPARE(ReadAll(file), expected);

    // An empty field committed is an empty entry on top; an over-long address is cut to 99 bytes.
    Type(box->lineEdit(), QString());
    QCOMPARE(st.ipHistory.first(), QString());
    // A 150-character address is cut to 99. The file stays at ten records of 102 bytes, and the
    // first is 99 letters, one NUL and CR LF.
    Type(box->lineEdit(), QString(150, 'h'));
    QCOMPARE(st.ipHistory.first(), QString(99, 'h'));
    QCOMPARE(ReadAll(file).size(), 1020);
    QCOMPARE(ReadAll(file).left(102), Record(QString(99, 'h')));
}

// The field completes from the list, but never turns a typed address into an entry that differs
// in letter case; an address typed exactly as an older entry is committed once.
void TestConnectionDialog::typedAddressIsTakenAsTyped()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    auto* box = Conf<QComboBox>(st, names::confIpAddress);
    // Three commits, oldest first; the mixed-case host ends up last in the history.
    for (const char* address : {"Gauge-Host", "10.0.0.1", "10.0.0.2"})
        Type(box->lineEdit(), QString::fromLatin1(address));
    // Differing only in letter case, "gauge-host" is stored as its own entry beside "Gauge-Host".
    Type(box->lineEdit(), QStringLiteral("gauge-host"));
    QCOMPARE(st.ipHistory, (QStringList{"gauge-host", "10.0.0.2", "10.0.0.1", "Gauge-Host"}));
    QCOMPARE(st.links.ipBuf, QStringLiteral("gauge-host"));
    // Committing an address already in the list moves it to the top without adding a copy, so
    // there are still four entries.
    Type(box->lineEdit(), QStringLiteral("10.0.0.1"));
    QCOMPARE(st.ipHistory, (QStringList{"10.0.0.1", "gauge-host", "10.0.0.2", "Gauge-Host"}));
    QCOMPARE(box->currentText(), QStringLiteral("10.0.0.1"));
}

void TestConnectionDialog::historyLoadedAtStartUp()
{
    StationFixture f;
    QFile file(f.Path(QStringLiteral("IPComboBox.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Three records with a repeat, written before Start. The loaded history keeps both copies in
    // file order.
    file.write(Record(QStringLiteral("sensorhost")) + Record(QStringLiteral("10.1.1.1")) +
               Record(QStringLiteral("10.1.1.1")));
    file.close();
    QVERIFY(f.Start());
    app::Station& st = f.st();
    const QStringList entries{"sensorhost", "10.1.1.1", "10.1.1.1"};
    QCOMPARE(st.ipHistory, entries);
    auto* box = Conf<QComboBox>(st, names::confIpAddress);
    QCOMPARE(Items(box), entries);
    // After start-up, both the combo box and its text field have the grey base colour E0 E0 E0.
    QCOMPARE(box->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));
    QCOMPARE(box->lineEdit()->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));
}

QTEST_MAIN(TestConnectionDialog)
#include "tst_connectiondialog.moc"
