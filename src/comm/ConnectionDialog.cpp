/*
 * Carries one sensor's link setting through the connection dialog. WireConnectionDialog connects
 * the controls once, and CBF_ButtonSelComSens later opens the dialog under a sensor's title. Try
 * and Accept both start with ReadDialog, which copies the controls into the working copies in
 * st.links. Try then opens link 0 and asks for the identification. Accept writes the copies into
 * the settings of the sensor named by the window title, which is the only state that ties an open
 * dialog to a sensor.
 */
#include "comm/ConnectionDialog.h"

#include "app/ControlNames.h"
#include "app/MainWindow.h"
#include "app/Station.h"
#include "comm/CommandExchange.h"
#include "comm/SensorLinks.h"
#include "core/ConfigModel.h"
#include "config/IpHistory.h"
#include "config/PanelVisibility.h"
#include "config/SettingsPanels.h"
#include "platform/Panels.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

namespace comm {

namespace {

template <class T> T* Ctrl(const app::Station& st, const char* name)
{
    return platform::Ctrl<T>(st.panels.comconfpanel, QLatin1String(name));
}

// AssignConSetToSensor compares the window title with this text, so both must come from here:
// Title(3) gives "SENSOR 3".
QString Title(int n)
{
    return QStringLiteral("SENSOR %1").arg(n);
}

void SetShown(const app::Station& st, QWidget* field, bool shown)
{
    config::SetShown(st.panels.comconfpanel, field, shown);
}

// "COM3  /dev/ttyUSB0": the number the settings keep and the device it opens.
void ListComPorts(app::Station& st)
{
    QComboBox* box = Ctrl<QComboBox>(st, names::confComPort);
    const QSignalBlocker block(box);
    // The selection is kept by position: the list is always COM1..COM16 in order, so only the
    // device paths beside the numbers can change.
    const int current = box->currentIndex();
    box->clear();
    for (int port = 1; port <= kComPorts; ++port)
        box->addItem(QStringLiteral("COM%1  %2").arg(port).arg(st.serial.DevicePath(port)), port);
    box->setCurrentIndex(current);
}

// Right click on a control shows its help text.
void Help(app::Station& st, QWidget* control, const char* text)
{
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    // The control is the connection's context, so the handler goes away with the control; text
    // points to one of the kHelp literals.
    QObject::connect(control, &QWidget::customContextMenuRequested, control, [&st, text] {
        st.popups.MessagePopup(QStringLiteral("INFO!"), QString::fromUtf8(text));
    });
}

// The dialog's entries into the working copies (the title is read by the caller).
void ReadDialog(app::Station& st)
{
    LinkState& l = st.links;
    // An index or data of -1 or invalid (nothing selected) leaves that working copy as it was.
    const int protocol = Ctrl<QComboBox>(st, names::confProtocol)->currentIndex();
    if (protocol >= 0)
        l.comprotocol = int16_t(protocol);
    const QVariant port = Ctrl<QComboBox>(st, names::confComPort)->currentData();
    if (port.isValid())
        l.comport = uint16_t(port.toInt());
    const int baud = Ctrl<QComboBox>(st, names::confBaudRate)->currentIndex();
    if (baud >= 0)
        l.baudrate = int16_t(baud);
    // The editable box's current text, so an address typed but not picked from the list is taken
    // too.
    l.ipBuf = Ctrl<QComboBox>(st, names::confIpAddress)->currentText();
    l.portNumStr = Ctrl<QLineEdit>(st, names::confPortNumber)->text();
}

} // namespace

void WireConnectionDialog(app::Station& st)
{
    auto* protocol = Ctrl<QComboBox>(st, names::confProtocol);
    auto* comPort = Ctrl<QComboBox>(st, names::confComPort);
    auto* baudRate = Ctrl<QComboBox>(st, names::confBaudRate);
    auto* address = Ctrl<QComboBox>(st, names::confIpAddress);
    auto* portNumber = Ctrl<QLineEdit>(st, names::confPortNumber);
    auto* tryButton = Ctrl<QPushButton>(st, names::confTry);
    auto* accept = Ctrl<QPushButton>(st, names::confAccept);

    ListComPorts(st);
    {
        // Signals are held while the start values go in, so no handler runs for them.
        const QSignalBlocker b1(protocol), b2(comPort), b3(baudRate);
        protocol->setCurrentIndex(st.links.comprotocol == 0 ? 0 : 1);
        // A port missing from the list gives findData -1 and falls back to COM1: comport 20 gives
        // index 0.
        comPort->setCurrentIndex(std::max(0, comPort->findData(int(st.links.comport))));
        // A code outside the selector's range shows index 1 instead.
        baudRate->setCurrentIndex(
            st.links.baudrate >= 0 && st.links.baudrate < baudRate->count() ? st.links.baudrate : 1);
        // The port number field always starts at 10001, whatever any sensor's setting holds.
        portNumber->setText(QStringLiteral("10001"));
    }

    QObject::connect(protocol, &QComboBox::activated, protocol, [&st] { InitConfConnectPanel(st); });
    // An address picked from the list or typed and entered is committed; a later focus loss
    // without a change is not a second commit.
    QObject::connect(address, &QComboBox::activated, address, [&st] { config::CBF_StringConfIpAdress(st); });
    QObject::connect(address->lineEdit(), &QLineEdit::editingFinished, address, [&st, address] {
        if (!address->lineEdit()->isModified())
            return;
        address->lineEdit()->setModified(false);
        config::CBF_StringConfIpAdress(st);
    });
    QObject::connect(tryButton, &QPushButton::clicked, tryButton, [&st] { CBF_ButtonConfTryToConnect(st); });
    QObject::connect(accept, &QPushButton::clicked, accept, [&st] { CBF_ButtonAssignConSetToSensor(st); });

    Help(st, protocol, kHelpProtocol);
    Help(st, comPort, kHelpComPort);
    Help(st, baudRate, kHelpBaudRate);
    Help(st, address, kHelpIpAddress);
    // A right click on the editable part reaches the embedded line edit, not the box, so it needs
    // its own help.
    Help(st, address->lineEdit(), kHelpIpAddress);
    Help(st, portNumber, kHelpPortNumber);
    Help(st, tryButton, kHelpTry);
    Help(st, accept, kHelpAccept);
}

int CBF_ButtonSelComSens(app::Station& st, int n)
{
    QDialog* dialog = st.panels.comconfpanel;
    // The mapping file may have changed since the list was made.
    ListComPorts(st);
    // The title must be set before the dialog shows, because it is all Accept has to find the
    // sensor.
    dialog->setWindowTitle(Title(n));
    app::InstallPopup(dialog);
    return 0;
}

void InitConfConnectPanel(app::Station& st)
{
    const int protocol = Ctrl<QComboBox>(st, names::confProtocol)->currentIndex();
    // Any other index, for example -1 with nothing selected, changes neither the working copy nor
    // the fields.
    if (protocol != 0 && protocol != 1)
        return;
    st.links.comprotocol = int16_t(protocol);
    const bool serial = protocol == 0;
    SetShown(st, Ctrl<QComboBox>(st, names::confComPort), serial);
    SetShown(st, Ctrl<QComboBox>(st, names::confBaudRate), serial);
    QComboBox* address = Ctrl<QComboBox>(st, names::confIpAddress);
    // Any open address list is closed before its box is hidden.
    if (serial)
        address->hidePopup();
    SetShown(st, address, !serial);
    SetShown(st, Ctrl<QLineEdit>(st, names::confPortNumber), !serial);
}

int CBF_ButtonConfTryToConnect(app::Station& st)
{
    ConfTryToConnect(st);
    return 0;
}

void ConfTryToConnect(app::Station& st)
{
    // Dimmed while the trial runs (events are pumped meanwhile): one trial at a time.
    QPushButton* tryButton = Ctrl<QPushButton>(st, names::confTry);
    tryButton->setEnabled(false);
    Ctrl<QLineEdit>(st, names::confStatus)->setText(QStringLiteral("TRY"));

    LinkState& l = st.links;
    ReadDialog(st);
    l.portNum = config::PortNumberValue(l.portNumStr);
    // Link 0 makes the tooltip, the outcome and the answer land in the dialog's status field and
    // szReadBuf. A TCP trial also closes every sensor's TCP link.
    l.aktSensor = 0;
    if (l.comprotocol == 0)
        InitRS232(st);
    else
        InitTCP_IP(st);
    CheckConfComLine(st);

    // The trial's TCP conversation ends here; a serial port stays open.
    SensorLink& link = l.link[0];
    if (link.tcpcon != 0) {
        st.tcp.DisconnectFromTCPServer(link.tcp_hconversation);
        link.tcpcon = 0;
    }
    tryButton->setEnabled(true);
}

int CBF_ButtonAssignConSetToSensor(app::Station& st)
{
    AssignConSetToSensor(st);
    return 0;
}

void AssignConSetToSensor(app::Station& st)
{
    // Read before anything else; a title that matches no sensor writes no setting, but the panels
    // are still refreshed and the dialog is removed.
    const QString title = st.panels.comconfpanel->windowTitle();
    ReadDialog(st);
    const LinkState& l = st.links;
    for (int n = 1; n <= config::kSensors; ++n) {
        if (title != Title(n))
            continue;
        // Sensor numbers start at 1 while the settings array starts at 0.
        config::SensorSettings& s = st.config.sensors[size_t(n - 1)];
        s.comProtocol = l.comprotocol;
        s.comPort = l.comport;
        s.baudRate = l.baudrate;
        // Both texts are stored through CutUtf8 with the settings' byte limits.
        s.ipAddress = config::CutUtf8(l.ipBuf, config::kAddressBytes);
        s.portNumber = config::CutUtf8(l.portNumStr, config::kPortNumberBytes);
    }
    config::SetComProtSensors(st);
    config::VisibleComProtSensors(st);
    app::RemovePopup(st.panels.comconfpanel);
}

} // namespace comm
