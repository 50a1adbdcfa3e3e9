// The identification exchange over real links to simulated sensors.
#include "SimFixture.h"

#include "station/Identification.h"

#include <QElapsedTimer>
#include <QTimer>

using station::Identification;

namespace {

struct Outcome {
    std::optional<QString> text;
    QByteArray answer;
    qint64 ms = -1;
};

// Runs the exchange over `link` and waits for its end.
Outcome Identify(io::SensorLink& link, bool mayWrite = true)
{
    Identification identification(link, mayWrite);
    QSignalSpy finished(&identification, &Identification::finished);
    QElapsedTimer clock;
    clock.start();
    identification.start();
    Outcome out;
    if (!finished.isEmpty() || !finished.wait(6000) || finished.size() != 1)
        return out; // never from inside start(), once
    out.ms = clock.elapsed();
    out.text = finished.at(0).at(0).value<std::optional<QString>>();
    out.answer = identification.answer();
    if (out.text != identification.text())
        out.ms = -2;
    return out;
}

} // namespace

class TestIdentification : public QObject {
    Q_OBJECT
private slots:
    void identification_data();
    void identification();
    void answerLengths_data();
    void answerLengths();
    void shortAnswerTimesOut_data();
    void shortAnswerTimesOut();
    void droppedTcpSensorGetsNothing();
    void closedTrialLinkIsNotWritten();
    void bytesFromBeforeTheRequestAreNotTheAnswer();
};

void TestIdentification::identification_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<bool>("split");
    for (bool split : {false, true}) {
        const QByteArray how = split ? " in two pieces" : " in one piece";
        QTest::newRow("tcp" + how) << true << split;
        QTest::newRow("serial" + how) << false << split;
    }
}

void TestIdentification::identification()
{
    QFETCH(bool, tcp);
    QFETCH(bool, split);
    const QByteArray id = "TENSOR 7 V2.31";
    const sim::Fault fault = split ? sim::Fault::Split : sim::Fault::None;
    const int gapMs = 400;
    SimFixture f;
    QVERIFY(f.Start({tcp ? TcpSensor(QString::fromLatin1(id), fault, gapMs)
                         : PtySensor(5, QString::fromLatin1(id), fault, gapMs)}));
    auto link = f.Open(0);
    QVERIFY(link);
    const Outcome out = Identify(*link);
    QCOMPARE(out.text, std::optional<QString>(QString::fromLatin1(id)));
    QCOMPARE(out.answer, IdBytes(id));
    QCOMPARE(f.sim.ordersReceived(0), quint64(2)); // the stop order, then the request
    if (split)                                     // the wait went on for the second piece
        QVERIFY2(out.ms >= gapMs, qPrintable(QString::number(out.ms)));
    QVERIFY2(out.ms >= Identification::kStopPauseMs && out.ms < 3000,
             qPrintable(QString::number(out.ms))); // ended with the answer, not the time-out
    QCOMPARE(link->counters().timeouts, 0u);
}

void TestIdentification::answerLengths_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("extra");    // bytes the sensor sends beyond its 36
    QTest::addColumn<bool>("answers"); // the identification counts
    QTest::addColumn<int>("taken");    // bytes taken as the answer
    QTest::newRow("tcp, three letters") << true << "ABC" << 0 << true << 36;
    QTest::newRow("serial, three letters") << false << "ABC" << 0 << true << 36;
    QTest::newRow("tcp, 36 letters") << true << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789" << 0 << true << 36;
    QTest::newRow("serial, 36 letters") << false << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789" << 0 << true << 36;
    // More than 36 bytes in the serial queue is no answer; over TCP the first 36 are the answer.
    QTest::newRow("tcp, 4 bytes too many") << true << "OVER" << 4 << true << 36;
    QTest::newRow("serial, 4 bytes too many") << false << "OVER" << 4 << false << 40;
}

// The text is the bytes up to the first zero byte, never past the 36.
void TestIdentification::answerLengths()
{
    QFETCH(bool, tcp);
    QFETCH(QString, id);
    QFETCH(int, extra);
    QFETCH(bool, answers);
    QFETCH(int, taken);
    const sim::Fault fault = extra ? sim::Fault::Overlong : sim::Fault::None;
    SimFixture f;
    QVERIFY(f.Start({tcp ? TcpSensor(id, fault, extra) : PtySensor(1, id, fault, extra)}));
    auto link = f.Open(0);
    QVERIFY(link);
    const Outcome out = Identify(*link);
    QCOMPARE(out.text.has_value(), answers);
    if (answers)
        QCOMPARE(*out.text, id);
    QCOMPARE(out.answer.size(), taken);
    QCOMPARE(out.answer.left(36), IdBytes(id.toLatin1()));
    // An answer counts as a frame received over either link; bytes taken that are none, as
    // discarded.
    QCOMPARE(link->counters().framesReceived, quint64(answers ? 1 : 0));
    QCOMPARE(link->counters().bytesDiscarded, quint64(answers ? 0 : taken));
}

void TestIdentification::shortAnswerTimesOut_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::newRow("serial") << false;
    QTest::newRow("tcp") << true;
}

// 30 of the 36 bytes: the whole 3.0 s pass, the event loop runs meanwhile, and 6 bytes stay
// missing.
void TestIdentification::shortAnswerTimesOut()
{
    QFETCH(bool, tcp);
    SimFixture f;
    QVERIFY(f.Start({tcp ? TcpSensor({}, sim::Fault::Short) : PtySensor(3, {}, sim::Fault::Short)}));
    auto link = f.Open(0);
    QVERIFY(link);
    bool timerRan = false;
    QTimer::singleShot(500, [&] { timerRan = true; });
    const Outcome out = Identify(*link);
    QVERIFY(!out.text);
    QCOMPARE(out.answer.size(), 30);
    QVERIFY(timerRan);
    QVERIFY2(out.ms >= 3000 && out.ms < 5000, qPrintable(QString::number(out.ms)));
    QCOMPARE(link->counters().timeouts, 1u);
    QCOMPARE(link->counters().framesReceived, 0u);
    QCOMPARE(link->counters().bytesDiscarded, 30u); // the piece that came is no answer
}

// A sensor dropped earlier gets neither the stop order nor the request, and nobody waits for it.
void TestIdentification::droppedTcpSensorGetsNothing()
{
    SimFixture f;
    QVERIFY(f.Start({TcpSensor()}));
    auto link = f.Open(0);
    QVERIFY(link);
    const Outcome out = Identify(*link, false);
    QTest::qWait(200);
    QCOMPARE(f.sim.ordersReceived(0), quint64(0));
    QVERIFY(!out.text);
    QVERIFY(out.answer.isEmpty());
    QVERIFY2(out.ms >= 100 && out.ms < 2000, qPrintable(QString::number(out.ms))); // the pause, no wait
}

// A closed trial link is neither written nor waited for.
void TestIdentification::closedTrialLinkIsNotWritten()
{
    SimFixture f;
    QVERIFY(f.Start({TcpSensor()}));
    auto link = f.Open(0);
    QVERIFY(link);
    link->close();
    QTRY_VERIFY(!f.sim.connected(0));
    const Outcome out = Identify(*link);
    QVERIFY2(out.ms >= 0 && out.ms < 2000, qPrintable(QString::number(out.ms))); // nothing asked
    QTest::qWait(100);
    QCOMPARE(f.sim.ordersReceived(0), quint64(0));
    QVERIFY(!out.text);
}

// A data frame left in the link from before is not taken for the identification.
void TestIdentification::bytesFromBeforeTheRequestAreNotTheAnswer()
{
    SimFixture f;
    QVERIFY(f.Start({TcpSensor(QStringLiteral("IDENT"))}));
    auto link = f.Open(0);
    QVERIFY(link);
    QVERIFY(link->send(comm::OrderFrame(comm::ORDER_DATA)));
    QTRY_COMPARE(link->bytesAvailable(), qsizetype(comm::kFrameBytes));
    const Outcome out = Identify(*link);
    QCOMPARE(out.text, std::optional<QString>(QStringLiteral("IDENT")));
    QCOMPARE(out.answer, IdBytes("IDENT"));
}

QTEST_MAIN(TestIdentification)
#include "tst_identification.moc"
