// Where the station keeps its own files: beside the program when it may write there, else in the
// user's data folder (an installed copy).
#include "app/Application.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestProgramDir : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void writableFolderIsKeptAndLeftClean();
    void unwritableFolderFallsBackToDataFolder_data();
    void unwritableFolderFallsBackToDataFolder();

private:
    QTemporaryDir m_home;
    QString m_dataFolder;
};

void TestProgramDir::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
    QCoreApplication::setApplicationName(QStringLiteral("station"));
    m_dataFolder = m_home.filePath(QStringLiteral("data/station"));
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), m_dataFolder);
}

void TestProgramDir::writableFolderIsKeptAndLeftClean()
{
    QTemporaryDir program;
    QCOMPARE(app::ProgramDirectory(program.path()), program.path());
    // The probe file is gone again, and the data folder was not made.
    QCOMPARE(QDir(program.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    QVERIFY(!QFileInfo::exists(m_dataFolder));
}

void TestProgramDir::unwritableFolderFallsBackToDataFolder_data()
{
    // As root every permission is granted: the folder refuses files in other ways.
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder missing") << "missing";
    QTest::newRow("a file where the folder should be") << "file";
    QTest::newRow("read-only system folder") << "proc";
}

void TestProgramDir::unwritableFolderFallsBackToDataFolder()
{
    QFETCH(QString, kind);
    QTemporaryDir scratch;
    QString program = scratch.filePath(QStringLiteral("program"));
    if (kind == QLatin1String("file")) {
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == QLatin1String("proc")) {
        program = QStringLiteral("/proc/self");
    }
    QDir(m_dataFolder).removeRecursively();

    QCOMPARE(app::ProgramDirectory(program), m_dataFolder);
    QVERIFY(QFileInfo(m_dataFolder).isDir());
    // Nothing is copied there.
    QCOMPARE(QDir(m_dataFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

QTEST_GUILESS_MAIN(TestProgramDir)
#include "tst_programdir.moc"
