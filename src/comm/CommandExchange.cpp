#include "comm/CommandExchange.h"

#include "app/ControlNames.h"
#include "app/Station.h"
#include "comm/SensorLinks.h"
#include "platform/Timer.h"

#include <QLineEdit>
#include <algorithm>
#include <cstring>

namespace comm {

namespace {
constexpr double kStopPauseS = 0.1;
constexpr double kIdentWaitS = 3.0;
constexpr int kStopWriteTimeoutMs = 2000;
constexpr int kIdentWriteTimeoutMs = 3000;

// Whether the addressed TCP link may be written: link 0 while it is open, a sensor's link while
// the sensor takes part (a failed connect or a hang-up has cleared its flag) and is open.
bool MayWrite(app::Station& st, int n)
{
    const SensorLink& link = st.links.link[size_t(n)];
    if (n == 0)
        return link.tcpcon == 1;
    return st.links.sensor[size_t(n)].enableSensor == 1 && link.tcpcon == 1;
}

bool Addressed(const app::Station& st)
{
    return st.links.aktSensor >= 0 && st.links.aktSensor < kLinks;
}

void ShowOutcome(app::Station& st)
{
    QString text = QStringLiteral("TIMEOUT");
    if (st.links.link[0].bytesToRead == 0) {
        std::memcpy(st.proto.version, st.proto.szReadBuf, kFrameBytes);
        text = IdentificationText(st.proto.version);
    }
    if (QLineEdit* status = StatusField(st, 0))
        status->setText(text);
}

void IdentifySerial(app::Station& st)
{
    comm::LinkState& l = st.links;
    const int port = l.comport;
    st.serial.FlushInQ(port);
    st.serial.FlushOutQ(port);
    l.dataSize = 0;
    st.serial.ComWrt(port, st.proto.szWriteBuf, kFrameBytes);
    l.tstart = platform::Timer();
    do {
        platform::WaitForEventsUntil(l.tstart + kIdentWaitS);
        l.dataSize = st.serial.GetInQLen(port);
        l.tdiff = platform::Timer() - l.tstart;
    } while (!(l.tdiff > kIdentWaitS || l.dataSize >= kFrameBytes));

    // Whatever the queue holds is taken; only exactly 36 bytes make an answer. A port that did
    // not open reports a negative length, which leaves the counter above 36.
    const int take = std::min<int32_t>(l.dataSize, kBufferBytes);
    if (take > 0)
        st.serial.ComRd(port, st.proto.szReadBuf, take);
    l.link[0].bytesToRead = kFrameBytes - l.dataSize;
    if (l.aktSensor >= 1 && l.aktSensor < kLinks)
        l.link[size_t(l.aktSensor)].bytesToRead = kFrameBytes - l.dataSize;
}

void IdentifyTcp(app::Station& st)
{
    comm::LinkState& l = st.links;
    const int n = l.aktSensor;
    SensorLink& link = l.link[size_t(n)];
    const bool write = MayWrite(st, n);
    if (write)
        DiscardWaiting(st, n);
    for (int i = 0; i < kLinks; ++i)
        l.link[size_t(i)].bytesToRead = kFrameBytes;
    ArmLink(st, n);
    l.tstart = platform::Timer();
    if (!write)
        return; // nothing asked, nothing to wait for
    st.tcp.ClientTCPWrite(link.tcp_hconversation, st.proto.szWriteBuf, kFrameBytes, kIdentWriteTimeoutMs);
    // The handler counts the answer in; the time of the write counts against the 3.0 s.
    while (link.bytesToRead > 0) {
        platform::WaitForEventsUntil(l.tstart + kIdentWaitS);
        l.tdiff = platform::Timer() - l.tstart;
        if (l.tdiff > kIdentWaitS)
            break;
    }
}
} // namespace

void StopAutoSend(app::Station& st)
{
    st.proto.order = ORDER_AUTOSEND;
    FillTxBuf(st.proto, ORDER_AUTOSEND, 0);
    if (st.links.comprotocol == 0) {
        const int port = st.links.comport;
        st.serial.FlushInQ(port);
        st.serial.FlushOutQ(port);
        st.serial.ComWrt(port, st.proto.szWriteBuf, kFrameBytes);
        return;
    }
    const int n = st.links.aktSensor;
    if (Addressed(st) && MayWrite(st, n))
        st.tcp.ClientTCPWrite(st.links.link[size_t(n)].tcp_hconversation, st.proto.szWriteBuf, kFrameBytes,
                              kStopWriteTimeoutMs);
}

void CheckConfComLine(app::Station& st)
{
    comm::LinkState& l = st.links;
    StopAutoSend(st);

    // Give the sensor time to stop sending on its own; the window stays live meanwhile.
    l.tstart = platform::Timer();
    l.tdiff = 0.0;
    while (l.tdiff < kStopPauseS) {
        platform::WaitForEventsUntil(l.tstart + kStopPauseS);
        l.tdiff = platform::Timer() - l.tstart;
    }

    st.proto.order = ORDER_IDENTIFY;
    FillTxBuf(st.proto, ORDER_IDENTIFY, 0);
    if (l.comprotocol == 0)
        IdentifySerial(st);
    else if (Addressed(st))
        IdentifyTcp(st);
    ShowOutcome(st);
}

} // namespace comm
