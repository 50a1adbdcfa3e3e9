#include "station/MqttPublisher.h"

#include <QFile>
#include <QHostInfo>
#include <QSocketNotifier>

#include <mosquitto.h>
#include <openssl/ssl.h>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

namespace station {

namespace {

constexpr int kControlQos = 1; // status and recording state: retained, so sent reliably
constexpr int kMaxInflightQos1 = 100;

void PrepareProcessOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        mosquitto_lib_init();
        // The library writes to its socket with write(): a broker that went away must end the
        // connection with EPIPE, not the station with SIGPIPE. Only the default action is replaced.
        struct sigaction current {};
        if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            ::signal(SIGPIPE, SIG_IGN);
    });
}

bool IsConnectionError(int rc)
{
    return rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_ERRNO ||
           rc == MOSQ_ERR_KEEPALIVE || rc == MOSQ_ERR_TLS || rc == MOSQ_ERR_PROTOCOL;
}

// The library's reason as the operator reads it; `error` is errno right after the failing call.
QString LibraryReason(int rc, int error)
{
    if (rc == MOSQ_ERR_ERRNO && error != 0)
        return QString::fromLocal8Bit(std::strerror(error));
    if (rc == MOSQ_ERR_KEEPALIVE)
        return QStringLiteral("the broker stopped answering");
    if (rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_SUCCESS)
        return QStringLiteral("the broker closed the connection");
    return QString::fromUtf8(mosquitto_strerror(rc));
}

// The library writes every message with a system call of its own. While a slice hands over many,
// the socket is corked: the kernel sends full segments instead of one small segment per message,
// which costs the station (and the broker) a fraction per message. Uncorking sends the rest.
void Cork(int socket, bool on)
{
#ifdef Q_OS_LINUX
    const int value = on ? 1 : 0;
    if (socket >= 0)
        ::setsockopt(socket, IPPROTO_TCP, TCP_CORK, &value, sizeof value);
#else
    Q_UNUSED(socket);
    Q_UNUSED(on);
#endif
}

bool IsHostName(const QString& host)
{
    return QHostAddress(host).isNull();
}

} // namespace

// The library calls plain functions with our object as its user data.
struct MosquittoCallbacks {
    static void connect(mosquitto*, void* self, int result)
    {
        static_cast<MqttPublisher*>(self)->onLibraryConnect(result);
    }
    static void disconnect(mosquitto*, void* self, int result)
    {
        static_cast<MqttPublisher*>(self)->onLibraryDisconnect(result);
    }
    static void publish(mosquitto*, void* self, int mid)
    {
        static_cast<MqttPublisher*>(self)->onLibraryPublish(mid);
    }
};

MqttPublisher::MqttPublisher(QObject* parent) : QObject(parent)
{
    PrepareProcessOnce();
    m_retryTimer.setSingleShot(true);
    m_connectTimer.setSingleShot(true);
    m_statsTimer.setSingleShot(true);
    m_statsTimer.setInterval(250);
    m_miscTimer.setInterval(1000);
    connect(&m_retryTimer, &QTimer::timeout, this, &MqttPublisher::startAttempt);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        connectionFailed(QStringLiteral("The broker at %1 did not answer within %2 s.")
                             .arg(brokerText())
                             .arg(m_timing.connectTimeoutMs / 1000.0));
    });
    connect(&m_miscTimer, &QTimer::timeout, this, &MqttPublisher::onMiscTimer);
    connect(&m_statsTimer, &QTimer::timeout, this, [this] { emit statsChanged(stats()); });
    m_pumpTimer.setSingleShot(true);
    m_pumpTimer.setInterval(0);
    connect(&m_pumpTimer, &QTimer::timeout, this, &MqttPublisher::handOverSlice);
}

MqttPublisher::~MqttPublisher()
{
    closeClient(true);
}

void MqttPublisher::setTiming(const Timing& timing)
{
    m_timing = timing;
}

void MqttPublisher::configure(const core::PublishingSettings& settings)
{
    const bool running = m_state != State::Off;
    if (settings == m_settings && running == settings.enabled)
        return;
    closeClient(true);
    m_retryTimer.stop();
    m_settings = settings;
    for (int n = 1; n <= kSensorTopics; ++n)
        m_readingTopics[size_t(n - 1)] = core::ReadingTopic(settings.topicPrefix, n);
    m_failures = 0;
    if (!settings.enabled) {
        m_stats.dropped += uint64_t(m_queue.size());
        m_queue.clear();
        setLastError({});
        setState(State::Off);
        statsTouched();
        return;
    }
    setLastError({});
    setState(State::Connecting);
    startAttempt();
}

void MqttPublisher::publishReading(int sensorNumber, const QString& sensorName,
                                   const comm::SensorReading& reading,
                                   const recording::Evaluation& evaluation, const QDateTime& when)
{
    if (m_state == State::Off)
        return;
    const QByteArray topic = sensorNumber >= 1 && sensorNumber <= kSensorTopics
                                 ? m_readingTopics[size_t(sensorNumber - 1)]
                                 : core::ReadingTopic(m_settings.topicPrefix, sensorNumber);
    enqueue({topic,
             {},
             m_settings.qos,
             false,
             ReadingValues{sensorNumber, sensorName, reading, evaluation, when}});
}

void MqttPublisher::publishRecordingState(const core::RecordingStatus& status, const QDateTime& when)
{
    // Kept while off too: publishing turned on during a recording tells its state at once.
    m_recordingPayload = core::RecordingPayload(status, when);
    if (m_state == State::Off)
        return;
    enqueue({core::RecordingTopic(m_settings.topicPrefix), m_recordingPayload, kControlQos, true, {}});
}

MqttPublisher::Stats MqttPublisher::stats() const
{
    Stats s = m_stats;
    s.queued = m_queue.size() + int(std::count_if(m_handedOver.begin(), m_handedOver.end(),
                                                  [](const HandedOver& h) { return h.counted; }));
    return s;
}

QString MqttPublisher::statusText() const
{
    const QString text = stateText();
    return m_stats.dropped == 0 ? text
                                : QStringLiteral("%1; %2 messages dropped").arg(text).arg(m_stats.dropped);
}

QString MqttPublisher::stateText() const
{
    switch (m_state) {
    case State::Off:
        return QStringLiteral("Publishing is off");
    case State::Connecting:
        return QStringLiteral("Connecting to %1").arg(brokerText());
    case State::Connected:
        return QStringLiteral("Connected to %1").arg(brokerText());
    case State::Reconnecting:
        return m_lastError.isEmpty()
                   ? QStringLiteral("Reconnecting to %1").arg(brokerText())
                   : QStringLiteral("Reconnecting to %1: %2").arg(brokerText(), m_lastError);
    }
    return {};
}

// --- The queue ---------------------------------------------------------------------------------

void MqttPublisher::enqueue(Message message)
{
    ++m_stats.published;
    if (m_queue.full()) {
        m_queue.replaceOldest(std::move(message));
        ++m_stats.dropped;
    } else {
        m_queue.pushBack(std::move(message));
    }
    schedulePump();
    statsTouched();
}

// Has queued messages handed to the library from the event loop while connected, and lets the
// library write what it holds.
void MqttPublisher::pump()
{
    schedulePump();
    updateWriteInterest();
}

void MqttPublisher::schedulePump()
{
    if (m_connected && !m_pumpTimer.isActive() && !m_queue.empty() &&
        m_handedOver.size() < size_t(kHandedOverBound))
        m_pumpTimer.start();
}

// Hands queued messages to the library while connected, while it holds fewer than the bound, and
// while this slice has time left.
void MqttPublisher::handOverSlice()
{
    const qint64 away = m_sinceSlice.isValid() ? m_sinceSlice.nsecsElapsed() : kMaxSliceNs;
    const qint64 budget = std::clamp(qint64(double(away) * kPublishingShare / (1.0 - kPublishingShare)),
                                     kMinSliceNs, kMaxSliceNs);
    QElapsedTimer slice;
    slice.start();
    const int corked = m_connected && m_queue.size() > 1 ? mosquitto_socket(m_client) : -1;
    Cork(corked, true);
    while (m_connected && !m_queue.empty() && m_handedOver.size() < size_t(kHandedOverBound) &&
           slice.nsecsElapsed() < budget) {
        const int rc = handOver(m_queue.front(), true);
        if (rc == MOSQ_ERR_SUCCESS) {
            m_queue.popFront();
        } else if (IsConnectionError(rc)) {
            const int error = errno;
            // The socket goes with the connection: nothing to uncork.
            connectionFailed(QStringLiteral("Connection to the broker at %1 lost: %2.")
                                 .arg(brokerText(), LibraryReason(rc, error)));
            return;
        } else { // this message can never be published (too large, say): drop it, go on
            m_queue.popFront();
            ++m_stats.dropped;
        }
    }
    Cork(corked, false);
    m_sinceSlice.start();
    pump();
}

int MqttPublisher::handOver(Message& message, bool counted)
{
    if (message.reading) {
        const ReadingValues& r = *message.reading;
        message.payload = core::ReadingPayload(r.sensorNumber, r.sensorName, r.reading, r.evaluation, r.when);
        message.reading.reset();
    }
    // A QoS 0 message that the library writes at once completes inside mosquitto_publish(), before
    // its id is known to us: the id is set before the write, so compare it in the callback.
    m_publishingMid = 0;
    m_publishedAtOnce = false;
    m_inPublishCall = true;
    errno = 0;
    const int rc =
        mosquitto_publish(m_client, &m_publishingMid, message.topic.constData(), int(message.payload.size()),
                          message.payload.constData(), message.qos, message.retain);
    m_inPublishCall = false;
    if (rc != MOSQ_ERR_SUCCESS)
        return rc;
    if (m_publishedAtOnce) {
        if (counted) {
            ++m_stats.sent;
            statsTouched();
        }
    } else {
        m_handedOver.push_back({m_publishingMid, message, counted});
    }
    return rc;
}

// --- Connecting ---------------------------------------------------------------------------------

void MqttPublisher::startAttempt()
{
    ++m_attempt;
    const QString problem = core::PublishingSettingsProblem(m_settings);
    if (!problem.isEmpty()) {
        connectionFailed(problem);
        return;
    }
    m_connectTimer.start(m_timing.connectTimeoutMs);
    const QHostAddress literal(m_settings.brokerHost);
    if (!literal.isNull()) {
        connectTo(literal);
        return;
    }
    const int attempt = m_attempt;
    m_lookupId = QHostInfo::lookupHost(m_settings.brokerHost, this, [this, attempt](const QHostInfo& info) {
        if (attempt == m_attempt)
            onHostLookedUp(info);
    });
}

void MqttPublisher::onHostLookedUp(const QHostInfo& info)
{
    m_lookupId = -1;
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        connectionFailed(QStringLiteral("The broker host name \"%1\" cannot be resolved: %2.")
                             .arg(m_settings.brokerHost, info.errorString()));
        return;
    }
    // Prefer IPv4, as most plant brokers listen there.
    const QList<QHostAddress> addresses = info.addresses();
    const auto v4 = std::find_if(addresses.begin(), addresses.end(), [](const QHostAddress& a) {
        return a.protocol() == QAbstractSocket::IPv4Protocol;
    });
    connectTo(v4 != addresses.end() ? *v4 : addresses.first());
}

bool MqttPublisher::setUpClient()
{
    const QByteArray clientId = m_settings.clientId.toUtf8();
    m_client = mosquitto_new(clientId.constData(), true, this);
    if (!m_client) {
        connectionFailed(QStringLiteral("The MQTT client could not be created for client id \"%1\".")
                             .arg(m_settings.clientId));
        return false;
    }
    mosquitto_int_option(m_client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_max_inflight_messages_set(m_client, kMaxInflightQos1);
    mosquitto_connect_callback_set(m_client, &MosquittoCallbacks::connect);
    mosquitto_disconnect_callback_set(m_client, &MosquittoCallbacks::disconnect);
    mosquitto_publish_callback_set(m_client, &MosquittoCallbacks::publish);

    const QByteArray statusTopic = core::StatusTopic(m_settings.topicPrefix);
    const QByteArray offline = core::StatusPayload(false);
    int rc = mosquitto_will_set(m_client, statusTopic.constData(), int(offline.size()), offline.constData(),
                                kControlQos, true);
    if (rc == MOSQ_ERR_SUCCESS && !m_settings.userName.isEmpty()) {
        const QByteArray user = m_settings.userName.toUtf8();
        const QByteArray password = m_settings.password.toUtf8();
        rc = mosquitto_username_pw_set(m_client, user.constData(),
                                       password.isEmpty() ? nullptr : password.constData());
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        connectionFailed(QStringLiteral("The MQTT client could not be set up: %1.")
                             .arg(QString::fromUtf8(mosquitto_strerror(rc))));
        return false;
    }
    if (m_settings.tls) {
        if (m_settings.caFile.isEmpty()) {
            rc = mosquitto_int_option(m_client, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        } else {
            const QByteArray caFile = QFile::encodeName(m_settings.caFile);
            rc = mosquitto_tls_set(m_client, caFile.constData(), nullptr, nullptr, nullptr, nullptr);
        }
        if (rc != MOSQ_ERR_SUCCESS) {
            connectionFailed(
                m_settings.caFile.isEmpty()
                    ? QStringLiteral("TLS could not be set up with the system's certificates.")
                    : QStringLiteral("The CA file \"%1\" cannot be read.").arg(m_settings.caFile));
            return false;
        }
        // The library gets an address, so it would check the certificate against that address;
        // the certificate names the host. Its own check is turned off here and OpenSSL checks the
        // host name instead (see connectTo).
        if (IsHostName(m_settings.brokerHost))
            mosquitto_tls_insecure_set(m_client, true);
    }
    return true;
}

void MqttPublisher::connectTo(const QHostAddress& address)
{
    if (!setUpClient())
        return;
    const QByteArray host = address.toString().toLatin1();
    errno = 0;
    const int rc = mosquitto_connect_bind_async(m_client, host.constData(), m_settings.brokerPort,
                                                m_timing.keepAliveSeconds, nullptr);
    const int error = errno;
    if (rc != MOSQ_ERR_SUCCESS) {
        if (rc == MOSQ_ERR_TLS && m_settings.tls)
            connectionFailed(
                QStringLiteral("TLS to the broker at %1 could not be started; check the CA file \"%2\".")
                    .arg(brokerText(), m_settings.caFile));
        else
            connectionFailed(QStringLiteral("Connection to the broker at %1 failed: %2.")
                                 .arg(brokerText(), LibraryReason(rc, error)));
        return;
    }
    if (m_settings.tls && IsHostName(m_settings.brokerHost)) {
        if (auto* ssl = static_cast<SSL*>(mosquitto_ssl_get(m_client)))
            SSL_set1_host(ssl, m_settings.brokerHost.toUtf8().constData());
    }
    const int fd = mosquitto_socket(m_client);
    m_readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    m_writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &MqttPublisher::onReadable);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &MqttPublisher::onWritable);
    updateWriteInterest();
    m_miscTimer.start();
}

// --- Driving the library ------------------------------------------------------------------------

void MqttPublisher::onReadable()
{
    if (!m_client)
        return;
    errno = 0;
    afterLibraryCall(mosquitto_loop_read(m_client, 1));
}

void MqttPublisher::onWritable()
{
    if (!m_client)
        return;
    errno = 0;
    afterLibraryCall(mosquitto_loop_write(m_client, 1));
}

void MqttPublisher::onMiscTimer()
{
    if (!m_client)
        return;
    errno = 0;
    afterLibraryCall(mosquitto_loop_misc(m_client));
}

void MqttPublisher::onLibraryConnect(int result)
{
    if (result == 0)
        m_justConnected = true;
    else
        m_connackResult = result;
}

void MqttPublisher::onLibraryDisconnect(int result)
{
    m_lost = true;
    m_lostResult = result;
}

void MqttPublisher::onLibraryPublish(int mid)
{
    if (m_inPublishCall && mid == m_publishingMid) {
        m_publishedAtOnce = true;
        return;
    }
    const auto it = std::find_if(m_handedOver.begin(), m_handedOver.end(),
                                 [mid](const HandedOver& h) { return h.mid == mid; });
    if (it == m_handedOver.end())
        return;
    if (it->counted) {
        ++m_stats.sent;
        statsTouched();
    }
    m_handedOver.erase(it);
}

// What the library told us during a call is acted on once the call has returned, outside its
// callbacks: a refusal, a lost connection, a new connection, or room for more messages.
void MqttPublisher::afterLibraryCall(int result)
{
    const int error = errno;
    if (m_connackResult != 0) {
        const QString reason = QString::fromUtf8(mosquitto_connack_string(m_connackResult));
        connectionFailed(
            QStringLiteral("The broker at %1 refused the connection: %2").arg(brokerText(), reason));
        return;
    }
    if (m_lost || result != MOSQ_ERR_SUCCESS) {
        const int rc = result != MOSQ_ERR_SUCCESS ? result : m_lostResult;
        if (rc == MOSQ_ERR_TLS && !m_connected) {
            connectionFailed(
                QStringLiteral("TLS with the broker at %1 failed: its certificate is not signed by %2 "
                               "or does not name that host.")
                    .arg(brokerText(), m_settings.caFile.isEmpty()
                                           ? QStringLiteral("an authority this system trusts")
                                           : QStringLiteral("the CA file \"%1\"").arg(m_settings.caFile)));
            return;
        }
        const QString reason = LibraryReason(rc, error);
        connectionFailed(
            m_connected || m_justConnected
                ? QStringLiteral("Connection to the broker at %1 lost: %2.").arg(brokerText(), reason)
                : QStringLiteral("Connection to the broker at %1 failed: %2.").arg(brokerText(), reason));
        return;
    }
    if (m_justConnected) {
        m_justConnected = false;
        onConnected();
        return;
    }
    pump();
}

void MqttPublisher::onConnected()
{
    m_connectTimer.stop();
    m_connected = true;
    m_failures = 0;
    setLastError({});
    setState(State::Connected);
    // Status first, then the recording's state: a restarted broker may have lost both.
    Message status{
        core::StatusTopic(m_settings.topicPrefix), core::StatusPayload(true), kControlQos, true, {}};
    int rc = handOver(status, false);
    if (rc == MOSQ_ERR_SUCCESS && !m_recordingPayload.isEmpty()) {
        Message recording{
            core::RecordingTopic(m_settings.topicPrefix), m_recordingPayload, kControlQos, true, {}};
        rc = handOver(recording, false);
    }
    if (rc != MOSQ_ERR_SUCCESS && IsConnectionError(rc)) {
        const int error = errno;
        connectionFailed(QStringLiteral("Connection to the broker at %1 lost: %2.")
                             .arg(brokerText(), LibraryReason(rc, error)));
        return;
    }
    pump();
}

void MqttPublisher::connectionFailed(const QString& reason)
{
    closeClient(false);
    setLastError(reason);
    retryLater();
}

void MqttPublisher::retryLater()
{
    const int shift = std::min(m_failures, 16);
    const qint64 delay = std::min<qint64>(qint64(m_timing.firstRetryMs) << shift, m_timing.maxRetryMs);
    ++m_failures;
    setState(State::Reconnecting);
    m_retryTimer.start(int(delay));
}

// Ends the current attempt or connection without waiting for anything. Messages the library
// still held go back to the head of the queue, in their order.
void MqttPublisher::closeClient(bool sayOffline)
{
    ++m_attempt; // a host lookup still under way belongs to the old attempt now
    m_connectTimer.stop();
    m_miscTimer.stop();
    m_pumpTimer.stop();
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    for (QSocketNotifier* notifier : {m_readNotifier, m_writeNotifier}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater(); // we may be inside its activated() signal
        }
    }
    m_readNotifier = m_writeNotifier = nullptr;
    if (m_client) {
        if (sayOffline && m_connected) {
            // Written at once when the socket takes it; otherwise the broker sends the last will,
            // which says the same.
            const QByteArray topic = core::StatusTopic(m_settings.topicPrefix);
            const QByteArray offline = core::StatusPayload(false);
            mosquitto_publish(m_client, nullptr, topic.constData(), int(offline.size()), offline.constData(),
                              kControlQos, true);
            mosquitto_disconnect(m_client);
        }
        mosquitto_destroy(m_client);
        m_client = nullptr;
    }
    // They are older than anything queued: the newest of them go back while there is room, the
    // oldest are dropped.
    for (auto it = m_handedOver.rbegin(); it != m_handedOver.rend(); ++it) {
        if (!it->counted)
            continue;
        if (m_queue.full())
            ++m_stats.dropped;
        else
            m_queue.pushFront(std::move(it->message));
    }
    m_handedOver.clear();
    m_connected = false;
    m_justConnected = false;
    m_lost = false;
    m_lostResult = 0;
    m_connackResult = 0;
}

void MqttPublisher::updateWriteInterest()
{
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(m_client && mosquitto_want_write(m_client));
}

// --- Reporting ----------------------------------------------------------------------------------

void MqttPublisher::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void MqttPublisher::setLastError(const QString& message)
{
    if (message == m_lastError)
        return;
    m_lastError = message;
    emit lastErrorChanged(message);
}

void MqttPublisher::statsTouched()
{
    if (!m_statsTimer.isActive())
        m_statsTimer.start();
}

QString MqttPublisher::brokerText() const
{
    const QString host =
        m_settings.brokerHost.contains(u':') ? u'[' + m_settings.brokerHost + u']' : m_settings.brokerHost;
    return host + u':' + QString::number(m_settings.brokerPort);
}

} // namespace station
