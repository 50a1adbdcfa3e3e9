// The identification exchange over one link: whether its answer comes is how the station decides
// that a sensor is reachable. The stop order (order 50, data 0) first, 0.1 s for the sensor to
// stop sending on its own, then the identify order (order 7) and at most 3.0 s for the 36-byte
// answer; the text is the answer's bytes up to the first zero byte.
//
// Serial: whatever the port queue holds when 36 bytes are there or the time is up is taken, and
// only exactly 36 bytes are an answer. TCP: bytes that wait before the request are not the answer;
// the first 36 after it are. A TCP link that may not be written (a sensor dropped earlier, a
// connection that is not open) gets neither order and nothing is awaited.
//
// Used by connecting before a recording and by the connection dialog's "Try".
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

namespace io {
class SensorLink;
}

namespace station {

class Identification : public QObject {
    Q_OBJECT
public:
    static constexpr int kStopPauseMs = 100;
    static constexpr int kAnswerWaitMs = 3000;

    // `mayWrite`: false for a TCP sensor that takes no part (a serial link is always written).
    explicit Identification(io::SensorLink& link, bool mayWrite = true, QObject* parent = nullptr);

    // Runs the exchange; finished() follows from the event loop.
    void start();
    bool running() const { return m_running; }

    // The bytes taken as the answer (fewer or more than 36 when there was none).
    const QByteArray& answer() const { return m_answer; }
    const std::optional<QString>& text() const { return m_text; }

signals:
    void finished(const std::optional<QString>& identificationText);

private:
    void SendIdentify();
    void OnFrameReady();
    void Finish();
    bool Serial() const;

    io::SensorLink& m_link;
    const bool m_mayWrite;
    bool m_running = false;
    bool m_awaiting = false;
    QTimer m_timer;
    QByteArray m_answer;
    std::optional<QString> m_text;
};

} // namespace station
