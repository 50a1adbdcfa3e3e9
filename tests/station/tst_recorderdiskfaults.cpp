// Disk faults during a recorder's recording: the data file turned into the full device, a file size limit,
// the output folder taken away and given back. Triggered recording of two TCP sensors (behind
// plain relays, so the frames handed to the station are counted) and a serial one.
//
// In every case the recording goes on, no line is torn, every frame taken is either written or
// counted in the status line's tool tip ("Data file write failed." while lines fail; the status
// before comes back with the next line written), and the counter in CH_REF shows the lines that
// are missing are exactly the ones counted.
#include "RecorderRig.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include <sys/resource.h>

using stationrig::FaultProxy;
using Rig = stationrig::RecorderRig;
using SensorSpec = stationrig::SimulatedSensor;

namespace {

constexpr int kFaultAtMs = 300;  // after the headers: the fault strikes
constexpr int kRepairAtMs = 800; // the fault is taken away (where it can be)
constexpr int kRecordMs = 1300;  // then the relays freeze and the recording is stopped
const QString kFailed = QStringLiteral("Data file write failed.");

QList<SensorSpec> Sensors()
{
    SensorSpec tcp;
    tcp.proxied = true;
    tcp.plan.mode = FaultProxy::Mode::Pass;
    tcp.rateHz = 100.0;
    SensorSpec serial;
    serial.link = sim::Link::Pty;
    serial.rateHz = 50.0;
    return {tcp, tcp, serial};
}

// The count in "N data line(s) not written.", or -1.
int NotWritten(const QString& toolTip)
{
    static const QRegularExpression count(QStringLiteral("^(\\d+) data line\\(s\\) not written\\.$"));
    const auto m = count.match(toolTip);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

struct Seen {
    QString status;
    QString toolTip;
};

} // namespace

class TestRecorderDiskFaults : public QObject {
    Q_OBJECT
private slots:
    void dataFileOnFullDevice();
    void fileSizeLimit();
    void outputFolderGoneAndBack();
};

// Sensor 1's file becomes a link to /dev/full after its header; later a file can be created again.
void TestRecorderDiskFaults::dataFileOnFullDevice()
{
    stationrig::Watchdog dog(60, QStringLiteral("dataFileOnFullDevice"));
    Rig rig;
    QVERIFY(rig.Start(Sensors(), 2, 1, 1));
    const QString file = rig.DataFile(1);
    const QString before = file + QStringLiteral(".before");
    Seen seen;
    bool swapped = false;
    rig.OnceRecording(1, [&] {
        rig.After(kFaultAtMs, [&] {
            swapped = QFile::rename(file, before) && QFile::link(QStringLiteral("/dev/full"), file);
        });
        rig.After(kRepairAtMs, [&] {
            seen = {rig.Status(1), rig.ToolTip(1)};
            QFile::remove(file);
        });
    });
    rig.Record(kRecordMs);
    QVERIFY(swapped);
    QVERIFY(rig.Idle());
    QVERIFY(rig.popups.shown().isEmpty());

    QCOMPARE(seen.status, kFailed);
    const int lost = NotWritten(seen.toolTip);
    QVERIFY2(lost > 0, qPrintable(seen.toolTip));
    // The next line written brought the status back.
    QCOMPARE(rig.Status(1), QStringLiteral("SIM 1"));
    QCOMPARE(rig.ToolTip(1), QString());

    int tornBefore = 0, tornAfter = 0;
    const QList<int> first = Rig::Sequence(Rig::LinesOf(before, true, &tornBefore));
    const QList<int> then = Rig::Sequence(Rig::LinesOf(file, false, &tornAfter));
    QCOMPARE(tornBefore + tornAfter, 0);
    QVERIFY(!first.isEmpty() && !then.isEmpty());
    for (int i = 0; i < first.size(); ++i)
        QCOMPARE(first[i], i);
    // The gap is exactly the lines counted as not written.
    for (int i = 0; i < then.size(); ++i)
        QCOMPARE(then[i], int(first.size()) + lost + i);
    const qint64 handed = rig.proxies[0]->framesToStation();
    QCOMPARE(qint64(first.size() + lost + then.size()), handed);
    qInfo("DISK full device: %lld frames, %lld written before, %d not written (counted), %lld after",
          qlonglong(handed), qlonglong(first.size()), lost, qlonglong(then.size()));

    // Sensor 2 wrote everything.
    int torn = 0;
    QCOMPARE(qint64(rig.DataLines(2, &torn).size()), rig.proxies[1]->framesToStation());
    QCOMPARE(torn, 0);
}

// A file size limit a little above the headers: each line that would cross it is refused whole.
void TestRecorderDiskFaults::fileSizeLimit()
{
    stationrig::Watchdog dog(60, QStringLiteral("fileSizeLimit"));
    Rig rig;
    QVERIFY(rig.Start(Sensors(), 2, 1, 1));
    rlimit old{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
    rlim_t limit = 0;
    rig.OnceRecording(1, [&] {
        rig.After(kFaultAtMs, [&] {
            // Room for some more lines in every file; 7 bytes more make a line cross the limit.
            limit = rlim_t(QFileInfo(rig.DataFile(1)).size() + 1007);
            const rlimit tight{limit, old.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &tight);
        });
    });
    rig.Record(kRecordMs);
    ::setrlimit(RLIMIT_FSIZE, &old);
    QVERIFY(limit > 0);
    QVERIFY(rig.Idle());
    QVERIFY(rig.popups.shown().isEmpty());

    for (int n = 1; n <= 3; ++n) {
        int torn = 0;
        const QList<int> seq = Rig::Sequence(rig.DataLines(n, &torn));
        QCOMPARE(torn, 0);
        QVERIFY(QFileInfo(rig.DataFile(n)).size() <= qint64(limit));
        QCOMPARE(rig.Status(n), kFailed);
        const int lost = NotWritten(rig.ToolTip(n));
        QVERIFY2(lost > 0, qPrintable(rig.ToolTip(n)));
        if (n <= 2) {
            for (int i = 0; i < seq.size(); ++i)
                QCOMPARE(seq[i], i);
            QCOMPARE(qint64(seq.size() + lost), rig.proxies[size_t(n - 1)]->framesToStation());
            qInfo("DISK size limit, sensor %d: %lld frames, %lld written, %d not written (counted)", n,
                  qlonglong(rig.proxies[size_t(n - 1)]->framesToStation()), qlonglong(seq.size()), lost);
        }
    }
}

// The output folder is renamed away during the recording and made again later.
void TestRecorderDiskFaults::outputFolderGoneAndBack()
{
    stationrig::Watchdog dog(60, QStringLiteral("outputFolderGoneAndBack"));
    Rig rig;
    QVERIFY(rig.Start(Sensors(), 2, 1, 1));
    const QString gone = rig.dataDir + QStringLiteral(".gone");
    Seen seen[3];
    bool moved = false;
    rig.OnceRecording(1, [&] {
        rig.After(kFaultAtMs, [&] { moved = QDir().rename(rig.dataDir, gone); });
        rig.After(kRepairAtMs, [&] {
            for (int n = 1; n <= 3; ++n)
                seen[n - 1] = {rig.Status(n), rig.ToolTip(n)};
            QDir().mkpath(rig.dataDir);
        });
    });
    rig.Record(kRecordMs);
    QVERIFY(moved);
    QVERIFY(rig.Idle());
    QVERIFY(rig.popups.shown().isEmpty());

    for (int n = 1; n <= 3; ++n) {
        QCOMPARE(seen[n - 1].status, kFailed);
        const int lost = NotWritten(seen[n - 1].toolTip);
        QVERIFY2(lost > 0, qPrintable(seen[n - 1].toolTip));
        QCOMPARE(rig.Status(n), QStringLiteral("SIM %1").arg(n));
        QVERIFY(rig.channel(n).enabled());

        int tornBefore = 0, tornAfter = 0;
        const QString name = QFileInfo(rig.DataFile(n)).fileName();
        const QList<int> first = Rig::Sequence(Rig::LinesOf(gone + u'/' + name, true, &tornBefore));
        const QList<int> then = Rig::Sequence(Rig::LinesOf(rig.DataFile(n), false, &tornAfter));
        QCOMPARE(tornBefore + tornAfter, 0);
        QVERIFY(!first.isEmpty() && !then.isEmpty());
        if (n <= 2) {
            for (int i = 0; i < first.size(); ++i)
                QCOMPARE(first[i], i);
            for (int i = 0; i < then.size(); ++i)
                QCOMPARE(then[i], int(first.size()) + lost + i);
            QCOMPARE(qint64(first.size() + lost + then.size()),
                     rig.proxies[size_t(n - 1)]->framesToStation());
            qInfo("DISK folder gone, sensor %d: %lld frames, %lld written before, %d not written (counted), "
                  "%lld after",
                  n, qlonglong(rig.proxies[size_t(n - 1)]->framesToStation()), qlonglong(first.size()), lost,
                  qlonglong(then.size()));
        } else {
            QVERIFY(then.constFirst() > first.constLast()); // serial: skipped frames are allowed
        }
    }
}

QTEST_MAIN(TestRecorderDiskFaults)
#include "tst_recorderdiskfaults.moc"
