// The demo as a user gets it: scripts/demo-setup.sh starts the sensor simulator with eight sensors
// and prepares the demo program folder; a station on that folder records, and every one of the
// eight sensors gets its data lines.
#include "app/Application.h"
#include "io/SerialPortMap.h"
#include "station/Recorder.h"
#include "ui/MainPanel.h"
#include "core/Popups.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// The simulator outlives the script that started it: end it with the test, whatever happens.
struct Simulator {
    qint64 pid = 0;
    ~Simulator() { Stop(); }
    void Stop()
    {
        if (pid <= 0)
            return;
        ::kill(pid_t(pid), SIGTERM);
        for (int i = 0; i < 100 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); ++i)
            QTest::qWait(50);
        pid = 0;
    }
};

// Splits a data file into its header lines and its data lines (those after the column titles).
bool ReadDataFile(const QString& path, QList<QByteArray>* header, QList<QByteArray>* lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = file.readAll();
    if (!all.endsWith("\r\n"))
        return false;
    bool inData = false;
    QList<QByteArray> split = all.split('\n');
    split.removeLast(); // after the last line end
    for (const QByteArray& line : split) {
        if (!line.endsWith('\r'))
            return false;
        const QByteArray text = line.chopped(1);
        (inData ? lines : header)->append(text);
        if (text.startsWith("Date\tTime\t"))
            inData = true;
    }
    return inData;
}

} // namespace

class TestDemo : public QObject {
    Q_OBJECT
private slots:
    void recordingWritesLinesForAllEightSensors();
};

void TestDemo::recordingWritesLinesForAllEightSensors()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString demo = tmp.filePath(QStringLiteral("demo"));

    Simulator simulator;
    QProcess setup;
    setup.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The lifetime ends a simulator that a crashed test could not stop.
    setup.start(QStringLiteral("bash"), {QStringLiteral(STATION_SOURCE_DIR "/scripts/demo-setup.sh"),
                                         QStringLiteral(STATION_BIN_DIR), demo, QStringLiteral("300")});
    QVERIFY(setup.waitForFinished(60000));
    const QByteArray out = setup.readAllStandardOutput().trimmed();
    QCOMPARE(setup.exitCode(), 0);
    simulator.pid = out.toLongLong();
    QVERIFY2(simulator.pid > 0, out.constData());

    // A real copy of the program and its resource files, no link: the program's folder is the demo's.
    for (const char* name : {"station", "TenvikV47.uir", "TenvikConfV47.uir", "TenvikPWCtrlV47.uir"}) {
        const QFileInfo copy(QDir(demo).filePath(QString::fromLatin1(name)));
        QVERIFY2(copy.isFile() && !copy.isSymLink(), name);
    }
    QVERIFY(QFileInfo(QDir(demo).filePath(QStringLiteral("station"))).isExecutable());

    // The station on the demo folder, exactly as the program would start there.
    core::ScriptedPopups popups;
    app::Application st(app::ProgramDirectory(demo), demo, popups);
    QCOMPARE(st.programDirectory(), QDir(demo).absolutePath());
    QVERIFY(st.LoadPanels());
    st.InitAll();

    // The startup file enables eight sensors: 1-4 over TCP to the simulator, 5-8 on COM 1-4,
    // which "SerialPorts.ini" maps to the simulator's pseudo-terminals.
    for (int n = 1; n <= 8; ++n) {
        const config::SensorSettings& s = st.settings().sensors[size_t(n - 1)];
        QCOMPARE(s.enableSensor, 1);
        QCOMPARE(s.sensorName, QStringLiteral("SENSOR %1").arg(n));
        QVERIFY(s.sensTol > 0.0);
        if (n <= 4) {
            QCOMPARE(s.comProtocol, int16_t(1));
            QCOMPARE(s.ipAddress, QStringLiteral("127.0.0.1"));
        } else {
            QCOMPARE(s.comProtocol, int16_t(0));
            QCOMPARE(int(s.comPort), n - 4);
            QVERIFY(st.ports().DevicePath(n - 4).startsWith(QLatin1String("/dev/pts/")));
        }
    }
    QCOMPARE(st.settings().record.recordMode, int16_t(1));
    QCOMPARE(st.settings().output.saveData, 1);
    const QString dataDir = QDir(demo).filePath(QStringLiteral("data"));
    QCOMPARE(st.settings().output.outputDirectory, dataDir);

    // The demo records endlessly; three passes of its 1 s interval end by themselves here.
    st.settings().record.recordMode = 0;
    st.settings().record.recordValues = 3;
    st.mainPanel().menus().action(ui::Item::Start)->trigger();
    QVERIFY(QTest::qWaitFor([&] { return st.recorder().state() == station::RecorderState::Idle; }, 60000));
    QStringList shown;
    for (const core::ScriptedPopups::Shown& popup : popups.shown())
        shown << popup.title + QLatin1Char('|') + popup.text;
    QCOMPARE(shown, QStringList());

    const QStringList files = QDir(dataDir).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 8);
    for (int n = 1; n <= 8; ++n) {
        const QString name = QStringLiteral("DEMO_SENSOR %1.dat").arg(n);
        QList<QByteArray> header, lines;
        QVERIFY2(ReadDataFile(QDir(dataDir).filePath(name), &header, &lines), qPrintable(name));
        QVERIFY(header.contains("Sensor:\tSENSOR " + QByteArray::number(n)));
        QVERIFY(header.contains("Parameter 1:\tDEMO"));
        QCOMPARE(lines.size(), 3);
        const double set = st.settings().sensors[size_t(n - 1)].sensSetValue;
        const double tol = st.settings().sensors[size_t(n - 1)].sensTol;
        long previousRef = -1;
        for (const QByteArray& line : lines) {
            // Date, time, CH_REF, GF, PP, TEMP.
            const QList<QByteArray> fields = line.split('\t');
            QCOMPARE(fields.size(), 6);
            // The sequence counter of the simulator climbs: whole frames, none recorded twice.
            const long ref = fields[2].toLong();
            QVERIFY2(ref > previousRef, line.constData());
            previousRef = ref;
            // GF comes from this sensor's simulator settings, not another's (their set values lie
            // further apart than this).
            bool ok = false;
            const double gf = fields[3].toDouble(&ok);
            QVERIFY2(ok && std::abs(gf - set) < 4.0 * tol, line.constData());
        }
    }
    simulator.Stop();
}

QTEST_MAIN(TestDemo)
#include "tst_demo.moc"
