// Saves killed half-way: a helper (savehammer) saves the configuration file, the password file or
// the IP history file in a loop, alternating two contents, and is killed with SIGKILL at a random
// moment, 200 times per file. After every kill the file must be exactly the old or the new
// content, and read back as such: never cut, never mixed, never missing.
#include "core/PasswordFile.h"
#include "core/ConfigFile.h"
#include "core/IpHistoryFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <random>
#include <thread>

namespace {

constexpr int kTrials = 200;
constexpr int kMaxDelayUs = 12000; // a save takes a few milliseconds: kills land anywhere in it

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The file read back the way the station reads it, as a text to compare.
QString ReadBack(const QString& kind, const QString& path)
{
    if (kind == QLatin1String("config")) {
        config::ConfigModel m;
        config::LoadConfigurationFile(path, m);
        return m.sensors[7].sensorName + u'|' + m.output.outputDirectory + u'|' + m.parameters[9].parameter;
    }
    if (kind == QLatin1String("password")) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing>");
        const app::PasswordFileContent c = app::ReadPasswordFile(file);
        return c.passWord + u'|' + c.passWordEnable;
    }
    return config::ReadIpHistoryFile(path).join(u'|');
}

bool RunOnce(const QString& kind, const QString& path, const char* which)
{
    QProcess p;
    p.start(QStringLiteral(SAVEHAMMER), {kind, path, QString::fromLatin1(which)});
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class TestSaveKill : public QObject {
    Q_OBJECT
private slots:
    void killedSaveLeavesOldOrNew_data();
    void killedSaveLeavesOldOrNew();
};

void TestSaveKill::killedSaveLeavesOldOrNew_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("configuration") << "config"
                                   << "StartupFile.cfg";
    QTest::newRow("password") << "password"
                              << "pwprt.zip";
    QTest::newRow("IP history") << "iphistory"
                                << "IPComboBox.ini";
}

void TestSaveKill::killedSaveLeavesOldOrNew()
{
    QFETCH(QString, kind);
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("a")) && root.mkpath(QStringLiteral("b")) &&
            root.mkpath(QStringLiteral("work")));

    // The two contents as whole saves write them.
    const QString refA = root.filePath(QStringLiteral("a/") + fileName);
    const QString refB = root.filePath(QStringLiteral("b/") + fileName);
    QVERIFY(RunOnce(kind, refA, "A"));
    QVERIFY(RunOnce(kind, refB, "B"));
    const QByteArray a = Contents(refA);
    const QByteArray b = Contents(refB);
    const QString readA = ReadBack(kind, refA);
    const QString readB = ReadBack(kind, refB);
    QVERIFY(a != b && readA != readB && a.size() != b.size());

    const QString work = root.filePath(QStringLiteral("work"));
    const QString path = work + u'/' + fileName;
    QVERIFY(RunOnce(kind, path, "A"));

    std::mt19937 random(20260512u + uint32_t(fileName.size()));
    std::uniform_int_distribution<int> delay(0, kMaxDelayUs);
    int partial = 0, wholeA = 0, wholeB = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        QProcess hammer;
        hammer.start(QStringLiteral(SAVEHAMMER), {kind, path});
        QVERIFY(hammer.waitForStarted(10000));
        QVERIFY2(hammer.waitForReadyRead(20000), "the helper did not start saving");
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        hammer.kill();
        QVERIFY(hammer.waitForFinished(10000));
        QCOMPARE(hammer.exitStatus(), QProcess::CrashExit);

        const QByteArray now = Contents(path);
        const QString read = ReadBack(kind, path);
        if (now == a && read == readA) {
            ++wholeA;
        } else if (now == b && read == readB) {
            ++wholeB;
        } else {
            ++partial;
            QFile::copy(path, root.filePath(QStringLiteral("partial-%1").arg(trial)));
        }
    }
    // What interrupted saves left beside the file (their temporary files).
    const int left = int(QDir(work).entryList(QDir::Files | QDir::Hidden | QDir::System).size()) - 1;
    qInfo("KILL %s: %d kills, %d partial files, %d old/new A, %d old/new B, %d temporary files left behind",
          qPrintable(kind), kTrials, partial, wholeA, wholeB, left);
    QCOMPARE(partial, 0);
    // Both contents turn up: the kills did land while saves were going on.
    QVERIFY(wholeA > 0 && wholeB > 0);
}

QTEST_MAIN(TestSaveKill)
#include "tst_savekill.moc"
