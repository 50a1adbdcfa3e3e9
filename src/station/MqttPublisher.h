// Publishes the station's readings to an MQTT broker with libmosquitto, on the GUI thread's event
// loop: socket notifiers drive reads and writes, a timer drives keep-alive, no thread of its own.
// Publishing never waits: a reading becomes a message in a bounded queue and the call returns.
//
// The queue holds at most kQueueBound messages not yet handed to the client library; beyond that the
// oldest are dropped and counted. At most kHandedOverBound more are in the library's hands (being
// written, or awaiting the broker's PUBACK at QoS 1). Messages the library still held when a
// connection was lost go back to the head of the queue, in order, and are sent on the next one.
// A reading waits in the queue as its values; its JSON text is formed only when it is handed over,
// so a reading dropped from a full queue costs next to nothing. Handing over runs from the event
// loop in slices: while other work shares the loop (a fast recording), publishing takes at most
// kPublishingShare of it, and readings that come faster than that can be sent are dropped from
// the queue instead of taking the recording's time.
// Every message taken ends as sent or dropped: published = sent + dropped + queued.
//
// Each connection attempt uses a fresh client: host names are looked up with QHostInfo and the
// client gets the address; the TCP connect is non-blocking; an attempt that has not been accepted
// by the broker within the connect time-out is abandoned. Attempts are repeated with a doubling
// delay. On every connection `<prefix>/status` gets a retained "online" (the last will, retained
// too, is "offline") and the last recording state is published again (a restarted broker may have
// lost its retained messages).
//
// The broker password goes to the client library only: never into a message, a signal or a log.
#pragma once

#include "core/PublishingSettings.h"
#include "core/ReadingMessage.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

class QHostInfo;
class QSocketNotifier;
struct mosquitto;

namespace station {

class MqttPublisher : public QObject {
    Q_OBJECT
public:
    static constexpr int kQueueBound = 10'000;
    static constexpr int kHandedOverBound = 1'000;
    // The part of the event loop's time handing over may take while messages wait: a slice of
    // hand-overs lasts at most a ninth of the time the loop spent elsewhere since the last one, so a
    // recording that keeps the loop busy loses at most a tenth of it to publishing (and a slice
    // lasts at least kMinSliceNs, so publishing alone runs at nearly full speed).
    static constexpr double kPublishingShare = 0.10;
    static constexpr qint64 kMinSliceNs = 50'000;
    static constexpr qint64 kMaxSliceNs = 5'000'000;

    enum class State { Off, Connecting, Connected, Reconnecting };
    Q_ENUM(State)

    struct Stats {
        uint64_t published = 0; // messages taken by publishReading and publishRecordingState
        uint64_t sent = 0;      // written to the broker (QoS 0) or acknowledged by it (QoS 1)
        uint64_t dropped = 0;   // the oldest, pushed out of a full queue, or left when publishing was
                                // turned off
        int queued = 0;         // now in the queue or in the client library's hands
        bool operator==(const Stats&) const = default;
    };

    // Waits of the connection; the defaults suit a plant network, tests shorten them.
    struct Timing {
        int connectTimeoutMs = 10'000; // from the start of an attempt to the broker's CONNACK
        int firstRetryMs = 500;        // delay before the first new attempt, doubled per failure
        int maxRetryMs = 30'000;
        int keepAliveSeconds = 30;
    };

    explicit MqttPublisher(QObject* parent = nullptr);
    ~MqttPublisher() override; // says "offline" and disconnects, without waiting

    // Takes new settings. Enabled settings (re)connect when they differ from the current ones;
    // disabled ones say "offline", disconnect, drop what waits, and the state becomes Off.
    void configure(const core::PublishingSettings& settings);
    const core::PublishingSettings& settings() const { return m_settings; }
    void setTiming(const Timing& timing);

    // One reading of sensor `sensorNumber` (1 to 8) to `<prefix>/sensor/<n>/reading`. Returns at
    // once; does nothing while publishing is off.
    void publishReading(int sensorNumber, const QString& sensorName, const comm::SensorReading& reading,
                        const recording::Evaluation& evaluation, const QDateTime& when);
    // The recording's state to `<prefix>/recording`, retained; also sent again on every connection
    // (and, taken while off, on the first one after publishing is turned on).
    void publishRecordingState(const core::RecordingStatus& status, const QDateTime& when);

    Stats stats() const;
    State state() const { return m_state; }
    // Why the last attempt or connection failed, for the operator; empty once connected.
    QString lastError() const { return m_lastError; }
    // For the status bar: "Connected to broker.example:1883", "Reconnecting to 10.0.0.5:1883: <why>",
    // with "; N messages dropped" once any were.
    QString statusText() const;

signals:
    void stateChanged(station::MqttPublisher::State state);
    void lastErrorChanged(const QString& message);
    // The counters changed; at most a few times per second.
    void statsChanged(const station::MqttPublisher::Stats& stats);

private:
    // A reading as taken; its payload is formed when it is handed over.
    struct ReadingValues {
        int sensorNumber = 0;
        QString sensorName;
        comm::SensorReading reading;
        recording::Evaluation evaluation;
        QDateTime when;
    };
    struct Message {
        QByteArray topic;
        QByteArray payload;
        int qos = 0;
        bool retain = false;
        std::optional<ReadingValues> reading; // while set, `payload` is still to be formed
    };
    struct HandedOver {
        int mid = 0;
        Message message;
        bool counted = true; // taken from the queue (not a status message of our own)
    };
    // The messages not yet handed over, oldest first: a ring of kQueueBound slots, made at the
    // first message, so taking a message into a full queue (a fast recording keeps it full) costs
    // one assignment in the oldest one's place and no allocation.
    class Queue {
    public:
        int size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        bool full() const { return m_size == kQueueBound; }
        Message& front() { return m_slots[size_t(m_head)]; }
        void pushBack(Message message) // while not full
        {
            Make();
            m_slots[size_t((m_head + m_size) % kQueueBound)] = std::move(message);
            ++m_size;
        }
        void pushFront(Message message) // while not full
        {
            Make();
            m_head = (m_head + kQueueBound - 1) % kQueueBound;
            m_slots[size_t(m_head)] = std::move(message);
            ++m_size;
        }
        void replaceOldest(Message message) // while full
        {
            m_slots[size_t(m_head)] = std::move(message);
            m_head = (m_head + 1) % kQueueBound;
        }
        void popFront()
        {
            m_slots[size_t(m_head)] = Message{};
            m_head = (m_head + 1) % kQueueBound;
            --m_size;
        }
        void clear()
        {
            while (!empty())
                popFront();
        }

    private:
        void Make()
        {
            if (m_slots.empty())
                m_slots.resize(kQueueBound);
        }
        std::vector<Message> m_slots;
        int m_head = 0;
        int m_size = 0;
    };

    // Library callbacks, forwarded by static trampolines in the .cpp.
    friend struct MosquittoCallbacks;
    void onLibraryConnect(int result);
    void onLibraryDisconnect(int result);
    void onLibraryPublish(int mid);

    void enqueue(Message message);
    void pump();
    void schedulePump();
    void handOverSlice();
    int handOver(Message& message, bool counted);
    void startAttempt();
    void onHostLookedUp(const QHostInfo& info);
    void connectTo(const QHostAddress& address);
    bool setUpClient();
    void onReadable();
    void onWritable();
    void onMiscTimer();
    void afterLibraryCall(int result);
    void onConnected();
    void connectionFailed(const QString& reason);
    void retryLater();
    void closeClient(bool sayOffline);
    void updateWriteInterest();
    void setState(State state);
    void setLastError(const QString& message);
    void statsTouched();
    QString stateText() const;
    QString brokerText() const;

    static constexpr int kSensorTopics = 8;

    core::PublishingSettings m_settings;
    std::array<QByteArray, kSensorTopics> m_readingTopics; // of sensors 1 to 8, made once
    Timing m_timing;
    State m_state = State::Off;
    QString m_lastError;

    Queue m_queue;
    std::deque<HandedOver> m_handedOver; // in the order handed over
    Stats m_stats;
    QByteArray m_recordingPayload; // the last recording state, for every new connection

    mosquitto* m_client = nullptr;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    bool m_connected = false;     // CONNACK accepted on the current client
    bool m_justConnected = false; // the library reported the CONNACK during a call
    bool m_lost = false;          // the library reported the connection gone during a call
    int m_lostResult = 0;         // its code
    int m_connackResult = 0;      // a CONNACK refusal
    int m_attempt = 0;            // numbers attempts; a lookup answer for an old one is ignored
    int m_lookupId = -1;
    int m_failures = 0;           // consecutive failed attempts, for the back-off
    bool m_inPublishCall = false; // a completion inside mosquitto_publish belongs to that message
    int m_publishingMid = 0;
    bool m_publishedAtOnce = false;
    QTimer m_retryTimer;
    QTimer m_connectTimer;
    QTimer m_miscTimer;
    QTimer m_statsTimer;
    QTimer m_pumpTimer;         // the next slice of hand-overs
    QElapsedTimer m_sinceSlice; // since the last slice ended
};

} // namespace station
