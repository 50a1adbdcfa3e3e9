// Names and parameters from any source (the settings, a loaded configuration) never make a data
// file path leave the output folder: "..", absolute paths and separators in sensor names, product
// parameter values and the file extension are refused with their messages, and nothing is created
// anywhere. The output folder holds "_.." and "_" sub-folders, so a path that slipped through
// would really be created outside it.
#include "RecorderRig.h"

#include "core/ConfigFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtTest>

using Rig = stationrig::RecorderRig;
using SensorSpec = stationrig::SimulatedSensor;
using station::RecorderState;

namespace {

const QString kSigns = QStringLiteral("Don't use the signs / \\ : . * ? \" < > |");
const QString kNotDone = QStringLiteral("\nRecording will not be done.");

QString NameRefused(int n)
{
    return QStringLiteral("ATTENTION!|") + kSigns + QStringLiteral(" in the name of Sensor %1.").arg(n) +
           kNotDone;
}
QString ExtensionRefused()
{
    return QStringLiteral("ATTENTION!|") + kSigns + QStringLiteral(" in the file extension.") + kNotDone;
}
QString ParameterRefused(int p)
{
    return QStringLiteral("ATTENTION!|") + kSigns + QStringLiteral(" for Parameter %1").arg(p);
}

// Every file and folder under `root`, as relative paths.
QStringList Tree(const QString& root)
{
    QStringList all;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        all << QDir(root).relativeFilePath(it.next());
    all.sort();
    return all;
}

// A recorder with one simulated TCP sensor, saving into <program dir>/a/b/data with automatic
// names that begin with parameter 1 ("P1").
struct Sandbox {
    Rig rig;
    QString data;

    bool Start()
    {
        SensorSpec tcp;
        tcp.rateHz = 20.0;
        if (!rig.Start({tcp}, 0, 1, 1))
            return false;
        data = rig.Path(QStringLiteral("a/b/data"));
        for (const char* sub : {"/_..", "/_"})
            if (!QDir().mkpath(data + QLatin1String(sub)))
                return false;
        config::ConfigModel& c = rig.settings;
        c.output.outputDirectory = data;
        c.parameters[0] = {1, QStringLiteral("P1")};
        c.output.enableProductParameter[0] = 1;
        return true;
    }
    QString Root() const { return rig.dir.path(); }
};

void Apply(config::ConfigModel& c, const QString& field, const QString& value)
{
    if (field == QLatin1String("name"))
        c.sensors[0].sensorName = value;
    else if (field == QLatin1String("extension"))
        c.output.fileExtension = value;
    else if (field == QLatin1String("parameter"))
        c.parameters[0] = {1, value};
    else if (field == QLatin1String("directory"))
        c.output.outputDirectory = value;
}

} // namespace

class TestRecorderPaths : public QObject {
    Q_OBJECT
private slots:
    void initOutputPathRefuses_data();
    void initOutputPathRefuses();
    void loadedConfigurationRefused_data();
    void loadedConfigurationRefused();
    void acceptedNamesStayInTheFolder();

private:
    void HostileRows(bool withDirectory);
};

void TestRecorderPaths::HostileRows(bool withDirectory)
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    const QString name = NameRefused(1);
    QTest::newRow("name ..") << "name"
                             << ".." << name;
    QTest::newRow("name ../../evil") << "name"
                                     << "../../evil" << name;
    QTest::newRow("name absolute") << "name"
                                   << "/tmp/evil" << name;
    QTest::newRow("name separator") << "name"
                                    << "a/b" << name;
    QTest::newRow("name backslash") << "name"
                                    << "..\\..\\evil" << name;
    QTest::newRow("extension ../") << "extension"
                                   << "../" << ExtensionRefused();
    QTest::newRow("extension /x") << "extension"
                                  << "/x" << ExtensionRefused();
    QTest::newRow("extension ..") << "extension"
                                  << ".." << ExtensionRefused();
    QTest::newRow("parameter ../..") << "parameter"
                                     << "../../evil" << ParameterRefused(1);
    QTest::newRow("parameter absolute") << "parameter"
                                        << "/tmp/evil" << ParameterRefused(1);
    QTest::newRow("parameter separator") << "parameter"
                                         << "x/y" << ParameterRefused(1);
    if (withDirectory) // a folder that is no absolute path would be taken from wherever we run
        QTest::newRow("directory relative")
            << "directory"
            << "../../data" << QStringLiteral("ATTENTION!|Can not create Output File.");
}

void TestRecorderPaths::initOutputPathRefuses_data()
{
    HostileRows(false);
}

// The checks of InitOutputPath itself, whatever came before it.
void TestRecorderPaths::initOutputPathRefuses()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    Sandbox box;
    QVERIFY(box.Start());
    station::Recorder& rec = box.rig.rec();
    Apply(box.rig.settings, field, value);
    rec.GetDataRecVariables();
    rec.InitDataRecVariables();
    rec.productParameters().setValue(1, field == QLatin1String("parameter") ? value : QStringLiteral("P1"));
    const QStringList before = Tree(box.Root());

    QVERIFY(!rec.outputFiles().InitOutputPath(rec.channels(), rec.productParameters()));
    QCOMPARE(box.rig.popups.messages(), QStringList{message});
    QCOMPARE(Tree(box.Root()), before);
}

void TestRecorderPaths::loadedConfigurationRefused_data()
{
    HostileRows(true);
}

// A configuration file holding the value is loaded into the settings, then Start: one message, no
// file anywhere, back to idle.
void TestRecorderPaths::loadedConfigurationRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    Sandbox box;
    QVERIFY(box.Start());
    config::ConfigModel hostile = box.rig.settings;
    Apply(hostile, field, value);
    const QString cfg = box.rig.Path(QStringLiteral("hostile.cfg"));
    QCOMPARE(config::SaveConfigurationFile(hostile, cfg), 0);
    box.rig.settings = config::ConfigModel();
    const QStringList before = Tree(box.Root());

    config::LoadConfigurationFile(cfg, box.rig.settings);
    QCOMPARE(box.rig.settings.sensors[0].portNumber, hostile.sensors[0].portNumber); // it was loaded
    box.rig.Record();

    QCOMPARE(box.rig.popups.messages(), QStringList{message});
    QCOMPARE(Tree(box.Root()), before);
    QVERIFY(box.rig.Idle());
    QCOMPARE(box.rig.states.constLast(), RecorderState::Idle);
}

// What passes the checks lands in the output folder, nowhere else.
void TestRecorderPaths::acceptedNamesStayInTheFolder()
{
    Sandbox box;
    QVERIFY(box.Start());
    const QStringList before = Tree(box.Root());
    box.rig.Record();
    QVERIFY2(box.rig.popups.shown().isEmpty(), qPrintable(box.rig.popups.messages().join(u'\n')));
    const QString file = QStringLiteral("a/b/data/P1_SENSOR 1.dat");
    QStringList expected = QStringList(before) << file;
    expected.sort();
    QCOMPARE(Tree(box.Root()), expected);
    QVERIFY(!Rig::LinesOf(box.rig.Path(file), true).isEmpty());
}

QTEST_MAIN(TestRecorderPaths)
#include "tst_recorderpaths.moc"
