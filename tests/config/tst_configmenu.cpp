// The File menu: loading and saving configuration files through the file dialog, the startup
// file, failed saves, and a loaded configuration applied to the panels.
#include "PanelDriver.h"
#include "app/ControlNames.h"
#include "app/Menus.h"
#include "core/ConfigFile.h"
#include "config/ConfigMenu.h"
#include "config/SettingsPanels.h"
#include "support/DialogDriver.h"
#include "support/StationFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>

using namespace drive;
using app::Item;

namespace {

// Runs a menu item by triggering its action in the station's menus, as a menu click would. The
// checks after each call read the results as soon as it returns. This overload is picked over
// drive::Choose by its argument types.
void Choose(StationFixture& f, Item item)
{
    f.st().menus->Action(item)->trigger();
}

// On a failed open this returns a marker text, not empty bytes. A missing file therefore never
// equals an empty expectation, and two reads of the same missing file compare equal.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Truncate drops any longer old content. The result is true only when the open succeeded and every
// byte was written.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Sets recognisable values in the sensor, parameter, output and record sections, so a save and
// load can be checked section by section. Sensor index 1 is the second sensor, shown on
// SensorPage(2) and in controls numbered 2.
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

// Every slot builds its own StationFixture, so no settings, files or popups carry over from one
// slot to the next.
class TestConfigMenu : public QObject {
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

void TestConfigMenu::saveThenLoadThroughTheDialogs()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    // The model is edited first and the panels refreshed from it after, so the panels match what
    // the save writes.
    Edit(st.config);
    config::InitConfigurationPanel(st);
    const QString path = f.Path(QStringLiteral("line4.cfg"));
    // Queues the path that the next file popup returns, so the save goes ahead without an
    // operator.
    f.popups.AnswerFile(path);
    Choose(f, Item::SaveConfiguration);
    QCOMPARE(f.popups.shown().size(), 1);
    QCOMPARE(f.popups.shown()[0].kind, QStringLiteral("file"));
    QCOMPARE(f.popups.shown()[0].title, QStringLiteral("config"));
    QCOMPARE(f.popups.shown()[0].text, st.proj_dir); // the dialog starts in the program's directory
    QCOMPARE(st.file_name, path);
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(f.popups.messages().isEmpty());
    // Saved lines end in CR LF and the sensor name is written in quotes.
    QVERIFY(ReadAll(path).contains("Sensorname = \"Left edge\"\r\n"));

    // Whatever changes after the save, loading brings the saved settings back.
    const config::ConfigModel saved = st.config;
    // Resetting the model to defaults and refreshing the panels means the values checked after
    // loading can only have come from the file.
    st.config = config::ConfigModel{};
    config::InitConfigurationPanel(st);
    // Clears the record of earlier popups, so the count below sees only the load dialog.
    f.popups.clear();
    f.popups.AnswerFile(path);
    Choose(f, Item::LoadConfiguration);
    QCOMPARE(f.popups.shown().size(), 1);
    QCOMPARE(f.popups.shown()[0].title, QStringLiteral("config"));
    QCOMPARE(st.config.sensors[1].sensorName, saved.sensors[1].sensorName);
    QCOMPARE(st.config.sensors[1].sensSetValue, 42.5);
    QCOMPARE(st.config.sensors[1].portNumber, QStringLiteral("4002"));
    QCOMPARE(st.config.parameters[0].parameter, QStringLiteral("Batch 7"));
    QCOMPARE(st.config.output.fileExtension, QStringLiteral("txt"));
    QCOMPARE(int(st.config.record.recordInterval), 3);
    // And the panels show them.
    QCOMPARE(Ctrl<QLineEdit>(st.SensorPage(2), names::N(names::nameSens, 2))->text(),
             QStringLiteral("Left edge"));
    QCOMPARE(Ctrl<QDoubleSpinBox>(st.SensorPage(2), names::N(names::setValueSens, 2))->value(), 42.5);
}

// Each row carries the menu item as an int, and the test turns it back with Item(item).
void TestConfigMenu::cancelDoesNothing_data()
{
    QTest::addColumn<int>("item");
    QTest::newRow("load") << int(Item::LoadConfiguration);
    QTest::newRow("save") << int(Item::SaveConfiguration);
}

void TestConfigMenu::cancelDoesNothing()
{
    QFETCH(int, item);
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    Edit(st.config);
    config::InitConfigurationPanel(st);
    // Snapshot of the directory's files, so the last check catches any file that a cancelled save
    // might leave.
    const QStringList before = QDir(f.dir.path()).entryList(QDir::Files);
    // The next popup of kind "file" answers as cancelled.
    f.popups.CancelNext(QStringLiteral("file"));
    Choose(f, Item(item));
    // Only the cancelled dialog appears; no message follows it.
    QCOMPARE(f.popups.shown().size(), 1);
    // A cancelled load leaves the edited model in place rather than resetting it.
    QCOMPARE(st.config.sensors[1].sensorName, QStringLiteral("Left edge"));
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), before);
}

// ".cfg" is added unless the name already ends with it, ignoring letter case: "run.txt" becomes
// "run.txt.cfg", while "RUN.CFG" stays as typed.
void TestConfigMenu::saveAppendsTheExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << "run"
                                  << "run.cfg";
    QTest::newRow("other extension") << "run.txt"
                                     << "run.txt.cfg";
    QTest::newRow("has it") << "run.cfg"
                            << "run.cfg";
    QTest::newRow("upper case") << "RUN.CFG"
                                << "RUN.CFG";
}

void TestConfigMenu::saveAppendsTheExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    StationFixture f;
    QVERIFY(f.Start());
    f.popups.AnswerFile(f.Path(typed));
    Choose(f, Item::SaveConfiguration);
    QCOMPARE(f.st().file_name, f.Path(saved));
    // The filter matches both letter cases, so a stray extra file such as a bare "run" would show
    // up. The list must hold only the expected name.
    QCOMPARE(QDir(f.dir.path()).entryList({QStringLiteral("*run*"), QStringLiteral("*RUN*")}, QDir::Files),
             QStringList{saved});
}

// Save As Startup File opens no dialog: it writes StartupFile.cfg in the fixture directory and
// reports it with an INFO popup.
void TestConfigMenu::saveAsStartupFile()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    // The model is changed without refreshing the panels, so this checks that the save writes from
    // the model.
    st.config.sensors[0].enableSensor = 1;
    Choose(f, Item::SaveAsStartupFile);
    const QString path = f.Path(QStringLiteral("StartupFile.cfg"));
    QCOMPARE(st.file_name, path);
    QCOMPARE(f.popups.messages(),
             QStringList{QStringLiteral("INFO!|File has been saved as \nstartup configuration file.")});
    // The file opens with the Sensor 1 section, holding the default name "Sensor 1" and the enable
    // flag set above.
    QVERIFY(ReadAll(path).startsWith("[Sensor 1]\r\nSensorname = \"Sensor 1\"\r\nSensor Enable = 1\r\n"));

    // The next start loads it.
    StationFixture g;
    // A second station gets the file in its directory before Start, so its start-up load is what
    // sets the values checked next.
    QVERIFY(QFile::copy(path, g.Path(QStringLiteral("StartupFile.cfg"))));
    QVERIFY(g.Start());
    QCOMPARE(g.st().config.sensors[0].enableSensor, 1);
    // The loaded enable flag makes sensor 1's group on its page visible.
    QVERIFY(!Ctrl<QWidget>(g.st().SensorPage(1), names::N(names::gfSens, 1))->isHidden());
}

void TestConfigMenu::failedSaveIsReported_data()
{
    QTest::addColumn<int>("item");
    QTest::newRow("save") << int(Item::SaveConfiguration);
    QTest::newRow("save as startup file") << int(Item::SaveAsStartupFile);
}

void TestConfigMenu::failedSaveIsReported()
{
    QFETCH(int, item);
    StationFixture f;
    QVERIFY(f.Start());
    // A folder stands where the file should be (the session runs as root, which ignores
    // permissions).
    const QString name = Item(item) == Item::SaveAsStartupFile ? QStringLiteral("StartupFile.cfg")
                                                               : QStringLiteral("busy.cfg");
    QVERIFY(QDir(f.dir.path()).mkdir(name));
    const QString path = f.Path(name);
    // Only the plain save asks for a path; the startup save opens no file dialog.
    if (Item(item) == Item::SaveConfiguration)
        f.popups.AnswerFile(path);
    Choose(f, Item(item));
    const QStringList messages = f.popups.messages();
    QCOMPARE(messages.size(), 1);
    // Exactly one ATTENTION popup is shown, and it names the blocked path.
    QVERIFY2(messages[0].startsWith(QStringLiteral("ATTENTION!|")), qPrintable(messages[0]));
    QVERIFY2(messages[0].contains(path), qPrintable(messages[0]));
    // The folder still stands, so the failed save did not replace it.
    QVERIFY(QFileInfo(path).isDir());
}

void TestConfigMenu::loadedFileIsShownOnThePanels()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    // Automatic and manual naming both set in the file: automatic naming wins.
    config::ConfigModel m;
    Edit(m);
    m.output.filenameManually = 1;
    // Sensor 7 is enabled with a name containing a dot. The checks below expect this name on the
    // main panel and no popup.
    m.sensors[6].enableSensor = 1;
    m.sensors[6].sensorName = QStringLiteral("Bad.name");
    const QString path = f.Path(QStringLiteral("both.cfg"));
    QCOMPARE(config::SaveConfigurationFile(m, path), 0);
    // Both naming flags really are set in the file, with Manually written before Automatically.
    QVERIFY(ReadAll(path).contains("Filename Manually = 1\r\nFilename Automatically = 1\r\n"));

    f.popups.AnswerFile(path);
    Choose(f, Item::LoadConfiguration);
    // After loading, the automatic flag is kept and the manual flag is cleared, both in the model
    // and on the output panel's check boxes.
    QCOMPARE(st.config.output.filenameAutomatically, 1);
    QCOMPARE(st.config.output.filenameManually, 0);
    const QWidget* out = st.panels.outputpathconfpanel;
    QVERIFY(Ctrl<QCheckBox>(out, names::outFilenameAutomatically)->isChecked());
    QVERIFY(!Ctrl<QCheckBox>(out, names::outFilenameManually)->isChecked());
    // Product parameter 1's box on the output panel is shown and checked, matching
    // enableProductParameter[0] = 1.
    QVERIFY(!Ctrl<QWidget>(out, names::N(names::outProductParam, 1))->isHidden());
    QVERIFY(Ctrl<QCheckBox>(out, names::N(names::outProductParam, 1))->isChecked());
    QCOMPARE(Ctrl<QLineEdit>(out, names::outExtension)->text(), QStringLiteral("txt"));

    // Sensor settings: shown sensors, names (a refused one without a warning), fixed flags.
    const QWidget* cfg = st.panels.sensconfpanel;
    QVERIFY(Ctrl<QCheckBox>(cfg, names::N(names::cfgEnableSens, 2))->isChecked());
    QCOMPARE(Ctrl<QLineEdit>(cfg, names::N(names::cfgNameSens, 2))->text(), QStringLiteral("Left edge"));
    QVERIFY(Ctrl<QWidget>(cfg, names::N(names::cfgSetValueSens, 2))->isEnabled());
    // With a fixed set value, sensor 2's set value on its page is read-only while its tolerance
    // stays editable.
    QVERIFY(Ctrl<QDoubleSpinBox>(st.SensorPage(2), names::N(names::setValueSens, 2))->isReadOnly());
    QVERIFY(!Ctrl<QDoubleSpinBox>(st.SensorPage(2), names::N(names::tolSens, 2))->isReadOnly());
    QCOMPARE(Ctrl<QDoubleSpinBox>(st.SensorPage(2), names::N(names::tolSens, 2))->value(), 1.25);
    // Protocol code 1 shows the address field and hides the COM port field for sensor 2.
    QVERIFY(!Ctrl<QWidget>(cfg, names::N(names::cfgIpAddressSens, 2))->isHidden());
    QVERIFY(Ctrl<QWidget>(cfg, names::N(names::cfgComPortSens, 2))->isHidden());
    // Sensor 3 is not enabled in the file, so its group is hidden.
    QVERIFY(Ctrl<QWidget>(st.SensorPage(3), names::N(names::gfSens, 3))->isHidden());
    // The dotted name reaches the main panel unchanged.
    QCOMPARE(Ctrl<QLineEdit>(st.panels.mainpanel, names::N(names::mainNameSens, 7))->text(),
             QStringLiteral("Bad.name"));

    // Product parameters and record mode.
    QVERIFY(Ctrl<QCheckBox>(st.panels.prodparaconfpanel, names::N(names::ppEnableParam, 1))->isChecked());
    QCOMPARE(Ctrl<QLineEdit>(st.panels.prodparaconfpanel, names::N(names::ppTextParam, 1))->text(),
             QStringLiteral("Batch 7"));
    // Only parameter 1 is enabled, so parameter 2's text field is disabled.
    QVERIFY(!Ctrl<QWidget>(st.panels.prodparaconfpanel, names::N(names::ppTextParam, 2))->isEnabled());
    // Record mode 1 selects row 1 of the mode selector, and with it the record-values control is
    // hidden.
    QCOMPARE(Ctrl<QComboBox>(st.panels.recordconfpanel, names::recMode)->currentIndex(), 1);
    QVERIFY(Ctrl<QWidget>(st.panels.recordconfpanel, names::recValues)->isHidden());
    QCOMPARE(Ctrl<QSpinBox>(st.panels.recordconfpanel, names::recInterval)->value(), 3);
    QVERIFY(f.popups.messages().isEmpty());
}

// A baud-rate code of 9, a protocol code of 2 and a record mode of 7 cannot be shown by their
// controls; loading and showing them leaves them in the settings, so a save writes them back.
void TestConfigMenu::codesThePanelsCannotShowAreKept()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    const QString path = f.Path(QStringLiteral("odd.cfg"));
    // A hand-written file with only a few keys; every other field takes its missing-key value.
    // Sensor 5's COM port 65537 lies outside 16 bits.
    QVERIFY(WriteAll(path, "[Sensor 4]\r\nSensor Enable = 1\r\nCommunication Protocol = 2\r\n"
                           "[Sensor 5]\r\nSensor Enable = 1\r\nBaudrate = 9\r\nCommunication Port = 65537\r\n"
                           "[Record Mode Configuration]\r\nSelect data recording mode = 7\r\n"));
    f.popups.AnswerFile(path);
    Choose(f, Item::LoadConfiguration);
    QCOMPARE(st.config.sensors[3].comProtocol, int16_t(2));
    QCOMPARE(st.config.sensors[4].baudRate, int16_t(9));
    // 65537 arrives as 1, which is 65537 − 65536, the value that fits in the 16-bit field.
    QCOMPARE(st.config.sensors[4].comPort, uint16_t(1));
    QCOMPARE(st.config.record.recordMode, int16_t(7));
    // With protocol code 2, sensor 4's address field is shown rather than hidden.
    QVERIFY(!Ctrl<QWidget>(st.panels.sensconfpanel, names::N(names::cfgIpAddressSens, 4))->isHidden());

    // Saving the loaded model to a second file shows whether the odd codes survived loading and
    // display.
    const QString copy = f.Path(QStringLiteral("copy.cfg"));
    f.popups.AnswerFile(copy);
    Choose(f, Item::SaveConfiguration);
    const QByteArray text = ReadAll(copy);
    // No name was given for sensor 4 in the file, so its default name is written.
    QVERIFY(text.contains("[Sensor 4]\r\nSensorname = \"Sensor 4\"\r\nSensor Enable = 1\r\n"));
    QVERIFY(text.contains("Communication Protocol = 2\r\n"));
    QVERIFY(text.contains("Baudrate = 9\r\n"));
    QVERIFY(text.contains("Select data recording mode = 7\r\n"));
}

void TestConfigMenu::newNameLoadsMissingValues()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    Edit(st.config);
    config::InitConfigurationPanel(st);
    // The name has no extension and no file exists. The load appends ".cfg" as a save does.
    f.popups.AnswerFile(f.Path(QStringLiteral("never-saved")));
    Choose(f, Item::LoadConfiguration);
    QCOMPARE(st.file_name, f.Path(QStringLiteral("never-saved.cfg")));
    // Loading a file that does not exist sets every field to its missing-key value, replacing what
    // Edit set: default name, disabled, no data saving.
    QCOMPARE(st.config.sensors[1].sensorName, QStringLiteral("Sensor 2"));
    QCOMPARE(st.config.sensors[1].enableSensor, 0);
    QCOMPARE(st.config.output.saveData, 0);
    QVERIFY(Ctrl<QWidget>(st.SensorPage(2), names::N(names::gfSens, 2))->isHidden());
    QCOMPARE(Ctrl<QLineEdit>(st.SensorPage(2), names::N(names::nameSens, 2))->text(),
             QStringLiteral("Sensor 2"));
    // With data saving off after the load, the output directory control is hidden.
    QVERIFY(Ctrl<QWidget>(st.panels.outputpathconfpanel, names::outDirectory)->isHidden());
    // A missing file brings no warning popup.
    QVERIFY(f.popups.messages().isEmpty());
}

void TestConfigMenu::nameTypedIntoTheLoadDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<bool>("exists");
    QTest::newRow("new name") << "never-saved"
                              << "never-saved.cfg" << false;
    QTest::newRow("existing file") << "line4.cfg"
                                   << "line4.cfg" << true;
}

// The real load dialog, typed into as an operator does: it takes a name that does not exist yet
// (every field then gets its missing-key value), and an existing file without asking whether to
// replace it.
void TestConfigMenu::nameTypedIntoTheLoadDialog()
{
    QFETCH(QString, typed);
    QFETCH(QString, loaded);
    QFETCH(bool, exists);
    StationFixture f;
    // The fixture shows the real file dialog, which DialogDriver fills in below.
    f.realDialogs = true;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    Edit(st.config);
    // The existing-file row writes the edited model first. The new-name row leaves no file, so
    // `before` is ReadAll's marker, and the last check then shows that no file appeared.
    if (exists)
        QCOMPARE(config::SaveConfigurationFile(st.config, f.Path(loaded)), 0);
    else
        config::InitConfigurationPanel(st);
    const QByteArray before = ReadAll(f.Path(loaded));

    DialogDriver driver;
    // Registers what to do with the next dialog that opens: type the name into it.
    driver.Then([typed](QWidget* dialog) { TypeFileName(dialog, typed); });
    Choose(f, Item::LoadConfiguration);
    // Exactly one dialog was seen, a QFileDialog titled "config"; no replace-file question
    // followed.
    QCOMPARE(driver.seen().join("//"), QStringLiteral("QFileDialog|config|"));
    QCOMPARE(st.file_name, f.Path(loaded));
    const QString name2 = exists ? QStringLiteral("Left edge") : QStringLiteral("Sensor 2");
    QCOMPARE(st.config.sensors[1].sensorName, name2);
    QCOMPARE(st.config.sensors[1].enableSensor, exists ? 1 : 0);
    QCOMPARE(st.config.output.saveData, exists ? 1 : 0);
    QCOMPARE(Ctrl<QLineEdit>(st.SensorPage(2), names::N(names::nameSens, 2))->text(), name2);
    // Sensor 2's group is shown only when the loaded file enabled it.
    QCOMPARE(Ctrl<QWidget>(st.SensorPage(2), names::N(names::gfSens, 2))->isHidden(), !exists);
    QCOMPARE(ReadAll(f.Path(loaded)), before); // loading writes nothing
}

QTEST_MAIN(TestConfigMenu)
#include "tst_configmenu.moc"
