#include "comm/Connecting.h"

#include "app/ControlNames.h"
#include "app/Station.h"
#include "comm/Acquisition.h"
#include "comm/CommandExchange.h"
#include "comm/SensorLinks.h"
#include "platform/Panels.h"

#include <QLineEdit>
#include <cstring>

namespace comm {

namespace {
// Stop and the main window's close stay live while the sensors are tried (every wait pumps
// events); either clears recordPoll, and the start then ends without another word.
bool StartStopped(const app::Station& st)
{
    return st.rec.recordPoll == 0;
}

QLineEdit* PageField(app::Station& st, const char* base, int n)
{
    return platform::Ctrl<QLineEdit>(st.SensorPage(n), names::N(base, n));
}

// Opens sensor n's link and asks for its identification; true when the 36 bytes came.
bool SensorAnswers(app::Station& st, int n)
{
    LinkState& l = st.links;
    const SensorRunCopy& sensor = l.sensor[size_t(n)];
    l.comprotocol = sensor.comProtocol;
    l.comport = sensor.compPort;
    l.baudrate = sensor.baudRate;
    l.aktSensor = n;
    if (l.comprotocol == 0)
        InitRS232(st);
    else
        InitTCP_IP(st); // a failed connect clears the sensor's enable flag
    CheckConfComLine(st);

    const SensorLink& link = l.link[size_t(n)];
    if (link.bytesToRead != 0)
        return false;
    // Over a serial link the answer is already in `version`.
    if (l.comprotocol != 0)
        std::memcpy(st.proto.version, link.szReadBufTCP, kFrameBytes);
    return true;
}
} // namespace

int EstablishConnectionToSensors(app::Station& st)
{
    for (int n = 1; n < kLinks; ++n) {
        if (st.links.sensor[size_t(n)].enableSensor != 1)
            continue;
        QLineEdit* status = PageField(st, names::statusSens, n);
        status->setText(QStringLiteral("TRY"));

        if (SensorAnswers(st, n)) {
            status->setText(IdentificationText(st.proto.version));
        } else {
            status->setText(QStringLiteral("CONNECTION FAILURE"));
            ShowNoData(st, n, true);
            if (StartStopped(st))
                return 0;
            const QString name = PageField(st, names::nameSens, n)->text();
            const int proceed =
                st.popups.ConfirmPopup(QStringLiteral("ATTENTION!"),
                                       QStringLiteral("Can not establish connection to Sensor:\n") + name +
                                           QStringLiteral("\nPlease check connection or disable sensor.\n\n"
                                                          "Do you want to proceed anyway?"));
            if (!proceed)
                return 0;
            st.links.sensor[size_t(n)].enableSensor = 0;
        }

        if (StartStopped(st))
            return 0;
    }
    return 1;
}

} // namespace comm
