// The File menu: loading and saving configuration files through the file dialog, the startup
// file, failed saves, and a loaded configuration shown on the panels.
#include "Drive.h"
#include "SettingsRig.h"
#include "core/ConfigFile.h"
#include "support/DialogDriver.h"
#include "ui/ExactDoubleSpinBox.h"
#include "ui/QtPopups.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>

using namespace drive;

namespace {

// An unreadable or missing file gives a fixed marker, so a before-and-after comparison also proves
// that a file was not created.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Returns true only when the file opened and every byte was written; an existing file is
// truncated.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Moves sensor 2, parameter 1, the output and the record settings away from their defaults, in the
// model only; callers that need the panels to show it call Init() afterwards.
void Edit(config::ConfigModel& m)
{
    config::SensorSettings& s2 = m.sensors[1];
    s2.sensorName = QStringLiteral("Left edge");
    s2.enableSensor = 1;
    s2.enableFixedSetValue = 1;
    s2.sensSetValue = 42.5;
    s2.sensTol = 1.25;
    s2.comProtocol = 1;
    s2.ipAddress = QStringLiteral("127.0.0.1");
    s2.portNumber = QStringLiteral("4002");
    m.parameters[0].enableParameter = 1;
    m.parameters[0].parameter = QStringLiteral("Batch 7");
    m.output.saveData = 1;
    m.output.filenameAutomatically = 1;
    m.output.enableProductParameter[0] = 1;
    m.output.fileExtension = QStringLiteral("txt");
    m.record.recordMode = 1;
    m.record.recordInterval = 3;
}

} // namespace

// Each slot builds its own SettingsRig, so no test sees another's files, model or popups.
class TestConfigurationFiles : public QObject {
    Q_OBJECT
private slots:
    void saveThenLoadThroughTheDialogs();
    void cancelDoesNothing_data();
    void cancelDoesNothing();
    void saveAppendsTheExtension_data();
    void saveAppendsTheExtension();
    void saveAsStartupFile();
    void failedSaveIsReported_data();
    void failedSaveIsReported();
    void loadedFileIsShownOnThePanels();
    void codesThePanelsCannotShowAreKept();
    void newNameLoadsMissingValues();
    void nameTypedIntoTheLoadDialog_data();
    void nameTypedIntoTheLoadDialog();
};

void TestConfigurationFiles::saveThenLoadThroughTheDialogs()
{
    SettingsRig r;
    QVERIFY(r.Start());
    Edit(r.model);
    r.Init();
    const QString path = r.Path(QStringLiteral("line4.cfg"));
    // The scripted file dialog will answer with this path.
    r.popups.AnswerFile(path);
    r.files->SaveConfiguration();
    QCOMPARE(r.popups.shown().size(), 1);
    QCOMPARE(r.popups.shown()[0].kind, QStringLiteral("file"));
    QCOMPARE(r.popups.shown()[0].title, QStringLiteral("config"));
    QCOMPARE(r.popups.shown()[0].text, r.dir.path()); // the dialog starts in the program's directory
    QCOMPARE(r.files->lastFile(), path);
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(r.popups.messages().isEmpty());
    // The saved file holds key = "value" lines ended by CR LF.
    QVERIFY(ReadAll(path).contains("Sensorname = \"Left edge\"\r\n"));

    // Whatever changes after the save, loading brings the saved settings back.
    const config::ConfigModel saved = r.model;
    // The model is reset to defaults and shown first, so only a load that really reads the file
    // can pass the comparisons below.
    r.model = config::ConfigModel{};
    r.Init();
    r.popups.clear();
    r.popups.AnswerFile(path);
    r.files->LoadConfiguration();
    QCOMPARE(r.popups.shown().size(), 1);
    QCOMPARE(r.popups.shown()[0].title, QStringLiteral("config"));
    QCOMPARE(r.model.sensors[1].sensorName, saved.sensors[1].sensorName);
    QCOMPARE(r.model.sensors[1].sensSetValue, 42.5);
    QCOMPARE(r.model.sensors[1].portNumber, QStringLiteral("4002"));
    QCOMPARE(r.model.parameters[0].parameter, QStringLiteral("Batch 7"));
    QCOMPARE(r.model.output.fileExtension, QStringLiteral("txt"));
    QCOMPARE(int(r.model.record.recordInterval), 3);
    // And the panels show them.
    QCOMPARE(r.Block(1).name->text(), QStringLiteral("Left edge"));
    // The sensor block and the display band follow the load without an Init() call from the test.
    QCOMPARE(r.Block(1).setValue->value(), 42.5);
    QCOMPARE(r.displays->band(1).setValue, 42.5);
}

void TestConfigurationFiles::cancelDoesNothing_data()
{
    // Each case runs twice: once cancelling the load dialog, once cancelling the save dialog.
    QTest::addColumn<bool>("load");
    QTest::newRow("load") << true;
    QTest::newRow("save") << false;
}

void TestConfigurationFiles::cancelDoesNothing()
{
    QFETCH(bool, load);
    SettingsRig r;
    QVERIFY(r.Start());
    Edit(r.model);
    r.Init();
    // The files of the program directory are listed before, to prove that the cancelled dialog
    // wrote nothing.
    const QStringList before = QDir(r.dir.path()).entryList(QDir::Files);
    r.popups.CancelNext(QStringLiteral("file"));
    if (load)
        r.files->LoadConfiguration();
    else
        r.files->SaveConfiguration();
    // The dialog was shown once even though it was cancelled, and the model kept its edited
    // values.
    QCOMPARE(r.popups.shown().size(), 1);
    QCOMPARE(r.model.sensors[1].sensorName, QStringLiteral("Left edge"));
    QCOMPARE(QDir(r.dir.path()).entryList(QDir::Files), before);
}

void TestConfigurationFiles::saveAppendsTheExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    // The extension is added unless the name already ends with .cfg, in either case: "run.txt"
    // becomes "run.txt.cfg", while "RUN.CFG" stays as it is.
    QTest::newRow("no extension") << "run"
                                  << "run.cfg";
    QTest::newRow("other extension") << "run.txt"
                                     << "run.txt.cfg";
    QTest::newRow("has it") << "run.cfg"
                            << "run.cfg";
    QTest::newRow("upper case") << "RUN.CFG"
                                << "RUN.CFG";
}

void TestConfigurationFiles::saveAppendsTheExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    SettingsRig r;
    QVERIFY(r.Start());
    r.popups.AnswerFile(r.Path(typed));
    r.files->SaveConfiguration();
    QCOMPARE(r.files->lastFile(), r.Path(saved));
    // Exactly one file with the name, in either case, exists, so nothing was also written under
    // the typed name.
    QCOMPARE(QDir(r.dir.path()).entryList({QStringLiteral("*run*"), QStringLiteral("*RUN*")}, QDir::Files),
             QStringList{saved});
}

void TestConfigurationFiles::saveAsStartupFile()
{
    SettingsRig r;
    QVERIFY(r.Start());
    // This is changed in the model without Init(); the startup save still writes it.
    r.model.sensors[0].enableSensor = 1;
    // No file dialog is shown: the fixed name in the program directory is used, and the result is
    // told in one message.
    r.files->SaveAsStartupFile();
    const QString path = r.Path(QStringLiteral("StartupFile.cfg"));
    QCOMPARE(r.files->startupFile(), path);
    QCOMPARE(r.files->lastFile(), path);
    QCOMPARE(r.popups.messages(),
             QStringList{QStringLiteral("INFO!|File has been saved as \nstartup configuration file.")});
    // The file begins with section 1: header, name, enable flag.
    QVERIFY(ReadAll(path).startsWith("[Sensor 1]\r\nSensorname = \"Sensor 1\"\r\nSensor Enable = 1\r\n"));

    // The next start loads it.
    SettingsRig next;
    QVERIFY(QFile::copy(path, next.Path(QStringLiteral("StartupFile.cfg"))));
    // The next rig starts without Init, so that InitAll() runs the start-up steps, which load the
    // copied file.
    QVERIFY(next.Start(false));
    next.all->InitAll();
    QCOMPARE(next.model.sensors[0].enableSensor, 1);
    QVERIFY(!next.Block(0).gf->isHidden());
    // The start-up load asks nothing and reports nothing.
    QVERIFY(next.popups.shown().isEmpty());
}

void TestConfigurationFiles::failedSaveIsReported_data()
{
    // Both save paths report a failed write the same way.
    QTest::addColumn<bool>("startup");
    QTest::newRow("save") << false;
    QTest::newRow("save as startup file") << true;
}

void TestConfigurationFiles::failedSaveIsReported()
{
    QFETCH(bool, startup);
    SettingsRig r;
    QVERIFY(r.Start());
    // A folder stands where the file should be (the session runs as root, which ignores
    // permissions).
    const QString name = startup ? QStringLiteral("StartupFile.cfg") : QStringLiteral("busy.cfg");
    QVERIFY(QDir(r.dir.path()).mkdir(name));
    const QString path = r.Path(name);
    if (startup) {
        r.files->SaveAsStartupFile();
    } else {
        r.popups.AnswerFile(path);
        r.files->SaveConfiguration();
    }
    const QStringList messages = r.popups.messages();
    QCOMPARE(messages.size(), 1);
    // Messages are recorded as "title|text"; the text ends with the full path.
    QCOMPARE(messages[0],
             QStringLiteral("ATTENTION!|The configuration could not be saved to the file\n") + path);
    // The folder in the way is left untouched.
    QVERIFY(QFileInfo(path).isDir());
}

void TestConfigurationFiles::loadedFileIsShownOnThePanels()
{
    SettingsRig r;
    QVERIFY(r.Start());
    // Automatic and manual naming both set in the file: automatic naming wins.
    config::ConfigModel m;
    Edit(m);
    m.output.filenameManually = 1;
    m.sensors[6].enableSensor = 1;
    m.sensors[6].sensorName = QStringLiteral("Bad.name");
    const QString path = r.Path(QStringLiteral("both.cfg"));
    // The file is written with SaveConfigurationFile directly, so both naming flags reach it.
    QCOMPARE(config::SaveConfigurationFile(m, path), 0);
    QVERIFY(ReadAll(path).contains("Filename Manually = 1\r\nFilename Automatically = 1\r\n"));

    r.popups.AnswerFile(path);
    r.files->LoadConfiguration();
    // After loading and showing, the model holds automatic naming only.
    QCOMPARE(r.model.output.filenameAutomatically, 1);
    QCOMPARE(r.model.output.filenameManually, 0);
    const ui::OutputFileControls& out = r.output->controls();
    QVERIFY(out.automaticName->isChecked());
    QVERIFY(!out.manualName->isChecked());
    QVERIFY(!out.parameterInName[0]->isHidden());
    QVERIFY(out.parameterInName[0]->isChecked());
    QCOMPARE(out.extension->text(), QStringLiteral("txt"));

    // Sensor settings: shown sensors, names (a refused one without a warning), fixed flags.
    const ui::SensorSettingsRow& row2 = r.sensors->row(1);
    QVERIFY(row2.enable->isChecked());
    QCOMPARE(row2.name->text(), QStringLiteral("Left edge"));
    QVERIFY(row2.setValue->isEnabled());
    // A fixed set value makes the block's set value read-only while its tolerance stays editable.
    QVERIFY(r.Block(1).setValue->isReadOnly());
    QVERIFY(!r.Block(1).tolerance->isReadOnly());
    QCOMPARE(r.Block(1).tolerance->value(), 1.25);
    // With the TCP protocol, the IP address field shows and the COM port field hides.
    QVERIFY(!row2.ipAddress->isHidden());
    QVERIFY(row2.comPort->isHidden());
    // Sensor 3 is not enabled in the file, so its GF display is hidden.
    QVERIFY(r.Block(2).gf->isHidden());
    // The main overview still shows the name with the dot.
    QCOMPARE(r.main->overview(6).name->text(), QStringLiteral("Bad.name"));

    // Product parameters and record mode.
    QVERIFY(r.parameters->row(0).enable->isChecked());
    QCOMPARE(r.parameters->row(0).text->text(), QStringLiteral("Batch 7"));
    QVERIFY(!r.parameters->row(1).text->isEnabled());
    QCOMPARE(r.record->controls().mode->currentIndex(), 1);
    // Record mode 1 hides the value count and keeps the interval, here 3.
    QVERIFY(r.record->controls().values->isHidden());
    QCOMPARE(r.record->controls().interval->value(), 3);
    QVERIFY(r.popups.messages().isEmpty());
}

// A baud-rate code of 9, a protocol code of 2 and a record mode of 7 cannot be shown by their
// controls; loading and showing them leaves them in the settings, so a save writes them back.
void TestConfigurationFiles::codesThePanelsCannotShowAreKept()
{
    SettingsRig r;
    QVERIFY(r.Start());
    const QString path = r.Path(QStringLiteral("odd.cfg"));
    // The file is written by hand with only the keys under test; every other key takes its
    // missing-key value.
    QVERIFY(WriteAll(path, "[Sensor 4]\r\nSensor Enable = 1\r\nCommunication Protocol = 2\r\n"
                           "[Sensor 5]\r\nSensor Enable = 1\r\nBaudrate = 9\r\nCommunication Port = 65537\r\n"
                           "[Record Mode Configuration]\r\nSelect data recording mode = 7\r\n"));
    r.popups.AnswerFile(path);
    r.files->LoadConfiguration();
    QCOMPARE(r.model.sensors[3].comProtocol, int16_t(2));
    QCOMPARE(r.model.sensors[4].baudRate, int16_t(9));
    // 65537 does not fit 16 bits and is kept as 65537 - 65536 = 1.
    QCOMPARE(r.model.sensors[4].comPort, uint16_t(1));
    QCOMPARE(r.model.record.recordMode, int16_t(7));
    // Protocol 2 shows the IP address field, as TCP does.
    QVERIFY(!r.sensors->row(3).ipAddress->isHidden());

    const QString copy = r.Path(QStringLiteral("copy.cfg"));
    r.popups.AnswerFile(copy);
    r.files->SaveConfiguration();
    const QByteArray text = ReadAll(copy);
    // Sensor 4 had no name in the file; the save writes the default name back alongside the kept
    // codes.
    QVERIFY(text.contains("[Sensor 4]\r\nSensorname = \"Sensor 4\"\r\nSensor Enable = 1\r\n"));
    QVERIFY(text.contains("Communication Protocol = 2\r\n"));
    QVERIFY(text.contains("Baudrate = 9\r\n"));
    QVERIFY(text.contains("Select data recording mode = 7\r\n"));
}

void TestConfigurationFiles::newNameLoadsMissingValues()
{
    SettingsRig r;
    QVERIFY(r.Start());
    Edit(r.model);
    r.Init();
    // For a name never saved, .cfg is added and every field gets its missing-key value instead of
    // the edited one.
    r.popups.AnswerFile(r.Path(QStringLiteral("never-saved")));
    r.files->LoadConfiguration();
    QCOMPARE(r.files->lastFile(), r.Path(QStringLiteral("never-saved.cfg")));
    QCOMPARE(r.model.sensors[1].sensorName, QStringLiteral("Sensor 2"));
    QCOMPARE(r.model.sensors[1].enableSensor, 0);
    QCOMPARE(r.model.output.saveData, 0);
    QVERIFY(r.Block(1).gf->isHidden());
    QCOMPARE(r.Block(1).name->text(), QStringLiteral("Sensor 2"));
    // With saving off, the output directory field is hidden.
    QVERIFY(r.output->controls().directory->isHidden());
    QVERIFY(r.popups.messages().isEmpty());
}

void TestConfigurationFiles::nameTypedIntoTheLoadDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<bool>("exists");
    // One case uses a name with no file, the other a file saved beforehand with the edited model.
    QTest::newRow("new name") << "never-saved"
                              << "never-saved.cfg" << false;
    QTest::newRow("existing file") << "line4.cfg"
                                   << "line4.cfg" << true;
}

// The real load dialog, typed into as an operator does: it takes a name that does not exist yet
// (every field then gets its missing-key value), and an existing file without asking whether to
// replace it.
void TestConfigurationFiles::nameTypedIntoTheLoadDialog()
{
    QFETCH(QString, typed);
    QFETCH(QString, loaded);
    QFETCH(bool, exists);
    SettingsRig r;
    QVERIFY(r.Start());
    // Real Qt dialogs run over the rig's model, and the loaded signal is tied to the settings
    // panels, so the panels show what is loaded.
    ui::QtPopups dialogs;
    ui::ConfigurationFiles files(r.model, dialogs, r.dir.path());
    connect(&files, &ui::ConfigurationFiles::loaded, r.panels, &ui::SettingsPanels::InitConfigurationPanel);
    Edit(r.model);
    // The edited model is either saved to the file or only shown, so that a missing-key load
    // visibly changes it.
    if (exists)
        QCOMPARE(config::SaveConfigurationFile(r.model, r.Path(loaded)), 0);
    else
        r.Init();
    // For the new name this is the unreadable marker, so the last check also proves that no file
    // appeared.
    const QByteArray before = ReadAll(r.Path(loaded));

    DialogDriver driver;
    // The driver's single step types the name into the first dialog that comes up.
    driver.Then([typed](QWidget* dialog) { TypeFileName(dialog, typed); });
    files.LoadConfiguration();
    // There is one file dialog titled config and no other dialog; a file dialog has no text part.
    QCOMPARE(driver.seen().join("//"), QStringLiteral("QFileDialog|config|"));
    QCOMPARE(files.lastFile(), r.Path(loaded));
    const QString name2 = exists ? QStringLiteral("Left edge") : QStringLiteral("Sensor 2");
    QCOMPARE(r.model.sensors[1].sensorName, name2);
    QCOMPARE(r.model.sensors[1].enableSensor, exists ? 1 : 0);
    QCOMPARE(r.model.output.saveData, exists ? 1 : 0);
    QCOMPARE(r.Block(1).name->text(), name2);
    // The GF display shows only when the loaded settings enable sensor 2.
    QCOMPARE(r.Block(1).gf->isHidden(), !exists);
    QCOMPARE(ReadAll(r.Path(loaded)), before); // loading writes nothing
}

QTEST_MAIN(TestConfigurationFiles)
#include "tst_configurationfiles.moc"
