// The connection dialog: opening for a sensor, the protocol switch, a trial against the sensor
// simulator over TCP and over a pseudo-terminal, Accept for the sensor named in the title, the help
// texts, and the address history behind the address field.
#include "Drive.h"
#include "SettingsRig.h"
#include "core/IpHistoryFile.h"
#include "core/LinkSettings.h"
#include "io/SensorLink.h"
#include "sensor-sim/SensorSimulator.h"
#include "ui/ConnectionTrial.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>

using namespace drive;

namespace {

QByteArray Record(const QString& text)
{
    QByteArray r = text.toUtf8();
    r.append(config::kIpHistoryRecordBytes - r.size(), '\0');
    return r + "\r\n";
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A marker text instead of an empty array, so that a missing file fails the comparison and
    // shows up in the failure output.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Item texts in list order, for comparing the address box with ipHistory() entry by entry.
QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Clicks the connection button of settings row `index` (0-based), which opens the dialog titled
// "SENSOR index+1".
void OpenFor(SettingsRig& r, int index)
{
    r.sensors->row(index).connection->click();
}

// Selects the COM port entry whose number is `port`.
void ChoosePort(SettingsRig& r, int port)
{
    // Looks the entry up by its item data (the port number), not by its position in the list.
    QComboBox* box = r.connection->controls().comPort;
    Choose(box, box->findData(port));
}

} // namespace

// Each slot builds its own SettingsRig, so no dialog state or history file carries over from one
// test to the next.
class TestConnectionPanel : public QObject {
    Q_OBJECT
private slots:
    void opensForTheSensorWithLastEntries();
    void protocolSwitch();
    void comPortsShowTheirDevices();
    void trial_data();
    void trial();
    void serialTrialExplainsAPortThatDoesNotOpen();
    void statusShowsWhatTheStationSays();
    void acceptTouchesOnlyTheTitledSensor_data();
    void acceptTouchesOnlyTheTitledSensor();
    void acceptWithUnknownTitleAssignsNothing();
    void helpTexts_data();
    void helpTexts();
    void historyFileAfterCommits();
    void typedAddressIsTakenAsTyped();
    void historyLoadedAtStartUp();
};

void TestConnectionPanel::opensForTheSensorWithLastEntries()
{
    SettingsRig r;
    QVERIFY(r.Start());
    // Written to the model before Init so that the rig's panels pick up the enabled sensors.
    for (config::SensorSettings& s : r.model.sensors)
        s.enableSensor = 1;
    r.Init();
    const ui::ConnectionControls& c = r.connection->controls();
    QDialog* dialog = r.connection->dialog();

    OpenFor(r, 0);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("SENSOR 1"));
    QCOMPARE(r.connection->titledSensor(), 0);
    Choose(c.protocol, 1);
    Type(c.address->lineEdit(), QStringLiteral("192.168.7.1"));
    Type(c.portNumber, QStringLiteral("4001"));
    // Closing without Accept must leave the model untouched and raise no message popup.
    dialog->reject(); // the close box
    QVERIFY(!dialog->isVisible());
    QVERIFY(r.popups.messages().isEmpty());

    // Sensor 2 has other settings, but the dialog shows what was entered last.
    r.model.sensors[1].comProtocol = 0;
    // Sensor 2 now holds protocol 0, yet the dialog must still show TCP/IP (index 1) and the
    // address and port typed for sensor 1.
    OpenFor(r, 1);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("SENSOR 2"));
    QCOMPARE(c.protocol->currentIndex(), 1);
    QCOMPARE(c.address->currentText(), QStringLiteral("192.168.7.1"));
    QCOMPARE(c.portNumber->text(), QStringLiteral("4001"));
    // Nothing was assigned by closing.
    QCOMPARE(r.model.sensors[0].comProtocol, int16_t(0));
    // The address typed for sensor 1 was not stored either.
    QCOMPARE(r.model.sensors[0].ipAddress, QString());
    dialog->reject();
}

void TestConnectionPanel::protocolSwitch()
{
    SettingsRig r;
    QVERIFY(r.Start());
    const ui::ConnectionControls& c = r.connection->controls();
    // isHidden() is used rather than isVisible() because the dialog is never shown here;
    // isHidden() reports each control's own hidden state regardless of whether its window is
    // shown.
    auto serialShown = [&] { return !c.comPort->isHidden() && !c.baudRate->isHidden(); };
    auto tcpShown = [&] { return !c.address->isHidden() && !c.portNumber->isHidden(); };
    auto tcpHidden = [&] { return c.address->isHidden() && c.portNumber->isHidden(); };
    QCOMPARE(c.protocol->currentIndex(), 0);
    QVERIFY(serialShown() && tcpHidden());
    Choose(c.protocol, 1);
    // The setting follows the combo index: 0 is RS232, 1 is TCP/IP.
    QCOMPARE(r.connection->setting().protocol, int16_t(1));
    QVERIFY(tcpShown());
    QVERIFY(c.comPort->isHidden() && c.baudRate->isHidden());
    Choose(c.protocol, 0);
    QCOMPARE(r.connection->setting().protocol, int16_t(0));
    QVERIFY(serialShown() && tcpHidden());
}

void TestConnectionPanel::comPortsShowTheirDevices()
{
    SettingsRig r;
    // The port map is written before Start so that it is present when the dialog first fills its
    // COM list.
    QFile ports(r.Path(QStringLiteral("SerialPorts.ini")));
    QVERIFY(ports.open(QIODevice::WriteOnly));
    ports.write("[Serial Ports]\r\nCOM3 = /dev/ttyUSB0\r\n");
    ports.close();
    QVERIFY(r.Start());
    OpenFor(r, 0);
    QComboBox* box = r.connection->controls().comPort;
    // Entry i carries port i+1 as data, and its text is "COMn " followed by the device path the
    // rig's port map gives for n.
    QVERIFY(box->count() >= 16);
    for (int i = 0; i < box->count(); ++i) {
        const int port = box->itemData(i).toInt();
        QCOMPARE(port, i + 1);
        QVERIFY2(box->itemText(i).startsWith(QStringLiteral("COM%1 ").arg(port)),
                 qPrintable(box->itemText(i)));
        QVERIFY2(box->itemText(i).contains(r.serialPorts->DevicePath(port)), qPrintable(box->itemText(i)));
    }
    // COM3 takes the mapped /dev/ttyUSB0, while COM4 is not in the file and shows /dev/ttyS3.
    QVERIFY(box->itemText(2).contains(QStringLiteral("/dev/ttyUSB0")));
    QVERIFY(box->itemText(3).contains(QStringLiteral("/dev/ttyS3")));
    // A first opening selects COM1 and baud index 1 (19200).
    QCOMPARE(box->currentData().toInt(), 1); // what a first opening shows
    QCOMPARE(r.connection->controls().baudRate->currentIndex(), 1);

    // The map is read again at each opening; the chosen port stays chosen.
    ChoosePort(r, 5);
    // Truncate drops the COM3 line, so after reopening COM3 falls back to /dev/ttyS2 while COM5
    // shows the new /dev/ttyACM7.
    QVERIFY(ports.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ports.write("[Serial Ports]\r\nCOM5 = /dev/ttyACM7\r\n");
    ports.close();
    r.connection->dialog()->reject();
    OpenFor(r, 1);
    QVERIFY(box->itemText(4).contains(QStringLiteral("/dev/ttyACM7")));
    QVERIFY(box->itemText(2).contains(QStringLiteral("/dev/ttyS2")));
    QCOMPARE(box->currentData().toInt(), 5);
}

void TestConnectionPanel::trial_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<bool>("silent");
    // Rows that hold "%1" get the simulator's port filled in at run time, because it is known only
    // after the simulator starts.
    QTest::addColumn<QString>("portText"); // TCP: %1 is the simulator's port
    QTest::addColumn<QString>("status");
    const QString id = QStringLiteral("GAUGE 12 V3.0");
    QTest::newRow("tcp") << true << false << "%1" << id;
    // The text goes out verbatim in the setting; the check on TcpPortOfText below shows it still
    // reaches the simulator's port.
    QTest::newRow("tcp, port text with blanks, sign and tail") << true << false << "  +%1x" << id;
    QTest::newRow("tcp, silent") << true << true << "%1"
                                 << "TIMEOUT";
    // 70000 cannot be a TCP port, so the trial ends in TIMEOUT.
    QTest::newRow("tcp, port out of range") << true << false << "70000"
                                            << "TIMEOUT";
    // Pseudo-terminal rows use COM4 and leave the port text empty.
    QTest::newRow("pty") << false << false << "" << id;
    QTest::newRow("pty, silent") << false << true << ""
                                 << "TIMEOUT";
}

// A trial against the sensor simulator over TCP and over a pseudo-terminal: the setting as entered
// goes out, Try is dimmed and the status says "TRY" while the exchange runs (the window stays
// live), then the identification text or "TIMEOUT" shows. The trial's TCP connection is closed
// again; no sensor setting changes.
void TestConnectionPanel::trial()
{
    QFETCH(bool, tcp);
    QFETCH(bool, silent);
    QFETCH(QString, portText);
    QFETCH(QString, status);
    // One simulated sensor whose id is the status text a good trial shows; a Silent fault makes it
    // never answer, so the trial must time out.
    sim::SensorSimulator sensors;
    sim::SensorConfig sensor;
    sensor.link = tcp ? sim::Link::Tcp : sim::Link::Pty;
    sensor.id = QStringLiteral("GAUGE 12 V3.0");
    sensor.fault = silent ? sim::Fault::Silent : sim::Fault::None;
    sensor.com = 4;
    QVERIFY2(sensors.start({sensor}), qPrintable(sensors.errorString()));
    SettingsRig r;
    // Points COM4 at the simulator's pseudo-terminal, written before Start so the dialog's port
    // list uses it.
    QVERIFY(sensors.writePortsFile(r.Path(QStringLiteral("SerialPorts.ini"))));
    QVERIFY(r.Start());
    // A copy of the model taken before the trial, compared field by field afterwards.
    const config::ConfigModel before = r.model;
    const ui::ConnectionControls& c = r.connection->controls();

    OpenFor(r, 2);
    // In the pty rows portText holds no "%1" and is used as it stands.
    const QString typedPort =
        portText.contains(QLatin1String("%1")) ? portText.arg(sensors.tcpPort(0)) : portText;
    if (tcp) {
        Choose(c.protocol, 1);
        Type(c.address->lineEdit(), QStringLiteral("127.0.0.1"));
        Type(c.portNumber, typedPort);
    } else {
        ChoosePort(r, 4);
        Choose(c.baudRate, 1);
    }

    // Both spies must exist before the click, because the signals are emitted during click().
    QSignalSpy tries(r.connection, &ui::ConnectionDialog::tryRequested);
    QSignalSpy tcpTrials(&r.all->trial(), &ui::ConnectionTrial::tcpTrialStarting);
    c.tryButton->click();
    QCOMPARE(tries.count(), 1);
    // The signal's first argument carries the whole setting as entered, which is checked against
    // what was typed or chosen.
    const auto asked = tries.at(0).at(0).value<ui::ConnectionSetting>();
    QCOMPARE(asked.protocol, int16_t(tcp ? 1 : 0));
    if (tcp) {
        QCOMPARE(asked.address, QStringLiteral("127.0.0.1"));
        QCOMPARE(asked.portNumber, typedPort);
    } else {
        QCOMPARE(asked.comPort, uint16_t(4));
        QCOMPARE(asked.baudRate, int16_t(1));
    }
    QCOMPARE(tcpTrials.count(), tcp ? 1 : 0);
    // While the trial waits, the Try button is dimmed and the status says "TRY".
    QVERIFY(r.all->trial().running());
    QVERIFY(!c.tryButton->isEnabled());
    QCOMPARE(c.status->text(), QStringLiteral("TRY"));
    // Polls the event loop for up to 10 s until Try is enabled again, which marks the end of the
    // trial.
    QTRY_VERIFY_WITH_TIMEOUT(c.tryButton->isEnabled(), 10000);
    QCOMPARE(c.status->text(), status);
    QVERIFY(!r.all->trial().running());
    // The trial's conversation is closed again; a serial port stays open.
    QVERIFY(r.all->trial().link());
    QCOMPARE(r.all->trial().link()->isOpen(), !tcp);
    // The port the trial reached is the one the text names by the port rule.
    if (tcp && status != QLatin1String("TIMEOUT"))
        QCOMPARE(core::TcpPortOfText(asked.portNumber), int(sensors.tcpPort(0)));
    // A trial changes no sensor setting.
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(r.model.sensors[size_t(i)].comProtocol, before.sensors[size_t(i)].comProtocol);
        QCOMPARE(r.model.sensors[size_t(i)].comPort, before.sensors[size_t(i)].comPort);
        QCOMPARE(r.model.sensors[size_t(i)].ipAddress, before.sensors[size_t(i)].ipAddress);
        QCOMPARE(r.model.sensors[size_t(i)].portNumber, before.sensors[size_t(i)].portNumber);
    }
    // The trial does not close the dialog.
    QVERIFY(r.connection->dialog()->isVisible());
}

// A serial port that does not open says why in the status field's tool tip, behind "TIMEOUT"; a
// port that opens clears it.
void TestConnectionPanel::serialTrialExplainsAPortThatDoesNotOpen()
{
    // No id is set here, so a good trial shows the simulator's default identification "SIM SENSOR
    // 1".
    sim::SensorSimulator sensors;
    sim::SensorConfig sensor;
    sensor.link = sim::Link::Pty;
    sensor.com = 2;
    QVERIFY2(sensors.start({sensor}), qPrintable(sensors.errorString()));
    SettingsRig r;
    {
        // The inner block closes the QFile before Start reads the map. COM9 points at a path
        // inside the rig's folder that does not exist.
        QFile ports(r.Path(QStringLiteral("SerialPorts.ini")));
        QVERIFY(ports.open(QIODevice::WriteOnly));
        ports.write(QStringLiteral("[Serial Ports]\r\nCOM2 = %1\r\nCOM9 = %2\r\n")
                        .arg(sensors.ptyPath(0), r.Path(QStringLiteral("no-such-tty")))
                        .toUtf8());
    }
    QVERIFY(r.Start());
    const ui::ConnectionControls& c = r.connection->controls();
    OpenFor(r, 0);
    // COM9's device cannot be opened, so the trial ends in TIMEOUT, with the reason in the tool
    // tip.
    ChoosePort(r, 9);
    c.tryButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(c.tryButton->isEnabled(), 10000);
    QCOMPARE(c.status->text(), QStringLiteral("TIMEOUT"));
    QVERIFY(!c.status->toolTip().isEmpty());
    // Either the port name or the device path is accepted as the explanation.
    QVERIFY2(c.status->toolTip().contains(QStringLiteral("COM9")) ||
                 c.status->toolTip().contains(QStringLiteral("no-such-tty")),
             qPrintable(c.status->toolTip()));

    // A second trial on a port that opens must clear the earlier tool tip.
    ChoosePort(r, 2);
    c.tryButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(c.tryButton->isEnabled(), 10000);
    QCOMPARE(c.status->text(), QStringLiteral("SIM SENSOR 1"));
    QVERIFY(c.status->toolTip().isEmpty());
}

// While the station connects its sensors it shows each outcome here, as the dialog always has.
void TestConnectionPanel::statusShowsWhatTheStationSays()
{
    SettingsRig r;
    QVERIFY(r.Start());
    // Setting a status from outside shows the text without disabling Try the way a running trial
    // does.
    r.connection->setStatus(QStringLiteral("TIMEOUT"));
    QCOMPARE(r.connection->controls().status->text(), QStringLiteral("TIMEOUT"));
    QVERIFY(r.connection->controls().tryButton->isEnabled());
}

void TestConnectionPanel::acceptTouchesOnlyTheTitledSensor_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::newRow("TCP/IP") << true;
    QTest::newRow("RS232") << false;
}

void TestConnectionPanel::acceptTouchesOnlyTheTitledSensor()
{
    QFETCH(bool, tcp);
    SettingsRig r;
    QVERIFY(r.Start());
    // Every sensor starts on the protocol opposite to the row's, so Accept has to switch sensor 5.
    // Each sensor gets its own COM port and address, e.g. sensor 5 has COM5 and 10.0.0.5.
    for (int i = 0; i < 8; ++i) {
        config::SensorSettings& s = r.model.sensors[size_t(i)];
        s.enableSensor = 1;
        s.comProtocol = int16_t(tcp ? 0 : 1);
        s.comPort = uint16_t(i + 1);
        s.baudRate = 2;
        s.ipAddress = QStringLiteral("10.0.0.%1").arg(i + 1);
    }
    r.Init();
    const config::ConfigModel before = r.model;
    const ui::ConnectionControls& c = r.connection->controls();

    // Index 4 is sensor 5, so the title reads "SENSOR 5".
    OpenFor(r, 4);
    if (tcp) {
        Choose(c.protocol, 1);
        Type(c.address->lineEdit(), QStringLiteral("gauge5.local"));
        Type(c.portNumber, QStringLiteral("4005"));
    } else {
        Choose(c.protocol, 0);
        // COM11 and baud index 4, which is shown as 115200 further down.
        ChoosePort(r, 11);
        Choose(c.baudRate, 4);
    }
    // The spy must exist before Accept; the signal carries the 0-based sensor index.
    QSignalSpy assigned(r.connection, &ui::ConnectionDialog::assigned);
    c.accept->click();
    // Accept closes the dialog without raising a message popup.
    QVERIFY(!r.connection->dialog()->isVisible());
    QVERIFY(r.popups.messages().isEmpty());
    QCOMPARE(assigned.count(), 1);
    QCOMPARE(assigned.at(0).at(0).toInt(), 4);

    const config::SensorSettings& s5 = r.model.sensors[4];
    QCOMPARE(s5.comProtocol, int16_t(tcp ? 1 : 0));
    if (tcp) {
        QCOMPARE(s5.ipAddress, QStringLiteral("gauge5.local"));
        QCOMPARE(s5.portNumber, QStringLiteral("4005"));
    } else {
        QCOMPARE(s5.comPort, uint16_t(11));
        QCOMPARE(s5.baudRate, int16_t(4));
    }
    // Sensors other than sensor 5 must keep every connection field.
    for (int i = 0; i < 8; ++i) {
        if (i == 4)
            continue;
        const config::SensorSettings& s = r.model.sensors[size_t(i)];
        const config::SensorSettings& b = before.sensors[size_t(i)];
        QCOMPARE(s.comProtocol, b.comProtocol);
        QCOMPARE(s.comPort, b.comPort);
        QCOMPARE(s.baudRate, b.baudRate);
        QCOMPARE(s.ipAddress, b.ipAddress);
        QCOMPARE(s.portNumber, b.portNumber);
    }

    // The settings dialog and the sensor page show sensor 5's new link, with the fields of its
    // protocol; sensor 4 keeps the other protocol's fields.
    const ui::SensorSettingsRow& row5 = r.sensors->row(4);
    // The settings row shows the protocol by name and hides the fields of the other protocol.
    QCOMPARE(row5.protocol->text(), tcp ? QStringLiteral("TCP/IP") : QStringLiteral("RS232"));
    QCOMPARE(row5.ipAddress->isHidden(), !tcp);
    QCOMPARE(row5.comPort->isHidden(), tcp);
    // Sensor 4 still has the starting protocol, so its COM port field is shown exactly when the
    // row's protocol is RS232, that is, in the TCP/IP case.
    QCOMPARE(r.sensors->row(3).comPort->isHidden(), !tcp);
    if (tcp) {
        QCOMPARE(row5.portNumber->text(), QStringLiteral("4005"));
        // The sensor page block shows the same new address or COM port.
        QCOMPARE(r.Block(4).ipAddress->text(), QStringLiteral("gauge5.local"));
    } else {
        QCOMPARE(row5.baudRate->text(), QStringLiteral("115200"));
        QCOMPARE(r.Block(4).comPort->text(), QStringLiteral("11"));
    }
    QCOMPARE(r.Block(4).ipAddress->isHidden(), !tcp);
}

void TestConnectionPanel::acceptWithUnknownTitleAssignsNothing()
{
    SettingsRig r;
    QVERIFY(r.Start());
    const config::ConfigModel before = r.model;
    const ui::ConnectionControls& c = r.connection->controls();
    OpenFor(r, 1);
    // The target of Accept comes from the title text; "SENSOR 9" names no sensor among the eight,
    // so titledSensor() gives -1.
    r.connection->dialog()->setWindowTitle(QStringLiteral("SENSOR 9"));
    QCOMPARE(r.connection->titledSensor(), -1);
    Choose(c.protocol, 1);
    Type(c.portNumber, QStringLiteral("4009"));
    QSignalSpy assigned(r.connection, &ui::ConnectionDialog::assigned);
    // Accept still closes the dialog, but it emits no assigned signal and writes nothing to the
    // model.
    c.accept->click();
    QVERIFY(!r.connection->dialog()->isVisible());
    QCOMPARE(assigned.count(), 0);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(r.model.sensors[size_t(i)].comProtocol, before.sensors[size_t(i)].comProtocol);
        QCOMPARE(r.model.sensors[size_t(i)].portNumber, before.sensors[size_t(i)].portNumber);
    }
}

void TestConnectionPanel::helpTexts_data()
{
    // The index picks the widget from the array in the test below, in the same order.
    QTest::addColumn<int>("control"); // in ConnectionControls order
    QTest::addColumn<QString>("text");
    // The texts are compared exactly, including the leading and trailing blanks and the line
    // breaks.
    QTest::newRow("protocol") << 0 << " Select RS232 or TCP/IP Interface. ";
    QTest::newRow("COM port") << 1 << " Select a serial COM-PORT.";
    QTest::newRow("baud rate") << 2
                               << "Select the Baudrate for data transfer. \n\nAttention! Sensor and user "
                                  "surface \nmust work with the same Baudrate. ";
    QTest::newRow("address") << 3 << " Select a Server by name or IP address.";
    QTest::newRow("port number") << 4 << " Select a port number.";
    QTest::newRow("Try") << 5 << " Try to connect sensor.";
    QTest::newRow("Accept") << 6 << " Accept settings and close panel.";
}

void TestConnectionPanel::helpTexts()
{
    QFETCH(int, control);
    QFETCH(QString, text);
    SettingsRig r;
    QVERIFY(r.Start());
    const ui::ConnectionControls& c = r.connection->controls();
    // The bool converts to 0 or 1, so the TCP/IP fields are shown for the address and port rows
    // and the RS232 fields for the others.
    Choose(c.protocol, control == 3 || control == 4);
    QWidget* widget = std::array<QWidget*, 7>{c.protocol,   c.comPort,   c.baudRate, c.address,
                                              c.portNumber, c.tryButton, c.accept}[size_t(control)];
    // On the address combo box the right click lands on its text field.
    if (auto* box = qobject_cast<QComboBox*>(widget); box && box->lineEdit())
        widget = box->lineEdit();
    // The help shows as a single popup message whose text is "INFO!|" followed by the help text.
    RightClick(widget);
    QCOMPARE(r.popups.messages(), QStringList{QStringLiteral("INFO!|") + text});
    // The right click commits nothing.
    QCOMPARE(c.status->text(), QString());
    // Right-clicking the address field puts nothing into the history.
    QVERIFY(r.connection->ipHistory().isEmpty());
}

void TestConnectionPanel::historyFileAfterCommits()
{
    SettingsRig r;
    QVERIFY(r.Start());
    const QString file = r.Path(QStringLiteral("IPComboBox.ini"));
    QComboBox* box = r.connection->controls().address;
    // Switches to TCP/IP so that the address field is in use.
    Choose(r.connection->controls().protocol, 1);

    // Prepending keeps the newest address first, which is the order the history must have after
    // each commit.
    QStringList typed;
    for (int i = 1; i <= 11; ++i) {
        typed.prepend(QStringLiteral("192.168.1.%1").arg(i));
        Type(box->lineEdit(), typed.first());
        QCOMPARE(r.connection->setting().address, typed.first());
        QCOMPARE(r.connection->ipHistory().first(), typed.first());
    }
    const QStringList ten = typed.mid(0, 10); // 192.168.1.11 .. 192.168.1.2
    QCOMPARE(r.connection->ipHistory(), ten);
    QCOMPARE(Items(box), ten);
    // The file is compared byte for byte: one record per entry, in history order.
    QByteArray expected;
    for (const QString& entry : ten)
        expected += Record(entry);
    // Ten records of 102 bytes each.
    QCOMPARE(expected.size(), 1020);
    QCOMPARE(ReadAll(file), expected);
    // A focus loss after the commit is not a second commit.
    emit box->lineEdit()->editingFinished();
    QCOMPARE(r.connection->ipHistory(), ten);

    // The third entry picked from the list moves to the top; the length stays.
    const QString third = ten[2];
    PickFromList(box, 2);
    QStringList moved = ten;
    moved.move(2, 0);
    QCOMPARE(r.connection->ipHistory(), moved);
    QCOMPARE(Items(box), moved);
    QCOMPARE(box->currentText(), third);
    expected.clear();
    for (const QString& entry : moved)
        expected += Record(entry);
    QCOMPARE(ReadAll(file), expected);

    // An empty field committed is an empty entry on top; an over-long address is cut to 99 bytes.
    Type(box->lineEdit(), QString());
    QCOMPARE(r.connection->ipHistory().first(), QString());
    // 150 bytes are cut to 99, so the record is still 102 bytes and keeps at least one NUL before
    // its CR LF.
    Type(box->lineEdit(), QString(150, 'h'));
    QCOMPARE(r.connection->ipHistory().first(), QString(99, 'h'));
    // The file still holds ten records; each new top entry pushes the oldest one out.
    QCOMPARE(ReadAll(file).size(), 1020);
    QCOMPARE(ReadAll(file).left(102), Record(QString(99, 'h')));
}

// The field completes from the list, but never turns a typed address into an entry that differs
// in letter case; an address typed exactly as an older entry is committed once.
void TestConnectionPanel::typedAddressIsTakenAsTyped()
{
    SettingsRig r;
    QVERIFY(r.Start());
    QComboBox* box = r.connection->controls().address;
    // Three commits, which leave "Gauge-Host" at the bottom of the history.
    for (const char* address : {"Gauge-Host", "10.0.0.1", "10.0.0.2"})
        Type(box->lineEdit(), QString::fromLatin1(address));
    // Completion must not turn this into "Gauge-Host"; it becomes a new entry, and the entry that
    // differs only in letter case stays.
    Type(box->lineEdit(), QStringLiteral("gauge-host"));
    QCOMPARE(r.connection->ipHistory(), (QStringList{"gauge-host", "10.0.0.2", "10.0.0.1", "Gauge-Host"}));
    QCOMPARE(r.connection->setting().address, QStringLiteral("gauge-host"));
    // This text matches an older entry exactly, so that entry moves to the top and the list stays
    // at four entries with no duplicate.
    Type(box->lineEdit(), QStringLiteral("10.0.0.1"));
    QCOMPARE(r.connection->ipHistory(), (QStringList{"10.0.0.1", "gauge-host", "10.0.0.2", "Gauge-Host"}));
    QCOMPARE(box->currentText(), QStringLiteral("10.0.0.1"));
}

void TestConnectionPanel::historyLoadedAtStartUp()
{
    SettingsRig r;
    QFile file(r.Path(QStringLiteral("IPComboBox.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file holds a duplicate record, which the loaded history must keep, in file order.
    file.write(Record(QStringLiteral("sensorhost")) + Record(QStringLiteral("10.1.1.1")) +
               Record(QStringLiteral("10.1.1.1")));
    file.close();
    QVERIFY(r.Start());
    const QStringList entries{"sensorhost", "10.1.1.1", "10.1.1.1"};
    QCOMPARE(r.connection->ipHistory(), entries);
    QComboBox* box = r.connection->controls().address;
    QCOMPARE(Items(box), entries);
    // The first entry in the file is what the field shows at start-up.
    QCOMPARE(box->currentText(), QStringLiteral("sensorhost"));
    // Both the box and its line edit must have the grey base colour, since either one alone would
    // leave part of the field in another colour.
    QCOMPARE(box->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));
    QCOMPARE(box->lineEdit()->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));
}

// Creates the application object and runs every private slot above, with each _data slot supplying
// the rows for its test.
QTEST_MAIN(TestConnectionPanel)
#include "tst_connectionpanel.moc"
