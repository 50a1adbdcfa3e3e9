// The Designer forms as the program loads them from the three resource files: every control the code
// looks up exists on its panel with the class the code casts it to, carries the accessible name that
// assistive tools show, and has the properties whose Qt defaults would break the code (ranges,
// autoDefault, echo mode, insert policy...). The page layout leaves the menu bar and the main
// window's own displays free.
#include "app/ControlNames.h"
#include "platform/ExactDoubleSpinBox.h"
#include "platform/Panels.h"
#include "platform/StripChart.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QtTest>
#include <cfloat>

namespace {

// Whether a control must be read-only (a display), editable, or has no such property.
enum class Edit { Display, Input, None };

// A family of controls repeated per sensor, parameter or channel: base name + number 1..count.
struct Family {
    const char* panel; // kSensorPage: sens1234panel for sensors 1-4, sens5678panel for 5-8
    // Base name that AllControls turns into one object name per number with N(base, n).
    const char* base;
    // Compared with the exact metaObject class name, so a subclass of the listed class fails.
    const char* cls;
    // Checked against the read-only state of line edits and spin boxes; any other class must have
    // Edit::None.
    Edit edit;
    const char* accessible; // %1 = the number
    // The family's members are numbered 1 to count.
    int count;
};

// A control that exists once.
struct Single {
    const char* panel;
    const char* name;
    // Exact class name, as for Family::cls.
    const char* cls;
    Edit edit;
    const char* accessible; // nullptr: menus and actions, named by their captions
};

// A marker, not a panel name: AllControls compares the pointer and replaces it with SensorPage(n)
// per sensor.
constexpr const char* kSensorPage = "<sensor page>";

using namespace names;

// clang-format off
const Family kFamilies[] = {
    {mainpanel, mainNameSens,   "QLineEdit", Edit::Display, "Main sensor %1 name",    8},
    {mainpanel, mainGfSens,     "QLineEdit", Edit::Display, "Main sensor %1 GF",      8},
    {mainpanel, mainVectorSens, "QLineEdit", Edit::Display, "Main sensor %1 VECTOR",  8},
    {mainpanel, mainNoDataSens, "QLineEdit", Edit::Display, "Main sensor %1 no data", 8},

    {kSensorPage, nameSens,      "QLineEdit",            Edit::Display, "Sensor %1 name",               8},
    {kSensorPage, setValueSens,  "platform::ExactDoubleSpinBox", Edit::Input, "Sensor %1 set value",  8},
    {kSensorPage, tolSens,       "platform::ExactDoubleSpinBox", Edit::Input, "Sensor %1 tolerance",  8},
    {kSensorPage, gfSens,        "QLineEdit",            Edit::Display, "Sensor %1 GF",                 8},
    {kSensorPage, ppSens,        "QLineEdit",            Edit::Display, "Sensor %1 PP",                 8},
    {kSensorPage, meanSens,      "QLineEdit",            Edit::Display, "Sensor %1 mean",               8},
    {kSensorPage, sdSens,        "QLineEdit",            Edit::Display, "Sensor %1 standard deviation", 8},
    {kSensorPage, outTolSens,    "QLineEdit",            Edit::Display, "Sensor %1 out of tolerance",   8},
    {kSensorPage, chartSens,     "platform::StripChart", Edit::None,    "Sensor %1 chart",              8},
    {kSensorPage, resetSens,     "QPushButton",          Edit::None,    "Sensor %1 reset",              8},
    {kSensorPage, comPortSens,   "QLineEdit",            Edit::Display, "Sensor %1 COM port",           8},
    {kSensorPage, ipAddressSens, "QLineEdit",            Edit::Display, "Sensor %1 IP address",         8},
    {kSensorPage, statusSens,    "QLineEdit",            Edit::Display, "Sensor %1 status",             8},
    {kSensorPage, noDataSens,    "QLineEdit",            Edit::Display, "Sensor %1 no data",            8},

    {sensconfpanel, cfgEnableSens,      "QCheckBox",      Edit::None,    "Settings sensor %1 enable",          8},
    {sensconfpanel, cfgNameSens,        "QLineEdit",      Edit::Input,   "Settings sensor %1 name",            8},
    {sensconfpanel, cfgFixSetValueSens, "QCheckBox",      Edit::None,    "Settings sensor %1 fixed set value", 8},
    {sensconfpanel, cfgFixTolSens,      "QCheckBox",      Edit::None,    "Settings sensor %1 fixed tolerance", 8},
    {sensconfpanel, cfgEnaResetSens,    "QCheckBox",      Edit::None,    "Settings sensor %1 reset enable",    8},
    {sensconfpanel, cfgSetValueSens,    "platform::ExactDoubleSpinBox", Edit::Input, "Settings sensor %1 set value", 8},
    {sensconfpanel, cfgTolSens,         "platform::ExactDoubleSpinBox", Edit::Input, "Settings sensor %1 tolerance", 8},
    {sensconfpanel, cfgProtocolSens,    "QLineEdit",      Edit::Display, "Settings sensor %1 protocol",        8},
    {sensconfpanel, cfgComPortSens,     "QLineEdit",      Edit::Display, "Settings sensor %1 COM port",        8},
    {sensconfpanel, cfgBaudRateSens,    "QLineEdit",      Edit::Display, "Settings sensor %1 baud rate",       8},
    {sensconfpanel, cfgIpAddressSens,   "QLineEdit",      Edit::Display, "Settings sensor %1 IP address",      8},
    {sensconfpanel, cfgPortNumberSens,  "QLineEdit",      Edit::Display, "Settings sensor %1 port number",     8},
    {sensconfpanel, cfgConnectionSens,  "QPushButton",    Edit::None,    "Settings sensor %1 connection",      8},

    {prodparaconfpanel,   ppEnableParam,   "QCheckBox", Edit::None,  "Enable parameter %1",               10},
    {prodparaconfpanel,   ppTextParam,     "QLineEdit", Edit::Input, "Parameter %1",                      10},
    {outputpathconfpanel, outProductParam, "QCheckBox", Edit::None,  "Product parameter %1 in file name", 10},
    {outputpathconfpanel, outData,         "QCheckBox", Edit::None,  "DATA%1",                            9},
};

// Menus and actions carry no accessible name here, so controls() skips that check for them.
const Single kSingles[] = {
    {mainpanel, menuFile,          "QMenu", Edit::None, nullptr},
    {mainpanel, menuConfiguration, "QMenu", Edit::None, nullptr},
    {mainpanel, menuPassword,      "QMenu", Edit::None, nullptr},
    {mainpanel, menuRecording,     "QMenu", Edit::None, nullptr},
    {mainpanel, menuPrint,         "QMenu", Edit::None, nullptr},
    {mainpanel, menuView,          "QMenu", Edit::None, nullptr},
    {mainpanel, actionLoadConfiguration,      "QAction", Edit::None, nullptr},
    {mainpanel, actionSaveConfiguration,      "QAction", Edit::None, nullptr},
    {mainpanel, actionSaveAsStartupFile,      "QAction", Edit::None, nullptr},
    {mainpanel, actionSensorSettings,         "QAction", Edit::None, nullptr},
    {mainpanel, actionProductParameters,      "QAction", Edit::None, nullptr},
    {mainpanel, actionOutputFile,             "QAction", Edit::None, nullptr},
    {mainpanel, actionRecordMode,             "QAction", Edit::None, nullptr},
    {mainpanel, actionLock,                   "QAction", Edit::None, nullptr},
    {mainpanel, actionUnlock,                 "QAction", Edit::None, nullptr},
    {mainpanel, actionChangePassword,         "QAction", Edit::None, nullptr},
    {mainpanel, actionStart,                  "QAction", Edit::None, nullptr},
    {mainpanel, actionPause,                  "QAction", Edit::None, nullptr},
    {mainpanel, actionContinue,               "QAction", Edit::None, nullptr},
    {mainpanel, actionStop,                   "QAction", Edit::None, nullptr},
    {mainpanel, actionPrintConfigurationFile, "QAction", Edit::None, nullptr},
    {mainpanel, actionPrintMonitoringData,    "QAction", Edit::None, nullptr},
    {mainpanel, actionViewSensors1to4,        "QAction", Edit::None, nullptr},
    {mainpanel, actionViewSensors5to8,        "QAction", Edit::None, nullptr},
    {mainpanel, actionViewNoSensorPage,       "QAction", Edit::None, nullptr},

    {outputpathconfpanel, outSaveData,              "QCheckBox",   Edit::None,  "Save data to file"},
    {outputpathconfpanel, outSelectDir,             "QPushButton", Edit::None,  "Select directory"},
    {outputpathconfpanel, outDirectory,             "QLineEdit",   Edit::Input, "Output directory"},
    {outputpathconfpanel, outExtension,             "QLineEdit",   Edit::Input, "File extension"},
    {outputpathconfpanel, outFilenameManually,      "QCheckBox",   Edit::None,  "File name manually"},
    {outputpathconfpanel, outFilenameAutomatically, "QCheckBox",   Edit::None,  "File name automatically"},
    {outputpathconfpanel, outChannelCaption,        "QLabel",      Edit::None,  "Data to be saved"},

    {recordconfpanel, recMode,     "QComboBox", Edit::None, "Record mode"},
    {recordconfpanel, recInterval, "QSpinBox",  Edit::None, "Interval"},
    {recordconfpanel, recValues,   "QSpinBox",  Edit::None, "Number of values"},

    {comconfpanel, confProtocol,   "QComboBox",   Edit::None,    "Protocol"},
    {comconfpanel, confComPort,    "QComboBox",   Edit::None,    "COM port"},
    {comconfpanel, confBaudRate,   "QComboBox",   Edit::None,    "Baud rate"},
    {comconfpanel, confIpAddress,  "QComboBox",   Edit::None,    "IP address"},
    {comconfpanel, confPortNumber, "QLineEdit",   Edit::Input,   "Port number"},
    {comconfpanel, confTry,        "QPushButton", Edit::None,    "Try"},
    {comconfpanel, confStatus,     "QLineEdit",   Edit::Display, "Status"},
    {comconfpanel, confAccept,     "QPushButton", Edit::None,    "Accept"},

    {passwordpanel, pwEnter,       "QLineEdit",   Edit::Input, "Password"},
    {changepwpanel, chgCurrent,    "QLineEdit",   Edit::Input, "Current password"},
    {changepwpanel, chgNew,        "QLineEdit",   Edit::Input, "New password"},
    {changepwpanel, chgConfirm,    "QLineEdit",   Edit::Input, "Confirm password"},
    {changepwpanel, chgProtection, "QCheckBox",   Edit::None,  "Protection"},
    {changepwpanel, chgSave,       "QPushButton", Edit::None,  "Save"},
};

// file is the resource file the panel is loaded from, name its object name, cls the exact class
// the loaded object must have.
struct PanelSpec {
    const char* file;
    const char* name;
    const char* cls;
};
// The main window must stay first: initTestCase sets m_main when it loads it and passes it as
// parent to every later panel.
const PanelSpec kPanels[] = {
    {uirMain,     mainpanel,           "QMainWindow"},
    {uirMain,     sens1234panel,       "QWidget"},
    {uirMain,     sens5678panel,       "QWidget"},
    {uirConf,     sensconfpanel,       "platform::PanelDialog"},
    {uirConf,     prodparaconfpanel,   "platform::PanelDialog"},
    {uirConf,     outputpathconfpanel, "platform::PanelDialog"},
    {uirConf,     recordconfpanel,     "platform::PanelDialog"},
    {uirConf,     comconfpanel,        "platform::PanelDialog"},
    {uirPassword, passwordpanel,       "platform::PanelDialog"},
    {uirPassword, changepwpanel,       "platform::PanelDialog"},
};
// clang-format on

const char* SensorPage(int sensor)
{
    // Sensors 1 to 4 are on the first page; every other number, 5 to 8 here, goes to the second.
    return sensor <= 4 ? sens1234panel : sens5678panel;
}

// One row of the control table, as the code looks it up.
struct Expected {
    QString panel;
    QString name;
    QString cls;
    Edit edit;
    QString accessible; // empty: no accessible name required
};

// Expands each family into count rows and adds the singles. For example nameSens with n = 6 gives
// panel sens5678panel, name N(nameSens, 6) and accessible name "Sensor 6 name".
QList<Expected> AllControls()
{
    QList<Expected> all;
    for (const Family& f : kFamilies)
        for (int n = 1; n <= f.count; ++n)
            all.append({QLatin1String(f.panel == kSensorPage ? SensorPage(n) : f.panel), N(f.base, n),
                        QLatin1String(f.cls), f.edit, QString::fromLatin1(f.accessible).arg(n)});
    for (const Single& s : kSingles)
        all.append({QLatin1String(s.panel), QLatin1String(s.name), QLatin1String(s.cls), s.edit,
                    s.accessible ? QLatin1String(s.accessible) : QString()});
    return all;
}

// Matches by object name against every name in kPanels, whatever the object's class.
bool IsPanel(const QObject* o)
{
    for (const PanelSpec& p : kPanels)
        if (o->objectName() == QLatin1String(p.name))
            return true;
    return false;
}

// Parts Qt adds to a widget: the line edit inside a spin box or combo box, the menu bar's
// extension button.
bool IsPartOfAnother(const QObject* o)
{
    // Qt names its internal children with a "qt_" prefix; the line edit of a spin box or combo box
    // is found by its parent's class instead.
    return o->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<QAbstractSpinBox*>(o->parent()) ||
           qobject_cast<QComboBox*>(o->parent());
}

// The widgets of the form itself, without the pages and dialogs that are its children.
template <class T> QList<T*> Own(const QWidget* panel)
{
    // Keeps a widget only if the nearest panel among its ancestors is the one asked for, so the
    // controls of a page or dialog parented to the main window are never counted as the main
    // window's own.
    QList<T*> own;
    for (T* w : panel->findChildren<T*>()) {
        if (IsPartOfAnother(w))
            continue;
        const QObject* owner = w->parent();
        // Climbs past plain containers such as group boxes until a panel is reached; a widget with
        // no panel above it ends with a null owner and is dropped.
        while (owner && !IsPanel(owner))
            owner = owner->parent();
        if (owner == panel)
            own.append(w);
    }
    return own;
}

// Interactive widgets and value displays: what a person or a screen reader works with.
bool IsControl(const QWidget* w)
{
    // Labels and plain containers are not controls; the strip chart counts as one since it shows
    // values.
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const platform::StripChart*>(w);
}

QList<QWidget*> Controls(const QWidget* panel)
{
    QList<QWidget*> controls;
    for (QWidget* w : Own<QWidget>(panel))
        if (IsControl(w))
            controls.append(w);
    return controls;
}

// The widget's rectangle in the coordinates of the given ancestor, which must be among its parents
// for mapTo.
QRect RectIn(const QWidget* w, const QWidget* ancestor)
{
    return {w->mapTo(ancestor, QPoint(0, 0)), w->size()};
}

} // namespace

// All panels are loaded once in initTestCase and shared by every slot, so a slot that changes a
// form puts it back as loaded.
class TestForms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void panels_data();
    void panels();
    void controls_data();
    void controls();
    void tableCoversEveryNameInControlNames();

    void accessibleNames_data();
    void accessibleNames();
    void labelsArePlainText();

    void spinBoxRanges();
    void exactValues_data();
    void exactValues();
    void buttonsAreNeverDefault();
    void lineEditsKeepEveryText();
    void passwordFields();
    void comboBoxes();
    void rightClickHelp();
    void captions();
    void menus();

    void mainWindowLayout();
    void panelsAreNotSqueezed_data();
    void panelsAreNotSqueezed();

    void missingResourcesGiveNull();

private:
    // An unknown name gives a null pointer.
    QWidget* panel(const QString& name) const { return m_panels.value(name); }

    // Parent of every other loaded panel, so deleting it in cleanupTestCase deletes them all.
    QMainWindow* m_main = nullptr;
    // Every loaded panel, keyed by its object name.
    QHash<QString, QWidget*> m_panels;
};

void TestForms::initTestCase()
{
    // All three resource files are registered before any panel is loaded from them.
    for (const char* file : {uirMain, uirConf, uirPassword})
        QVERIFY2(
            platform::RegisterResourceFile(QStringLiteral(STATION_RESOURCE_DIR "/") + QLatin1String(file)),
            file);
    for (const PanelSpec& p : kPanels) {
        // Everything except the main window is loaded as its child.
        const bool page = QLatin1String(p.name) != QLatin1String(mainpanel);
        QWidget* w =
            platform::LoadPanel(page ? m_main : nullptr, QLatin1String(p.file), QLatin1String(p.name));
        QVERIFY2(w, p.name);
        m_panels.insert(QLatin1String(p.name), w);
        if (!page)
            m_main = qobject_cast<QMainWindow*>(w);
    }
    // Without the main window every later slot would use a null pointer.
    QVERIFY(m_main);
}

void TestForms::cleanupTestCase()
{
    delete m_main;
}

void TestForms::panels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cls");
    for (const PanelSpec& p : kPanels)
        QTest::newRow(p.name) << QString::fromLatin1(p.name) << QString::fromLatin1(p.cls);
}

// Pages are plain widgets and may be untitled; the main window and the dialogs must carry a title.
void TestForms::panels()
{
    QFETCH(QString, name);
    QFETCH(QString, cls);
    QWidget* w = panel(name);
    QCOMPARE(w->objectName(), name);
    QCOMPARE(QLatin1String(w->metaObject()->className()), cls);
    if (cls != QLatin1String("QWidget"))
        QVERIFY(!w->windowTitle().isEmpty());
    // A dialog stays a window of its own although the main window is its parent.
    if (qobject_cast<QDialog*>(w))
        QVERIFY(w->isWindow());
}

// Row names take the form panel/name so a failure names the control.
void TestForms::controls_data()
{
    QTest::addColumn<QString>("panelName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("accessible");
    for (const Expected& e : AllControls())
        QTest::addRow("%s/%s", qPrintable(e.panel), qPrintable(e.name))
            << e.panel << e.name << e.cls << int(e.edit) << e.accessible;
}

void TestForms::controls()
{
    QFETCH(QString, panelName);
    QFETCH(QString, name);
    QFETCH(QString, cls);
    QFETCH(int, edit);
    QFETCH(QString, accessible);

    // Searches all descendants of the panel, so a control inside a group box is found too.
    const QList<QObject*> found = panel(panelName)->findChildren<QObject*>(name);
    QCOMPARE(found.size(), 1); // a second object of that name would make the lookup ambiguous
    QObject* control = found.first();
    QCOMPARE(QLatin1String(control->metaObject()->className()), cls);

    // Read-only must match the table exactly: a display that can be typed into fails, and so does
    // an input that cannot.
    if (auto* lineEdit = qobject_cast<QLineEdit*>(control))
        QCOMPARE(lineEdit->isReadOnly(), Edit(edit) == Edit::Display);
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        QCOMPARE(spin->isReadOnly(), Edit(edit) == Edit::Display);
    else
        QCOMPARE(Edit(edit), Edit::None);

    // Rows with an empty accessible name, the menus and actions, are not checked here.
    if (!accessible.isEmpty())
        QCOMPARE(qobject_cast<QWidget*>(control)->accessibleName(), accessible);

    // A sensor's elements are on its own page only.
    if (panelName == QLatin1String(sens1234panel) || panelName == QLatin1String(sens5678panel)) {
        // The other sensor page must hold no object of this name at all, so a lookup on the wrong
        // page cannot find a control there.
        const QString other = panelName == QLatin1String(sens1234panel) ? sens5678panel : sens1234panel;
        QVERIFY(!panel(other)->findChild<QObject*>(name));
    }
}

// Every name the code may look up is in the table above: a name added to ControlNames.h without a
// matching control fails here before it fails in the program.
void TestForms::tableCoversEveryNameInControlNames()
{
    // Reads the header from the source tree, not the build tree.
    QFile header(QStringLiteral(STATION_SOURCE_DIR "/src/app/ControlNames.h"));
    QVERIFY(header.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(header.readAll());
    QSet<QString> checked;
    for (const Family& f : kFamilies)
        checked.insert(QLatin1String(f.base));
    for (const Single& s : kSingles)
        checked.insert(QLatin1String(s.name));
    for (const PanelSpec& p : kPanels)
        checked << QLatin1String(p.name) << QLatin1String(p.file);

    // Captures the string value of each constexpr const char* declaration; the comparison uses
    // these values, not the constant names.
    static const QRegularExpression constant(
        QStringLiteral("constexpr\\s+const\\s+char\\s*\\*\\s*\\w+\\s*=\\s*\"([^\"]+)\""));
    QSet<QString> declared;
    for (const QRegularExpressionMatch& m : constant.globalMatch(text))
        declared.insert(m.captured(1));
    // A value declared in the header but missing from the tables fails with its name.
    for (const QString& name : declared)
        QVERIFY2(checked.contains(name), qPrintable(name + QStringLiteral(" is not checked")));
    // A value in the tables that the header no longer declares fails too.
    for (const QString& name : checked)
        QVERIFY2(declared.contains(name),
                 qPrintable(name + QStringLiteral(" is no longer in ControlNames.h")));
}

void TestForms::accessibleNames_data()
{
    QTest::addColumn<QString>("panelName");
    for (const PanelSpec& p : kPanels)
        QTest::newRow(p.name) << QString::fromLatin1(p.name);
}

// Every control carries an accessible name, and assistive tools get that name (not a selector's
// current text); one that belongs to a sensor names that sensor.
void TestForms::accessibleNames()
{
    QFETCH(QString, panelName);
    // Object names ending in "Sens" and one digit belong to a sensor; the digit is captured.
    static const QRegularExpression numbered(QStringLiteral("Sens(\\d)$"));
    // The accessible name must begin with one of the three prefixes, a space, one digit and a
    // space, and the digit is captured for comparison.
    static const QRegularExpression sensorInName(
        QStringLiteral("^(Main sensor|Sensor|Settings sensor) (\\d) "));
    const QList<QWidget*> controls = Controls(panel(panelName));
    QVERIFY(!controls.isEmpty());
    for (QWidget* w : controls) {
        const QString what = panelName + QLatin1Char('/') + w->objectName();
        QVERIFY2(!w->accessibleName().trimmed().isEmpty(), qPrintable(what));
        // What assistive tools query; it must exist and report the widget's accessible name.
        const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
        QVERIFY2(accessible, qPrintable(what));
        QCOMPARE(accessible->text(QAccessible::Name), w->accessibleName());
        const QRegularExpressionMatch own = numbered.match(w->objectName());
        if (!own.hasMatch())
            continue;
        const QRegularExpressionMatch named = sensorInName.match(w->accessibleName());
        QVERIFY2(named.hasMatch(), qPrintable(what + QStringLiteral(": ") + w->accessibleName()));
        // For example a control whose object name ends in "Sens3" must have an accessible name
        // such as "Sensor 3 ...".
        QCOMPARE(named.captured(2), own.captured(1));
    }
}

// Labels show our captions verbatim; a mnemonic in a caption leads to the field it names.
void TestForms::labelsArePlainText()
{
    // Plain text keeps a caption from being read as rich text, and a caption with '&' needs a
    // buddy for its mnemonic to lead anywhere.
    for (const QWidget* p : std::as_const(m_panels))
        for (const QLabel* label : Own<QLabel>(p)) {
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
            if (label->text().contains(QLatin1Char('&')))
                QVERIFY2(label->buddy(), qPrintable(label->text()));
        }
}

// Qt's spin box defaults (0..99.99, keyboard tracking) would clamp the settings and commit
// half-typed values; set values and tolerances take any finite value.
void TestForms::spinBoxRanges()
{
    // Own gives each spin box to one panel only, so none is counted twice.
    int doubles = 0;
    for (const QWidget* p : std::as_const(m_panels))
        for (const QDoubleSpinBox* spin : Own<QDoubleSpinBox>(p)) {
            ++doubles;
            // Only the subclass shows and parses the exact values exactValues checks.
            QVERIFY2(qobject_cast<const platform::ExactDoubleSpinBox*>(spin), qPrintable(spin->objectName()));
            QCOMPARE(spin->minimum(), -DBL_MAX);
            QCOMPARE(spin->maximum(), DBL_MAX);
            // Without keyboard tracking a value is committed on Enter or focus loss, not at each
            // keystroke.
            QVERIFY(!spin->keyboardTracking());
        }
    // 8 sensors, set value and tolerance, on the sensor pages and in the settings: 32.
    QCOMPARE(doubles, 8 * 2 * 2); // set value and tolerance on the pages and in the settings

    // Both record spin boxes span 0 to 65535 and commit only when finished.
    for (const char* name : {recInterval, recValues}) {
        const auto* spin = platform::Ctrl<QSpinBox>(panel(recordconfpanel), QLatin1String(name));
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), 65535);
        QVERIFY(!spin->keyboardTracking());
    }
    QCOMPARE(platform::Ctrl<QSpinBox>(panel(recordconfpanel), recInterval)->suffix(), QStringLiteral(" s"));
}

void TestForms::exactValues_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0.0004") << 0.0004 << "0.0004";
    QTest::newRow("1e-9") << 1e-9 << "1e-09";
    QTest::newRow("2e6") << 2e6 << "2000000";
    QTest::newRow("-3.5e7") << -3.5e7 << "-35000000";
    QTest::newRow("12.345678901") << 12.345678901 << "12.345678901";
    // The sum differs from 0.3, so all 17 significant digits are needed to show it.
    QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("1e300") << 1e300 << "1e+300";
    // The lowest finite double, the fields' minimum.
    QTest::newRow("-1.7976931348623157e308") << -DBL_MAX << "-1.7976931348623157e+308";
    QTest::newRow("0") << 0.0 << "0";
}

// A value set into a field stays exactly that value and is shown with the digits that tell it
// apart; typed back by an operator it gives the same value.
void TestForms::exactValues()
{
    QFETCH(double, value);
    QFETCH(QString, shown);
    // One field on a sensor page and one in the settings dialog, so both forms are covered.
    for (QDoubleSpinBox* field :
         {platform::Ctrl<QDoubleSpinBox>(panel(sens1234panel), N(tolSens, 2)),
          platform::Ctrl<QDoubleSpinBox>(panel(sensconfpanel), N(cfgSetValueSens, 7))}) {
        // Exact comparisons: QCOMPARE takes doubles as equal within a relative 1e-12.
        auto exact = [](double v) { return QString::number(v, 'g', 17); };
        // The value must survive setValue unchanged and show as the expected text.
        field->setValue(value);
        QCOMPARE(exact(field->value()), exact(value));
        QCOMPARE(field->text(), shown);

        // Sets another value first, so the typed text really has to change the field back; 5
        // unless the row's value is 5 itself.
        field->setValue(value == 5.0 ? 6.0 : 5.0);
        // Types over the whole text and commits with Enter, as an operator would.
        field->selectAll();
        QTest::keyClicks(field, shown);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(exact(field->value()), exact(value));
        // The exponent form and a leading '+' are taken as typed; text that is no number is not.
        field->selectAll();
        // The expected 0.0025 is the value of "+2.5E-3": the trailing 'x' leaves it as it is.
        QTest::keyClicks(field, QStringLiteral("+2.5E-3x"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->value(), 0.0025);
    }
}

// Enter in a line edit must commit that field only, never press a button of the dialog too.
void TestForms::buttonsAreNeverDefault()
{
    // Own counts each button once, for the panel it belongs to.
    int buttons = 0;
    for (const QWidget* p : std::as_const(m_panels))
        for (const QPushButton* button : Own<QPushButton>(p)) {
            ++buttons;
            // An auto-default button of a dialog would be pressed by Enter in any of its line
            // edits.
            QVERIFY2(!button->autoDefault() && !button->isDefault(), qPrintable(button->objectName()));
        }
    // 8 reset and 8 connection buttons, select directory, try and accept, and save: 20.
    QCOMPARE(buttons, 8 + 8 + 1 + 2 + 1); // reset, connection, select directory, try + accept, save
}

// The code limits texts in bytes itself: a maxLength would cut texts set from a configuration, and a
// validator would swallow the commit of odd text ("10001x" as port).
void TestForms::lineEditsKeepEveryText()
{
    // The password fields are left out here; passwordFields checks their limit of 20.
    const QSet<QString> passwords{pwEnter, chgCurrent, chgNew, chgConfirm};
    for (const QWidget* p : std::as_const(m_panels))
        for (const QLineEdit* edit : Own<QLineEdit>(p)) {
            QVERIFY2(!edit->validator(), qPrintable(edit->objectName()));
            if (!passwords.contains(edit->objectName()))
                QVERIFY2(edit->maxLength() == 32767, qPrintable(edit->objectName()));
        }
}

void TestForms::passwordFields()
{
    // The login field and the three fields of the change dialog.
    const std::pair<const char*, const char*> fields[] = {{passwordpanel, pwEnter},
                                                          {changepwpanel, chgCurrent},
                                                          {changepwpanel, chgNew},
                                                          {changepwpanel, chgConfirm}};
    for (const auto& [panelName, name] : fields) {
        const auto* edit = platform::Ctrl<QLineEdit>(panel(panelName), QLatin1String(name));
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(edit->maxLength(), 20);
    }
}

// The code reads and writes the selectors by index: index = code.
void TestForms::comboBoxes()
{
    // Item texts in index order.
    auto items = [](const QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    };
    const QComboBox* mode = platform::Ctrl<QComboBox>(panel(recordconfpanel), recMode);
    // Three record modes, each text starting with its index and a space, e.g. item 2 starts with
    // "2 ".
    QCOMPARE(items(mode).size(), 3);
    for (int code = 0; code < 3; ++code)
        QVERIFY(items(mode).at(code).startsWith(QString::number(code) + QLatin1Char(' ')));

    QWidget* conf = panel(comconfpanel);
    // Index 0 is RS232 and index 1 TCP/IP, the codes the program stores.
    QCOMPARE(items(platform::Ctrl<QComboBox>(conf, confProtocol)), (QStringList{"RS232", "TCP/IP"}));
    QCOMPARE(items(platform::Ctrl<QComboBox>(conf, confBaudRate)),
             (QStringList{"9600", "19200", "38400", "57600", "115200"}));
    // The COM port list is empty as loaded.
    QCOMPARE(platform::Ctrl<QComboBox>(conf, confComPort)->count(), 0); // filled by the code

    const QComboBox* address = platform::Ctrl<QComboBox>(conf, confIpAddress);
    QVERIFY(address->isEditable());
    // With NoInsert, Enter in the address box adds no item, so only the program's history fills
    // the list.
    QCOMPARE(address->insertPolicy(), QComboBox::NoInsert); // the history is ours, not Enter's
    QCOMPARE(address->count(), 0);
    QVERIFY(!mode->isEditable());

    // Assistive tools get each selector's caption as its name whatever it shows, and what it shows
    // as its value.
    for (const QWidget* p : std::as_const(m_panels))
        for (QComboBox* box : Own<QComboBox>(p)) {
            // Item count as loaded, used to undo the changes below.
            const int count = box->count();
            // A fixed list without items is given one, so it has something to show.
            if (!box->isEditable() && count == 0)
                box->addItem(QStringLiteral("COM7"));
            // Selects the last item; on an empty editable box this is index -1 and the edit text
            // set next is shown.
            box->setCurrentIndex(box->count() - 1);
            if (box->isEditable())
                box->setEditText(QStringLiteral("10.0.0.7"));
            const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
            QVERIFY(accessible);
            const QString shown = box->isEditable() ? box->lineEdit()->text() : box->currentText();
            QVERIFY2(!shown.isEmpty(), qPrintable(box->objectName()));
            QCOMPARE(accessible->text(QAccessible::Name), box->accessibleName());
            // The accessible value must be what the box shows, while the name stays the caption.
            QCOMPARE(accessible->text(QAccessible::Value), shown);
            // As the forms have them.
            if (box->isEditable())
                box->clearEditText();
            // Removes only the items added above, then selects the first item, or none for an
            // empty box, so later slots see the forms as loaded.
            while (box->count() > count)
                box->removeItem(box->count() - 1);
            box->setCurrentIndex(count > 0 ? 0 : -1);
        }
}

// Right click on these shows our help text, not the standard edit menu.
void TestForms::rightClickHelp()
{
    // CustomContextMenu makes Qt emit customContextMenuRequested instead of showing the standard
    // menu.
    QWidget* conf = panel(comconfpanel);
    for (const char* name : {confProtocol, confComPort, confBaudRate, confIpAddress, confPortNumber, confTry,
                             confStatus, confAccept})
        QVERIFY2(qobject_cast<QWidget*>(platform::FindControlOrDie(conf, QLatin1String(name)))
                         ->contextMenuPolicy() == Qt::CustomContextMenu,
                 name);
    // The status field of each of the 8 sensors, on the page SensorPage gives for it.
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(platform::Ctrl<QLineEdit>(panel(SensorPage(n)), N(statusSens, n))->contextMenuPolicy(),
                 Qt::CustomContextMenu);
}

void TestForms::captions()
{
    // Channel captions in DATA order: DATA1 is CH_REF and DATA9 is TEMP.
    const QStringList channels{"CH_REF", "CH_DIR", "CH_DIF", "NORM", "INT", "GF", "PP", "VECTOR", "TEMP"};
    for (int n = 1; n <= 9; ++n)
        QCOMPARE(platform::Ctrl<QCheckBox>(panel(outputpathconfpanel), N(outData, n))->text(),
                 QStringLiteral("DATA%1 %2").arg(n).arg(channels.at(n - 1)));
    for (int n = 1; n <= 8; ++n) {
        QCOMPARE(platform::Ctrl<QCheckBox>(panel(sensconfpanel), N(cfgEnableSens, n))->text(),
                 QStringLiteral("SENSOR %1").arg(n));
        for (QLineEdit* noData : {platform::Ctrl<QLineEdit>(panel(SensorPage(n)), N(noDataSens, n)),
                                  platform::Ctrl<QLineEdit>(m_main, N(mainNoDataSens, n))}) {
            QCOMPARE(noData->text(), QStringLiteral("NO DATA"));
            const QColor text = noData->palette().color(QPalette::Text);
            // The NO DATA text must be clearly red: red above 180, green and blue below 60.
            QVERIFY(text.red() > 180 && text.green() < 60 && text.blue() < 60);
        }
    }
}

// Menus in their order, every menu and item reachable by a mnemonic of its own.
void TestForms::menus()
{
    // Each menu in bar order with its items in their order.
    const QList<std::pair<const char*, QList<const char*>>> expected{
        {menuFile, {actionLoadConfiguration, actionSaveConfiguration, actionSaveAsStartupFile}},
        {menuConfiguration,
         {actionSensorSettings, actionProductParameters, actionOutputFile, actionRecordMode}},
        {menuPassword, {actionLock, actionUnlock, actionChangePassword}},
        {menuRecording, {actionStart, actionPause, actionContinue, actionStop}},
        {menuPrint, {actionPrintConfigurationFile, actionPrintMonitoringData}},
        {menuView, {actionViewSensors1to4, actionViewSensors5to8, actionViewNoSensorPage}},
    };
    // Lower-case character after the first '&'; a null character when there is none or the '&'
    // ends the text.
    auto mnemonic = [](const QString& text) {
        const int at = text.indexOf(QLatin1Char('&'));
        return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
    };

    QMenuBar* bar = m_main->menuBar();
    QCOMPARE(bar->objectName(), QStringLiteral("menubar"));
    // The form itself fixes the bar at 22 pixels, the offset at which the pages are placed.
    QCOMPARE(bar->minimumHeight(), 22);
    QCOMPARE(bar->maximumHeight(), 22);
    const QList<QAction*> top = bar->actions();
    QCOMPARE(top.size(), expected.size());
    QSet<QChar> topKeys;
    for (int i = 0; i < expected.size(); ++i) {
        QMenu* menu = top.at(i)->menu();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QLatin1String(expected.at(i).first));
        const QChar key = mnemonic(menu->title());
        // Top menu keys must differ from each other; item keys only within their own menu, as
        // itemKeys starts empty for each.
        QVERIFY2(!key.isNull() && !topKeys.contains(key), qPrintable(menu->title()));
        topKeys.insert(key);

        const QList<QAction*> items = menu->actions();
        QCOMPARE(items.size(), expected.at(i).second.size());
        QSet<QChar> itemKeys;
        for (int k = 0; k < items.size(); ++k) {
            QCOMPARE(items.at(k)->objectName(), QLatin1String(expected.at(i).second.at(k)));
            const QChar itemKey = mnemonic(items.at(k)->text());
            QVERIFY2(!itemKey.isNull() && !itemKeys.contains(itemKey), qPrintable(items.at(k)->text()));
            itemKeys.insert(itemKey);
        }
    }
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Sensor Monitoring Station"));
}

// As the program shows it: the menu bar at 22 px, a page at (0, 22) covering the area left free for
// it, and the main window's own displays below the page.
void TestForms::mainWindowLayout()
{
    // The layout is set up as the program shows it: the second page hidden, the first moved below
    // the menu bar and raised above the main window's other children.
    QWidget* page = panel(sens1234panel);
    panel(sens5678panel)->hide();
    m_main->menuBar()->setFixedHeight(22);
    page->move(0, 22);
    page->show();
    m_main->show();
    page->raise();
    // Waits until the window is on screen so all geometries are final.
    QVERIFY(QTest::qWaitForWindowExposed(m_main));

    QCOMPARE(m_main->size(), QSize(1280, 900));
    QCOMPARE(m_main->menuBar()->geometry(), QRect(0, 0, 1280, 22));
    // The page covers rows 22 to 661 in full width; QRect::bottom() of it is 661.
    QCOMPARE(page->geometry(), QRect(0, 22, 1280, 640));
    // Opaque, or the main window's hint for "no sensor page" would shine through.
    QVERIFY(page->autoFillBackground() && panel(sens5678panel)->autoFillBackground());
    // Both pages have the same size, so switching pages covers the same area.
    QCOMPARE(panel(sens5678panel)->size(), page->size());

    const QRect window = m_main->rect();
    // Controls of the pages are not the main window's own, so only its own displays are checked
    // here.
    for (const QWidget* w : Controls(m_main)) {
        const QRect r = RectIn(w, m_main);
        QVERIFY2(window.contains(r), qPrintable(w->objectName()));
        // Each own display must start at or below the page's bottom row, 661.
        QVERIFY2(r.top() >= page->geometry().bottom(), qPrintable(w->objectName()));
    }
}

void TestForms::panelsAreNotSqueezed_data()
{
    QTest::addColumn<QString>("panelName");
    for (const PanelSpec& p : kPanels)
        QTest::newRow(p.name) << QString::fromLatin1(p.name);
}

// At the size the form gives, every control lies inside its panel, at no less than the size it
// needs, and none covers another (fonts of another size would show here first).
void TestForms::panelsAreNotSqueezed()
{
    QFETCH(QString, panelName);
    QWidget* p = panel(panelName);
    // Dialogs are windows and are shown on their own; a page is only visible inside the shown main
    // window.
    if (p->isWindow()) {
        p->show();
        QVERIFY(QTest::qWaitForWindowExposed(p));
    } else {
        m_main->show();
        p->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
    }
    // The panel is at least as large as its minimum size hint in both directions.
    QVERIFY(p->size().expandedTo(p->minimumSizeHint()) == p->size());

    const QList<QWidget*> controls = Controls(p);
    for (int i = 0; i < controls.size(); ++i) {
        const QWidget* w = controls.at(i);
        const QRect r = RectIn(w, p);
        QVERIFY2(p->rect().contains(r), qPrintable(w->objectName()));
        // The minimum size hint, capped by the maximum size, so a control fixed smaller than its
        // hint is held to its fixed size.
        const QSize needed = w->minimumSizeHint().boundedTo(w->maximumSize());
        QVERIFY2(r.width() >= needed.width() && r.height() >= needed.height(), qPrintable(w->objectName()));
        // Each pair of controls is compared once.
        for (int k = i + 1; k < controls.size(); ++k)
            QVERIFY2(!r.intersects(RectIn(controls.at(k), p)),
                     qPrintable(w->objectName() + QStringLiteral(" covers ") + controls.at(k)->objectName()));
    }
    // Dialogs are hidden again; pages are left shown.
    if (p->isWindow())
        p->hide();
}

void TestForms::missingResourcesGiveNull()
{
    QTemporaryDir dir;
    // Registration fails for a file that does not exist, for a folder and for a file with other
    // content.
    QVERIFY(!platform::RegisterResourceFile(dir.filePath(QStringLiteral("TenvikV47.uir"))));
    QVERIFY(!platform::RegisterResourceFile(dir.path())); // a folder is no resource file
    QFile broken(dir.filePath(QStringLiteral("Broken.uir")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("this is no resource file");
    broken.close();
    QVERIFY(!platform::RegisterResourceFile(broken.fileName()));

    // Broken.uir failed to register, so nothing can be loaded from it, as from a file never
    // registered.
    QCOMPARE(platform::LoadPanel(nullptr, QStringLiteral("Broken.uir"), mainpanel), nullptr);
    QCOMPARE(platform::LoadPanel(nullptr, QStringLiteral("Missing.uir"), mainpanel), nullptr);
    QCOMPARE(platform::LoadPanel(nullptr, uirMain, QStringLiteral("nosuchpanel")), nullptr);
    // The main window lives in another resource file, so asking this one for it gives no panel.
    QCOMPARE(platform::LoadPanel(nullptr, uirPassword, mainpanel), nullptr); // in another file
    // An empty panel name finds nothing.
    QCOMPARE(platform::LoadPanel(nullptr, uirConf, QString()), nullptr);
}

// Widgets are created, so this test needs a full GUI application.
QTEST_MAIN(TestForms)
#include "tst_forms.moc"
