#include "comm/SensorLinks.h"

#include "app/ControlNames.h"
#include "app/Station.h"
#include "core/ConfigModel.h"
#include "platform/Panels.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <algorithm>

namespace comm {

namespace {
constexpr int kConnectTimeoutMs = 3000;
constexpr int kReadTimeoutMs = 3000;
constexpr int kQueueBytes = 1024;
constexpr double kSerialTimeoutS = 2.0;

SensorLink& Link(app::Station& st, int n)
{
    return st.links.link[size_t(n)];
}

bool IsLink(int n)
{
    return n >= 0 && n < kLinks;
}

// A close we make ourselves: the runtime reports no event for it, so the peer-closed handling
// never runs for it.
void CloseLink(app::Station& st, int n)
{
    SensorLink& link = Link(st, n);
    if (link.tcpcon != 0) {
        st.tcp.DisconnectFromTCPServer(link.tcp_hconversation);
        link.tcpcon = 0;
    }
}

// Takes what the reply still lacks into its place in the receive buffer. The counter decides
// where the bytes go, so it is kept within 0..36 whatever it was set to or the runtime returns.
void ReceiveData(app::Station& st, int n, unsigned handle)
{
    SensorLink& link = Link(st, n);
    const int missing = std::clamp<int32_t>(link.bytesToRead, 0, kFrameBytes);
    char* place = ReceiveBuffer(st, n) + (kFrameBytes - missing);
    const int got = st.tcp.ClientTCPRead(handle, place, missing, kReadTimeoutMs);
    st.links.bytesRead = got;
    link.bytesToRead = missing - std::clamp(got, 0, missing);
}

// The busy cursor while a connect blocks (a tool without a window has no cursor to change).
class BusyCursor {
public:
    BusyCursor() : m_gui(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_gui)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor()
    {
        if (m_gui)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_gui;
};

int ValidPort(long value)
{
    return value >= 1 && value <= 65535 ? int(value) : 0;
}
} // namespace

long BaudRateOfCode(int code)
{
    switch (code) {
    case 0:
        return 9600;
    case 2:
        return 38400;
    case 3:
        return 57600;
    case 4:
        return 115200;
    default:
        return 19200;
    }
}

int TcpPortOfText(const QString& text)
{
    bool overflow = false;
    const long value = config::PortNumberValue(text, &overflow);
    return overflow ? 0 : ValidPort(value);
}

char* ReceiveBuffer(app::Station& st, int n)
{
    return n == 0 ? st.proto.szReadBuf : Link(st, n).szReadBufTCP;
}

QLineEdit* StatusField(app::Station& st, int n)
{
    if (n == 0)
        return st.panels.comconfpanel ? platform::Ctrl<QLineEdit>(st.panels.comconfpanel, names::confStatus)
                                      : nullptr;
    QWidget* page = st.SensorPage(n);
    return page ? platform::Ctrl<QLineEdit>(page, names::N(names::statusSens, n)) : nullptr;
}

void InitRS232(app::Station& st)
{
    const int port = st.links.comport;
    st.serial.CloseCom(port);
    const int result = st.serial.OpenComConfig(port, QString(), BaudRateOfCode(st.links.baudrate), 0, 8, 1,
                                               kQueueBytes, kQueueBytes);
    if (result >= 0) {
        st.serial.SetComTime(port, kSerialTimeoutS);
        st.serial.FlushInQ(port);
        st.serial.FlushOutQ(port);
        st.serial.SetCTSMode(port, 0);
    }
    // The operator sees "TIMEOUT" or "CONNECTION FAILURE" later; the reason the port did not
    // open waits in the tool tip of the same field.
    if (IsLink(st.links.aktSensor))
        if (QLineEdit* field = StatusField(st, st.links.aktSensor))
            field->setToolTip(result >= 0 ? QString() : st.serial.LastOpenError(port));
}

void InitTCP_IP(app::Station& st)
{
    const int n = st.links.aktSensor;
    if (!IsLink(n))
        return;
    // A trial from the dialog drops every TCP link, the sensors' included.
    if (n == 0)
        for (int i = 0; i < kLinks; ++i)
            CloseLink(st, i);
    else
        CloseLink(st, n);

    QString host;
    int port = 0;
    if (n == 0) {
        st.links.portNum = config::PortNumberValue(st.links.portNumStr);
        port = TcpPortOfText(st.links.portNumStr);
        host = st.links.ipBuf;
    } else {
        port = ValidPort(st.links.sensor[size_t(n)].portNum);
        host = st.links.sensor[size_t(n)].ipBuf;
    }

    int result = -1;
    unsigned handle = 0;
    if (port != 0) { // a port outside 1..65535 is a failed connect: nothing is attempted
        BusyCursor busy;
        platform::TcpCallback handler = [&st, n](unsigned h, int event, int error) {
            return n == 0 ? ClientTCPCB(st, h, event, error) : ClientTCPCB_Sensor(st, n, h, event, error);
        };
        result = st.tcp.ConnectToTCPServer(&handle, port, host, std::move(handler), kConnectTimeoutMs);
        if (result >= 0)
            st.tcp.SetTCPDisconnectMode(handle, 0);
    }

    SensorLink& link = Link(st, n);
    if (result >= 0) {
        link.tcp_hconversation = handle;
        link.tcpcon = 1;
    } else {
        link.tcpcon = 0;
        if (n != 0)
            st.links.sensor[size_t(n)].enableSensor = 0;
    }
}

void DisconnectTcpIp(app::Station& st)
{
    for (int i = 0; i < kLinks; ++i)
        CloseLink(st, i);
}

int ClientTCPCB(app::Station& st, unsigned handle, int event, int /*error*/)
{
    SensorLink& link = Link(st, 0);
    // Every conversation has its own handle: events of an earlier trial are left alone.
    if (handle != link.tcp_hconversation)
        return 0;
    if (event == platform::TCP_DATAREADY && link.tcpcon == 1)
        ReceiveData(st, 0, handle);
    else if (event == platform::TCP_DISCONNECT)
        link.tcpcon = 0;
    return 0;
}

int ClientTCPCB_Sensor(app::Station& st, int n, unsigned handle, int event, int /*error*/)
{
    if (n < 1 || n >= kLinks)
        return 0;
    SensorLink& link = Link(st, n);
    if (handle != link.tcp_hconversation || link.tcpcon != 1)
        return 0;
    if (event == platform::TCP_DATAREADY) {
        ReceiveData(st, n, handle);
    } else if (event == platform::TCP_DISCONNECT) {
        // Only the sensor hanging up comes here; our own closes report nothing.
        if (QLineEdit* status = StatusField(st, n))
            status->setText(QStringLiteral("Sensor is Disconnected."));
        st.links.sensor[size_t(n)].enableSensor = 0;
        link.tcpcon = 0;
    }
    return 0;
}

void DiscardWaiting(app::Station& st, int n)
{
    const unsigned handle = st.links.link[size_t(n)].tcp_hconversation;
    char scratch[kBufferBytes];
    while (st.tcp.BytesBuffered(handle) > 0)
        if (st.tcp.ClientTCPRead(handle, scratch, kBufferBytes, 0) <= 0)
            break;
}

void ArmLink(app::Station& st, int n)
{
    if (!IsLink(n))
        return;
    SensorLink& link = Link(st, n);
    link.bytesToRead = kFrameBytes;
    // Arrivals are reported once: bytes that came while the link was not armed would otherwise
    // wait for the next arrival, which may never come.
    if (link.tcpcon == 1)
        st.tcp.RequestDataReadyIfBuffered(link.tcp_hconversation);
}

} // namespace comm
