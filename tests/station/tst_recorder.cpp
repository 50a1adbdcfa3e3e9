// Whole recordings, end to end: a recorder with its channels against the sensor simulator over
// real TCP sockets and pseudo-terminals, data files on disk. The program's menus follow the
// recorder's states; here the states themselves are checked.
#include "RecorderRig.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTimer>
#include <QtTest>
#include <array>

using station::RecorderState;
using stationrig::RecorderRig;
using stationrig::SimulatedSensor;

namespace {
// One simulated sensor: its link, a fault mode and its streaming rate.
SimulatedSensor S(sim::Link link, sim::Fault fault = sim::Fault::None, int faultArg = 0, double rateHz = 50.0)
{
    SimulatedSensor sensor;
    sensor.link = link;
    sensor.fault = fault;
    sensor.faultArg = faultArg;
    sensor.rateHz = rateHz;
    return sensor;
}

constexpr int kTemp = 6; // TEMP's field in a data line of the rig's files

QList<int> Sequence(const QList<QByteArrayList>& lines)
{
    return RecorderRig::Sequence(lines);
}

using States = QList<RecorderState>;
} // namespace

class TestRecorder : public QObject {
    Q_OBJECT
private slots:
    void countedIntervalRecordingWritesEachPass();
    void extraBytesDoNotShiftTheNextReply();
    void endlessRecordingRunsUntilStop();
    void pauseHoldsAndContinueGoesOn();
    void stopDuringPauseEndsAtOnce();
    void pauseDuringTheStartHoldsTheFirstPass();
    void triggeredRecordingTakesEveryFrame();
    void floodingSensorStarvesNoOne();
    void silentTcpSensorIsDroppedAfterFirstPass();
    void refusedStartEndsIdle_data();
    void refusedStartEndsIdle();
    void stopWhileConnectingEndsStartQuietly();
    void closeWhileConnectingEndsProgram();
    void closingWhilePausedEndsRecordingAndProgram();
    void readingsAreEvaluatedAgainstTheLiveBand();
};

void TestRecorder::countedIntervalRecordingWritesEachPass()
{
    RecorderRig rig;
    QVERIFY(rig.Start({S(sim::Link::Tcp), S(sim::Link::Pty), S(sim::Link::Tcp)}, 0, 1, 3));
    // A clock a second further on at every call: a reading's time and its data line's time must be
    // one reading of the clock.
    QDateTime now(QDate(2030, 1, 1), QTime(0, 0, 0));
    rig.recorder->setClock([&now] { return now = now.addSecs(1); });
    QList<int> readingsOf;
    std::array<QByteArrayList, 3> timesOf;
    connect(
        rig.recorder.get(), &station::Recorder::readingTaken, this,
        [&](int channel, const comm::SensorReading&, const recording::Evaluation&, const QDateTime& when) {
            readingsOf << channel;
            timesOf.at(size_t(channel)) << when.toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")).toLatin1();
        });
    rig.Record();
    QVERIFY2(rig.popups.shown().isEmpty(), qPrintable(rig.popups.messages().join(QLatin1Char('\n'))));
    QVERIFY(rig.Idle());
    QCOMPARE(rig.states, (States{RecorderState::Connecting, RecorderState::Recording, RecorderState::Idle}));
    QCOMPARE(rig.rec().passes(), quint16(3));
    for (int n = 1; n <= 3; ++n) {
        const auto lines = rig.DataLines(n);
        QCOMPARE(lines.size(), 3);
        for (const QByteArrayList& fields : lines)
            QCOMPARE(fields.size(), stationrig::kLineFields);
        QCOMPARE(timesOf.at(size_t(n - 1)).size(), 3);
        for (qsizetype k = 0; k < lines.size(); ++k)
            QCOMPARE(lines[k][0] + ' ' + lines[k][1], timesOf.at(size_t(n - 1))[k]);
        QCOMPARE(rig.Status(n), QStringLiteral("SIM %1").arg(n));
        QVERIFY(rig.NoDataHidden(n));
    }
    // One signal per reading, in sensor order within each pass.
    QCOMPARE(readingsOf, (QList<int>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
    // A recording that ends by itself leaves the links open.
    QVERIFY(rig.channel(1).link()->isOpen());
}

void TestRecorder::extraBytesDoNotShiftTheNextReply()
{
    RecorderRig rig;
    // The sensor sends 4 bytes too many after every frame (a serial sensor's extra bytes go with
    // the queue flush before each order).
    QVERIFY(rig.Start({S(sim::Link::Tcp, sim::Fault::Overlong, 4)}, 0, 1, 3));
    rig.Record();
    const auto lines = rig.DataLines(1);
    QCOMPARE(Sequence(lines), (QList<int>{0, 1, 2}));
    for (const QByteArrayList& fields : lines)
        QVERIFY2(fields.value(kTemp).toInt() >= 250 && fields.value(kTemp).toInt() <= 350,
                 fields.join('\t').constData());
}

void TestRecorder::endlessRecordingRunsUntilStop()
{
    RecorderRig rig;
    QVERIFY(rig.Start({S(sim::Link::Tcp), S(sim::Link::Pty)}, 1, 1, 1));
    rig.After(2500, [&] { rig.rec().stop(); });
    rig.Record();
    QVERIFY(rig.Idle());
    QCOMPARE(rig.states, (States{RecorderState::Connecting, RecorderState::Recording, RecorderState::Idle}));
    // Stop during the third wait: that pass still reads once, so 3 lines (never fewer than 2).
    for (int n = 1; n <= 2; ++n)
        QVERIFY2(rig.DataLines(n).size() >= 2 && rig.DataLines(n).size() <= 3,
                 qPrintable(QString::number(rig.DataLines(n).size())));
    // Stop closed the TCP link; the serial port stays open.
    QVERIFY(!rig.channel(1).link()->isOpen());
    QVERIFY(rig.channel(2).link()->isOpen());
    QCOMPARE(rig.Status(1), QStringLiteral("SIM 1")); // our own close says nothing
}

void TestRecorder::pauseHoldsAndContinueGoesOn()
{
    RecorderRig rig;
    QVERIFY(rig.Start({S(sim::Link::Tcp)}, 0, 1, 2));
    int linesWhilePaused = -1;
    RecorderState stateWhilePaused = RecorderState::Idle;
    rig.After(300, [&] { rig.rec().pause(); });
    rig.After(2800, [&] {
        linesWhilePaused = int(rig.DataLines(1).size());
        stateWhilePaused = rig.rec().state();
        rig.rec().resume();
    });
    rig.Record();
    // Paused after the first wait: no line for 2.5 s; Continue reads the held pass at once.
    QCOMPARE(linesWhilePaused, 0);
    QCOMPARE(stateWhilePaused, RecorderState::Paused);
    QCOMPARE(rig.DataLines(1).size(), 2);
    QVERIFY(rig.Idle());
    QCOMPARE(rig.states, (States{RecorderState::Connecting, RecorderState::Recording, RecorderState::Paused,
                                 RecorderState::Recording, RecorderState::Idle}));
}

void TestRecorder::stopDuringPauseEndsAtOnce()
{
    RecorderRig rig;
    QVERIFY(rig.Start({S(sim::Link::Pty)}, 1, 1, 1));
    rig.After(200, [&] { rig.rec().pause(); });
    qint64 stoppedAt = 0;
    QElapsedTimer t;
    rig.After(1500, [&] {
        stoppedAt = t.elapsed();
        rig.rec().stop();
    });
    t.start();
    rig.Record();
    const qint64 endedAt = t.elapsed();
    QVERIFY(rig.Idle());
    QVERIFY2(endedAt - stoppedAt < 100, qPrintable(QString::number(endedAt - stoppedAt)));
    // The pass that was held still reads the sensor once.
    QCOMPARE(rig.DataLines(1).size(), 1);
    QCOMPARE(rig.states.constLast(), RecorderState::Idle);
    QVERIFY(rig.states.contains(RecorderState::Paused));
}

// Pause pressed while the start still runs: the recording begins held; its first pass reads only
// after Continue.
void TestRecorder::pauseDuringTheStartHoldsTheFirstPass()
{
    RecorderRig rig;
    QVERIFY(rig.Start({S(sim::Link::Tcp)}, 0, 1, 1));
    rig.After(20, [&] { rig.rec().pause(); }); // while the sensor is being identified
    int linesBeforeContinue = -1;
    rig.After(2500, [&] {
        linesBeforeContinue = int(rig.DataLines(1).size());
        rig.rec().resume();
    });
    rig.Record();
    QCOMPARE(linesBeforeContinue, 0);
    QCOMPARE(rig.DataLines(1).size(), 1);
    QCOMPARE(rig.states, (States{RecorderState::Connecting, RecorderState::Paused, RecorderState::Recording,
                                 RecorderState::Idle}));
}

void TestRecorder::triggeredRecordingTakesEveryFrame()
{
    RecorderRig rig;
    QVERIFY(
        rig.Start({S(sim::Link::Tcp, sim::Fault::None, 0, 500), S(sim::Link::Pty, sim::Fault::None, 0, 50),
                   S(sim::Link::Tcp, sim::Fault::None, 0, 500)},
                  2, 1, 1));
    rig.After(2000, [&] { rig.rec().stop(); });
    rig.Record();
    QVERIFY(rig.Idle());
    QCOMPARE(rig.states, (States{RecorderState::Connecting, RecorderState::Recording, RecorderState::Idle}));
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
    // Stop closed the TCP links before the order to stop sending, which reached the serial sensor:
    // it sends no more.
    QVERIFY(!rig.channel(1).link()->isOpen());
    const quint64 sent = rig.simulator.framesSent(1);
    QTest::qWait(300);
    QCOMPARE(rig.simulator.framesSent(1), sent);
}

// A sensor that sends as fast as its link takes the frames crowds no one out: the other sensors'
// frames are all taken, in order, and Stop is acted on while the flood goes on.
void TestRecorder::floodingSensorStarvesNoOne()
{
    stationrig::Watchdog dog(60, QStringLiteral("floodingSensorStarvesNoOne"));
    RecorderRig rig;
    QVERIFY(rig.Start({S(sim::Link::Tcp, sim::Fault::None, 0, 0), S(sim::Link::Tcp, sim::Fault::None, 0, 100),
                       S(sim::Link::Pty, sim::Fault::None, 0, 50)},
                      2, 1, 1));
    rig.Record(2000); // then Stop
    QVERIFY(rig.Idle());
    const QList<int> flood = Sequence(rig.DataLines(1));
    const QList<int> steady = Sequence(rig.DataLines(2));
    QVERIFY2(flood.size() > steady.size(),
             qPrintable(QStringLiteral("%1 / %2").arg(flood.size()).arg(steady.size())));
    // 100 frames a second for more than 2 s: every one of them taken, none lost behind the flood.
    QVERIFY2(steady.size() >= 150, qPrintable(QString::number(steady.size())));
    for (int i = 1; i < steady.size(); ++i)
        QCOMPARE(steady[i], steady[i - 1] + 1);
    QVERIFY2(Sequence(rig.DataLines(3)).size() >= 50, qPrintable(QString::number(rig.DataLines(3).size())));
}

void TestRecorder::silentTcpSensorIsDroppedAfterFirstPass()
{
    RecorderRig rig;
    // Sensor 2 answers every order 1.5 s late: its identification still arrives within 3 s, its
    // data never before the 1 s read.
    QVERIFY(rig.Start({S(sim::Link::Tcp), S(sim::Link::Tcp, sim::Fault::Late, 1500)}, 0, 1, 3));
    rig.Record();
    QCOMPARE(rig.DataLines(1).size(), 3);
    QCOMPARE(rig.DataLines(2).size(), 0);
    QVERIFY(!rig.channel(2).enabled());
    QVERIFY(rig.NoDataShown(2));
    QVERIFY(rig.NoDataHidden(1));
    QCOMPARE(rig.channel(2).link()->counters().timeouts, 1u);
    // Dropped after its first pass: it got one order 7, the stop order and one order 5.
    QVERIFY(rig.simulator.ordersReceived(1) <= 3);
}

void TestRecorder::refusedStartEndsIdle_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("message");
    QTest::newRow("4 product parameter") << 4
                                         << QStringLiteral("ATTENTION!|Don't use the signs / \\ : . * ? \" "
                                                           "< > | for Parameter 1");
    QTest::newRow("5 connection") << 5 << QStringLiteral("INFO!|Recording aborted.");
    QTest::newRow("6 file name") << 6
                                 << QStringLiteral("ATTENTION!|No file name or an existing file name was "
                                                   "selected. \nRecording will not be done.");
    QTest::newRow("7 output file") << 7 << QStringLiteral("ATTENTION!|Can not create Output File.");
}

// A start refused at any of its steps leaves one message (the step's own) and goes back to idle,
// whence the program restores its menus.
void TestRecorder::refusedStartEndsIdle()
{
    QFETCH(int, step);
    QFETCH(QString, message);
    RecorderRig rig;
    QVERIFY(rig.Start({S(sim::Link::Tcp, step == 5 ? sim::Fault::Silent : sim::Fault::None)}, 0, 1, 1));
    config::ConfigModel& c = rig.settings;
    switch (step) {
    case 4:
        c.parameters[0] = {1, QStringLiteral("bad.value")};
        break;
    case 5:
        rig.popups.AnswerConfirm(false);
        break;
    case 6:
        c.output.filenameManually = 1;
        c.output.filenameAutomatically = 0;
        rig.popups.CancelNext(QStringLiteral("file"));
        break;
    case 7:
        c.output.outputDirectory = QStringLiteral("relative/data");
        break;
    }
    rig.Record();
    const QStringList messages = rig.popups.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.constLast(), message);
    QCOMPARE(rig.DataLines(1).size(), 0);
    QVERIFY(rig.Idle());
    QCOMPARE(rig.states, (States{RecorderState::Connecting, RecorderState::Idle}));
    QCOMPARE(rig.popups.pendingAnswers(), 0);
}

void TestRecorder::stopWhileConnectingEndsStartQuietly()
{
    RecorderRig rig;
    QVERIFY(rig.Start({S(sim::Link::Tcp, sim::Fault::Silent), S(sim::Link::Tcp)}, 0, 1, 1));
    rig.After(500, [&] { rig.rec().stop(); });
    rig.Record();
    // The silent sensor's 3 s wait ran out after the Stop: no question, no message, no file.
    QVERIFY(rig.popups.shown().isEmpty());
    QVERIFY(!QFile::exists(rig.DataFile(2)));
    QVERIFY(rig.Idle());
    QCOMPARE(rig.states, (States{RecorderState::Connecting, RecorderState::Stopping, RecorderState::Idle}));
    QCOMPARE(rig.simulator.ordersReceived(1), quint64(0)); // sensor 2 was not tried
}

// The program maps its main window's close to stop() and quits once the recorder is idle.
void TestRecorder::closeWhileConnectingEndsProgram()
{
    RecorderRig rig;
    QVERIFY(rig.Start({S(sim::Link::Tcp, sim::Fault::Silent)}, 1, 1, 1));
    connect(rig.recorder.get(), &station::Recorder::stateChanged, this, [](RecorderState s) {
        if (s == RecorderState::Idle)
            QCoreApplication::quit();
    });
    rig.After(0, [&] {
        rig.After(500, [&] { rig.rec().stop(); });
        rig.rec().start();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(20000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(rig.popups.shown().isEmpty());
    QVERIFY(!QFile::exists(rig.DataFile(1)));
}

void TestRecorder::closingWhilePausedEndsRecordingAndProgram()
{
    RecorderRig rig;
    QVERIFY(rig.Start({S(sim::Link::Tcp)}, 1, 1, 1));
    connect(rig.recorder.get(), &station::Recorder::stateChanged, this, [](RecorderState s) {
        if (s == RecorderState::Idle)
            QCoreApplication::quit();
    });
    rig.After(0, [&] {
        rig.After(300, [&] { rig.rec().pause(); });
        rig.After(1800, [&] { rig.rec().stop(); });
        rig.rec().start();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(20000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(rig.Idle());
    QCOMPARE(rig.DataLines(1).size(), 1); // the held pass read once, then the recording ended
    QVERIFY(!rig.channel(1).link()->isOpen());
}

// The band comes from the settings as they stand at each reading: the operator may change set
// value and tolerance during a recording.
void TestRecorder::readingsAreEvaluatedAgainstTheLiveBand()
{
    RecorderRig rig;
    QVERIFY(rig.Start({S(sim::Link::Tcp)}, 2, 1, 1));
    QList<recording::Evaluation> evaluations;
    QList<double> gf;
    connect(rig.recorder.get(), &station::Recorder::readingTaken, this,
            [&](int, const comm::SensorReading& r, const recording::Evaluation& e) {
                evaluations << e;
                gf << r.dataGfDouble;
                if (evaluations.size() == 3) {
                    rig.settings.sensors[0].sensSetValue = 1000.0;
                    rig.settings.sensors[0].sensTol = 1.5;
                }
                if (evaluations.size() == 6)
                    rig.rec().stop(); // from inside the pass: no reading after this one
            });
    rig.Record();
    QCOMPARE(evaluations.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const double set = i < 3 ? 50.0 : 1000.0;
        const double tol = i < 3 ? 2.0 : 1.5;
        QCOMPARE(evaluations[i].upper, set + tol);
        QCOMPARE(evaluations[i].lower, set - tol);
        QCOMPARE(evaluations[i].gf, gf[i]);
        QCOMPARE(evaluations[i].n, i + 1);
    }
    QVERIFY(!evaluations[5].gfInTolerance);
    QCOMPARE(rig.DataLines(1).size(), 6);
    QCOMPARE(rig.channel(1).history().count(), 6);
}

QTEST_MAIN(TestRecorder)
#include "tst_recorder.moc"
