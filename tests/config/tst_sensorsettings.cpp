// The sensor settings panel driven offscreen: which elements each sensor's enable flag shows, the
// link fields by protocol, set values and tolerances reaching the sensor pages, the name check,
// the fixed flags and the reset enable.
#include "PanelDriver.h"
#include "app/ControlNames.h"
#include "app/MainWindow.h"
#include "core/ConfigFile.h"
#include "config/SettingsPanels.h"
#include "recording/SensorDisplay.h"
#include "support/Accessible.h"
#include "support/StationFixture.h"

#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMainWindow>
#include <QPushButton>

using namespace drive;

namespace {

// The elements of sensor n that its enable flag shows and hides, and the link fields of each
// protocol: (panel, object name base).
enum class Where { Settings, Page, Main };
// A control named by a base and a sensor number, found on the settings dialog, on the sensor's
// page or on the main panel.
struct Element {
    Where where;
    const char* base;
};

// 19 elements per sensor: 7 in the settings dialog, 10 on the sensor page and 2 on the main panel.
const Element kSwitched[] = {
    {Where::Settings, names::cfgNameSens},
    {Where::Settings, names::cfgSetValueSens},
    {Where::Settings, names::cfgTolSens},
    {Where::Settings, names::cfgFixSetValueSens},
    {Where::Settings, names::cfgFixTolSens},
    {Where::Settings, names::cfgEnaResetSens},
    {Where::Settings, names::cfgConnectionSens},
    {Where::Page, names::chartSens},
    {Where::Page, names::setValueSens},
    {Where::Page, names::tolSens},
    {Where::Page, names::resetSens},
    {Where::Page, names::gfSens},
    {Where::Page, names::ppSens},
    {Where::Page, names::meanSens},
    {Where::Page, names::sdSens},
    {Where::Page, names::outTolSens},
    {Where::Page, names::statusSens},
    {Where::Main, names::mainGfSens},
    {Where::Main, names::mainVectorSens},
};
// Shown only for protocol code 0. Every other code tested here, even an unlisted one, uses kTcp
// instead.
const Element kSerial[] = {{Where::Settings, names::cfgComPortSens},
                           {Where::Settings, names::cfgBaudRateSens},
                           {Where::Page, names::comPortSens}};
const Element kTcp[] = {{Where::Settings, names::cfgIpAddressSens},
                        {Where::Settings, names::cfgPortNumberSens},
                        {Where::Page, names::ipAddressSens}};
// Never touched by the enable rule.
const Element kAlwaysShown[] = {{Where::Settings, names::cfgEnableSens},
                                {Where::Settings, names::cfgProtocolSens},
                                {Where::Page, names::nameSens},
                                {Where::Main, names::mainNameSens}};
// The missing-data indicators, which stay hidden through every state these tests drive.
const Element kNoData[] = {{Where::Page, names::noDataSens}, {Where::Main, names::mainNoDataSens}};

QWidget* Find(app::Station& st, const Element& e, int n)
{
    // Where selects the panel: the settings dialog, sensor n's own page, or the main panel. The
    // static_cast gives the conditional a common QWidget* type.
    const QWidget* panel = e.where == Where::Settings ? static_cast<QWidget*>(st.panels.sensconfpanel)
                           : e.where == Where::Page   ? st.SensorPage(n)
                                                      : st.panels.mainpanel;
    return Ctrl<QWidget>(panel, names::N(e.base, n));
}

// Whether the element is shown (explicitly hidden or not; the dialogs themselves are closed).
template <size_t N> QStringList Mismatches(app::Station& st, const Element (&elements)[N], int n, bool shown)
{
    QStringList wrong;
    for (const Element& e : elements)
        if (Find(st, e, n)->isHidden() == shown)
            wrong << names::N(e.base, n) + (shown ? " hidden" : " shown");
    return wrong;
}

// Sensor n's control on the settings dialog, typed as T.
template <class T = QWidget> T* Cfg(app::Station& st, const char* base, int n)
{
    return Ctrl<T>(st.panels.sensconfpanel, names::N(base, n));
}

// Sensor n's control on its own sensor page.
template <class T = QWidget> T* Page(app::Station& st, const char* base, int n)
{
    return Ctrl<T>(st.SensorPage(n), names::N(base, n));
}

// A check box changed by a click, or by an assistive tool's "Toggle" (no clicked signal then).
bool Change(QCheckBox* box, bool assistive)
{
    // The assistive path returns whether the tool found and ran a toggle action, so the caller's
    // QVERIFY fails if it did not. The click path always reports success.
    if (assistive)
        return AccessibleToggle(box);
    box->click();
    return true;
}

} // namespace

class TestSensorSettings : public QObject {
    Q_OBJECT
private slots:
    void enableShowsAndHidesExactlyItsElements_data();
    void enableShowsAndHidesExactlyItsElements();
    void commitReachesAllEightPageFields_data();
    void commitReachesAllEightPageFields();
    void nameCheck_data();
    void nameCheck();
    void loadedRefusedNameIsShownWithoutWarning();
    void fixedFlagsAndResetEnable_data();
    void fixedFlagsAndResetEnable();
    void linkSettingsAreShownAsLoaded();
    void configuredValuesStayExact_data();
    void configuredValuesStayExact();
};

void TestSensorSettings::enableShowsAndHidesExactlyItsElements_data()
{
    QTest::addColumn<int>("sensor");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<bool>("tcpFields");
    QTest::addColumn<bool>("assistive");
    // Only code 0 is RS232. The row with -1 stores int16_t(-1), whose 16 bits read as 65535
    // unsigned, and like code 2 it gets the TCP/IP fields.
    QTest::newRow("sensor 1 RS232") << 1 << 0 << false << false;
    QTest::newRow("sensor 4 TCP/IP") << 4 << 1 << true << false;
    QTest::newRow("sensor 5 code 2 acts as TCP/IP") << 5 << 2 << true << false;
    QTest::newRow("sensor 8 code 65535 acts as TCP/IP") << 8 << -1 << true << false;
    QTest::newRow("sensor 3 RS232, assistive Toggle") << 3 << 0 << false << true;
}

void TestSensorSettings::enableShowsAndHidesExactlyItsElements()
{
    QFETCH(int, sensor);
    QFETCH(int, protocol);
    QFETCH(bool, tcpFields);
    QFETCH(bool, assistive);
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    // Every sensor enabled over RS232, this one with the protocol of the row.
    for (config::SensorSettings& s : st.config.sensors)
        s.enableSensor = 1;
    // Only the tested sensor's protocol changes. The others keep the fixture's code, which the
    // loop below reads back.
    st.config.sensors[size_t(sensor - 1)].comProtocol = int16_t(protocol);
    config::InitConfigurationPanel(st);
    // Right after the build, all 19 switched elements show, the link fields match the protocol and
    // the indicators stay hidden.
    QCOMPARE(Mismatches(st, kSwitched, sensor, true), QStringList{});
    QCOMPARE(Mismatches(st, kSerial, sensor, !tcpFields), QStringList{});
    QCOMPARE(Mismatches(st, kTcp, sensor, tcpFields), QStringList{});
    QCOMPARE(Mismatches(st, kNoData, sensor, false), QStringList{});

    auto* enable = Cfg<QCheckBox>(st, names::cfgEnableSens, sensor);
    QVERIFY(Change(enable, assistive));
    QCOMPARE(st.config.sensors[size_t(sensor - 1)].enableSensor, 0);
    // Disabling hides everything switched and both protocols' link fields. Only kAlwaysShown
    // stays.
    QCOMPARE(Mismatches(st, kSwitched, sensor, false), QStringList{});
    QCOMPARE(Mismatches(st, kSerial, sensor, false), QStringList{});
    QCOMPARE(Mismatches(st, kTcp, sensor, false), QStringList{});
    QCOMPARE(Mismatches(st, kNoData, sensor, false), QStringList{});
    QCOMPARE(Mismatches(st, kAlwaysShown, sensor, true), QStringList{});
    // The captions of hidden page fields go with them.
    for (QLabel* caption : st.SensorPage(sensor)->findChildren<QLabel*>())
        if (caption->buddy() == Page(st, names::gfSens, sensor))
            QVERIFY(caption->isHidden());
    // The other sensors are untouched.
    for (int n = 1; n <= 8; ++n) {
        if (n == sensor)
            continue;
        QCOMPARE(Mismatches(st, kSwitched, n, true), QStringList{});
        // Other sensors keep their serial fields exactly while their protocol is 0.
        QCOMPARE(Mismatches(st, kSerial, n, st.config.sensors[size_t(n - 1)].comProtocol == 0),
                 QStringList{});
    }

    // A reading reported missing data while the sensor was in use; enabling it again shows
    // exactly its elements and the link fields of its protocol, but not the indicators.
    QVERIFY(Change(enable, assistive));
    // Enabling again restores the same split as the first build.
    QCOMPARE(st.config.sensors[size_t(sensor - 1)].enableSensor, 1);
    QCOMPARE(Mismatches(st, kSwitched, sensor, true), QStringList{});
    QCOMPARE(Mismatches(st, kSerial, sensor, !tcpFields), QStringList{});
    QCOMPARE(Mismatches(st, kTcp, sensor, tcpFields), QStringList{});
    QCOMPARE(Mismatches(st, kNoData, sensor, false), QStringList{});
    // No popup appeared through the whole disable and enable cycle.
    QVERIFY(f.popups.shown().isEmpty());
}

void TestSensorSettings::commitReachesAllEightPageFields_data()
{
    QTest::addColumn<bool>("tolerance");
    QTest::newRow("set value") << false;
    QTest::newRow("tolerance") << true;
}

void TestSensorSettings::commitReachesAllEightPageFields()
{
    QFETCH(bool, tolerance);
    // The lambda returns a reference, so the same loop can write whichever member the row tests.
    const char* cfgBase = tolerance ? names::cfgTolSens : names::cfgSetValueSens;
    const char* pageBase = tolerance ? names::tolSens : names::setValueSens;
    auto field = [&](config::SensorSettings& s) -> double& { return tolerance ? s.sensTol : s.sensSetValue; };

    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    // Sensor 3's value is fixed in the settings; the others' may be typed on the pages.
    for (int n = 1; n <= 8; ++n) {
        config::SensorSettings& s = st.config.sensors[size_t(n - 1)];
        s.enableSensor = 1;
        // Only sensor 3 is fixed. Each sensor gets 10·n, so sensor 2 starts at 20 and sensor 8 at
        // 80.
        s.enableFixedSetValue = s.enableFixedTol = n == 3 ? 1 : 0;
        field(s) = 10.0 * n;
    }
    config::InitConfigurationPanel(st);
    for (int n = 1; n <= 8; ++n) {
        auto* page = Page<QDoubleSpinBox>(st, pageBase, n);
        QCOMPARE(page->value(), 10.0 * n);
        // Sensor 3's page field is read-only while fixed, so the typing is skipped there.
        if (n == 3)
            continue;
        page->selectAll();
        QTest::keyClicks(page, "-1.5");
        QTest::keyClick(page, Qt::Key_Return);
        // Page fields accept a negative value typed by keys.
        QCOMPARE(page->value(), -1.5);
    }

    Enter(Cfg<QDoubleSpinBox>(st, cfgBase, 3), 33.25);
    // Entering 33.25 in sensor 3's settings field commits it to the model.
    QCOMPARE(field(st.config.sensors[2]), 33.25);
    // The commit rewrites all eight page fields from the settings. The -1.5 typed on seven pages
    // gives way to 10·n, for example 20 on page 2, and page 3 shows 33.25.
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(Page<QDoubleSpinBox>(st, pageBase, n)->value(), n == 3 ? 33.25 : 10.0 * n);
}

void TestSensorSettings::nameCheck_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept"); // what the settings keep
    QTest::addColumn<bool>("warned");

    // Ten refused signs. Each row expects the settings to keep the typed name and a warning to
    // appear.
    const QString signs = QStringLiteral("\\/:.*?\"<>|");
    // Each row is named after its sign, written as a one-byte character.
    for (QChar c : signs)
        QTest::addRow("sign %c", char(c.unicode()))
            << QStringLiteral("Gauge%1A").arg(c) << QStringLiteral("Gauge%1A").arg(c) << true;
    // Tab and DEL, code 127, are warned like the signs.
    QTest::newRow("tab") << "Gauge\tA"
                         << "Gauge\tA" << true;
    QTest::newRow("DEL") << QStringLiteral("Gauge") + QChar(127) << QStringLiteral("Gauge") + QChar(127)
                         << true;
    QTest::newRow("plain") << "Left gauge #2"
                           << "Left gauge #2" << false;
    // An ASCII name is cut to 99 bytes, so 120 characters keep 99.
    QTest::newRow("cut to 99 bytes") << QString(120, 'n') << QString(99, 'n') << false;
    // 98 bytes plus the two-byte ü make 100 bytes. Keeping ü would pass 99, so all of it is
    // dropped, leaving 98 characters.
    QTest::newRow("cut before a two-byte character")
        << QString(98, 'n') + QString::fromUtf8("\xC3\xBC") << QString(98, 'n') << false;
}

void TestSensorSettings::nameCheck()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(bool, warned);
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    // Index 6 is sensor 7, enabled so that its name fields are shown.
    st.config.sensors[6].enableSensor = 1;
    config::InitConfigurationPanel(st);
    auto* pageName = Page<QLineEdit>(st, names::nameSens, 7);
    auto* mainName = Ctrl<QLineEdit>(st.panels.mainpanel, names::N(names::mainNameSens, 7));
    QCOMPARE(pageName->text(), QStringLiteral("Sensor 7"));

    auto* field = Cfg<QLineEdit>(st, names::cfgNameSens, 7);
    // Type enters the text into the settings field.
    Type(field, typed);
    QCOMPARE(st.config.sensors[6].sensorName, kept);
    QCOMPARE(field->text(), kept);
    // After a warning, the page and main panel keep the previous name while the settings keep the
    // typed one.
    const QString shown = warned ? QStringLiteral("Sensor 7") : kept;
    QCOMPARE(pageName->text(), shown);
    QCOMPARE(mainName->text(), shown);
    const QStringList expected =
        warned ? QStringList{QStringLiteral("ATTENTION!|Don't use the signs / \\ : . * ? \" < > |")}
               : QStringList{};
    QCOMPARE(f.popups.messages(), expected);

    // The warning's box takes the focus and the field loses it later: no second warning.
    emit field->editingFinished();
    // The message list still holds only what the first commit produced.
    QCOMPARE(f.popups.messages(), expected);
}

void TestSensorSettings::loadedRefusedNameIsShownWithoutWarning()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    st.config.sensors[1].sensorName = QStringLiteral("Line.2");
    config::InitConfigurationPanel(st);
    // A loaded name with a refused sign is shown on both the page and the settings field. The
    // check runs only on typed names, so nothing pops up.
    QCOMPARE(Page<QLineEdit>(st, names::nameSens, 2)->text(), QStringLiteral("Line.2"));
    QCOMPARE(Cfg<QLineEdit>(st, names::cfgNameSens, 2)->text(), QStringLiteral("Line.2"));
    QVERIFY(f.popups.shown().isEmpty());
}

void TestSensorSettings::fixedFlagsAndResetEnable_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("settingsField"); // dimmed while not fixed
    QTest::addColumn<QString>("pageField");     // read-only while fixed
    QTest::addColumn<bool>("assistive");
    // Each of the three flags is driven twice: by a click and by an assistive Toggle.
    for (bool assistive : {false, true}) {
        const char* how = assistive ? ", assistive Toggle" : "";
        QTest::addRow("set value%s", how)
            << names::cfgFixSetValueSens << names::cfgSetValueSens << names::setValueSens << assistive;
        QTest::addRow("tolerance%s", how)
            << names::cfgFixTolSens << names::cfgTolSens << names::tolSens << assistive;
        // The reset flag has no value fields. Empty strings send the test down the reset-button
        // branch instead.
        QTest::addRow("reset%s", how) << names::cfgEnaResetSens << QString() << QString() << assistive;
    }
}

void TestSensorSettings::fixedFlagsAndResetEnable()
{
    QFETCH(QString, box);
    QFETCH(QString, settingsField);
    QFETCH(QString, pageField);
    QFETCH(bool, assistive);
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    const int n = 6;
    st.config.sensors[n - 1].enableSensor = 1;
    config::InitConfigurationPanel(st);
    const config::SensorSettings& s = st.config.sensors[n - 1];
    // Picks the model flag that the row's box commits. It reads through the reference, so each
    // call sees the latest commit.
    auto flag = [&] {
        return box == names::cfgFixSetValueSens ? s.enableFixedSetValue
               : box == names::cfgFixTolSens    ? s.enableFixedTol
                                                : s.enableReset;
    };
    auto* reset = Page<QPushButton>(st, names::resetSens, n);

    // The flags start clear, so the first change turns the flag on and the second turns it off.
    for (bool on : {true, false}) {
        QVERIFY(Change(Ctrl<QCheckBox>(st.panels.sensconfpanel, box + QString::number(n)), assistive));
        QCOMPARE(flag(), on ? 1 : 0);
        if (settingsField.isEmpty()) {
            // The page's reset button is enabled exactly while reset is enabled in the settings.
            QCOMPARE(reset->isEnabled(), on);
            continue;
        }
        auto* page = Ctrl<QDoubleSpinBox>(st.SensorPage(n), pageField + QString::number(n));
        // While fixed, the page field is read-only and the settings field is enabled. While not
        // fixed, it is the other way round.
        QCOMPARE(page->isReadOnly(), on);
        QCOMPARE(Ctrl<QWidget>(st.panels.sensconfpanel, settingsField + QString::number(n))->isEnabled(), on);
        // Read-only means the operator's keys change nothing.
        const double before = page->value();
        page->selectAll();
        QTest::keyClicks(page, "7");
        QTest::keyClick(page, Qt::Key_Return);
        // Typing 7 and Return leaves the value unchanged exactly while the page field is
        // read-only.
        QCOMPARE(page->value() == before, on);
        // The value is restored so the next pass starts from the same number.
        page->setValue(before);
    }
}

void TestSensorSettings::linkSettingsAreShownAsLoaded()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    config::SensorSettings& s2 = st.config.sensors[1];
    s2.enableSensor = 1;
    s2.comPort = 7;
    s2.baudRate = 9; // not a code the dialog offers: opens at 19200, and the settings keep it
    config::SensorSettings& s3 = st.config.sensors[2];
    s3.enableSensor = 1;
    // Protocol code 2 is not 0, so sensor 3 shows TCP/IP fields. The port string keeps a letter
    // that the display must show as stored.
    s3.comProtocol = 2;
    s3.ipAddress = QStringLiteral("127.0.0.1");
    s3.portNumber = QStringLiteral("10001x");
    // A full copy of the model, used to check that building the panels writes nothing back.
    const config::ConfigModel before = st.config;
    config::InitConfigurationPanel(st);

    QCOMPARE(Cfg<QLineEdit>(st, names::cfgProtocolSens, 2)->text(), QStringLiteral("RS232"));
    QCOMPARE(Cfg<QLineEdit>(st, names::cfgComPortSens, 2)->text(), QStringLiteral("COM7"));
    // An unknown baud code shows the rate the dialog opens at, with the raw code in brackets.
    QCOMPARE(Cfg<QLineEdit>(st, names::cfgBaudRateSens, 2)->text(), QStringLiteral("19200 (9)"));
    // The settings dialog shows COM7, while the page shows only the number 7.
    QCOMPARE(Page<QLineEdit>(st, names::comPortSens, 2)->text(), QStringLiteral("7"));
    // Protocol code 2 shows as TCP/IP with the raw code in brackets.
    QCOMPARE(Cfg<QLineEdit>(st, names::cfgProtocolSens, 3)->text(), QStringLiteral("TCP/IP (2)"));
    QCOMPARE(Cfg<QLineEdit>(st, names::cfgIpAddressSens, 3)->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(Cfg<QLineEdit>(st, names::cfgPortNumberSens, 3)->text(), QStringLiteral("10001x"));
    QCOMPARE(Page<QLineEdit>(st, names::ipAddressSens, 3)->text(), QStringLiteral("127.0.0.1"));
    // Showing the raw codes does not rewrite them; the model keeps 9 and 2.
    QCOMPARE(st.config.sensors[1].baudRate, before.sensors[1].baudRate);
    QCOMPARE(st.config.sensors[2].comProtocol, before.sensors[2].comProtocol);
}

void TestSensorSettings::configuredValuesStayExact_data()
{
    QTest::addColumn<QByteArray>("setText"); // as the configuration file holds them (%.16g)
    QTest::addColumn<QByteArray>("tolText");
    QTest::addColumn<double>("setValue");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("tolerance 0.0004") << QByteArray("10") << QByteArray("0.0004") << 10.0 << 0.0004;
    QTest::newRow("set value 12.345678901, tolerance 1e-9")
        << QByteArray("12.345678901") << QByteArray("1e-09") << 12.345678901 << 1e-9;
    // Large magnitudes check that the file text keeps all digits, with no exponent form where the
    // saved file has none.
    QTest::newRow("set value 2e6") << QByteArray("2000000") << QByteArray("0.5") << 2e6 << 0.5;
    QTest::newRow("set value -3.5e7")
        << QByteArray("-35000000") << QByteArray("12.345678901") << -3.5e7 << 12.345678901;
}

// Set value and tolerance keep exactly what the configuration gave: on the sensor page (which the
// evaluation reads), through commits in the settings dialog, and into the next saved file; the
// fields show digits that read back to the same values.
void TestSensorSettings::configuredValuesStayExact()
{
    QFETCH(QByteArray, setText);
    QFETCH(QByteArray, tolText);
    QFETCH(double, setValue);
    QFETCH(double, tolerance);
    auto exact = [](double v) { return QString::number(v, 'g', 17); }; // QCOMPARE on doubles is fuzzy
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    // The files go in the fixture's directory.
    const QString path = f.Path("exact.cfg");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A minimal file with CRLF lines: sensor 2 is enabled with both values fixed, and the
        // row's texts are used verbatim.
        file.write(
            "[Sensor 2]\r\nSensor Enable = 1\r\nEnable Fixed Setvalue = 1\r\nEnable Fixed Tolerance = 1\r\n"
            "Sensor Setvalue = " +
            setText + "\r\nSensor Tolerance = " + tolText + "\r\n");
    }
    config::LoadConfigurationFile(path, st.config);
    config::InitConfigurationPanel(st);
    const config::SensorSettings& s = st.config.sensors[1];
    // Comparing 17 significant digits makes two doubles match only when they are the same value.
    QCOMPARE(exact(s.sensSetValue), exact(setValue));
    QCOMPARE(exact(s.sensTol), exact(tolerance));

    auto* pageSet = Page<QDoubleSpinBox>(st, names::setValueSens, 2);
    auto* pageTol = Page<QDoubleSpinBox>(st, names::tolSens, 2);
    QCOMPARE(exact(pageSet->value()), exact(setValue));
    QCOMPARE(exact(pageTol->value()), exact(tolerance));
    // Each page field's text must parse back to the same value under the C locale.
    QCOMPARE(exact(QLocale::c().toDouble(pageSet->text())), exact(setValue));
    QCOMPARE(exact(QLocale::c().toDouble(pageTol->text())), exact(tolerance));

    // Commits in the settings dialog (Enter, leaving the field) write back what they show.
    app::InstallPopup(st.panels.sensconfpanel);
    // A widget's hasFocus is true only while its window is active, so the settings dialog is made
    // active offscreen for the focus checks.
    QApplication::setActiveWindow(st.panels.sensconfpanel);
    // Each field goes through both commit paths: Return first, then focus moving away.
    for (const char* base : {names::cfgSetValueSens, names::cfgTolSens}) {
        auto* field = Cfg<QDoubleSpinBox>(st, base, 2);
        field->setFocus();
        QVERIFY(field->hasFocus());
        QTest::keyClick(field, Qt::Key_Return);
        Cfg(st, names::cfgNameSens, 2)->setFocus(); // leaving the field
        QVERIFY(!field->hasFocus());
    }
    // Neither commit changed the values, and the page still shows the exact tolerance.
    QCOMPARE(exact(s.sensSetValue), exact(setValue));
    QCOMPARE(exact(s.sensTol), exact(tolerance));
    QCOMPARE(exact(pageTol->value()), exact(tolerance));

    // The evaluation judges against the exact band.
    st.proto.reading.dataGfDouble = setValue + tolerance;
    recording::SetDataSensor(st, 2);
    const recording::Evaluation& e = st.display->LastEvaluation(2);
    // The lower limit stops at 0. For the set value -3.5e7, the lower limit becomes 0 while the
    // upper limit stays negative.
    const double lower = std::max(0.0, setValue - tolerance);
    QCOMPARE(exact(e.upper), exact(setValue + tolerance));
    QCOMPARE(exact(e.lower), exact(lower));
    // With the reading at the upper edge, it is in tolerance exactly when the band is not empty.
    // The band 9.9996 to 10.0004 passes, while the -3.5e7 row, with its lower limit of 0 above the
    // negative upper limit, fails.
    QCOMPARE(e.gfInTolerance, lower <= setValue + tolerance);

    const QString copy = f.Path("copy.cfg");
    // Saving returns 0. The saved file must contain the same value lines as the file that was
    // loaded.
    QCOMPARE(config::SaveConfigurationFile(st.config, copy), 0);
    QFile saved(copy);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().contains("Sensor Setvalue = " + setText + "\r\nSensor Tolerance = " + tolText +
                                     "\r\n"));
}

// Supplies main for this test class; the moc include builds its Q_OBJECT code.
QTEST_MAIN(TestSensorSettings)
#include "tst_sensorsettings.moc"
