// The Designer forms as the panel classes load them from the three resource files: every control a
// panel class finds exists on its panel once, with the class the code casts it to, carries the
// accessible name that assistive tools show (per sensor: the sensor's own number), and has the
// properties whose Qt defaults would break the code (ranges, autoDefault, echo mode, insert
// policy...). The page layout leaves the menu bar and the main window's own displays free.
#include "SettingsRig.h"
#include "ui/ExactDoubleSpinBox.h"
#include "ui/PasswordDialogs.h"
#include "ui/StripChart.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDirIterator>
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
    const char* base;
    const char* cls;
    Edit edit;
    const char* accessible; // %1 = the number
    int count;
};

// A control that exists once.
struct Single {
    const char* panel;
    const char* name;
    const char* cls;
    Edit edit;
    const char* accessible; // nullptr: menus and actions, named by their captions
};

constexpr const char* kSensorPage = "<sensor page>";
constexpr const char* kMain = "mainpanel";
constexpr const char* kSettings = "sensorsettings";
constexpr const char* kParameters = "prodparaconfpanel";
constexpr const char* kOutput = "outputpathconfpanel";
constexpr const char* kRecord = "recordconfpanel";
constexpr const char* kConnection = "comconfpanel";
constexpr const char* kEntry = "passwordpanel";
constexpr const char* kChange = "changepwpanel";

// clang-format off
const Family kFamilies[] = {
    {kMain, "mainNameSens",   "QLineEdit", Edit::Display, "Main sensor %1 name",    8},
    {kMain, "mainGfSens",     "QLineEdit", Edit::Display, "Main sensor %1 GF",      8},
    {kMain, "mainVectorSens", "QLineEdit", Edit::Display, "Main sensor %1 VECTOR",  8},
    {kMain, "mainNoDataSens", "QLineEdit", Edit::Display, "Main sensor %1 no data", 8},

    {kSensorPage, "nameSens",      "QLineEdit",      Edit::Display, "Sensor %1 name",               8},
    {kSensorPage, "setValueSens",  "ui::ExactDoubleSpinBox", Edit::Input,  "Sensor %1 set value",          8},
    {kSensorPage, "tolSens",       "ui::ExactDoubleSpinBox", Edit::Input,  "Sensor %1 tolerance",          8},
    {kSensorPage, "gfSens",        "QLineEdit",      Edit::Display, "Sensor %1 GF",                 8},
    {kSensorPage, "ppSens",        "QLineEdit",      Edit::Display, "Sensor %1 PP",                 8},
    {kSensorPage, "meanSens",      "QLineEdit",      Edit::Display, "Sensor %1 mean",               8},
    {kSensorPage, "sdSens",        "QLineEdit",      Edit::Display, "Sensor %1 standard deviation", 8},
    {kSensorPage, "outTolSens",    "QLineEdit",      Edit::Display, "Sensor %1 out of tolerance",   8},
    {kSensorPage, "cpSens",        "QLineEdit",      Edit::Display, "Sensor %1 Cp",                 8},
    {kSensorPage, "cpkSens",       "QLineEdit",      Edit::Display, "Sensor %1 Cpk",                8},
    {kSensorPage, "chartSens",     "ui::StripChart", Edit::None,    "Sensor %1 chart",              8},
    {kSensorPage, "resetSens",     "QPushButton",    Edit::None,    "Sensor %1 reset",              8},
    {kSensorPage, "comPortSens",   "QLineEdit",      Edit::Display, "Sensor %1 COM port",           8},
    {kSensorPage, "ipAddressSens", "QLineEdit",      Edit::Display, "Sensor %1 IP address",         8},
    {kSensorPage, "statusSens",    "QLineEdit",      Edit::Display, "Sensor %1 status",             8},
    {kSensorPage, "noDataSens",    "QLineEdit",      Edit::Display, "Sensor %1 no data",            8},
    {kSensorPage, "headingSens",   "QLabel",         Edit::None,    "",                             8},

    {kSettings, "cfgEnableSens",      "QCheckBox",      Edit::None,    "Settings sensor %1 enable",          8},
    {kSettings, "cfgNameSens",        "QLineEdit",      Edit::Input,   "Settings sensor %1 name",            8},
    {kSettings, "cfgFixSetValueSens", "QCheckBox",      Edit::None,    "Settings sensor %1 fixed set value", 8},
    {kSettings, "cfgFixTolSens",      "QCheckBox",      Edit::None,    "Settings sensor %1 fixed tolerance", 8},
    {kSettings, "cfgEnaResetSens",    "QCheckBox",      Edit::None,    "Settings sensor %1 reset enable",    8},
    {kSettings, "cfgSetValueSens",    "ui::ExactDoubleSpinBox", Edit::Input,   "Settings sensor %1 set value",       8},
    {kSettings, "cfgTolSens",         "ui::ExactDoubleSpinBox", Edit::Input,   "Settings sensor %1 tolerance",       8},
    {kSettings, "cfgProtocolSens",    "QLineEdit",      Edit::Display, "Settings sensor %1 protocol",        8},
    {kSettings, "cfgComPortSens",     "QLineEdit",      Edit::Display, "Settings sensor %1 COM port",        8},
    {kSettings, "cfgBaudRateSens",    "QLineEdit",      Edit::Display, "Settings sensor %1 baud rate",       8},
    {kSettings, "cfgIpAddressSens",   "QLineEdit",      Edit::Display, "Settings sensor %1 IP address",      8},
    {kSettings, "cfgPortNumberSens",  "QLineEdit",      Edit::Display, "Settings sensor %1 port number",     8},
    {kSettings, "cfgConnectionSens",  "QPushButton",    Edit::None,    "Settings sensor %1 connection",      8},

    {kParameters, "ppEnableParam",   "QCheckBox", Edit::None,  "Enable parameter %1",               10},
    {kParameters, "ppTextParam",     "QLineEdit", Edit::Input, "Parameter %1",                      10},
    {kOutput,     "outProductParam", "QCheckBox", Edit::None,  "Product parameter %1 in file name", 10},
    {kOutput,     "outData",         "QCheckBox", Edit::None,  "DATA%1",                            9},
};

const Single kSingles[] = {
    {kMain, "menuFile",          "QMenu", Edit::None, nullptr},
    {kMain, "menuConfiguration", "QMenu", Edit::None, nullptr},
    {kMain, "menuPassword",      "QMenu", Edit::None, nullptr},
    {kMain, "menuRecording",     "QMenu", Edit::None, nullptr},
    {kMain, "menuPrint",         "QMenu", Edit::None, nullptr},
    {kMain, "menuView",          "QMenu", Edit::None, nullptr},
    {kMain, "actionLoadConfiguration",      "QAction", Edit::None, nullptr},
    {kMain, "actionSaveConfiguration",      "QAction", Edit::None, nullptr},
    {kMain, "actionSaveAsStartupFile",      "QAction", Edit::None, nullptr},
    {kMain, "actionSensorSettings",         "QAction", Edit::None, nullptr},
    {kMain, "actionProductParameters",      "QAction", Edit::None, nullptr},
    {kMain, "actionOutputFile",             "QAction", Edit::None, nullptr},
    {kMain, "actionRecordMode",             "QAction", Edit::None, nullptr},
    {kMain, "actionLock",                   "QAction", Edit::None, nullptr},
    {kMain, "actionUnlock",                 "QAction", Edit::None, nullptr},
    {kMain, "actionChangePassword",         "QAction", Edit::None, nullptr},
    {kMain, "actionStart",                  "QAction", Edit::None, nullptr},
    {kMain, "actionPause",                  "QAction", Edit::None, nullptr},
    {kMain, "actionContinue",               "QAction", Edit::None, nullptr},
    {kMain, "actionStop",                   "QAction", Edit::None, nullptr},
    {kMain, "actionPrintConfigurationFile", "QAction", Edit::None, nullptr},
    {kMain, "actionPrintMonitoringData",    "QAction", Edit::None, nullptr},
    {kMain, "actionViewSensors1to4",        "QAction", Edit::None, nullptr},
    {kMain, "actionViewSensors5to8",        "QAction", Edit::None, nullptr},
    {kMain, "actionViewNoSensorPage",       "QAction", Edit::None, nullptr},

    {kOutput, "outSaveData",              "QCheckBox",   Edit::None,  "Save data to file"},
    {kOutput, "outSelectDir",             "QPushButton", Edit::None,  "Select directory"},
    {kOutput, "outDirectory",             "QLineEdit",   Edit::Input, "Output directory"},
    {kOutput, "outExtension",             "QLineEdit",   Edit::Input, "File extension"},
    {kOutput, "outFilenameManually",      "QCheckBox",   Edit::None,  "File name manually"},
    {kOutput, "outFilenameAutomatically", "QCheckBox",   Edit::None,  "File name automatically"},
    {kOutput, "outChannelCaption",        "QLabel",      Edit::None,  "Data to be saved"},

    {kRecord, "recMode",     "QComboBox", Edit::None, "Record mode"},
    {kRecord, "recInterval", "QSpinBox",  Edit::None, "Interval"},
    {kRecord, "recValues",   "QSpinBox",  Edit::None, "Number of values"},

    {kConnection, "confProtocol",   "QComboBox",   Edit::None,    "Protocol"},
    {kConnection, "confComPort",    "QComboBox",   Edit::None,    "COM port"},
    {kConnection, "confBaudRate",   "QComboBox",   Edit::None,    "Baud rate"},
    {kConnection, "confIpAddress",  "QComboBox",   Edit::None,    "IP address"},
    {kConnection, "confPortNumber", "QLineEdit",   Edit::Input,   "Port number"},
    {kConnection, "confTry",        "QPushButton", Edit::None,    "Try"},
    {kConnection, "confStatus",     "QLineEdit",   Edit::Display, "Status"},
    {kConnection, "confAccept",     "QPushButton", Edit::None,    "Accept"},

    {kEntry,  "pwEnter",       "QLineEdit",   Edit::Input, "Password"},
    {kChange, "chgCurrent",    "QLineEdit",   Edit::Input, "Current password"},
    {kChange, "chgNew",        "QLineEdit",   Edit::Input, "New password"},
    {kChange, "chgConfirm",    "QLineEdit",   Edit::Input, "Confirm password"},
    {kChange, "chgProtection", "QCheckBox",   Edit::None,  "Protection"},
    {kChange, "chgSave",       "QPushButton", Edit::None,  "Save"},
};

struct PanelSpec {
    const char* name;
    const char* cls;
};
const PanelSpec kPanels[] = {
    {kMain,           "QMainWindow"},
    {"sens1234panel", "QWidget"},
    {"sens5678panel", "QWidget"},
    {kSettings,       "ui::Dialog"},
    {kParameters,     "ui::Dialog"},
    {kOutput,         "ui::Dialog"},
    {kRecord,         "ui::Dialog"},
    {kConnection,     "ui::Dialog"},
    {kEntry,          "ui::Dialog"},
    {kChange,         "ui::Dialog"},
};
// Layouts the panel classes fill.
const char* const kLayouts[] = {"blockGrid", "sensorTable"};
// clang-format on

const char* SensorPage(int sensor)
{
    return sensor <= 4 ? "sens1234panel" : "sens5678panel";
}

QString N(const char* base, int n)
{
    return QString::fromLatin1(base) + QString::number(n);
}

// One row of the control table.
struct Expected {
    QString panel;
    QString name;
    QString cls;
    Edit edit;
    QString accessible; // empty: no accessible name required
};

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
    return o->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<QAbstractSpinBox*>(o->parent()) ||
           qobject_cast<QComboBox*>(o->parent());
}

// The widgets of the form itself, without the pages and dialogs that are its children.
template <class T> QList<T*> Own(const QWidget* panel)
{
    QList<T*> own;
    for (T* w : panel->findChildren<T*>()) {
        if (IsPartOfAnother(w))
            continue;
        const QObject* owner = w->parent();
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
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const ui::StripChart*>(w);
}

QList<QWidget*> Controls(const QWidget* panel)
{
    QList<QWidget*> controls;
    for (QWidget* w : Own<QWidget>(panel))
        if (IsControl(w))
            controls.append(w);
    return controls;
}

QRect RectIn(const QWidget* w, const QWidget* ancestor)
{
    return {w->mapTo(ancestor, QPoint(0, 0)), w->size()};
}

} // namespace

class TestPanelForms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void panels_data();
    void panels();
    void controls_data();
    void controls();
    void tableCoversEveryNameThePanelsLookUp();

    void accessibleNames_data();
    void accessibleNames();
    void comboBoxesAreNamedByTheirCaption();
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
    void settingsRowsLineUpUnderTheirHeadings();

    void mainWindowLayout();
    void panelsAreNotSqueezed_data();
    void panelsAreNotSqueezed();

    void missingResourcesGiveNull();

private:
    QWidget* panel(const QString& name) const { return m_panels.value(name); }
    QMainWindow* main() const { return m_rig.main->window(); }

    SettingsRig m_rig;
    ui::PasswordDialogs* m_password = nullptr;
    QHash<QString, QWidget*> m_panels;
};

void TestPanelForms::initTestCase()
{
    QVERIFY(m_rig.Start(false));
    m_password = &m_rig.all->password();
    const QList<QWidget*> all{main(),
                              m_rig.first->widget(),
                              m_rig.second->widget(),
                              m_rig.sensors->dialog(),
                              m_rig.parameters->dialog(),
                              m_rig.output->dialog(),
                              m_rig.record->dialog(),
                              m_rig.connection->dialog(),
                              m_password->entryDialog(),
                              m_password->changeDialog()};
    for (QWidget* w : all)
        m_panels.insert(w->objectName(), w);
    for (const PanelSpec& p : kPanels)
        QVERIFY2(m_panels.contains(QLatin1String(p.name)), p.name);
    // Everything the forms hold on the screen at once, the no-data indicators included.
    for (int i = 0; i < 8; ++i)
        m_rig.displays->setNoData(i, true);
}

void TestPanelForms::panels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cls");
    for (const PanelSpec& p : kPanels)
        QTest::newRow(p.name) << QString::fromLatin1(p.name) << QString::fromLatin1(p.cls);
}

void TestPanelForms::panels()
{
    QFETCH(QString, name);
    QFETCH(QString, cls);
    QWidget* w = panel(name);
    QCOMPARE(w->objectName(), name);
    QCOMPARE(QLatin1String(w->metaObject()->className()), cls);
    QVERIFY(!w->windowTitle().isEmpty());
    QVERIFY2(!w->windowTitle().contains(QLatin1String("%")), qPrintable(w->windowTitle()));
    if (cls == QLatin1String("ui::Dialog"))
        QVERIFY(w->isWindow());
    if (name == QLatin1String("sens1234panel"))
        QCOMPARE(w->windowTitle(), QStringLiteral("Sensors 1 to 4"));
}

void TestPanelForms::controls_data()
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

void TestPanelForms::controls()
{
    QFETCH(QString, panelName);
    QFETCH(QString, name);
    QFETCH(QString, cls);
    QFETCH(int, edit);
    QFETCH(QString, accessible);

    const QList<QObject*> found = panel(panelName)->findChildren<QObject*>(name);
    QCOMPARE(found.size(), 1); // a second object of that name would make the lookup ambiguous
    QObject* control = found.first();
    QCOMPARE(QLatin1String(control->metaObject()->className()), cls);

    if (auto* lineEdit = qobject_cast<QLineEdit*>(control))
        QCOMPARE(lineEdit->isReadOnly(), Edit(edit) == Edit::Display);
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        QCOMPARE(spin->isReadOnly(), Edit(edit) == Edit::Display);
    else
        QCOMPARE(Edit(edit), Edit::None);

    if (!accessible.isEmpty())
        QCOMPARE(qobject_cast<QWidget*>(control)->accessibleName(), accessible);

    // A sensor's elements are on its own page only.
    if (panelName == QLatin1String("sens1234panel") || panelName == QLatin1String("sens5678panel")) {
        const QString other = panelName == QLatin1String("sens1234panel") ? "sens5678panel" : "sens1234panel";
        QVERIFY(!panel(other)->findChild<QObject*>(name));
    }
}

// Every name a panel class looks up is in the table above, and every name in the table is looked
// up: a control added to a class without a matching one in its form fails here before it fails in
// the program.
void TestPanelForms::tableCoversEveryNameThePanelsLookUp()
{
    QSet<QString> lookedUp;
    static const QRegularExpression find(
        QStringLiteral("Find<[\\w:]+>\\(\\s*[^,]+,\\s*QStringLiteral\\(\"(\\w+)\"\\)"));
    static const QRegularExpression menuItem(QStringLiteral("\"((?:action|menu)[A-Z]\\w+)\""));
    QDirIterator sources(QStringLiteral(STATION_SOURCE_DIR "/src/ui"), {QStringLiteral("*.cpp")});
    int files = 0;
    while (sources.hasNext()) {
        QFile file(sources.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        ++files;
        for (const QRegularExpressionMatch& m : find.globalMatch(text))
            lookedUp.insert(m.captured(1));
        for (const QRegularExpressionMatch& m : menuItem.globalMatch(text))
            lookedUp.insert(m.captured(1));
    }
    QVERIFY(files > 5);

    QSet<QString> table;
    for (const Family& f : kFamilies)
        table.insert(QLatin1String(f.base));
    for (const Single& s : kSingles)
        table.insert(QLatin1String(s.name));
    for (const char* layout : kLayouts)
        table.insert(QLatin1String(layout));
    for (const QString& name : std::as_const(lookedUp))
        QVERIFY2(table.contains(name), qPrintable(name + QStringLiteral(" is not checked")));
    for (const QString& name : std::as_const(table))
        QVERIFY2(lookedUp.contains(name), qPrintable(name + QStringLiteral(" is no longer looked up")));
}

void TestPanelForms::accessibleNames_data()
{
    QTest::addColumn<QString>("panelName");
    for (const PanelSpec& p : kPanels)
        QTest::newRow(p.name) << QString::fromLatin1(p.name);
}

// Every control carries an accessible name, and assistive tools get that name (not a selector's
// current text); one that belongs to a sensor names that sensor, and no per-sensor form leaves its
// "%1" behind.
void TestPanelForms::accessibleNames()
{
    QFETCH(QString, panelName);
    static const QRegularExpression numbered(QStringLiteral("Sens(\\d)$"));
    static const QRegularExpression sensorInName(
        QStringLiteral("^(Main sensor|Sensor|Settings sensor) (\\d) "));
    const QList<QWidget*> controls = Controls(panel(panelName));
    QVERIFY(!controls.isEmpty());
    for (QWidget* w : controls) {
        const QString what = panelName + QLatin1Char('/') + w->objectName();
        QVERIFY2(!w->accessibleName().trimmed().isEmpty(), qPrintable(what));
        const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
        QVERIFY2(accessible, qPrintable(what));
        QCOMPARE(accessible->text(QAccessible::Name), w->accessibleName());
        QVERIFY2(!w->accessibleName().contains(QLatin1String("%1")), qPrintable(what));
        if (auto* button = qobject_cast<const QAbstractButton*>(w))
            QVERIFY2(!button->text().contains(QLatin1String("%1")), qPrintable(what));
        const QRegularExpressionMatch own = numbered.match(w->objectName());
        if (!own.hasMatch())
            continue;
        const QRegularExpressionMatch named = sensorInName.match(w->accessibleName());
        QVERIFY2(named.hasMatch(), qPrintable(what + QStringLiteral(": ") + w->accessibleName()));
        QCOMPARE(named.captured(2), own.captured(1));
    }
    for (const QLabel* label : Own<QLabel>(panel(panelName)))
        QVERIFY2(!label->text().contains(QLatin1String("%1")), qPrintable(label->text()));
}

// Assistive tools get each selector's caption as its name whatever it shows, and what it shows as
// its value.
void TestPanelForms::comboBoxesAreNamedByTheirCaption()
{
    int boxes = 0;
    for (const QWidget* p : std::as_const(m_panels))
        for (QComboBox* box : Own<QComboBox>(p)) {
            ++boxes;
            const int count = box->count();
            if (!box->isEditable() && count == 0)
                box->addItem(QStringLiteral("COM7"));
            box->setCurrentIndex(box->count() - 1);
            if (box->isEditable())
                box->setEditText(QStringLiteral("10.0.0.7"));
            const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
            QVERIFY(accessible);
            const QString shown = box->isEditable() ? box->lineEdit()->text() : box->currentText();
            QVERIFY2(!shown.isEmpty(), qPrintable(box->objectName()));
            QCOMPARE(accessible->text(QAccessible::Name), box->accessibleName());
            QCOMPARE(accessible->text(QAccessible::Value), shown);
            // As the forms have them.
            if (box->isEditable())
                box->clearEditText();
            while (box->count() > count)
                box->removeItem(box->count() - 1);
            box->setCurrentIndex(count > 0 ? 0 : -1);
        }
    QCOMPARE(boxes, 5); // record mode, protocol, COM port, baud rate, address
}

// Labels show our captions verbatim; a mnemonic in a caption leads to the field it names.
void TestPanelForms::labelsArePlainText()
{
    for (const QWidget* p : std::as_const(m_panels))
        for (const QLabel* label : Own<QLabel>(p)) {
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
            if (label->text().contains(QLatin1Char('&')))
                QVERIFY2(label->buddy(), qPrintable(label->text()));
        }
}

// Qt's spin box defaults (0..99.99, keyboard tracking) would clamp the settings and commit
// half-typed values: the set value and tolerance fields hold any finite number exactly.
void TestPanelForms::spinBoxRanges()
{
    int numbers = 0;
    for (const QWidget* p : std::as_const(m_panels))
        for (QDoubleSpinBox* spin : Own<QDoubleSpinBox>(p)) {
            ++numbers;
            auto* field = qobject_cast<ui::ExactDoubleSpinBox*>(spin);
            QVERIFY2(field, qPrintable(spin->objectName()));
            QCOMPARE(field->minimum(), -DBL_MAX);
            QCOMPARE(field->maximum(), DBL_MAX);
            QVERIFY(!field->keyboardTracking());
            QCOMPARE(field->buttonSymbols(), QAbstractSpinBox::NoButtons);
            const double before = field->value();
            field->setValue(before);
            // As wide as the page and the dialog leave room for.
            QVERIFY2(field->minimumSizeHint().width() <= 130, qPrintable(field->objectName()));
        }
    QCOMPARE(numbers, 8 * 2 * 2); // set value and tolerance on the pages and in the settings

    const ui::RecordModeControls& record = m_rig.record->controls();
    for (const QSpinBox* spin : {record.interval, record.values}) {
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), 65535);
        QVERIFY(!spin->keyboardTracking());
    }
    QCOMPARE(record.interval->suffix(), QStringLiteral(" s"));
}

void TestPanelForms::exactValues_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0.0004") << 0.0004 << "0.0004";
    QTest::newRow("1e-9") << 1e-9 << "1e-09";
    QTest::newRow("2e6") << 2e6 << "2000000";
    QTest::newRow("-3.5e7") << -3.5e7 << "-35000000";
    QTest::newRow("12.345678901") << 12.345678901 << "12.345678901";
    QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << "0.30000000000000004";
    QTest::newRow("1e300") << 1e300 << "1e+300";
    QTest::newRow("-1.7976931348623157e308") << -DBL_MAX << "-1.7976931348623157e+308";
    QTest::newRow("0") << 0.0 << "0";
}

// A value set into a field stays exactly that value and is shown with the digits that tell it
// apart; typed back by an operator it gives the same value.
void TestPanelForms::exactValues()
{
    QFETCH(double, value);
    QFETCH(QString, shown);
    for (QDoubleSpinBox* field : {static_cast<QDoubleSpinBox*>(m_rig.Block(1).tolerance),
                                  static_cast<QDoubleSpinBox*>(m_rig.sensors->row(6).setValue)}) {
        // Exact comparisons: QCOMPARE takes doubles as equal within a relative 1e-12.
        auto exact = [](double v) { return QString::number(v, 'g', 17); };
        field->setValue(value);
        QCOMPARE(exact(field->value()), exact(value));
        QCOMPARE(field->text(), shown);

        field->setValue(value == 5.0 ? 6.0 : 5.0);
        field->selectAll();
        QTest::keyClicks(field, shown);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(exact(field->value()), exact(value));
        // The exponent form and a leading '+' are taken as typed; text that is no number is not.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("+2.5E-3x"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->value(), 0.0025);
    }
}

// Enter in a line edit must commit that field only, never press a button of the dialog too.
void TestPanelForms::buttonsAreNeverDefault()
{
    int buttons = 0;
    for (const QWidget* p : std::as_const(m_panels))
        for (const QPushButton* button : Own<QPushButton>(p)) {
            ++buttons;
            QVERIFY2(!button->autoDefault() && !button->isDefault(), qPrintable(button->objectName()));
        }
    QCOMPARE(buttons, 8 + 8 + 1 + 2 + 1); // reset, connection, select directory, try + accept, save
}

// The code limits texts in bytes itself: a maxLength would cut texts set from a configuration, and a
// validator would swallow the commit of odd text ("10001x" as port).
void TestPanelForms::lineEditsKeepEveryText()
{
    const QSet<QString> passwords{"pwEnter", "chgCurrent", "chgNew", "chgConfirm"};
    int edits = 0;
    for (const QWidget* p : std::as_const(m_panels))
        for (const QLineEdit* edit : Own<QLineEdit>(p)) {
            ++edits;
            QVERIFY2(!edit->validator(), qPrintable(edit->objectName()));
            if (!passwords.contains(edit->objectName()))
                QVERIFY2(edit->maxLength() == 32767, qPrintable(edit->objectName()));
        }
    QVERIFY(edits > 100);
}

void TestPanelForms::passwordFields()
{
    const ui::PasswordControls& c = m_password->controls();
    for (const QLineEdit* edit : {c.entry, c.current, c.newPassword, c.confirm}) {
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(edit->maxLength(), 20);
    }
}

// The code reads and writes the selectors by index: index = code.
void TestPanelForms::comboBoxes()
{
    auto items = [](const QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    };
    const QComboBox* mode = m_rig.record->controls().mode;
    QCOMPARE(items(mode).size(), 3);
    for (int code = 0; code < 3; ++code)
        QVERIFY(items(mode).at(code).startsWith(QString::number(code) + QLatin1Char(' ')));

    const ui::ConnectionControls& c = m_rig.connection->controls();
    QCOMPARE(items(c.protocol), (QStringList{"RS232", "TCP/IP"}));
    QCOMPARE(items(c.baudRate), (QStringList{"9600", "19200", "38400", "57600", "115200"}));
    QCOMPARE(c.comPort->count(), 16); // filled by the code, COM1 to COM16

    QVERIFY(c.address->isEditable());
    QCOMPARE(c.address->insertPolicy(), QComboBox::NoInsert); // the history is ours, not Enter's
    QCOMPARE(c.address->count(), 0);                          // no history file yet
    QVERIFY(!mode->isEditable());
}

// Right click on these shows our help text, not the standard edit menu.
void TestPanelForms::rightClickHelp()
{
    const ui::ConnectionControls& c = m_rig.connection->controls();
    for (QWidget* w : std::initializer_list<QWidget*>{c.protocol, c.comPort, c.baudRate, c.address,
                                                      c.portNumber, c.tryButton, c.status, c.accept})
        QVERIFY2(w->contextMenuPolicy() == Qt::CustomContextMenu, qPrintable(w->objectName()));
    for (int i = 0; i < 8; ++i)
        QCOMPARE(m_rig.Block(i).status->contextMenuPolicy(), Qt::CustomContextMenu);
}

void TestPanelForms::captions()
{
    const QStringList channels{"CH_REF", "CH_DIR", "CH_DIF", "NORM", "INT", "GF", "PP", "VECTOR", "TEMP"};
    for (int n = 1; n <= 9; ++n)
        QCOMPARE(m_rig.output->controls().channels[size_t(n - 1)]->text(),
                 QStringLiteral("DATA%1 %2").arg(n).arg(channels.at(n - 1)));
    for (int n = 1; n <= 8; ++n) {
        QCOMPARE(m_rig.sensors->row(n - 1).enable->text(), QStringLiteral("SENSOR %1").arg(n));
        QCOMPARE(m_rig.Block(n - 1).heading->text(), QStringLiteral("SENSOR %1").arg(n));
        for (QLineEdit* noData : {m_rig.Block(n - 1).noData, m_rig.main->overview(n - 1).noData}) {
            QCOMPARE(noData->text(), QStringLiteral("NO DATA"));
            const QColor text = noData->palette().color(QPalette::Text);
            QVERIFY(text.red() > 180 && text.green() < 60 && text.blue() < 60);
        }
    }
}

// Menus in their order, every menu and item reachable by a mnemonic of its own.
void TestPanelForms::menus()
{
    const QList<std::pair<ui::Menu, QList<ui::Item>>> expected{
        {ui::Menu::File,
         {ui::Item::LoadConfiguration, ui::Item::SaveConfiguration, ui::Item::SaveAsStartupFile}},
        {ui::Menu::Configuration,
         {ui::Item::SensorSettings, ui::Item::ProductParameters, ui::Item::OutputFile, ui::Item::RecordMode}},
        {ui::Menu::Password, {ui::Item::Lock, ui::Item::Unlock, ui::Item::ChangePassword}},
        {ui::Menu::Recording, {ui::Item::Start, ui::Item::Pause, ui::Item::Continue, ui::Item::Stop}},
        {ui::Menu::Print, {ui::Item::PrintConfigurationFile, ui::Item::PrintMonitoringData}},
        {ui::Menu::View, {ui::Item::ViewSensors1to4, ui::Item::ViewSensors5to8, ui::Item::ViewNoSensorPage}},
    };
    auto mnemonic = [](const QString& text) {
        const int at = text.indexOf(QLatin1Char('&'));
        return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
    };

    const ui::MenuBar& menus = m_rig.main->menus();
    QMenuBar* bar = main()->menuBar();
    QCOMPARE(bar->objectName(), QStringLiteral("menubar"));
    QCOMPARE(bar->minimumHeight(), 22);
    QCOMPARE(bar->maximumHeight(), 22);
    const QList<QAction*> top = bar->actions();
    QCOMPARE(top.size(), expected.size());
    QSet<QChar> topKeys;
    for (int i = 0; i < expected.size(); ++i) {
        QMenu* menu = top.at(i)->menu();
        QCOMPARE(menu, menus.menu(expected.at(i).first));
        const QChar key = mnemonic(menu->title());
        QVERIFY2(!key.isNull() && !topKeys.contains(key), qPrintable(menu->title()));
        topKeys.insert(key);

        const QList<QAction*> items = menu->actions();
        QCOMPARE(items.size(), expected.at(i).second.size());
        QSet<QChar> itemKeys;
        for (int k = 0; k < items.size(); ++k) {
            QCOMPARE(items.at(k), menus.action(expected.at(i).second.at(k)));
            QCOMPARE(ui::MenuOf(expected.at(i).second.at(k)), expected.at(i).first);
            const QChar itemKey = mnemonic(items.at(k)->text());
            QVERIFY2(!itemKey.isNull() && !itemKeys.contains(itemKey), qPrintable(items.at(k)->text()));
            itemKeys.insert(itemKey);
        }
    }
    QCOMPARE(main()->windowTitle(), QStringLiteral("Sensor Monitoring Station"));
}

// The rows of the settings dialog come from one row form, but their controls stand in the
// dialog's table: each column starts at the same x for all eight sensors, under its heading.
void TestPanelForms::settingsRowsLineUpUnderTheirHeadings()
{
    QDialog* dialog = m_rig.sensors->dialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto columns = [](const ui::SensorSettingsRow& r) {
        return QList<QWidget*>{r.enable,    r.name,        r.fixedSetValue, r.setValue, r.fixedTolerance,
                               r.tolerance, r.resetEnable, r.protocol,      r.comPort,  r.baudRate,
                               r.ipAddress, r.portNumber,  r.connection};
    };
    const QList<QWidget*> first = columns(m_rig.sensors->row(0));
    for (int i = 1; i < 8; ++i) {
        const QList<QWidget*> row = columns(m_rig.sensors->row(i));
        for (int c = 0; c < row.size(); ++c) {
            QCOMPARE(row[c]->parentWidget(), dialog);
            QCOMPARE(RectIn(row[c], dialog).left(), RectIn(first[c], dialog).left());
            QVERIFY(RectIn(row[c], dialog).top() > RectIn(m_rig.sensors->row(i - 1).enable, dialog).top());
        }
    }
    QLabel* nameHeading = nullptr;
    for (QLabel* label : Own<QLabel>(dialog))
        if (label->text() == QLatin1String("Name"))
            nameHeading = label;
    QVERIFY(nameHeading);
    QCOMPARE(RectIn(nameHeading, dialog).left(), RectIn(first[1], dialog).left());
    dialog->hide();
}

// As the program shows it: the menu bar at 22 px, a page at (0, 22) covering the area left free for
// it, and the main window's own displays below the page.
void TestPanelForms::mainWindowLayout()
{
    QWidget* page = m_rig.first->widget();
    m_rig.all->ShowMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(main()));
    QVERIFY(page->isVisible());
    QVERIFY(!m_rig.second->widget()->isVisible());

    QCOMPARE(main()->size(), QSize(1280, 900));
    QCOMPARE(main()->menuBar()->geometry(), QRect(0, 0, 1280, 22));
    QCOMPARE(page->geometry(), QRect(0, 22, 1280, 640));
    QCOMPARE(m_rig.second->widget()->geometry(), QRect(0, 22, 1280, 640));
    // Opaque, or the main window's hint for "no sensor page" would shine through.
    QVERIFY(page->autoFillBackground() && m_rig.second->widget()->autoFillBackground());

    const QRect window = main()->rect();
    for (const QWidget* w : Controls(main())) {
        const QRect r = RectIn(w, main());
        QVERIFY2(window.contains(r), qPrintable(w->objectName()));
        QVERIFY2(r.top() >= page->geometry().bottom(), qPrintable(w->objectName()));
    }
    // The four blocks fill the page two by two.
    const QRect b1 = RectIn(m_rig.Block(0).frame, page), b2 = RectIn(m_rig.Block(1).frame, page),
                b3 = RectIn(m_rig.Block(2).frame, page), b4 = RectIn(m_rig.Block(3).frame, page);
    QCOMPARE(b1.top(), b2.top());
    QVERIFY(b1.right() < b2.left());
    QCOMPARE(b1.left(), b3.left());
    QVERIFY(b1.bottom() < b3.top());
    QCOMPARE(b4.topLeft(), QPoint(b2.left(), b3.top()));
}

void TestPanelForms::panelsAreNotSqueezed_data()
{
    QTest::addColumn<QString>("panelName");
    for (const PanelSpec& p : kPanels)
        QTest::newRow(p.name) << QString::fromLatin1(p.name);
}

// At the size the form gives, every control lies inside its panel, at no less than the size it
// needs, and none covers another (fonts of another size would show here first).
void TestPanelForms::panelsAreNotSqueezed()
{
    QFETCH(QString, panelName);
    QWidget* p = panel(panelName);
    if (p->isWindow()) {
        p->show();
        QVERIFY(QTest::qWaitForWindowExposed(p));
    } else {
        main()->show();
        p->show();
        QVERIFY(QTest::qWaitForWindowExposed(main()));
    }
    QVERIFY(p->size().expandedTo(p->minimumSizeHint()) == p->size());

    const QList<QWidget*> controls = Controls(p);
    for (int i = 0; i < controls.size(); ++i) {
        const QWidget* w = controls.at(i);
        const QRect r = RectIn(w, p);
        QVERIFY2(p->rect().contains(r), qPrintable(w->objectName()));
        const QSize needed = w->minimumSizeHint().boundedTo(w->maximumSize());
        QVERIFY2(r.width() >= needed.width() && r.height() >= needed.height(), qPrintable(w->objectName()));
        for (int k = i + 1; k < controls.size(); ++k)
            QVERIFY2(!r.intersects(RectIn(controls.at(k), p)),
                     qPrintable(w->objectName() + QStringLiteral(" covers ") + controls.at(k)->objectName()));
    }
    if (p->isWindow())
        p->hide();
}

void TestPanelForms::missingResourcesGiveNull()
{
    QTemporaryDir dir;
    QVERIFY(!ui::RegisterResourceFile(dir.filePath(QStringLiteral("TenvikV47.uir"))));
    QVERIFY(!ui::RegisterResourceFile(dir.path())); // a folder is no resource file
    QVERIFY(!ui::RegisterResourceFiles(dir.path()));
    QFile broken(dir.filePath(QStringLiteral("Broken.uir")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("this is no resource file");
    broken.close();
    QVERIFY(!ui::RegisterResourceFile(broken.fileName()));

    QCOMPARE(ui::LoadForm(nullptr, QStringLiteral("Broken.uir"), kMain), nullptr);
    QCOMPARE(ui::LoadForm(nullptr, QStringLiteral("Missing.uir"), kMain), nullptr);
    QCOMPARE(ui::LoadForm(nullptr, QLatin1String(ui::kMainResources), QStringLiteral("nosuchpanel")),
             nullptr);
    QCOMPARE(ui::LoadForm(nullptr, QLatin1String(ui::kPasswordResources), kMain), nullptr); // in another file
    QCOMPARE(ui::LoadForm(nullptr, QLatin1String(ui::kSettingsResources), QString()), nullptr);

    // Two of the three files are not the three: the program must not start on them.
    for (const char* file : {ui::kMainResources, ui::kSettingsResources})
        QVERIFY(QFile::copy(QStringLiteral(STATION_RESOURCE_DIR "/") + QLatin1String(file),
                            dir.filePath(QLatin1String(file))));
    QVERIFY(!ui::RegisterResourceFiles(dir.path()));
    QVERIFY(QFile::copy(QStringLiteral(STATION_RESOURCE_DIR "/") + QLatin1String(ui::kPasswordResources),
                        dir.filePath(QLatin1String(ui::kPasswordResources))));
    QVERIFY(ui::RegisterResourceFiles(dir.path()));
    QVERIFY(ui::RegisterResourceFiles(QStringLiteral(STATION_RESOURCE_DIR)));
}

QTEST_MAIN(TestPanelForms)
#include "tst_panelforms.moc"
