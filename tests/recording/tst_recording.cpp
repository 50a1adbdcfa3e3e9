// Whole recordings, end to end: the station against the sensor simulator over real TCP sockets
// and pseudo-terminals, data files on disk.
#include "app/Menus.h"
#include "app/Station.h"
#include "config/SettingsPanels.h"
#include "support/Rig.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>
#include <QtTest>

using app::Item;
using app::Menu;

using testrig::Rig;

namespace {
// One simulated sensor: its link, a fault mode and its streaming rate.
testrig::SensorSpec S(sim::Link link, sim::Fault fault = sim::Fault::None, int faultArg = 0,
                      double rateHz = 50.0)
{
    testrig::SensorSpec sensor;
    sensor.link = link;
    sensor.fault = fault;
    sensor.faultArg = faultArg;
    sensor.rateHz = rateHz;
    return sensor;
}

constexpr int kTemp = 6; // TEMP's field in a data line of the rig's files

QList<int> Sequence(const QList<QByteArrayList>& lines)
{
    return Rig::Sequence(lines);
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
    QVERIFY(rig.Start({S(sim::Link::Tcp), S(sim::Link::Pty), S(sim::Link::Tcp)}, 0, 1, 3));
    rig.Choose(Item::Start);
    QVERIFY2(rig.f.popups.shown().isEmpty(), qPrintable(rig.f.popups.messages().join(QLatin1Char('\n'))));
    QVERIFY(rig.IdleMenus());
    for (int n = 1; n <= 3; ++n) {
        const auto lines = rig.DataLines(n);
        QCOMPARE(lines.size(), 3);
        for (const QByteArrayList& fields : lines)
            QCOMPARE(fields.size(), testrig::kLineFields);
        QCOMPARE(rig.Status(n), QStringLiteral("SIM %1").arg(n));
    }
}

void TestRecording::extraBytesDoNotShiftTheNextReply()
{
    Rig rig;
    // The sensor sends 4 bytes too many after every frame (a serial sensor's extra bytes go with
    // the queue flush before each order).
    QVERIFY(rig.Start({S(sim::Link::Tcp, sim::Fault::Overlong, 4)}, 0, 1, 3));
    rig.Choose(Item::Start);
    const auto lines = rig.DataLines(1);
    QCOMPARE(Sequence(lines), (QList<int>{0, 1, 2}));
    for (const QByteArrayList& fields : lines)
        QVERIFY2(fields.value(kTemp).toInt() >= 250 && fields.value(kTemp).toInt() <= 350,
                 fields.join('\t').constData());
}

void TestRecording::endlessRecordingRunsUntilStop()
{
    Rig rig;
    QVERIFY(rig.Start({S(sim::Link::Tcp), S(sim::Link::Pty)}, 1, 1, 1));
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
    QVERIFY(rig.Start({S(sim::Link::Tcp)}, 0, 1, 2));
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
    QVERIFY(rig.Start({S(sim::Link::Pty)}, 1, 1, 1));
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
    QVERIFY(
        rig.Start({S(sim::Link::Tcp, sim::Fault::None, 0, 500), S(sim::Link::Pty, sim::Fault::None, 0, 50),
                   S(sim::Link::Tcp, sim::Fault::None, 0, 500)},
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
        const int temp = fields.value(kTemp).toInt();
        QVERIFY2(temp >= 250 && temp <= 350, fields.join('\t').constData());
    }
}

void TestRecording::silentTcpSensorIsDroppedAfterFirstPass()
{
    Rig rig;
    // Sensor 2 answers every order 1.5 s late: its identification still arrives within 3 s, its
    // data never before the 1 s read.
    QVERIFY(rig.Start({S(sim::Link::Tcp), S(sim::Link::Tcp, sim::Fault::Late, 1500)}, 0, 1, 3));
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
    QVERIFY(rig.Start({S(sim::Link::Tcp, step == 5 ? sim::Fault::Silent : sim::Fault::None)}, 0, 1, 1));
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
    QVERIFY(rig.Start({S(sim::Link::Tcp, sim::Fault::Silent), S(sim::Link::Tcp)}, 0, 1, 1));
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
    QVERIFY(rig.Start({S(sim::Link::Tcp, sim::Fault::Silent)}, 1, 1, 1));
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
    QVERIFY(rig.Start({S(sim::Link::Tcp)}, 1, 1, 1));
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
