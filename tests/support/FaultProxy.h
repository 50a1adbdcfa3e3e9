// A TCP relay between the station and a simulated sensor that misbehaves on the way back to the
// station: it cuts the sensor's bytes into small pieces with delays, resets or closes the
// connection in the middle of a frame, or holds everything back for a while. Orders from the
// station pass unchanged. It runs on the caller's event loop, like the simulator.
//
// The first 36 bytes towards the station are the identification answer; the data frames follow,
// so the relay can count whole frames and place its fault inside a given frame.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <random>

class QTcpServer;
class QTcpSocket;

namespace testrig {

class FaultProxy : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        Pass,  // relays unchanged
        Slice, // pieces of 1-35 bytes, each after a delay of 0..maxDelayMs
        Reset, // after `afterFrames` frames and 17 bytes of the next: connection reset (RST)
        Stall, // after `afterFrames` frames: holds back for stallMs (0: for good), then relays again
        Close, // after `afterFrames` frames and 17 bytes of the next: orderly close (FIN)
    };
    struct Plan {
        Mode mode = Mode::Pass;
        int afterFrames = 0;
        int stallMs = 0;
        int maxDelayMs = 6;
        unsigned seed = 1;
    };

    FaultProxy(quint16 upstreamPort, const Plan& plan, QObject* parent = nullptr);
    ~FaultProxy() override;

    bool listen(); // on 127.0.0.1, a free port
    quint16 port() const;

    // From now on nothing beyond the end of the frame in passage goes to the station, so the
    // frames handed over can be counted exactly while the sensor goes on sending.
    void freeze();
    // Whole data frames handed to the station (the identification answer not counted).
    qint64 framesToStation() const;
    bool faultDone() const { return faultDone_; }

private:
    void accept();
    void fromStation();
    void fromSensor();
    void pump();
    qint64 limit() const; // bytes the station may have in all, by the plan and a freeze
    void send(qint64 count);
    void fault();
    void dropConversation();

    const quint16 upstreamPort_;
    const Plan plan_;
    QTcpServer* server_ = nullptr;
    QPointer<QTcpSocket> station_;
    QPointer<QTcpSocket> sensor_;
    QByteArray toSensor_;  // orders waiting for the sensor connection
    QByteArray toStation_; // the sensor's bytes not yet passed on
    qint64 sent_ = 0;      // bytes handed to the station in this conversation
    qint64 frozenAt_ = -1; // byte limit set by freeze()
    bool stalling_ = false;
    bool stallOver_ = false;
    bool faultDone_ = false;
    QTimer pieceTimer_;
    QTimer stallTimer_;
    std::mt19937 rng_;
};

} // namespace testrig
