// Names and parameters from any source (typed, a loaded configuration, the IP history) never make
// a data file path leave the output folder: "..", absolute paths and separators in sensor names,
// product parameter values and the file extension are refused with their messages, and nothing is
// created anywhere. The output folder holds "_.." and "_" sub-folders, so a path that slipped
// through would really be created outside it.
#include "app/ControlNames.h"
#include "core/ConfigFile.h"
#include "config/IpHistory.h"
#include "core/IpHistoryFile.h"
#include "config/SettingsPanels.h"
#include "recording/OutputFiles.h"
#include "recording/RecordingControl.h"
#include "support/Rig.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

using testrig::Rig;
using testrig::SensorSpec;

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

// A station with one simulated TCP sensor, saving into <program dir>/a/b/data with automatic names
// that begin with parameter 1 ("P1").
struct Sandbox {
    Rig rig;
    QString data;

    bool Start()
    {
        SensorSpec tcp;
        tcp.rateHz = 20.0;
        if (!rig.Start({tcp}, 0, 1, 1))
            return false;
        data = rig.f.Path(QStringLiteral("a/b/data"));
        for (const char* sub : {"/_..", "/_"})
            if (!QDir().mkpath(data + QLatin1String(sub)))
                return false;
        config::ConfigModel& c = rig.st().config;
        c.output.outputDirectory = data;
        c.parameters[0] = {1, QStringLiteral("P1")};
        c.output.enableProductParameter[0] = 1;
        config::InitConfigurationPanel(rig.st());
        return true;
    }
    app::Station& st() { return rig.st(); }
    QString Root() const { return rig.f.dir.path(); }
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

class TestPathSafety : public QObject {
    Q_OBJECT
private slots:
    void initOutputPathRefuses_data();
    void initOutputPathRefuses();
    void loadedConfigurationRefused_data();
    void loadedConfigurationRefused();
    void typedValues();
    void ipHistoryEntriesStayText();

private:
    void HostileRows(bool withDirectory);
};

void TestPathSafety::HostileRows(bool withDirectory)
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

void TestPathSafety::initOutputPathRefuses_data()
{
    HostileRows(false);
}

// The checks of InitOutputPath itself, whatever came before it.
void TestPathSafety::initOutputPathRefuses()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    Sandbox box;
    QVERIFY(box.Start());
    app::Station& st = box.st();
    Apply(st.config, field, value);
    config::InitConfigurationPanel(st);
    recording::GetDataRecVariables(st);
    recording::InitDataRecVariables(st);
    st.rec.prodParaBuf[1] = field == QLatin1String("parameter") ? value : QStringLiteral("P1");
    const QStringList before = Tree(box.Root());

    QCOMPARE(recording::InitOutputPath(st), 0);
    QCOMPARE(box.rig.f.popups.messages(), QStringList{message});
    QCOMPARE(Tree(box.Root()), before);
}

void TestPathSafety::loadedConfigurationRefused_data()
{
    HostileRows(true);
}

// A configuration file holding the value is loaded through the File menu, then Start: one message,
// no file anywhere, the menus back.
void TestPathSafety::loadedConfigurationRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    Sandbox box;
    QVERIFY(box.Start());
    app::Station& st = box.st();
    config::ConfigModel hostile = st.config;
    Apply(hostile, field, value);
    const QString cfg = box.rig.f.Path(QStringLiteral("hostile.cfg"));
    QCOMPARE(config::SaveConfigurationFile(hostile, cfg), 0);
    st.config = config::ConfigModel();
    const QStringList before = Tree(box.Root());

    box.rig.f.popups.AnswerFile(cfg);
    box.rig.Choose(app::Item::LoadConfiguration);
    QCOMPARE(st.config.sensors[0].portNumber, hostile.sensors[0].portNumber); // it was loaded
    box.rig.Choose(app::Item::Start);

    QCOMPARE(box.rig.f.popups.messages(), QStringList{message});
    QCOMPARE(Tree(box.Root()), before);
    QVERIFY(box.rig.IdleMenus());
}

// Typed by the operator: a refused sensor name never reaches the sensor page, so the start uses
// the name shown there; a refused extension or parameter refuses the start; a refused answer to a
// parameter question is asked again.
void TestPathSafety::typedValues()
{
    Sandbox box;
    QVERIFY(box.Start());
    app::Station& st = box.st();
    auto type = [](QLineEdit* field, const QString& text) {
        field->setText(text);
        field->setModified(true);
        emit field->editingFinished();
    };
    auto* name = st.panels.sensconfpanel->findChild<QLineEdit*>(QStringLiteral("cfgNameSens1"));
    auto* extension =
        st.panels.outputpathconfpanel->findChild<QLineEdit*>(QLatin1String(names::outExtension));
    auto* parameter = st.panels.prodparaconfpanel->findChild<QLineEdit*>(QStringLiteral("ppTextParam1"));
    QVERIFY(name && extension && parameter);
    auto& popups = box.rig.f.popups;

    // Parameter 1 typed with a path in it: refused at entry and again at Start.
    type(parameter, QStringLiteral("../../evil"));
    QCOMPARE(popups.messages(), QStringList{QStringLiteral("ATTENTION!|") + kSigns});
    popups.clear();
    const QStringList before = Tree(box.Root());
    box.rig.Choose(app::Item::Start);
    QCOMPARE(popups.messages(), QStringList{ParameterRefused(1)});
    QCOMPARE(Tree(box.Root()), before);
    type(parameter, QStringLiteral("P1"));

    // An extension with a path in it: refused at Start.
    type(extension, QStringLiteral("../"));
    popups.clear();
    box.rig.Choose(app::Item::Start);
    QCOMPARE(popups.messages().value(popups.messages().size() - 1), ExtensionRefused());
    QCOMPARE(Tree(box.Root()), before);
    type(extension, QStringLiteral("dat"));

    // A sensor name with a path in it: refused at entry; the start goes on under the name shown.
    popups.clear();
    type(name, QStringLiteral("../../../evil"));
    QCOMPARE(popups.messages(), QStringList{QStringLiteral("ATTENTION!|") + kSigns});
    popups.clear();
    box.rig.Choose(app::Item::Start);
    QVERIFY2(popups.shown().isEmpty(), qPrintable(popups.messages().join(u'\n')));
    const QString file = QStringLiteral("a/b/data/P1_SENSOR 1.dat");
    QStringList expected = QStringList(before) << file;
    expected.sort();
    QCOMPARE(Tree(box.Root()), expected);
    QVERIFY(!Rig::LinesOf(box.rig.f.Path(file), true).isEmpty());
}

// Entries of the IP history are addresses, never paths: loaded and committed as they are, they
// only ever go to the history file itself.
void TestPathSafety::ipHistoryEntriesStayText()
{
    StationFixture f;
    QVERIFY(f.dir.isValid());
    const QStringList hostile{QStringLiteral("../../etc/passwd"), QStringLiteral("/tmp/evil"),
                              QStringLiteral("..\\..\\x"), QStringLiteral("127.0.0.1")};
    const QString file = f.Path(QLatin1String(config::kIpHistoryFileName));
    QVERIFY(config::WriteIpHistoryFile(file, hostile));
    QVERIFY(f.Start());
    app::Station& st = f.st();
    QCOMPARE(st.ipHistory, hostile);
    const QStringList before = Tree(f.dir.path());

    auto* box = st.panels.comconfpanel->findChild<QComboBox*>(QLatin1String(names::confIpAddress));
    QVERIFY(box);
    box->setEditText(QStringLiteral("../../../../tmp/evil2"));
    config::CBF_StringConfIpAdress(st);
    QCOMPARE(st.ipHistory.value(0), QStringLiteral("../../../../tmp/evil2"));
    QCOMPARE(config::ReadIpHistoryFile(file), st.ipHistory);
    QCOMPARE(Tree(f.dir.path()), before);
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/evil2")));
}

QTEST_MAIN(TestPathSafety)
#include "tst_pathsafety.moc"
