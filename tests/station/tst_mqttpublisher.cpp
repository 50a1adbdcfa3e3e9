// The MQTT publisher against Debian's mosquitto on 127.0.0.1: every reading arrives once and in
// order with its values; the status and recording topics are retained; the last will appears when
// a publishing process is killed; a broker stopped and started again gets the rest (sent + dropped
// = published, the oldest dropped beyond the bound); a refused connection, a broker that never
// answers and a broker that refuses the login never hold up the caller or the event loop, and the
// password shows nowhere.
#include "BrokerFixture.h"
#include "station/MqttPublisher.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace publishtest;
using station::MqttPublisher;
using State = station::MqttPublisher::State;

namespace {

constexpr const char* kPassword = "Zebra-Horse-Battery-9271";

core::PublishingSettings Settings(quint16 port, const QString& prefix, int qos = 1)
{
    core::PublishingSettings s = core::DefaultPublishingSettings(QStringLiteral("test"));
    s.enabled = true;
    s.brokerHost = QStringLiteral("127.0.0.1");
    s.brokerPort = port;
    s.topicPrefix = prefix;
    s.clientId = QStringLiteral("tst-") + QString(prefix).replace(u'/', u'-');
    s.qos = qos;
    return s;
}

// A short retry and connect time-out, so the tests see several attempts.
MqttPublisher::Timing Quick()
{
    MqttPublisher::Timing t;
    t.connectTimeoutMs = 1500;
    t.firstRetryMs = 100;
    t.maxRetryMs = 800;
    return t;
}

// Reading i of a sensor: its GF tells which one it is.
comm::SensorReading Reading(int sensor, int i)
{
    comm::SensorReading r;
    r.dataGfDouble = sensor * 100000 + i + 0.5;
    r.dataPPDouble = i * 0.25;
    r.dataChRef = uint16_t(i);
    r.dataTemp = uint16_t(sensor);
    return r;
}

recording::Evaluation Evaluation(int i)
{
    recording::Evaluation e;
    e.n = i % 1000 + 1;
    e.mean = i / 4.0;
    e.gfInTolerance = i % 3 != 0;
    return e;
}

void Publish(MqttPublisher& p, int sensor, int i)
{
    p.publishReading(sensor, QStringLiteral("Sensor %1").arg(sensor), Reading(sensor, i), Evaluation(i),
                     QDateTime::currentDateTime());
}

QJsonObject Json(const QByteArray& payload)
{
    return QJsonDocument::fromJson(payload).object();
}

// The reading numbers of the payloads received, in arrival order.
std::vector<int> Numbers(const std::vector<Received>& messages, int sensor)
{
    std::vector<int> out;
    for (const Received& m : messages)
        out.push_back(int(Json(m.payload).value(u"GF").toDouble() - sensor * 100000));
    return out;
}

std::vector<int> Range(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i < to; ++i)
        v.push_back(i);
    return v;
}

bool Balanced(const MqttPublisher& p)
{
    const MqttPublisher::Stats s = p.stats();
    return s.queued == 0 && s.published == s.sent + s.dropped;
}

// Everything the publisher let out that the operator could see.
struct Shown {
    QStringList texts;
    explicit Shown(MqttPublisher& p)
    {
        QObject::connect(&p, &MqttPublisher::lastErrorChanged,
                         [this, &p](const QString& message) { texts << message << p.statusText(); });
        QObject::connect(&p, &MqttPublisher::stateChanged, [this, &p](State) { texts << p.statusText(); });
    }
    bool mentions(const QString& text) const
    {
        return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(text); });
    }
};

} // namespace

class TestMqttPublisher : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qRegisterMetaType<MqttPublisher::State>();
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("mosquitto")).isEmpty(),
                 "mosquitto is not on PATH (scripts/deps.sh installs it)");
    }

    void offPublishesNothing()
    {
        MqttPublisher p;
        QCOMPARE(p.state(), State::Off);
        Publish(p, 1, 1);
        QCOMPARE(p.stats(), MqttPublisher::Stats{});
        QCOMPARE(p.statusText(), QStringLiteral("Publishing is off"));
    }

    void readingsArriveOnceInOrder_data()
    {
        QTest::addColumn<int>("qos");
        QTest::newRow("QoS 0") << 0;
        QTest::newRow("QoS 1") << 1;
    }

    // Two sensors, interleaved: each sensor's readings arrive once, in order, with their values.
    void readingsArriveOnceInOrder()
    {
        QFETCH(int, qos);
        Broker broker;
        QVERIFY(broker.start());
        const QString prefix = QStringLiteral("t/order%1").arg(qos);
        Subscriber sub;
        QVERIFY(sub.start(broker.port(), (prefix + "/sensor/#").toUtf8()));

        MqttPublisher p;
        QSignalSpy states(&p, &MqttPublisher::stateChanged);
        p.configure(Settings(broker.port(), prefix, qos));
        QTRY_COMPARE_WITH_TIMEOUT(p.state(), State::Connected, 10000);
        QCOMPARE(states.first().first().value<State>(), State::Connecting);
        QVERIFY(p.lastError().isEmpty());

        const int n = 1500;
        for (int i = 0; i < n; ++i) {
            Publish(p, 2, i);
            Publish(p, 7, i);
        }
        const QByteArray topic2 = core::ReadingTopic(prefix, 2);
        const QByteArray topic7 = core::ReadingTopic(prefix, 7);
        QTRY_VERIFY_WITH_TIMEOUT(sub.count(topic2) >= n && sub.count(topic7) >= n, 20000);
        QTest::qWait(200); // nothing more may come
        QCOMPARE(Numbers(sub.on(topic2), 2), Range(0, n));
        QCOMPARE(Numbers(sub.on(topic7), 7), Range(0, n));

        const QJsonObject o = Json(sub.on(topic7).at(42).payload);
        QCOMPARE(o.value(u"sensor").toInt(), 7);
        QCOMPARE(o.value(u"name").toString(), QStringLiteral("Sensor 7"));
        QCOMPARE(o.value(u"PP").toDouble(), 42 * 0.25);
        QCOMPARE(o.value(u"CH_REF").toInt(), 42);
        QCOMPARE(o.value(u"TEMP").toInt(), 7);
        QCOMPARE(o.value(u"mean").toDouble(), 42 / 4.0);
        QCOMPARE(o.value(u"n").toInt(), 43);
        QCOMPARE(o.value(u"inTolerance").toBool(true), false);
        QVERIFY(!sub.on(topic7).at(42).retained);

        QTRY_VERIFY(Balanced(p));
        const MqttPublisher::Stats s = p.stats();
        QCOMPARE(s.published, uint64_t(2 * n));
        QCOMPARE(s.sent, uint64_t(2 * n));
        QCOMPARE(s.dropped, uint64_t(0));
    }

    // A consumer that subscribes later still learns the station's status and recording state.
    void statusAndRecordingAreRetained()
    {
        Broker broker;
        QVERIFY(broker.start());
        const QString prefix = QStringLiteral("t/retained");
        MqttPublisher p;
        p.configure(Settings(broker.port(), prefix));
        QTRY_COMPARE_WITH_TIMEOUT(p.state(), State::Connected, 10000);
        core::RecordingStatus status;
        status.state = core::RecordingStatus::State::Recording;
        status.mode = core::RecordingStatus::Mode::Triggered;
        status.parameters = {{1, QString(), QStringLiteral("A7")}};
        p.publishRecordingState(status, QDateTime::currentDateTime());
        QTRY_VERIFY(Balanced(p));

        Subscriber late;
        QVERIFY(late.start(broker.port(), (prefix + "/#").toUtf8()));
        QTRY_VERIFY(late.count(core::StatusTopic(prefix)) == 1 &&
                    late.count(core::RecordingTopic(prefix)) == 1);
        const Received online = late.last(core::StatusTopic(prefix));
        QCOMPARE(online.payload, QByteArray("online"));
        QVERIFY(online.retained);
        const Received recording = late.last(core::RecordingTopic(prefix));
        QVERIFY(recording.retained);
        const QJsonObject o = Json(recording.payload);
        QCOMPARE(o.value(u"state").toString(), QStringLiteral("recording"));
        QCOMPARE(o.value(u"mode").toString(), QStringLiteral("triggered"));

        // Turned off: "offline", retained, and the state says so.
        p.configure(core::DefaultPublishingSettings(QStringLiteral("test")));
        QCOMPARE(p.state(), State::Off);
        QTRY_COMPARE(late.last(core::StatusTopic(prefix)).payload, QByteArray("offline"));
        Subscriber later;
        QVERIFY(later.start(broker.port(), (prefix + "/status").toUtf8()));
        QTRY_COMPARE(later.count(core::StatusTopic(prefix)), 1);
        QCOMPARE(later.last(core::StatusTopic(prefix)).payload, QByteArray("offline"));
        QVERIFY(later.last(core::StatusTopic(prefix)).retained);
    }

    // Turned on during a recording: the state taken while off is published on connecting, and
    // counts as nothing published.
    void recordingStateTakenWhileOff()
    {
        Broker broker;
        QVERIFY(broker.start());
        const QString prefix = QStringLiteral("t/lateon");
        MqttPublisher p;
        core::RecordingStatus status;
        status.state = core::RecordingStatus::State::Paused;
        p.publishRecordingState(status, QDateTime::currentDateTime());
        QCOMPARE(p.stats(), MqttPublisher::Stats{});
        p.configure(Settings(broker.port(), prefix));
        QTRY_COMPARE_WITH_TIMEOUT(p.state(), State::Connected, 10000);
        Subscriber sub;
        QVERIFY(sub.start(broker.port(), core::RecordingTopic(prefix)));
        QTRY_COMPARE(sub.count(core::RecordingTopic(prefix)), 1);
        QCOMPARE(Json(sub.last(core::RecordingTopic(prefix)).payload).value(u"state").toString(),
                 QStringLiteral("paused"));
        QCOMPARE(p.stats().published, uint64_t(0));
    }

    // A publishing process killed outright: the broker sends its last will, retained.
    void lastWillWhenKilled()
    {
        Broker broker;
        QVERIFY(broker.start());
        const QString prefix = QStringLiteral("t/killed");
        const QByteArray statusTopic = core::StatusTopic(prefix);
        Subscriber sub;
        QVERIFY(sub.start(broker.port(), (prefix + "/#").toUtf8()));

        QProcess helper;
        helper.start(QStringLiteral(PUBLISH_HELPER), {QString::number(broker.port()), prefix});
        QVERIFY(helper.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(helper.readAllStandardOutput().contains("connected") ||
                                     sub.last(statusTopic).payload == "online",
                                 10000);
        QTRY_COMPARE(sub.last(statusTopic).payload, QByteArray("online"));
        QTRY_VERIFY(sub.count(core::ReadingTopic(prefix, 1)) > 3); // it is publishing
        helper.kill();                                             // SIGKILL: no goodbye
        QVERIFY(helper.waitForFinished(5000));
        QTRY_COMPARE_WITH_TIMEOUT(sub.last(statusTopic).payload, QByteArray("offline"), 10000);

        Subscriber late;
        QVERIFY(late.start(broker.port(), statusTopic));
        QTRY_COMPARE(late.count(statusTopic), 1);
        QCOMPARE(late.last(statusTopic).payload, QByteArray("offline"));
        QVERIFY(late.last(statusTopic).retained);
    }

    // The broker stops while readings go on and starts again: publishing resumes on its own, the
    // readings taken meanwhile follow, and every reading is accounted for.
    void brokerRestartResumes()
    {
        Broker broker;
        QVERIFY(broker.start());
        const QString prefix = QStringLiteral("t/restart");
        const QByteArray topic = core::ReadingTopic(prefix, 1);
        MqttPublisher p;
        p.setTiming(Quick());
        p.configure(Settings(broker.port(), prefix));
        QTRY_COMPARE_WITH_TIMEOUT(p.state(), State::Connected, 10000);
        core::RecordingStatus status;
        status.state = core::RecordingStatus::State::Recording;
        p.publishRecordingState(status, QDateTime::currentDateTime());

        int taken = 0;
        QTimer recorder; // a recording that goes on whatever the broker does
        connect(&recorder, &QTimer::timeout, [&] { Publish(p, 1, taken++); });
        recorder.start(2);
        QTRY_VERIFY(taken >= 200);

        broker.stop();
        QTRY_VERIFY(p.state() == State::Reconnecting);
        QVERIFY2(p.lastError().contains(QStringLiteral("127.0.0.1:%1").arg(broker.port())),
                 qPrintable(p.lastError()));
        const int atStop = taken;
        QTRY_VERIFY(taken >= atStop + 300); // readings go on while the broker is away
        QVERIFY(p.stats().queued > 0);

        QVERIFY(broker.start(broker.port()));
        Subscriber sub;
        QVERIFY(sub.start(broker.port(), (prefix + "/#").toUtf8()));
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == State::Connected, 10000);
        const int afterRestart = taken;
        QTRY_VERIFY(taken >= afterRestart + 100);
        recorder.stop();
        QTRY_VERIFY_WITH_TIMEOUT(Balanced(p), 10000);
        const MqttPublisher::Stats s = p.stats();
        QCOMPARE(s.published, uint64_t(taken) + 1);
        QCOMPARE(s.sent + s.dropped, s.published);
        QCOMPARE(s.dropped, uint64_t(0)); // far below the bound

        // The last readings arrive, in order; the restarted broker knows the status and state again.
        QTRY_VERIFY(!sub.on(topic).empty() && Numbers({sub.last(topic)}, 1) == std::vector<int>{taken - 1});
        const std::vector<int> seen = Numbers(sub.on(topic), 1);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QTRY_COMPARE(sub.last(core::StatusTopic(prefix)).payload, QByteArray("online"));
        QTRY_COMPARE(Json(sub.last(core::RecordingTopic(prefix)).payload).value(u"state").toString(),
                     QStringLiteral("recording"));
    }

    // With the broker away the queue holds the newest kQueueBound messages; older ones are dropped
    // and counted, and the rest goes out once the broker is back.
    void fullQueueDropsTheOldest()
    {
        const quint16 port = FreePort();
        const QString prefix = QStringLiteral("t/bound");
        MqttPublisher p;
        p.setTiming(Quick());
        p.configure(Settings(port, prefix));
        const int extra = 700;
        const int n = MqttPublisher::kQueueBound + extra;
        for (int i = 0; i < n; ++i)
            Publish(p, 1, i);
        MqttPublisher::Stats s = p.stats();
        QCOMPARE(s.published, uint64_t(n));
        QCOMPARE(s.dropped, uint64_t(extra));
        QCOMPARE(s.queued, MqttPublisher::kQueueBound);
        QCOMPARE(s.sent, uint64_t(0));
        QVERIFY2(p.statusText().endsWith(QStringLiteral("; 700 messages dropped")),
                 qPrintable(p.statusText()));

        Broker broker;
        QVERIFY(broker.start(port));
        Subscriber sub;
        QVERIFY(sub.start(port, (prefix + "/sensor/#").toUtf8()));
        QTRY_VERIFY_WITH_TIMEOUT(Balanced(p), 20000);
        s = p.stats();
        QCOMPARE(s.sent, uint64_t(MqttPublisher::kQueueBound));
        QCOMPARE(s.dropped, uint64_t(extra));
        // The subscriber may have come a moment late for the first ones; what it got is the newest,
        // in order, ending with the last.
        QTRY_COMPARE(Numbers({sub.last(core::ReadingTopic(prefix, 1))}, 1), std::vector<int>{n - 1});
        const std::vector<int> seen = Numbers(sub.on(core::ReadingTopic(prefix, 1)), 1);
        QVERIFY(seen.front() >= extra);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    }

    // Nothing listens on the port: every call returns at once, the event loop runs on, the state and
    // message say what is wrong, and the attempts repeat.
    void refusedConnectionNeverBlocks()
    {
        const quint16 port = FreePort();
        MqttPublisher p;
        p.setTiming(Quick());
        Shown shown(p);
        QSignalSpy errors(&p, &MqttPublisher::lastErrorChanged);
        core::PublishingSettings s = Settings(port, QStringLiteral("t/refused"));
        s.userName = QStringLiteral("operator");
        s.password = QString::fromLatin1(kPassword);
        p.configure(s);

        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(5);
        for (int i = 0; i < 500; ++i)
            Publish(p, 1, i);
        QCOMPARE(p.stats().queued, 500);

        QTRY_COMPARE(p.state(), State::Reconnecting);
        QTRY_VERIFY(ticks > 20);
        QVERIFY2(p.lastError().contains(QStringLiteral("Connection refused")), qPrintable(p.lastError()));
        QVERIFY(p.lastError().contains(QStringLiteral("127.0.0.1:%1").arg(port)));
        QVERIFY(p.statusText().startsWith(QStringLiteral("Reconnecting to 127.0.0.1:%1").arg(port)));
        QCOMPARE(p.stats().queued, 500);
        QVERIFY(!shown.mentions(QString::fromLatin1(kPassword)));
        QVERIFY(!errors.isEmpty());
    }

    // A listener that never accepts: the connect hangs in the kernel, never in our call. The
    // attempt ends at the connect time-out, with a message, and is tried again.
    void neverAnsweringBrokerNeverBlocks()
    {
        FullListener listener;
        QVERIFY2(listener.open(), "the listener's backlog did not fill");
        MqttPublisher p;
        p.setTiming(Quick());
        QSignalSpy states(&p, &MqttPublisher::stateChanged);
        p.configure(Settings(listener.port(), QStringLiteral("t/silent")));
        QCOMPARE(p.state(), State::Connecting);

        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(5);
        for (int i = 0; i < 300; ++i)
            Publish(p, 3, i);
        QTRY_VERIFY(ticks > 20);
        QCOMPARE(p.state(), State::Connecting); // still waiting, and the loop runs
        QCOMPARE(p.stats().queued, 300);

        QTRY_VERIFY_WITH_TIMEOUT(p.state() == State::Reconnecting, 5000);
        QVERIFY2(p.lastError().contains(QStringLiteral("did not answer")), qPrintable(p.lastError()));
        const int before = ticks;
        Publish(p, 3, 300);
        QTRY_VERIFY(ticks > before + 20);
        QCOMPARE(p.stats().queued, 301);
    }

    // The broker refuses the login: the operator reads why, and never the password.
    void refusedLoginNeverShowsThePassword()
    {
        Broker broker;
        QVERIFY(broker.start(0, "allow_anonymous false\n"));
        MqttPublisher p;
        p.setTiming(Quick());
        Shown shown(p);
        core::PublishingSettings s = Settings(broker.port(), QStringLiteral("t/login"));
        s.userName = QStringLiteral("operator");
        s.password = QString::fromLatin1(kPassword);
        p.configure(s);
        QTRY_VERIFY_WITH_TIMEOUT(p.lastError().contains(QStringLiteral("refused the connection")), 5000);
        QVERIFY2(p.lastError().contains(QStringLiteral("not authorised")), qPrintable(p.lastError()));
        QCOMPARE(p.state(), State::Reconnecting);
        QVERIFY(!shown.mentions(QString::fromLatin1(kPassword)));
        QVERIFY(!p.statusText().contains(QString::fromLatin1(kPassword)));
        QVERIFY(!shown.texts.isEmpty());
    }

    // A host name is looked up without blocking and the client gets its address.
    void hostNameIsLookedUp()
    {
        Broker broker;
        QVERIFY(broker.start());
        MqttPublisher p;
        core::PublishingSettings s = Settings(broker.port(), QStringLiteral("t/name"));
        s.brokerHost = QStringLiteral("localhost");
        p.configure(s);
        QCOMPARE(p.state(), State::Connecting);
        QTRY_COMPARE_WITH_TIMEOUT(p.state(), State::Connected, 10000);
        QCOMPARE(p.statusText(), QStringLiteral("Connected to localhost:%1").arg(broker.port()));
    }

    // A CA file that is no certificate: a clear message, and the loop runs on.
    void badCaFileIsReported()
    {
        Broker broker;
        QVERIFY(broker.start());
        QTemporaryDir dir;
        const QString ca = dir.filePath(QStringLiteral("ca.pem"));
        QFile file(ca);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is not a certificate\n");
        file.close();
        MqttPublisher p;
        p.setTiming(Quick());
        core::PublishingSettings s = Settings(broker.port(), QStringLiteral("t/tls"));
        s.tls = true;
        s.caFile = ca;
        p.configure(s);
        Publish(p, 1, 1);
        QTRY_COMPARE(p.state(), State::Reconnecting);
        QVERIFY2(p.lastError().contains(ca), qPrintable(p.lastError()));
        QCOMPARE(p.stats().queued, 1);
    }

    // TLS: the broker's certificate names "localhost"; the client gets the address and OpenSSL
    // checks the name, so a broker reached by name is accepted...
    void tlsChecksTheHostName()
    {
        // The broker reads its key after giving up root: copies anyone may read, in a folder anyone
        // may enter.
        QTemporaryDir copies;
        QVERIFY(QFile::setPermissions(copies.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                         QFile::ReadOther | QFile::ExeOther |
                                                         QFile::ReadGroup | QFile::ExeGroup));
        const QString tls = copies.path();
        for (const char* name : {"ca.pem", "server.pem", "server.key"}) {
            const QString to = tls + u'/' + QLatin1String(name);
            QVERIFY(QFile::copy(QStringLiteral(TLS_DIR "/") + QLatin1String(name), to));
            QVERIFY(QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                  QFile::ReadOther));
        }
        Broker broker;
        QVERIFY(broker.start(0, ("cafile " + tls + "/ca.pem\ncertfile " + tls + "/server.pem\nkeyfile " +
                                 tls + "/server.key\nallow_anonymous true\n")
                                    .toUtf8()));
        MqttPublisher p;
        p.setTiming(Quick());
        core::PublishingSettings s = Settings(broker.port(), QStringLiteral("t/tls"));
        s.brokerHost = QStringLiteral("localhost");
        s.tls = true;
        s.caFile = tls + QStringLiteral("/ca.pem");
        p.configure(s);
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == State::Connected, 5000);
        for (int i = 0; i < 100; ++i)
            Publish(p, 1, i);
        QTRY_VERIFY(Balanced(p));
        QCOMPARE(p.stats().sent, uint64_t(100));

        // ... and one reached by an address the certificate does not name is refused, with a message.
        s.brokerHost = QStringLiteral("127.0.0.1");
        p.configure(s);
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == State::Reconnecting, 5000);
        QVERIFY2(p.lastError().contains(QStringLiteral("TLS")), qPrintable(p.lastError()));

        // A CA that did not sign the broker's certificate (the system's own) is refused too.
        s.brokerHost = QStringLiteral("localhost");
        s.caFile.clear();
        p.configure(s);
        QTRY_VERIFY_WITH_TIMEOUT(p.state() == State::Reconnecting, 5000);
        QVERIFY2(p.lastError().contains(QStringLiteral("TLS")), qPrintable(p.lastError()));
    }

    // New settings take effect at once; the same settings again change nothing.
    void reconfigure()
    {
        Broker broker;
        QVERIFY(broker.start());
        MqttPublisher p;
        p.setTiming(Quick());
        const core::PublishingSettings s = Settings(broker.port(), QStringLiteral("t/re"));
        p.configure(s);
        QTRY_COMPARE_WITH_TIMEOUT(p.state(), State::Connected, 10000);
        QSignalSpy states(&p, &MqttPublisher::stateChanged);
        p.configure(s);
        QCOMPARE(p.state(), State::Connected);
        QVERIFY(states.isEmpty());

        core::PublishingSettings other = s;
        other.brokerPort = FreePort();
        p.configure(other);
        QTRY_COMPARE(p.state(), State::Reconnecting);
        p.configure(s);
        QTRY_COMPARE_WITH_TIMEOUT(p.state(), State::Connected, 10000);
    }
};

QTEST_GUILESS_MAIN(TestMqttPublisher)
#include "tst_mqttpublisher.moc"
