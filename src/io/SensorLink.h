// One link to one sensor: a serial port or a TCP connection behind one interface.
//
// Everything runs on the GUI thread and nothing here blocks: open() reports its outcome later,
// bytes arrive during event processing and are announced by frameReady(). What a link holds is
// bounded by kReceiveBound; beyond it the link stops reading, so a sender that is faster than the
// station is slowed down by the transport (TCP flow control, the serial driver) instead of growing
// our memory or starving the other sensors.
#pragma once

#include "core/Modes.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class QIODevice;

namespace io {

// What a link has seen, for the station's health display.
struct LinkCounters {
    quint64 framesReceived = 0; // whole 36-byte frames taken
    quint64 bytesReceived = 0;
    quint64 bytesDiscarded = 0;
    quint64 timeouts = 0; // answers and replies that did not come in time
    quint64 losses = 0;   // the peer or the device went away
    QString lastError;    // the last failure in words an operator can act on
};

class SensorLink : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kReceiveBound = 64 * 1024; // bytes held at most
    static constexpr int kFrameBytes = 36;

    ~SensorLink() override;

    // Asynchronous: opened() or openFailed(reason) follows, never from inside open().
    virtual void open() = 0;
    // Our own close: never emits lost(). What was received and not taken is gone with it (counted
    // as discarded).
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Queues the order and hands it to the system at once, without blocking. False when the link
    // is not open or the order could not be queued.
    virtual bool send(const QByteArray& order) = 0;
    // Waits at most `ms` for queued output to leave, where an order must reach the sensor before
    // the station goes on or quits. Signals that arrive meanwhile are delivered afterwards.
    virtual bool waitForSent(int ms) = 0;
    // Bytes received and not yet taken.
    virtual qsizetype bytesAvailable() const = 0;

    // The first 36 bytes waiting, if 36 are there.
    std::optional<QByteArray> takeFrame();
    // The same into `frame` (room for kFrameBytes), without a new buffer per frame; false when
    // fewer than 36 bytes wait.
    bool takeFrame(char* frame);
    // Takes everything waiting (at most kReceiveBound bytes), counted as received, not discarded.
    QByteArray takeAll();
    // Drops everything waiting.
    virtual void discardInput();
    // Drops whole frames only; a partial frame after them stays, so the next frame read starts on
    // a frame boundary.
    void discardWholeFrames();
    // Drops output that has not left yet (serial: the driver's output queue too).
    virtual void discardOutput() {}

    // An answer or a reply this link owed did not come in time.
    void countTimeout() { ++m_counters.timeouts; }
    // What a caller made of bytes it took whole (takeAll): one frame it used, or bytes it could
    // not use.
    void countFrameTaken() { ++m_counters.framesReceived; }
    void countDiscarded(qsizetype bytes) { m_counters.bytesDiscarded += quint64(bytes); }
    const LinkCounters& counters() const { return m_counters; }

    virtual core::Transport transport() const = 0;
    // How the link is known to the operator: "COM3", "127.0.0.1:10001".
    virtual QString describe() const = 0;

signals:
    void opened();
    void openFailed(const QString& reason);
    // 36 bytes or more wait; emitted again (queued, once) after a take while 36 or more still wait.
    void frameReady();
    // The peer closed or the device went away; never for our own close.
    void lost(const QString& reason);

protected:
    explicit SensorLink(QObject* parent = nullptr);

    // The device bytes are read from while the link is open (null while closed).
    void setDevice(QIODevice* device);
    QIODevice* device() const { return m_device; }
    // Lets the device take what the system holds for it now (serial: the driver's queue).
    virtual void pullPending() {}
    // After a read from a bounded device: reading may have to be started again.
    virtual void resumeReading() {}

    // Call on every arrival: counts the bytes and announces a frame.
    void noteArrival();
    void reportOpened();
    void reportOpenFailed(const QString& reason);
    void reportLost(const QString& reason);
    // The device is about to be let go (our close or a loss): what waits unread goes with it and
    // counts as discarded.
    void discardWaiting();
    // Runs `what` from the event loop unless this link is gone by then.
    void later(std::function<void()> what);

    // While a call of ours runs inside the device (a wait, a pull), what the device signals is
    // announced afterwards from the event loop, never into the middle of the caller.
    class Inside {
    public:
        explicit Inside(SensorLink& link) : m_link(link) { ++m_link.m_inside; }
        ~Inside() { --m_link.m_inside; }
        Inside(const Inside&) = delete;
        Inside& operator=(const Inside&) = delete;

    private:
        SensorLink& m_link;
    };

private:
    void accountArrivals();
    void announceLater();

    QIODevice* m_device = nullptr;
    LinkCounters m_counters;
    qsizetype m_accounted = 0; // bytes waiting that bytesReceived already counts
    // Announces frames left waiting from the event loop. A zero timer, not a posted event: a posted
    // event wakes the event loop through a system call, and a fast sensor leaves frames behind at
    // nearly every take.
    QTimer m_announce;
    int m_inside = 0;
};

} // namespace io
