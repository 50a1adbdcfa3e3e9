// Publishing readings through the whole program: the station built on a temporary program
// directory that holds "Publishing.ini" (or set up through Configuration > Publishing...), two
// sensors of the simulator over TCP, Debian's mosquitto on a free 127.0.0.1 port and subscribers
// of our own. The readings a subscriber gets are the data file lines; a broker that goes away,
// refuses or never answers changes nothing in the recording; the status and recording topics are
// retained and follow the recording; the broker password shows nowhere.
#include "app/Application.h"
#include "core/Popups.h"
#include "core/PublishingSettings.h"
#include "core/ReadingMessage.h"
#include "sensor-sim/SensorSimulator.h"
#include "station/BrokerFixture.h"
#include "station/MqttPublisher.h"
#include "station/Recorder.h"
#include "ui/MainPanel.h"
#include "ui/PublishingDialog.h"
#include "ui/SensorHealth.h"
#include "ui/SensorSettingsDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <memory>
#include <mutex>
#include <optional>

using namespace publishtest;
using station::MqttPublisher;
using station::RecorderState;
using ui::Item;
using PublisherState = station::MqttPublisher::State;
using States = QList<RecorderState>;

namespace {

constexpr int kSensors = 2;
const std::array<QString, kSensors> kNames = {QStringLiteral("Line A"), QStringLiteral("Line B")};
// The columns of a data line after date and time, and the keys of the same values in a reading.
constexpr std::array<const char*, 9> kChannels = {"CH_REF", "CH_DIR", "CH_DIF", "NORM", "INT",
                                                  "GF",     "PP",     "VECTOR", "TEMP"};
constexpr int kGf = 5;
constexpr int kPp = 6;
constexpr const char* kPassword = "Walrus-Lantern-Quartz-4182";

// "Publishing.ini" as an integrator would write it.
QByteArray PublishingIni(quint16 port, const QString& prefix, const QString& user = {},
                         const QString& password = {})
{
    QByteArray text = "[Publishing]\nEnable publishing = 1\nBroker host = \"127.0.0.1\"\nBroker port = " +
                      QByteArray::number(port) + "\nClient id = \"tst-" +
                      QString(prefix).replace(u'/', u'-').toUtf8() + "\"\nTopic prefix = \"" +
                      prefix.toUtf8() + "\"\nQoS = 1\n";
    if (!user.isEmpty())
        text += "User name = \"" + user.toUtf8() + "\"\n";
    if (!password.isEmpty())
        text += "Password = \"" + password.toUtf8() + "\"\n";
    return text;
}

// Waits short enough that a test sees several attempts while it records.
MqttPublisher::Timing Quick()
{
    MqttPublisher::Timing t;
    t.connectTimeoutMs = 1000;
    t.firstRetryMs = 100;
    t.maxRetryMs = 400;
    return t;
}

// The station on a temporary program directory, its panels from the build's resource files, popups
// answered by the test; sensors 1 and 2 on the simulator over TCP.
struct Station {
    QTemporaryDir dir;
    core::ScriptedPopups popups;
    sim::SensorSimulator sim;
    std::unique_ptr<app::Application> app;
    States states;                        // every state change of the recorder
    std::array<int, kSensors> taken = {}; // readings taken per sensor

    // Writes `publishingIni` (when given) into the program directory, then builds the program.
    bool Start(const QByteArray& publishingIni = {}, std::optional<MqttPublisher::Timing> timing = {})
    {
        if (!dir.isValid())
            return false;
        if (!publishingIni.isEmpty()) {
            QFile file(dir.filePath(QLatin1String(core::kPublishingFileName)));
            if (!file.open(QIODevice::WriteOnly) || file.write(publishingIni) != publishingIni.size())
                return false;
        }
        app = std::make_unique<app::Application>(dir.path(), QStringLiteral(STATION_RESOURCE_DIR), popups);
        if (timing)
            app->publisher().setTiming(*timing);
        if (!app->LoadPanels())
            return false;
        app->InitAll();
        app->ShowMainWindow();
        QObject::connect(&app->recorder(), &station::Recorder::stateChanged, app.get(),
                         [this](RecorderState s) { states << s; });
        QObject::connect(&app->recorder(), &station::Recorder::readingTaken, app.get(),
                         [this](int i, const comm::SensorReading&, const recording::Evaluation&) {
                             if (i < kSensors)
                                 ++taken[size_t(i)];
                         });
        return true;
    }

    // Sensors 1 and 2 on the simulator; GF of sensor 1 wanders around 50 +-2 against a band of
    // 50 +-1.5, sensor 2 around 80 +-4 against 80 +-3, so readings fall on both sides of the band.
    bool AddSensors(int mode, int count = 0, double rateHz = 200)
    {
        QList<sim::SensorConfig> sensors;
        for (double set : {50.0, 80.0}) {
            sim::SensorConfig c;
            c.link = sim::Link::Tcp;
            c.rateHz = rateHz;
            c.gfSet = set;
            c.gfSpread = set == 50.0 ? 2.0 : 4.0;
            sensors << c;
        }
        if (!sim.start(sensors))
            return false;
        config::ConfigModel& m = app->settings();
        for (int i = 0; i < kSensors; ++i) {
            config::SensorSettings& s = m.sensors[size_t(i)];
            s.enableSensor = 1;
            s.sensorName = kNames[size_t(i)];
            s.comProtocol = 1;
            s.ipAddress = QStringLiteral("127.0.0.1");
            s.portNumber = QString::number(sim.tcpPort(i));
            s.sensSetValue = i == 0 ? 50.0 : 80.0;
            s.sensTol = i == 0 ? 1.5 : 3.0;
        }
        const QString data = dir.filePath(QStringLiteral("data"));
        m.output.saveData = 1;
        m.output.outputDirectory = data;
        m.output.filenameAutomatically = 1;
        m.output.filenameManually = 0;
        m.output.saveDataChannel = {1, 1, 1, 1, 1, 1, 1, 1, 1};
        m.record.recordMode = int16_t(mode);
        m.record.recordInterval = 1; // the shortest interval that waits for a TCP reply
        m.record.recordValues = uint16_t(count);
        // The pages show the bands, as the settings dialog leaves them; the channels judge by them.
        app->sensorSettings().SetvalueSensors();
        app->sensorSettings().TolSensors();
        return QDir().mkpath(data);
    }

    MqttPublisher& publisher() { return app->publisher(); }
    station::Recorder& recorder() { return app->recorder(); }
    void Choose(Item item) { app->mainPanel().menus().action(item)->trigger(); }
    int Taken() const { return taken[0] + taken[1]; }
    QString DataFile(int i) const
    {
        return dir.filePath(QStringLiteral("data/_%1.dat").arg(kNames[size_t(i)]));
    }

    // The main window's publishing state, as its status bar shows it (empty while the bar is hidden).
    QString StatusBar() const
    {
        QMainWindow* window = app->mainPanel().window();
        if (!window->statusBar()->isVisible())
            return {};
        for (QLabel* label : window->statusBar()->findChildren<QLabel*>())
            if (label->accessibleName() == QLatin1String("Publishing state"))
                return label->text();
        return QStringLiteral("(no publishing state in the status bar)");
    }
};

bool WaitForState(station::Recorder& r, RecorderState state, int ms = 15000)
{
    return QTest::qWaitFor([&] { return r.state() == state; }, ms);
}

bool Balanced(const MqttPublisher& p)
{
    const MqttPublisher::Stats s = p.stats();
    return s.queued == 0 && s.published == s.sent + s.dropped;
}

QByteArray Shown(const core::ScriptedPopups& popups)
{
    QStringList all;
    for (const core::ScriptedPopups::Shown& s : popups.shown())
        all << s.kind + QLatin1Char('|') + s.title + QLatin1Char('|') + s.text;
    return all.join(QStringLiteral(" // ")).toUtf8();
}

// The data lines of a file (after the column titles), each split at its tabs: date, time, then the
// channels. `whole` tells whether every line ends with CR LF.
QList<QByteArrayList> DataLines(const QString& path, bool* whole)
{
    QList<QByteArrayList> out;
    *whole = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QByteArray all = file.readAll();
    const qsizetype titles = all.indexOf("Date\tTime\t");
    const qsizetype from = titles < 0 ? -1 : all.indexOf("\r\n", titles);
    if (from < 0)
        return out;
    *whole = all.endsWith("\r\n");
    for (const QByteArray& line : all.mid(from + 2).split('\n')) {
        if (line.isEmpty())
            continue;
        if (!line.endsWith('\r'))
            *whole = false;
        out << line.chopped(line.endsWith('\r') ? 1 : 0).split('\t');
    }
    return out;
}

QList<int> Sequence(const QList<QByteArrayList>& lines)
{
    QList<int> out;
    for (const QByteArrayList& fields : lines)
        out << fields.value(2).toInt();
    return out;
}

// Whether the simulator's frame counter runs without a gap.
bool GapFree(const QList<int>& sequence)
{
    for (qsizetype i = 1; i < sequence.size(); ++i)
        if (sequence[i] != (sequence[i - 1] + 1) % 65536)
            return false;
    return true;
}

QJsonObject Json(const QByteArray& payload)
{
    return QJsonDocument::fromJson(payload).object();
}

QList<QJsonObject> Readings(const Subscriber& sub, const QString& prefix, int sensorNumber)
{
    QList<QJsonObject> out;
    for (const Received& r : sub.on(core::ReadingTopic(prefix, sensorNumber)))
        out << Json(r.payload);
    return out;
}

QList<int> Sequence(const QList<QJsonObject>& readings)
{
    QList<int> out;
    for (const QJsonObject& o : readings)
        out << o.value(u"CH_REF").toInt(-1);
    return out;
}

// The recording states a subscriber got, in order.
QStringList RecordingStates(const Subscriber& sub, const QString& prefix)
{
    QStringList out;
    for (const Received& r : sub.on(core::RecordingTopic(prefix)))
        out << Json(r.payload).value(u"state").toString();
    return out;
}

// Everything Qt logs while it lives, passed on to the handler before it.
class LogCapture {
public:
    LogCapture()
    {
        const std::lock_guard lock(s_mutex);
        s_lines.clear();
        s_previous = qInstallMessageHandler(&LogCapture::Handle);
    }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    static QStringList lines()
    {
        const std::lock_guard lock(s_mutex);
        return s_lines;
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        {
            const std::lock_guard lock(s_mutex);
            s_lines << message;
        }
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline std::mutex s_mutex;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

// Every text the station shows the operator: message boxes, and every widget's captions, tool
// tips and shown texts (a password field's text excepted: its echo mode hides it).
QStringList TextsShown(const core::ScriptedPopups& popups)
{
    QStringList out;
    for (const core::ScriptedPopups::Shown& s : popups.shown())
        out << s.title << s.text;
    for (QWidget* w : QApplication::allWidgets()) {
        out << w->toolTip() << w->statusTip() << w->whatsThis() << w->windowTitle() << w->accessibleName()
            << w->accessibleDescription();
        if (auto* label = qobject_cast<QLabel*>(w))
            out << label->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->echoMode() == QLineEdit::Normal)
            out << edit->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            out << button->text();
        else if (auto* bar = qobject_cast<QStatusBar*>(w))
            out << bar->currentMessage();
        for (QAction* action : w->actions())
            out << action->text() << action->toolTip() << action->statusTip();
    }
    out.removeAll(QString());
    return out;
}

const QStringList kResources = {QStringLiteral("TenvikV47.uir"), QStringLiteral("TenvikConfV47.uir"),
                                QStringLiteral("TenvikPWCtrlV47.uir")};

} // namespace

class TestPublishing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("mosquitto")).isEmpty(),
                 "mosquitto is not on PATH (scripts/deps.sh installs it)");
    }

    // A counted recording of two sensors: each sensor's readings arrive once, in order, and each
    // carries the values of its data file line, the station's time, the sensor's band and the
    // statistics of the readings so far.
    void countedRecordingArrivesLineByLine()
    {
        Broker broker;
        QVERIFY(broker.start());
        const QString prefix = QStringLiteral("plant/line7");
        Subscriber sub;
        QVERIFY(sub.start(broker.port(), (prefix + "/#").toUtf8()));
        Station s;
        QVERIFY(s.Start(PublishingIni(broker.port(), prefix)));
        // One clock for the data lines and the readings published.
        const QDateTime when(QDate(2031, 3, 4), QTime(5, 6, 7, 89));
        s.app->setClock([when] { return when; });
        QTRY_COMPARE_WITH_TIMEOUT(s.publisher().state(), PublisherState::Connected, 10000);
        QVERIFY(s.AddSensors(0, 4));

        s.Choose(Item::Start);
        QVERIFY2(WaitForState(s.recorder(), RecorderState::Recording), Shown(s.popups).constData());
        QVERIFY(WaitForState(s.recorder(), RecorderState::Idle, 30000));
        QVERIFY2(s.popups.shown().isEmpty(), Shown(s.popups).constData());
        QTRY_VERIFY_WITH_TIMEOUT(Balanced(s.publisher()), 10000);
        // The idle state follows the last reading: once it is here, every reading is.
        QTRY_VERIFY_WITH_TIMEOUT(RecordingStates(sub, prefix).endsWith(QStringLiteral("idle")), 10000);

        const QString time = core::IsoTimeWithOffset(when);
        for (int i = 0; i < kSensors; ++i) {
            bool whole = false;
            const QList<QByteArrayList> lines = DataLines(s.DataFile(i), &whole);
            QVERIFY(whole);
            QCOMPARE(lines.size(), 4);
            const QList<QJsonObject> readings = Readings(sub, prefix, i + 1);
            QCOMPARE(Sequence(readings), Sequence(lines));
            const double lower = i == 0 ? 48.5 : 77.0;
            const double upper = i == 0 ? 51.5 : 83.0;
            double gfSum = 0;
            for (qsizetype k = 0; k < lines.size(); ++k) {
                const QByteArrayList& fields = lines[k];
                const QJsonObject& o = readings[k];
                QCOMPARE(fields.size(), 2 + int(kChannels.size()));
                QCOMPARE(fields[0], QByteArray("03-04-2031"));
                QCOMPARE(fields[1], QByteArray("05:06:07"));
                QCOMPARE(o.value(u"time").toString(), time);
                QCOMPARE(o.value(u"sensor").toInt(), i + 1);
                QCOMPARE(o.value(u"name").toString(), kNames[size_t(i)]);
                for (int c = 0; c < int(kChannels.size()); ++c) {
                    const QJsonValue v = o.value(QLatin1String(kChannels[size_t(c)]));
                    QVERIFY2(v.isDouble(), kChannels[size_t(c)]);
                    const QByteArray published = c == kGf || c == kPp
                                                     ? QByteArray::number(v.toDouble(), 'f', 6)
                                                     : QByteArray::number(v.toInteger());
                    QCOMPARE(published, fields[2 + c]);
                }
                const double gf = o.value(u"GF").toDouble();
                gfSum += gf;
                QCOMPARE(o.value(u"lower").toDouble(), lower);
                QCOMPARE(o.value(u"upper").toDouble(), upper);
                QCOMPARE(o.value(u"inTolerance").toBool(), gf >= lower && gf <= upper);
                QCOMPARE(o.value(u"n").toInt(), int(k) + 1);
                QVERIFY(qAbs(o.value(u"mean").toDouble() - gfSum / double(k + 1)) < 1e-9);
            }
        }
        const MqttPublisher::Stats stats = s.publisher().stats();
        QCOMPARE(stats.sent, stats.published);
        QCOMPARE(stats.dropped, uint64_t(0));
    }

    // The broker stops in the middle of a triggered recording and starts again: the recording goes
    // on untouched, publishing resumes by itself, and every message taken is sent or dropped.
    void brokerRestartDuringTriggeredRecording()
    {
        Broker broker;
        QVERIFY(broker.start());
        const QString prefix = QStringLiteral("plant/restart");
        Station s;
        QVERIFY(s.Start(PublishingIni(broker.port(), prefix)));
        QTRY_COMPARE_WITH_TIMEOUT(s.publisher().state(), PublisherState::Connected, 10000);
        const QString at = QStringLiteral("127.0.0.1:%1").arg(broker.port());
        QCOMPARE(s.StatusBar(), QStringLiteral("Publishing: Connected to ") + at);
        QVERIFY(s.AddSensors(2));

        s.Choose(Item::Start);
        QVERIFY2(WaitForState(s.recorder(), RecorderState::Recording), Shown(s.popups).constData());
        QTRY_VERIFY_WITH_TIMEOUT(s.taken[0] >= 100 && s.taken[1] >= 100, 10000);

        broker.stop();
        QTRY_COMPARE_WITH_TIMEOUT(s.publisher().state(), PublisherState::Reconnecting, 10000);
        QVERIFY2(s.StatusBar().startsWith(QStringLiteral("Publishing: Reconnecting to ") + at),
                 qPrintable(s.StatusBar()));
        const int atStop = s.Taken();
        QTRY_VERIFY_WITH_TIMEOUT(s.Taken() >= atStop + 200, 10000); // the recording goes on
        QVERIFY(s.publisher().stats().queued > 0);
        QCOMPARE(s.recorder().state(), RecorderState::Recording);

        QVERIFY(broker.start(broker.port()));
        Subscriber sub;
        QVERIFY(sub.start(broker.port(), (prefix + "/#").toUtf8()));
        QTRY_COMPARE_WITH_TIMEOUT(s.publisher().state(), PublisherState::Connected, 30000);
        QCOMPARE(s.StatusBar(), QStringLiteral("Publishing: Connected to ") + at);
        // From here on the subscriber is there for every reading taken.
        const std::array<int, kSensors> subscribedAt = s.taken;
        QTRY_VERIFY_WITH_TIMEOUT(s.taken[0] >= subscribedAt[0] + 100 && s.taken[1] >= subscribedAt[1] + 100,
                                 10000);

        s.Choose(Item::Stop);
        QCOMPARE(s.recorder().state(), RecorderState::Idle);
        QCOMPARE(s.states,
                 (States{RecorderState::Connecting, RecorderState::Recording, RecorderState::Idle}));
        QVERIFY2(s.popups.shown().isEmpty(), Shown(s.popups).constData());

        // Every reading taken went to its data file, without a gap in the frame counter, and to the
        // publisher, besides the three recording states: sent or dropped, none left waiting.
        for (int i = 0; i < kSensors; ++i) {
            bool whole = false;
            const QList<int> file = Sequence(DataLines(s.DataFile(i), &whole));
            QVERIFY(whole);
            QCOMPARE(file.size(), s.taken[size_t(i)]);
            QVERIFY(GapFree(file));
        }
        QTRY_VERIFY_WITH_TIMEOUT(Balanced(s.publisher()), 20000);
        const MqttPublisher::Stats stats = s.publisher().stats();
        QCOMPARE(stats.published, uint64_t(s.Taken() + 3));
        QCOMPARE(stats.sent + stats.dropped, stats.published);
        QCOMPARE(stats.dropped, uint64_t(0)); // far below the queue's bound

        // The restarted broker got the rest: what the subscriber saw is the end of each data file,
        // in order, from at least the moment it subscribed; and the station's status and state again.
        QTRY_VERIFY_WITH_TIMEOUT(RecordingStates(sub, prefix).endsWith(QStringLiteral("idle")), 10000);
        for (int i = 0; i < kSensors; ++i) {
            bool whole = false;
            const QList<int> file = Sequence(DataLines(s.DataFile(i), &whole));
            const QList<int> seen = Sequence(Readings(sub, prefix, i + 1));
            QVERIFY(!seen.isEmpty());
            const qsizetype from = file.indexOf(seen.first());
            QVERIFY(from >= 0);
            QVERIFY2(from <= subscribedAt[size_t(i)],
                     qPrintable(QStringLiteral("%1 > %2").arg(from).arg(subscribedAt[size_t(i)])));
            QCOMPARE(seen, file.mid(from));
        }
        QCOMPARE(sub.last(core::StatusTopic(prefix)).payload, QByteArray("online"));
        QVERIFY(RecordingStates(sub, prefix).contains(QStringLiteral("recording")));
    }

    // The status and recording topics are retained and follow the station: a subscriber that comes
    // later learns both; the states go idle, connecting, recording, paused, idle with the mode and
    // the product parameters; the station's end says "offline".
    void retainedStatusAndRecordingState()
    {
        Broker broker;
        QVERIFY(broker.start());
        const QString prefix = QStringLiteral("plant/state");
        const QByteArray status = core::StatusTopic(prefix);
        const QByteArray recording = core::RecordingTopic(prefix);
        Subscriber early;
        QVERIFY(early.start(broker.port(), (prefix + "/#").toUtf8()));
        Station s;
        QVERIFY(s.Start(PublishingIni(broker.port(), prefix)));
        QTRY_COMPARE_WITH_TIMEOUT(s.publisher().state(), PublisherState::Connected, 10000);

        // Before any recording: online and idle.
        Subscriber beforeStart;
        QVERIFY(beforeStart.start(broker.port(), (prefix + "/#").toUtf8()));
        QTRY_VERIFY(beforeStart.count(status) == 1 && beforeStart.count(recording) == 1);
        QCOMPARE(beforeStart.last(status).payload, QByteArray("online"));
        QVERIFY(beforeStart.last(status).retained);
        QVERIFY(beforeStart.last(recording).retained);
        QCOMPARE(Json(beforeStart.last(recording).payload).value(u"state").toString(),
                 QStringLiteral("idle"));

        QVERIFY(s.AddSensors(2));
        config::ConfigModel& m = s.app->settings();
        m.parameters[0] = {1, QStringLiteral("A17")};
        m.parameters[5] = {1, QStringLiteral("Batch")};
        s.popups.AnswerPrompt(QStringLiteral("0815"));
        s.Choose(Item::Start);
        QVERIFY2(WaitForState(s.recorder(), RecorderState::Recording), Shown(s.popups).constData());

        Subscriber during;
        QVERIFY(during.start(broker.port(), (prefix + "/#").toUtf8()));
        QTRY_VERIFY(during.count(status) == 1 && during.count(recording) == 1);
        QCOMPARE(during.last(status).payload, QByteArray("online"));
        QVERIFY(during.last(status).retained);
        QVERIFY(during.last(recording).retained);
        const QJsonObject running = Json(during.last(recording).payload);
        QCOMPARE(running.value(u"state").toString(), QStringLiteral("recording"));
        QCOMPARE(running.value(u"mode").toString(), QStringLiteral("triggered"));
        const QJsonArray expected = QJsonDocument::fromJson(R"([{"number":1,"value":"A17"},
            {"number":6,"name":"Batch","value":"0815"}])")
                                        .array();
        QCOMPARE(running.value(u"parameters").toArray(), expected);

        s.Choose(Item::Pause);
        QVERIFY(WaitForState(s.recorder(), RecorderState::Paused));
        s.Choose(Item::Stop);
        QVERIFY(WaitForState(s.recorder(), RecorderState::Idle));
        const QStringList sequence = {QStringLiteral("idle"), QStringLiteral("connecting"),
                                      QStringLiteral("recording"), QStringLiteral("paused"),
                                      QStringLiteral("idle")};
        QTRY_COMPARE_WITH_TIMEOUT(RecordingStates(early, prefix), sequence, 10000);
        const std::vector<Received> states = early.on(recording);
        const QJsonObject connecting = Json(states[1].payload);
        QCOMPARE(connecting.value(u"mode").toString(), QStringLiteral("triggered"));
        // A start announces itself before the operator has answered: it lists no values that are
        // not this recording's.
        QVERIFY2(connecting.value(u"parameters").toArray().isEmpty() ||
                     connecting.value(u"parameters").toArray() == expected,
                 states[1].payload.constData());
        const QJsonObject paused = Json(states[3].payload);
        QCOMPARE(paused.value(u"mode").toString(), QStringLiteral("triggered"));
        QCOMPARE(paused.value(u"parameters").toArray(), expected);
        const QJsonObject idle = Json(states[4].payload);
        QCOMPARE(idle.keys(), (QStringList{QStringLiteral("state"), QStringLiteral("time")}));

        Subscriber after;
        QVERIFY(after.start(broker.port(), recording));
        QTRY_COMPARE(after.count(recording), 1);
        QCOMPARE(Json(after.last(recording).payload).value(u"state").toString(), QStringLiteral("idle"));

        // The program ends: "offline", retained.
        s.app.reset();
        QTRY_COMPARE_WITH_TIMEOUT(early.last(status).payload, QByteArray("offline"), 10000);
        Subscriber gone;
        QVERIFY(gone.start(broker.port(), status));
        QTRY_COMPARE(gone.count(status), 1);
        QCOMPARE(gone.last(status).payload, QByteArray("offline"));
        QVERIFY(gone.last(status).retained);
    }

    // The station program itself, with "Publishing.ini" in its folder, killed outright: the broker
    // gives its last will.
    void killedStationLeavesItsLastWill()
    {
        Broker broker;
        QVERIFY(broker.start());
        const QString prefix = QStringLiteral("plant/killed");
        const QByteArray status = core::StatusTopic(prefix);
        Subscriber sub;
        QVERIFY(sub.start(broker.port(), (prefix + "/#").toUtf8()));

        QTemporaryDir dir;
        const QString bin = QStringLiteral(STATION_BIN_DIR);
        for (const QString& name : QStringList{QStringLiteral("station")} + kResources)
            QVERIFY(QFile::copy(bin + QLatin1Char('/') + name, dir.filePath(name)));
        QFile ini(dir.filePath(QLatin1String(core::kPublishingFileName)));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(PublishingIni(broker.port(), prefix));
        ini.close();

        QProcess station;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        station.setProcessEnvironment(env);
        station.setProcessChannelMode(QProcess::ForwardedChannels);
        station.start(dir.filePath(QStringLiteral("station")), {});
        QVERIFY(station.waitForStarted(10000));
        QTRY_COMPARE_WITH_TIMEOUT(sub.last(status).payload, QByteArray("online"), 20000);
        QTRY_COMPARE(RecordingStates(sub, prefix), QStringList{QStringLiteral("idle")});
        station.kill(); // SIGKILL: no goodbye
        QVERIFY(station.waitForFinished(10000));
        QTRY_COMPARE_WITH_TIMEOUT(sub.last(status).payload, QByteArray("offline"), 10000);

        Subscriber late;
        QVERIFY(late.start(broker.port(), status));
        QTRY_COMPARE(late.count(status), 1);
        QCOMPARE(late.last(status).payload, QByteArray("offline"));
        QVERIFY(late.last(status).retained);
    }

    void recordingUnaffectedByTheBroker_data()
    {
        QTest::addColumn<QString>("broker");
        QTest::addColumn<QString>("statusBar"); // a part of what the status bar says meanwhile
        QTest::newRow("publishing off") << QStringLiteral("off") << QString();
        QTest::newRow("connection refused")
            << QStringLiteral("refused") << QStringLiteral("Connection refused");
        QTest::newRow("broker never answers") << QStringLiteral("silent") << QStringLiteral("did not answer");
    }

    // A closed port and a listener that never accepts: the recording runs, Stop ends it at once and
    // the data files are complete, exactly as without publishing; the messages wait, counted, and
    // the status bar says why.
    void recordingUnaffectedByTheBroker()
    {
        QFETCH(QString, broker);
        QFETCH(QString, statusBar);
        FullListener listener;
        QByteArray ini;
        quint16 port = 0;
        if (broker == QLatin1String("refused")) {
            port = FreePort();
            QVERIFY(!Accepts(port));
        } else if (broker == QLatin1String("silent")) {
            QVERIFY2(listener.open(), "the listener's backlog did not fill");
            port = listener.port();
        }
        if (port != 0)
            ini = PublishingIni(port, QStringLiteral("plant/away"));
        Station s;
        QVERIFY(s.Start(ini, Quick()));
        QVERIFY(s.AddSensors(2));

        s.Choose(Item::Start);
        QVERIFY2(WaitForState(s.recorder(), RecorderState::Recording), Shown(s.popups).constData());
        QTRY_VERIFY_WITH_TIMEOUT(s.taken[0] >= 200 && s.taken[1] >= 200, 15000);
        if (port != 0) // an attempt has failed (the silent one at its time-out) while recording
            QTRY_VERIFY_WITH_TIMEOUT(s.StatusBar().contains(statusBar), 10000);

        s.Choose(Item::Stop);
        QCOMPARE(s.recorder().state(), RecorderState::Idle);
        QCOMPARE(s.states,
                 (States{RecorderState::Connecting, RecorderState::Recording, RecorderState::Idle}));
        QVERIFY2(s.popups.shown().isEmpty(), Shown(s.popups).constData());
        QVERIFY(s.app->mainPanel().menus().Usable(Item::Start));
        for (int i = 0; i < kSensors; ++i) {
            bool whole = false;
            const QList<int> file = Sequence(DataLines(s.DataFile(i), &whole));
            QVERIFY(whole);
            QCOMPARE(file.size(), s.taken[size_t(i)]);
            QVERIFY(GapFree(file));
        }

        const MqttPublisher::Stats stats = s.publisher().stats();
        if (port == 0) {
            QCOMPARE(stats, MqttPublisher::Stats{});
            QCOMPARE(s.StatusBar(), QString());
            return;
        }
        QCOMPARE(stats.published, uint64_t(s.Taken() + 3));
        QCOMPARE(stats.queued, int(stats.published));
        QCOMPARE(stats.sent + stats.dropped, uint64_t(0));
        QVERIFY2(
            s.StatusBar().startsWith(QStringLiteral("Publishing: Reconnecting to 127.0.0.1:%1: ").arg(port)),
            qPrintable(s.StatusBar()));
    }

    void passwordShownNowhere_data()
    {
        QTest::addColumn<QString>("broker");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("expected"); // what the operator is told instead
        QTest::newRow("login refused")
            << QStringLiteral("login") << QStringLiteral("operator") << QStringLiteral("not authorised");
        QTest::newRow("connection refused")
            << QStringLiteral("closed") << QStringLiteral("operator") << QStringLiteral("Connection refused");
        QTest::newRow("password without user name")
            << QStringLiteral("login") << QString()
            << QStringLiteral("A password is set without a user name.");
    }

    // Whatever goes wrong, the operator reads why in the status bar, the health window or a message,
    // and the log says what it says: the password appears in none of them.
    void passwordShownNowhere()
    {
        QFETCH(QString, broker);
        QFETCH(QString, user);
        QFETCH(QString, expected);
        const QString password = QString::fromLatin1(kPassword);
        LogCapture log;
        Broker mosquitto;
        quint16 port = FreePort();
        if (broker == QLatin1String("login")) {
            QVERIFY(mosquitto.start(0, "allow_anonymous false\n"));
            port = mosquitto.port();
        }
        Station s;
        QVERIFY(s.Start(PublishingIni(port, QStringLiteral("plant/secret"), user, password), Quick()));
        QTRY_VERIFY_WITH_TIMEOUT(!s.publisher().lastError().isEmpty(), 10000);
        QCOMPARE(s.publisher().state(), PublisherState::Reconnecting);
        s.app->ShowSensorHealth();
        s.app->OpenPublishingSettings();
        ui::PublishingDialog* dialog = s.app->publishingDialog();
        QVERIFY(dialog && dialog->dialog()->isVisible());
        // The dialog has it, masked: the one place it is.
        QCOMPARE(dialog->password->text(), password);
        QVERIFY(dialog->password->echoMode() != QLineEdit::Normal);
        QTest::qWait(300); // a few more attempts, each with its message

        QStringList texts = TextsShown(s.popups);
        texts << s.StatusBar() << s.app->healthWindow()->outputState() << s.publisher().statusText()
              << s.publisher().lastError() << LogCapture::lines();
        const bool told =
            std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(expected); });
        QVERIFY2(told, qPrintable(texts.join(QLatin1Char('\n'))));
        QVERIFY(
            s.app->healthWindow()->outputState().startsWith(QStringLiteral("Publishing: Reconnecting to")));
        for (const QString& text : texts)
            QVERIFY2(!text.contains(password), qPrintable(text));
    }

    // Configuration > Publishing... turns publishing on and off: the settings go to
    // "Publishing.ini", the station connects, the status bar appears with the state, and "offline"
    // follows when it is turned off.
    void turnedOnAndOffInTheDialog()
    {
        Broker broker;
        QVERIFY(broker.start());
        const QString prefix = QStringLiteral("plant/dialog");
        const QByteArray status = core::StatusTopic(prefix);
        Subscriber sub;
        QVERIFY(sub.start(broker.port(), (prefix + "/#").toUtf8()));
        Station s;
        QVERIFY(s.Start());
        QCOMPARE(s.publisher().state(), PublisherState::Off);
        QCOMPARE(s.StatusBar(), QString());

        s.app->publishingAction()->trigger();
        ui::PublishingDialog* dialog = s.app->publishingDialog();
        QVERIFY(dialog && dialog->dialog()->isVisible());
        dialog->enable->setChecked(true);
        dialog->brokerHost->setText(QStringLiteral("127.0.0.1"));
        dialog->brokerPort->setValue(broker.port());
        dialog->clientId->setText(QStringLiteral("tst-dialog"));
        dialog->topicPrefix->setText(prefix);
        QTest::mouseClick(dialog->okButton, Qt::LeftButton);
        QVERIFY(!dialog->dialog()->isVisible());

        const QString path = s.dir.filePath(QLatin1String(core::kPublishingFileName));
        const core::PublishingSettings saved = core::LoadPublishingSettings(path, core::StationHostName());
        QVERIFY(saved.enabled);
        QCOMPARE(saved.brokerHost, QStringLiteral("127.0.0.1"));
        QCOMPARE(saved.brokerPort, int(broker.port()));
        QCOMPARE(saved.topicPrefix, prefix);
        QTRY_COMPARE_WITH_TIMEOUT(s.publisher().state(), PublisherState::Connected, 10000);
        QCOMPARE(s.StatusBar(), QStringLiteral("Publishing: Connected to 127.0.0.1:%1").arg(broker.port()));
        QTRY_COMPARE(sub.last(status).payload, QByteArray("online"));
        QTRY_COMPARE(RecordingStates(sub, prefix), QStringList{QStringLiteral("idle")});

        s.app->publishingAction()->trigger();
        QVERIFY(dialog->dialog()->isVisible());
        QVERIFY(dialog->enable->isChecked()); // it shows what is in use
        dialog->enable->setChecked(false);
        QTest::mouseClick(dialog->okButton, Qt::LeftButton);
        QCOMPARE(s.publisher().state(), PublisherState::Off);
        QVERIFY(!core::LoadPublishingSettings(path, core::StationHostName()).enabled);
        QCOMPARE(s.StatusBar(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(sub.last(status).payload, QByteArray("offline"), 10000);
    }
};

QTEST_MAIN(TestPublishing)
#include "tst_publishing.moc"
