// Whole recordings, end to end: the station against the sensor simulator over real TCP sockets
// and pseudo-terminals, data files on disk.
#include "app/Menus.h"
#include "app/Station.h"
#include "config/SettingsPanels.h"
#include "sensor-sim/SensorSimulator.h"
#include "support/StationFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>
#include <QtTest>

using app::Item;
using app::Menu;

namespace {

struct Sensor {
    sim::Link link = sim::Link::Tcp;
    sim::Fault fault = sim::Fault::None;
    int faultArg = 0;
    double rateHz = 20.0;
};

// A station and a simulator whose sensor i is the station's sensor i + 1.
struct Rig {
    StationFixture f;
    sim::SensorSimulator simulator;
    QString dataDir;

    bool Start(const QList<Sensor>& sensors, int mode, int interval, int count)
    {
        QList<sim::SensorConfig> configs;
        for (int i = 0; i < sensors.size(); ++i) {
            sim::SensorConfig c;
            c.link = sensors[i].link;
            c.com = i + 1;
            c.fault = sensors[i].fault;
            c.faultArg = sensors[i].faultArg;
            c.rateHz = sensors[i].rateHz;
            c.id = QStringLiteral("SIM %1").arg(i + 1);
            configs << c;
        }
        if (!f.dir.isValid() || !simulator.start(configs))
            return false;
        if (!simulator.writePortsFile(f.Path(QStringLiteral("SerialPorts.ini"))) || !f.Start())
            return false;
        dataDir = f.Path(QStringLiteral("data"));
        QDir().mkpath(dataDir);

        config::ConfigModel& c = f.st().config;
        for (int i = 0; i < sensors.size(); ++i) {
            config::SensorSettings& s = c.sensors[size_t(i)];
            s.enableSensor = 1;
            s.sensorName = QStringLiteral("SENSOR %1").arg(i + 1);
            s.sensSetValue = 50.0;
            s.sensTol = 2.0;
            if (sensors[i].link == sim::Link::Tcp) {
                s.comProtocol = 1;
                s.ipAddress = QStringLiteral("127.0.0.1");
                s.portNumber = QString::number(simulator.tcpPort(i));
            } else {
                s.comProtocol = 0;
                s.comPort = uint16_t(simulator.comNumber(i));
                s.baudRate = 4;
            }
        }
        c.output.saveData = 1;
        c.output.outputDirectory = dataDir;
        c.output.fileExtension = QStringLiteral("dat");
        c.output.filenameAutomatically = 1;
        c.output.filenameManually = 0;
        c.output.saveDataChannel = {1, 0, 0, 0, 0, 1, 0, 0, 1}; // CH_REF, GF, TEMP
        c.record.recordMode = int16_t(mode);
        c.record.recordInterval = uint16_t(interval);
        c.record.recordValues = uint16_t(count);
        config::InitConfigurationPanel(f.st());
        return true;
    }

    app::Station& st() { return f.st(); }
    void Choose(Item item) { st().menus->Action(item)->trigger(); }
    void After(int ms, std::function<void()> what)
    {
        QTimer::singleShot(ms, st().panels.mainpanel, std::move(what));
    }

    QString DataFile(int n) const { return dataDir + QStringLiteral("/_SENSOR %1.dat").arg(n); }

    // The data lines of sensor n's file (after the header, which ends with the column titles).
    QList<QByteArrayList> DataLines(int n) const
    {
        QFile file(DataFile(n));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArrayList lines = file.readAll().split('\n');
        QList<QByteArrayList> out;
        bool data = false;
        for (QByteArray line : lines) {
            if (line.endsWith('\r'))
                line.chop(1);
            if (data && !line.isEmpty())
                out << line.split('\t');
            if (line.startsWith("Date\tTime\t"))
                data = true;
        }
        return out;
    }

    bool IdleMenus()
    {
        const app::MenuBar& m = *st().menus;
        return m.Usable(Item::Start) && !m.Usable(Item::Pause) && !m.Usable(Item::Continue) &&
               !m.Usable(Item::Stop) && !m.MenuDimmed(Menu::File) && !m.MenuDimmed(Menu::Configuration) &&
               !m.MenuDimmed(Menu::Password) && !m.MenuDimmed(Menu::Print);
    }

    QString Status(int n)
    {
        return st().SensorPage(n)->findChild<QLineEdit*>(QStringLiteral("statusSens%1").arg(n))->text();
    }
};

// CH_REF of every data line, which the simulator fills with its frame sequence counter.
QList<int> Sequence(const QList<QByteArrayList>& lines)
{
    QList<int> seq;
    for (const QByteArrayList& fields : lines)
        seq << fields.value(2).toInt();
    return seq;
}

} // namespace

class TestRecording : public QObject {
    Q_OBJECT
private slots:
    void countedIntervalRecordingWritesEachPass();
    void extraBytesDoNotShiftTheNextReply();
    void endlessRecordingRunsUntilStop();
    void pauseHoldsAndContinueGoesOn();
    void stopDuringPauseEndsAtOnce();
    void triggeredRecordingTakesEveryFrame();
    void silentTcpSensorIsDroppedAfterFirstPass();
    void refusedStartRestoresMenus_data();
    void refusedStartRestoresMenus();
    void stopWhileConnectingEndsStartQuietly();
    void closeWhileConnectingEndsProgram();
    void closingMainWindowWhilePausedEndsRecordingAndProgram();
};

void TestRecording::countedIntervalRecordingWritesEachPass()
{
    Rig rig;
    QVERIFY(rig.Start({{sim::Link::Tcp}, {sim::Link::Pty}, {sim::Link::Tcp}}, 0, 1, 3));
    rig.Choose(Item::Start);
    QVERIFY2(rig.f.popups.shown().isEmpty(), qPrintable(rig.f.popups.messages().join(QLatin1Char('\n'))));
    QVERIFY(rig.IdleMenus());
    for (int n = 1; n <= 3; ++n) {
        const auto lines = rig.DataLines(n);
        QCOMPARE(lines.size(), 3);
        for (const QByteArrayList& fields : lines)
            QCOMPARE(fields.size(), 5); // date, time, CH_REF, GF, TEMP
        QCOMPARE(rig.Status(n), QStringLiteral("SIM %1").arg(n));
    }
}

void TestRecording::extraBytesDoNotShiftTheNextReply()
{
    Rig rig;
    // The sensor sends 4 bytes too many after every frame (a serial sensor's extra bytes go with
    // the queue flush before each order).
    QVERIFY(rig.Start({{sim::Link::Tcp, sim::Fault::Overlong, 4}}, 0, 1, 3));
    rig.Choose(Item::Start);
    const auto lines = rig.DataLines(1);
    QCOMPARE(Sequence(lines), (QList<int>{0, 1, 2}));
    for (const QByteArrayList& fields : lines)
        QVERIFY2(fields.value(4).toInt() >= 250 && fields.value(4).toInt() <= 350,
                 fields.join('\t').constData());
}

void TestRecording::endlessRecordingRunsUntilStop()
{
    Rig rig;
    QVERIFY(rig.Start({{sim::Link::Tcp}, {sim::Link::Pty}}, 1, 1, 1));
    rig.After(2500, [&] { rig.Choose(Item::Stop); });
    rig.Choose(Item::Start);
    QVERIFY(rig.IdleMenus());
    // Stop during the third wait: that pass still reads once, so 3 lines (never fewer than 2).
    for (int n = 1; n <= 2; ++n)
        QVERIFY2(rig.DataLines(n).size() >= 2 && rig.DataLines(n).size() <= 3,
                 qPrintable(QString::number(rig.DataLines(n).size())));
    // Stop closed the TCP link.
    QCOMPARE(rig.st().links.link[1].tcpcon, int16_t(0));
}

void TestRecording::pauseHoldsAndContinueGoesOn()
{
    Rig rig;
    QVERIFY(rig.Start({{sim::Link::Tcp}}, 0, 1, 2));
    int linesWhilePaused = -1;
    bool printUsableWhilePaused = false;
    rig.After(300, [&] { rig.Choose(Item::Pause); });
    rig.After(2800, [&] {
        linesWhilePaused = int(rig.DataLines(1).size());
        printUsableWhilePaused = !rig.st().menus->MenuDimmed(Menu::Print) &&
                                 rig.st().menus->Usable(Item::Continue) &&
                                 !rig.st().menus->Usable(Item::Pause);
        rig.Choose(Item::Continue);
    });
    rig.Choose(Item::Start);
    // Paused after the first wait: no line for 2.5 s; Continue reads the held pass at once.
    QCOMPARE(linesWhilePaused, 0);
    QVERIFY(printUsableWhilePaused);
    QCOMPARE(rig.DataLines(1).size(), 2);
    QVERIFY(rig.IdleMenus());
}

void TestRecording::stopDuringPauseEndsAtOnce()
{
    Rig rig;
    QVERIFY(rig.Start({{sim::Link::Pty}}, 1, 1, 1));
    rig.After(200, [&] { rig.Choose(Item::Pause); });
    rig.After(1500, [&] { rig.Choose(Item::Stop); });
    QElapsedTimer t;
    t.start();
    rig.Choose(Item::Start);
    QVERIFY(rig.IdleMenus());
    // The pass that was held still reads the sensor once.
    QCOMPARE(rig.DataLines(1).size(), 1);
}

void TestRecording::triggeredRecordingTakesEveryFrame()
{
    Rig rig;
    QVERIFY(rig.Start({{sim::Link::Tcp, sim::Fault::None, 0, 500},
                       {sim::Link::Pty, sim::Fault::None, 0, 50},
                       {sim::Link::Tcp, sim::Fault::None, 0, 500}},
                      2, 1, 1));
    rig.After(2000, [&] { rig.Choose(Item::Stop); });
    rig.Choose(Item::Start);
    QVERIFY(rig.IdleMenus());
    for (int n : {1, 3}) {
        const QList<int> seq = Sequence(rig.DataLines(n));
        QVERIFY2(seq.size() > 200, qPrintable(QString::number(seq.size())));
        for (int i = 1; i < seq.size(); ++i)
            QCOMPARE(seq[i], (seq[i - 1] + 1) % 65536); // TCP: no frame lost
    }
    const QList<int> serial = Sequence(rig.DataLines(2));
    QVERIFY(serial.size() > 20);
    for (int i = 1; i < serial.size(); ++i)
        QVERIFY(serial[i] > serial[i - 1]); // serial: whole, aligned frames, some may be skipped
    for (const QByteArrayList& fields : rig.DataLines(2)) {
        const int temp = fields.value(4).toInt();
        QVERIFY2(temp >= 250 && temp <= 350, fields.join('\t').constData());
    }
}

void TestRecording::silentTcpSensorIsDroppedAfterFirstPass()
{
    Rig rig;
    // Sensor 2 answers every order 1.5 s late: its identification still arrives within 3 s, its
    // data never before the 1 s read.
    QVERIFY(rig.Start({{sim::Link::Tcp}, {sim::Link::Tcp, sim::Fault::Late, 1500}}, 0, 1, 3));
    rig.Choose(Item::Start);
    QCOMPARE(rig.DataLines(1).size(), 3);
    QCOMPARE(rig.DataLines(2).size(), 0);
    QCOMPARE(rig.st().links.sensor[2].enableSensor, 0);
    QVERIFY(!rig.st().panels.noDataSens[2]->isHidden());
    QVERIFY(!rig.st().panels.mainNoDataSens[2]->isHidden());
    QVERIFY(rig.st().panels.noDataSens[1]->isHidden());
    // Dropped after its first pass: it got one order 7, the stop order and one order 5.
    QVERIFY(rig.simulator.ordersReceived(1) <= 3);
}

void TestRecording::refusedStartRestoresMenus_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("message");
    QTest::newRow("4 product parameter") << 4 << QString();
    QTest::newRow("5 connection") << 5 << QStringLiteral("INFO!|Recording aborted.");
    QTest::newRow("6 file name") << 6
                                 << QStringLiteral("ATTENTION!|No file name or an existing file name was "
                                                   "selected. \nRecording will not be done.");
    QTest::newRow("7 output file") << 7 << QStringLiteral("ATTENTION!|Can not create Output File.");
}

void TestRecording::refusedStartRestoresMenus()
{
    QFETCH(int, step);
    QFETCH(QString, message);
    Rig rig;
    QVERIFY(rig.Start({{sim::Link::Tcp, step == 5 ? sim::Fault::Silent : sim::Fault::None}}, 0, 1, 1));
    config::ConfigModel& c = rig.st().config;
    // Lock the configuration menus before Start: the start must give them back as they were.
    rig.st().menus->SetMenuDimmed(Menu::Configuration, true);
    switch (step) {
    case 4:
        c.parameters[0] = {1, QStringLiteral("bad.value")};
        config::InitConfigurationPanel(rig.st());
        break;
    case 5:
        rig.f.popups.AnswerConfirm(false);
        break;
    case 6:
        c.output.filenameManually = 1;
        c.output.filenameAutomatically = 0;
        config::InitConfigurationPanel(rig.st());
        rig.f.popups.CancelNext(QStringLiteral("file"));
        break;
    case 7:
        c.output.outputDirectory = QStringLiteral("relative/data");
        config::InitConfigurationPanel(rig.st());
        break;
    }
    rig.Choose(Item::Start);
    const QStringList messages = rig.f.popups.messages();
    QVERIFY(!messages.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(messages.constLast(), message);
    QCOMPARE(rig.DataLines(1).size(), 0);
    QVERIFY(rig.st().menus->MenuDimmed(Menu::Configuration));
    rig.st().menus->SetMenuDimmed(Menu::Configuration, false);
    QVERIFY(rig.IdleMenus());
}

void TestRecording::stopWhileConnectingEndsStartQuietly()
{
    Rig rig;
    QVERIFY(rig.Start({{sim::Link::Tcp, sim::Fault::Silent}, {sim::Link::Tcp}}, 0, 1, 1));
    rig.After(500, [&] { rig.Choose(Item::Stop); });
    rig.Choose(Item::Start);
    // The silent sensor's 3 s wait ran out after the Stop: no question, no message, no file.
    QVERIFY(rig.f.popups.shown().isEmpty());
    QVERIFY(!QFile::exists(rig.DataFile(2)));
    QVERIFY(rig.IdleMenus());
}

void TestRecording::closeWhileConnectingEndsProgram()
{
    Rig rig;
    QVERIFY(rig.Start({{sim::Link::Tcp, sim::Fault::Silent}}, 1, 1, 1));
    rig.st().panels.mainpanel->show();
    int exitCode = -1;
    rig.After(0, [&] {
        rig.After(500, [&] { rig.st().panels.mainpanel->close(); });
        rig.Choose(Item::Start);
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(20000);
    exitCode = QCoreApplication::exec();
    QCOMPARE(exitCode, 0);
    QVERIFY(rig.f.popups.shown().isEmpty());
    QVERIFY(!QFile::exists(rig.DataFile(1)));
}

void TestRecording::closingMainWindowWhilePausedEndsRecordingAndProgram()
{
    Rig rig;
    QVERIFY(rig.Start({{sim::Link::Tcp}}, 1, 1, 1));
    rig.st().panels.mainpanel->show();
    rig.After(0, [&] {
        rig.After(300, [&] { rig.Choose(Item::Pause); });
        rig.After(1800, [&] { rig.st().panels.mainpanel->close(); });
        rig.Choose(Item::Start);
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(20000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(rig.IdleMenus());
    QCOMPARE(rig.DataLines(1).size(), 1); // the held pass read once, then the loop ended
    QCOMPARE(rig.st().links.link[1].tcpcon, int16_t(0));
}

QTEST_MAIN(TestRecording)
#include "tst_recording.moc"
