#include "comm/Acquisition.h"

#include "app/Station.h"
#include "comm/SensorLinks.h"
#include "recording/OutputFiles.h"
#include "recording/SensorDisplay.h"

#include <QLineEdit>
#include <QWidget>
#include <cstring>

namespace comm {

namespace {
constexpr int kWriteTimeoutMs = 3000;

bool IsSerial(const SensorRunCopy& s)
{
    return s.comProtocol == 0;
}
bool Triggered(const app::Station& st)
{
    return st.rec.recordMode == 2;
}

// Serial, triggered: after one frame, drop only the whole frames queued behind it; a partial frame
// that follows them stays, so the next frame read starts on a frame boundary.
void DiscardWholeFrames(app::Station& st, int port)
{
    const int queued = st.serial.GetInQLen(port);
    int whole = queued > 0 ? (queued / kFrameBytes) * kFrameBytes : 0;
    char scratch[kFrameBytes];
    for (; whole > 0; whole -= kFrameBytes)
        st.serial.ComRd(port, scratch, kFrameBytes);
}
} // namespace

void ShowNoData(app::Station& st, int n, bool visible)
{
    for (QWidget* indicator : {st.panels.noDataSens[n], st.panels.mainNoDataSens[n]})
        if (indicator && indicator->isHidden() == visible)
            indicator->setVisible(visible);
}

namespace {
// A serial port that was open and went away (an unplugged adapter) is closed by the runtime: the
// status line keeps its text, its tool tip says why no data come.
void ExplainPortLoss(app::Station& st, int n)
{
    SensorRunCopy& s = st.links.sensor[n];
    if (s.portLossShown)
        return;
    s.portLossShown = true;
    if (QLineEdit* status = StatusField(st, n))
        status->setToolTip(st.serial.LastOpenError(s.compPort));
}
} // namespace

void WriteOrderToSensors(app::Station& st)
{
    for (int n = 1; n <= 8; ++n) {
        const SensorRunCopy& s = st.links.sensor[n];
        if (s.enableSensor != 1)
            continue;
        if (IsSerial(s)) {
            st.serial.FlushInQ(s.compPort);
            st.serial.FlushOutQ(s.compPort);
            st.serial.ComWrt(s.compPort, st.proto.szWriteBuf, kFrameBytes);
        } else {
            SensorLink& link = st.links.link[n];
            link.bytesToRead = kFrameBytes;
            if (link.tcpcon != 1)
                continue;
            // Like the serial queue flush: a late answer or extra bytes from the last pass must
            // not become the start of this pass's reply. Triggered recording keeps what the
            // sensors already sent.
            if (!Triggered(st))
                DiscardWaiting(st, n);
            st.tcp.ClientTCPWrite(link.tcp_hconversation, st.proto.szWriteBuf, kFrameBytes, kWriteTimeoutMs);
        }
    }
}

bool ReadDataFromSensor(app::Station& st, int n)
{
    SensorRunCopy& s = st.links.sensor[n];
    bool dataReceived = false;
    if (IsSerial(s)) {
        st.links.dataSize = st.serial.GetInQLen(s.compPort);
        if (st.links.dataSize < 0)
            ExplainPortLoss(st, n);
        if (st.links.dataSize >= kFrameBytes) {
            st.serial.ComRd(s.compPort, st.proto.szReadBuf, kFrameBytes);
            if (Triggered(st))
                DiscardWholeFrames(st, s.compPort);
            dataReceived = true;
        }
    } else {
        SensorLink& link = st.links.link[n];
        if (link.bytesToRead == 0) {
            std::memcpy(st.proto.szReadBuf, link.szReadBufTCP, kFrameBytes);
            dataReceived = true;
            // The next frame the sensor sends on its own is gathered; frames already buffered
            // are delivered at once.
            if (Triggered(st))
                ArmLink(st, n);
        }
    }

    if (dataReceived) {
        GetRxBufData(st.proto);
        CopyDatatoVars(st.proto);
        recording::SetDataSensor(st, n);
        recording::WriteDataToFile(st, n);
        ShowNoData(st, n, false);
        return true;
    }
    if (Triggered(st))
        return false; // a frame not yet complete is read in a later pass; the sensor stays
    ShowNoData(st, n, true);
    if (!IsSerial(s))
        s.enableSensor = 0;
    return false;
}

} // namespace comm
