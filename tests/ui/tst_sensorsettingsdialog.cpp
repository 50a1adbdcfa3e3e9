// The sensor settings dialog with the sensor pages and the main window: which elements each
// sensor's enable flag shows and hides, the link fields by protocol, set values and tolerances
// reaching the sensor pages, the name check, the fixed flags and the reset enable, and check boxes
// switched through assistive technology.
#include "Drive.h"
#include "SettingsRig.h"
#include "core/ConfigFile.h"
#include "ui/ExactDoubleSpinBox.h"
#include "ui/StripChart.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <functional>

using namespace drive;

namespace {

// closeShowsReminderWhileShown compares the recorded popup messages against this whole string,
// title part and bar included, so any change to the text must match it character for character.
const QString kReminder = QStringLiteral(
    "INFO!|Configuration datas have been recognised. \nDo not forget to save the configurations to file.");

// A sensor's element, by where it lies and what it is.
struct Element {
    // Label for the element in mismatch reports, e.g. "sensor 4 page GF hidden".
    const char* what;
    // Looks the widget up from the rig and a zero-based sensor index on each call, so every check
    // reads the widget as it is now.
    std::function<QWidget*(SettingsRig&, int)> find;
};

// The settings dialog row of zero-based sensor i; the page and main window lookups go through the
// rig directly.
const ui::SensorSettingsRow& Row(SettingsRig& r, int i)
{
    return r.sensors->row(i);
}

// Elements that follow the enable flag whatever the protocol: every one must be shown while the
// sensor is enabled and hidden while it is disabled.
const std::vector<Element> kSwitched = {
    {"settings name", [](SettingsRig& r, int i) { return Row(r, i).name; }},
    {"settings set value", [](SettingsRig& r, int i) { return Row(r, i).setValue; }},
    {"settings tolerance", [](SettingsRig& r, int i) { return Row(r, i).tolerance; }},
    {"settings fixed set value", [](SettingsRig& r, int i) { return Row(r, i).fixedSetValue; }},
    {"settings fixed tolerance", [](SettingsRig& r, int i) { return Row(r, i).fixedTolerance; }},
    {"settings reset enable", [](SettingsRig& r, int i) { return Row(r, i).resetEnable; }},
    {"settings connection", [](SettingsRig& r, int i) { return Row(r, i).connection; }},
    {"page chart", [](SettingsRig& r, int i) { return r.Block(i).chart; }},
    {"page set value", [](SettingsRig& r, int i) { return r.Block(i).setValue; }},
    {"page tolerance", [](SettingsRig& r, int i) { return r.Block(i).tolerance; }},
    {"page reset", [](SettingsRig& r, int i) { return r.Block(i).reset; }},
    {"page GF", [](SettingsRig& r, int i) { return r.Block(i).gf; }},
    {"page PP", [](SettingsRig& r, int i) { return r.Block(i).pp; }},
    {"page mean", [](SettingsRig& r, int i) { return r.Block(i).mean; }},
    {"page SD", [](SettingsRig& r, int i) { return r.Block(i).standardDeviation; }},
    {"page out of tolerance", [](SettingsRig& r, int i) { return r.Block(i).outOfTolerance; }},
    {"page Cp", [](SettingsRig& r, int i) { return r.Block(i).cp; }},
    {"page Cpk", [](SettingsRig& r, int i) { return r.Block(i).cpk; }},
    {"page status", [](SettingsRig& r, int i) { return r.Block(i).status; }},
    {"main GF", [](SettingsRig& r, int i) { return r.main->overview(i).gf; }},
    {"main VECTOR", [](SettingsRig& r, int i) { return r.main->overview(i).vector; }},
};
// Serial link fields: expected shown only for an enabled sensor whose protocol code is 0.
const std::vector<Element> kSerial = {
    {"settings COM port", [](SettingsRig& r, int i) { return Row(r, i).comPort; }},
    {"settings baud rate", [](SettingsRig& r, int i) { return Row(r, i).baudRate; }},
    {"page COM port", [](SettingsRig& r, int i) { return r.Block(i).comPort; }},
};
// TCP/IP link fields: expected shown for an enabled sensor with any non-zero protocol code, as the
// data rows with codes 1, 2 and -1 require.
const std::vector<Element> kTcp = {
    {"settings IP address", [](SettingsRig& r, int i) { return Row(r, i).ipAddress; }},
    {"settings port number", [](SettingsRig& r, int i) { return Row(r, i).portNumber; }},
    {"page IP address", [](SettingsRig& r, int i) { return r.Block(i).ipAddress; }},
};
// Never touched by the enable rule.
const std::vector<Element> kAlwaysShown = {
    {"settings enable", [](SettingsRig& r, int i) { return Row(r, i).enable; }},
    {"settings protocol", [](SettingsRig& r, int i) { return Row(r, i).protocol; }},
    {"page name", [](SettingsRig& r, int i) { return r.Block(i).name; }},
    {"main name", [](SettingsRig& r, int i) { return r.main->overview(i).name; }},
};
// The no-data indicators follow neither list: hidden after Init, shown once a reading reports
// missing data, hidden again when the sensor is disabled.
const std::vector<Element> kNoData = {
    {"page no data", [](SettingsRig& r, int i) { return r.Block(i).noData; }},
    {"main no data", [](SettingsRig& r, int i) { return r.main->overview(i).noData; }},
};

// The elements whose shown state (explicitly hidden or not; the dialogs themselves are closed)
// differs from `shown`.
QStringList Mismatches(SettingsRig& r, const std::vector<Element>& elements, int i, bool shown)
{
    // One readable line per wrong element, so a failing comparison against an empty list prints
    // exactly which elements are off, e.g. "sensor 5 page Cp shown" when shown is false.
    QStringList wrong;
    // isHidden() equal to shown means the element is in the wrong state: hidden when it should
    // show, or not hidden when it should not.
    for (const Element& e : elements)
        if (e.find(r, i)->isHidden() == shown)
            wrong << QStringLiteral("sensor %1 %2 %3").arg(i + 1).arg(e.what).arg(shown ? "hidden" : "shown");
    return wrong;
}

} // namespace

// Each slot with a _data partner runs once per row that partner adds; the others run once.
class TestSensorSettingsDialog : public QObject {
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
    void valuesAreKeptExactly_data();
    void valuesAreKeptExactly();
    void accessibleToggleCommits_data();
    void accessibleToggleCommits();
    void closeShowsReminderWhileShown_data();
    void closeShowsReminderWhileShown();
};

void TestSensorSettingsDialog::enableShowsAndHidesExactlyItsElements_data()
{
    // The sensor number counts from 1, as the row names do.
    QTest::addColumn<int>("sensor");
    QTest::addColumn<int>("protocol");
    QTest::addColumn<bool>("tcpFields");
    QTest::newRow("sensor 1 RS232") << 1 << 0 << false;
    QTest::newRow("sensor 4 TCP/IP") << 4 << 1 << true;
    QTest::newRow("sensor 5 code 2 acts as TCP/IP") << 5 << 2 << true;
    // Stored into an int16_t as -1; the row name calls it 65535, the same bits read unsigned.
    QTest::newRow("sensor 8 code 65535 acts as TCP/IP") << 8 << -1 << true;
}

void TestSensorSettingsDialog::enableShowsAndHidesExactlyItsElements()
{
    QFETCH(int, sensor);
    QFETCH(int, protocol);
    QFETCH(bool, tcpFields);
    SettingsRig r;
    // Every test that edits the model does so after Start and before Init, so Init builds the
    // widgets from the edited settings.
    QVERIFY(r.Start());
    // Sensor 8 becomes index 7, the index every lookup below takes.
    const int i = sensor - 1;
    // Every sensor enabled over RS232, this one with the protocol of the row.
    for (config::SensorSettings& s : r.model.sensors)
        s.enableSensor = 1;
    r.model.sensors[size_t(i)].comProtocol = int16_t(protocol);
    r.Init();
    // With the sensor enabled all switched elements show, and exactly one of the two link field
    // sets, chosen by tcpFields.
    QCOMPARE(Mismatches(r, kSwitched, i, true), QStringList{});
    QCOMPARE(Mismatches(r, kSerial, i, !tcpFields), QStringList{});
    QCOMPARE(Mismatches(r, kTcp, i, tcpFields), QStringList{});
    // No reading has reported missing data yet, so both indicators start hidden.
    QCOMPARE(Mismatches(r, kNoData, i, false), QStringList{});

    // A reading reports missing data while the sensor is in use; disabling it hides the indicators.
    r.displays->setNoData(i, true);
    // A no-data report on an enabled sensor shows the page and main window indicators.
    QCOMPARE(Mismatches(r, kNoData, i, true), QStringList{});
    QCheckBox* enable = Row(r, i).enable;
    // click() emits clicked(); the accessible toggle, which does not, is covered in
    // accessibleToggleCommits.
    enable->click();
    // The click writes the flag into the model at once, with no separate commit step.
    QCOMPARE(r.model.sensors[size_t(i)].enableSensor, 0);
    // Disabling hides every switched element and both link field sets regardless of protocol, and
    // the indicators even though missing data was reported.
    QCOMPARE(Mismatches(r, kSwitched, i, false), QStringList{});
    QCOMPARE(Mismatches(r, kSerial, i, false), QStringList{});
    QCOMPARE(Mismatches(r, kTcp, i, false), QStringList{});
    QCOMPARE(Mismatches(r, kNoData, i, false), QStringList{});
    // Enable, protocol and both name fields stay visible, so the sensor can be switched on again
    // and still be recognised.
    QCOMPARE(Mismatches(r, kAlwaysShown, i, true), QStringList{});
    // The captions of hidden page fields go with them.
    int captions = 0;
    // Finds every label in the page whose buddy is the GF field; exactly one such caption is
    // expected, and it must be hidden with its field.
    for (QLabel* caption : r.Page(i).widget()->findChildren<QLabel*>())
        if (caption->buddy() == r.Block(i).gf) {
            QVERIFY(caption->isHidden());
            ++captions;
        }
    QCOMPARE(captions, 1);
    // The other sensors are untouched.
    for (int n = 0; n < 8; ++n) {
        if (n == i)
            continue;
        QCOMPARE(Mismatches(r, kSwitched, n, true), QStringList{});
        // The serial fields of each other sensor are expected shown exactly when its protocol code
        // is 0.
        QCOMPARE(Mismatches(r, kSerial, n, r.model.sensors[size_t(n)].comProtocol == 0), QStringList{});
    }

    // Enabling it again shows exactly its elements and the link fields of its protocol, but not
    // the indicators.
    enable->click();
    // Re-enabling writes 1 back into the model.
    QCOMPARE(r.model.sensors[size_t(i)].enableSensor, 1);
    QCOMPARE(Mismatches(r, kSwitched, i, true), QStringList{});
    QCOMPARE(Mismatches(r, kSerial, i, !tcpFields), QStringList{});
    QCOMPARE(Mismatches(r, kTcp, i, tcpFields), QStringList{});
    // The no-data report made before disabling is not restored: the indicators stay hidden until a
    // new report.
    QCOMPARE(Mismatches(r, kNoData, i, false), QStringList{});
    // Switching a sensor off and on raises no popup.
    QVERIFY(r.popups.shown().isEmpty());
}

void TestSensorSettingsDialog::commitReachesAllEightPageFields_data()
{
    QTest::addColumn<bool>("tolerance");
    // false runs over set values, true over tolerances; the four lambdas below pick the matching
    // value in the model, page box, settings row box and displayed band.
    QTest::newRow("set value") << false;
    QTest::newRow("tolerance") << true;
}

void TestSensorSettingsDialog::commitReachesAllEightPageFields()
{
    QFETCH(bool, tolerance);
    // Returns a reference so the setup loop can write into the model through it.
    auto field = [&](config::SensorSettings& s) -> double& { return tolerance ? s.sensTol : s.sensSetValue; };
    auto page = [&](SettingsRig& r, int i) { return tolerance ? r.Block(i).tolerance : r.Block(i).setValue; };
    auto settings = [&](SettingsRig& r, int i) {
        return tolerance ? Row(r, i).tolerance : Row(r, i).setValue;
    };
    auto band = [&](SettingsRig& r, int i) {
        // band() is read by value on each call, so every comparison sees the band as it is at that
        // moment.
        const ui::Band b = r.displays->band(i);
        return tolerance ? b.tolerance : b.setValue;
    };

    SettingsRig r;
    QVERIFY(r.Start());
    // Sensor 3's value is fixed in the settings; the others' may be typed on the pages.
    for (int i = 0; i < 8; ++i) {
        config::SensorSettings& s = r.model.sensors[size_t(i)];
        s.enableSensor = 1;
        // Only index 2, sensor 3, gets both fixed flags, making its page boxes read-only; the
        // typing loop skips it.
        s.enableFixedSetValue = s.enableFixedTol = i == 2 ? 1 : 0;
        // Distinct values 10, 20 … 80 catch a value that reaches the wrong sensor.
        field(s) = 10.0 * (i + 1);
    }
    r.Init();
    // The spy starts after Init, so only the page edits below are counted.
    QSignalSpy bands(r.displays, &ui::SensorDisplays::bandChanged);
    for (int i = 0; i < 8; ++i) {
        ui::ExactDoubleSpinBox* box = page(r, i);
        QCOMPARE(box->value(), 10.0 * (i + 1));
        QCOMPARE(band(r, i), 10.0 * (i + 1));
        if (i == 2)
            continue;
        box->selectAll();
        // selectAll first, so the typed text replaces the whole value instead of being inserted
        // into it.
        QTest::keyClicks(box, "-1.5");
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->value(), -1.5);
        // What the operator typed on the page is what the sensor is judged against; the
        // configured value stays.
        QCOMPARE(band(r, i), -1.5);
        // A page edit moves the band but leaves the configured value in the model untouched.
        QCOMPARE(field(r.model.sensors[size_t(i)]), 10.0 * (i + 1));
    }
    // One bandChanged per edited page: eight sensors minus the fixed sensor 3 gives 7.
    QCOMPARE(bands.count(), 7);
    // The last page edited is index 7, and the signal's first argument carries that index.
    QCOMPARE(bands.constLast().at(0).toInt(), 7);

    // A commit in sensor 3's settings row writes 33.25 into the model.
    Enter(settings(r, 2), 33.25);
    QCOMPARE(field(r.model.sensors[2]), 33.25);
    // After that commit every page and band match the model again: the -1.5 typed on the other
    // pages gives way to their configured 10 × (i + 1).
    for (int i = 0; i < 8; ++i) {
        const double expected = i == 2 ? 33.25 : 10.0 * (i + 1);
        QCOMPARE(page(r, i)->value(), expected);
        QCOMPARE(band(r, i), expected);
    }
}

void TestSensorSettingsDialog::nameCheck_data()
{
    QTest::addColumn<QString>("typed");
    // typed goes into the settings name field; warned says whether the warning popup must appear.
    QTest::addColumn<QString>("kept"); // what the settings keep
    QTest::addColumn<bool>("warned");

    // Ten refused signs, each getting its own row; backslash and quote are escaped in the literal.
    const QString signs = QStringLiteral("\\/:.*?\"<>|");
    for (QChar c : signs)
        QTest::addRow("sign %c", char(c.unicode()))
            << QStringLiteral("Gauge%1A").arg(c) << QStringLiteral("Gauge%1A").arg(c) << true;
    QTest::newRow("tab") << "Gauge\tA"
                         << "Gauge\tA" << true;
    // The DEL control character triggers the same warning as the signs.
    QTest::newRow("DEL") << QStringLiteral("Gauge") + QChar(127) << QStringLiteral("Gauge") + QChar(127)
                         << true;
    QTest::newRow("plain") << "Left gauge #2"
                           << "Left gauge #2" << false;
    // 120 one-byte characters are cut to the 99-byte limit.
    QTest::newRow("cut to 99 bytes") << QString(120, 'n') << QString(99, 'n') << false;
    // 98 one-byte characters plus one two-byte character would make 100 bytes, so the whole
    // character is dropped rather than split, leaving 98.
    QTest::newRow("cut before a two-byte character")
        << QString(98, 'n') + QString::fromUtf8("\xC3\xBC") << QString(98, 'n') << false;
}

void TestSensorSettingsDialog::nameCheck()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(bool, warned);
    SettingsRig r;
    QVERIFY(r.Start());
    r.model.sensors[6].enableSensor = 1;
    r.Init();
    // Index 6 is sensor 7; its page starts with the default name checked just below.
    QLineEdit* pageName = r.Block(6).name;
    QLineEdit* mainName = r.main->overview(6).name;
    QCOMPARE(pageName->text(), QStringLiteral("Sensor 7"));

    QLineEdit* field = Row(r, 6).name;
    Type(field, typed);
    QCOMPARE(r.model.sensors[6].sensorName, kept);
    QCOMPARE(field->text(), kept);
    // After a warning the page and main window keep "Sensor 7"; otherwise both show what was kept.
    const QString shown = warned ? QStringLiteral("Sensor 7") : kept;
    QCOMPARE(pageName->text(), shown);
    QCOMPARE(mainName->text(), shown);
    const QStringList expected =
        warned ? QStringList{QStringLiteral("ATTENTION!|Don't use the signs / \\ : . * ? \" < > |")}
               : QStringList{};
    QCOMPARE(r.popups.messages(), expected);

    // The warning's box takes the focus and the field loses it later: no second warning.
    emit field->editingFinished();
    QCOMPARE(r.popups.messages(), expected);
}

void TestSensorSettingsDialog::loadedRefusedNameIsShownWithoutWarning()
{
    SettingsRig r;
    QVERIFY(r.Start());
    // A refused sign loaded from the configuration is shown as it stands on the page and in the
    // row with no popup: the check applies to typed names only.
    r.model.sensors[1].sensorName = QStringLiteral("Line.2");
    r.Init();
    QCOMPARE(r.Block(1).name->text(), QStringLiteral("Line.2"));
    QCOMPARE(Row(r, 1).name->text(), QStringLiteral("Line.2"));
    QVERIFY(r.popups.shown().isEmpty());
}

void TestSensorSettingsDialog::fixedFlagsAndResetEnable_data()
{
    QTest::addColumn<int>("which"); // 0 set value, 1 tolerance, 2 reset
    QTest::newRow("set value") << 0;
    QTest::newRow("tolerance") << 1;
    QTest::newRow("reset") << 2;
}

void TestSensorSettingsDialog::fixedFlagsAndResetEnable()
{
    QFETCH(int, which);
    SettingsRig r;
    QVERIFY(r.Start());
    // Index 5 is sensor 6; its fixed and reset flags start unset.
    const int i = 5;
    r.model.sensors[size_t(i)].enableSensor = 1;
    r.Init();
    const config::SensorSettings& s = r.model.sensors[size_t(i)];
    // Reads the chosen flag afresh through the const reference on each call.
    auto flag = [&] {
        return which == 0 ? s.enableFixedSetValue : which == 1 ? s.enableFixedTol : s.enableReset;
    };
    QCheckBox* box = which == 0   ? Row(r, i).fixedSetValue
                     : which == 1 ? Row(r, i).fixedTolerance
                                  : Row(r, i).resetEnable;
    QPushButton* reset = r.Block(i).reset;

    // The first click sets the flag, the second clears it, so both directions are checked in that
    // order.
    for (bool on : {true, false}) {
        box->click();
        QCOMPARE(flag(), on ? 1 : 0);
        if (which == 2) {
            // The reset enable flag only decides whether the page's reset button can be pressed.
            QCOMPARE(reset->isEnabled(), on);
            continue;
        }
        ui::ExactDoubleSpinBox* page = which == 0 ? r.Block(i).setValue : r.Block(i).tolerance;
        ui::ExactDoubleSpinBox* settings = which == 0 ? Row(r, i).setValue : Row(r, i).tolerance;
        // A fixed value makes the page box read-only and enables the settings box; unfixed it is
        // the other way round.
        QCOMPARE(page->isReadOnly(), on);
        QCOMPARE(settings->isEnabled(), on);
        // Read-only means the operator's keys change nothing.
        const double before = page->value();
        page->selectAll();
        QTest::keyClicks(page, "7");
        QTest::keyClick(page, Qt::Key_Return);
        // The value stays the same after typing 7 exactly when the page box is read-only.
        QCOMPARE(page->value() == before, on);
        // Restores the value so the next pass starts from the same number.
        page->setValue(before);
    }
}

void TestSensorSettingsDialog::linkSettingsAreShownAsLoaded()
{
    SettingsRig r;
    QVERIFY(r.Start());
    config::SensorSettings& s2 = r.model.sensors[1];
    s2.enableSensor = 1;
    s2.comPort = 7;
    s2.baudRate = 9; // not a code the dialog offers: opens at 19200, and the settings keep it
    config::SensorSettings& s3 = r.model.sensors[2];
    s3.enableSensor = 1;
    s3.comProtocol = 2;
    s3.ipAddress = QStringLiteral("127.0.0.1");
    // A port number that is not all digits is held as text and shown as it stands.
    s3.portNumber = QStringLiteral("10001x");
    // A copy of the model, so the final checks show that Init changed neither stored code.
    const config::ConfigModel before = r.model;
    r.Init();

    QCOMPARE(Row(r, 1).protocol->text(), QStringLiteral("RS232"));
    QCOMPARE(Row(r, 1).comPort->text(), QStringLiteral("COM7"));
    // The rate the dialog opens with, then the unrecognised code in parentheses.
    QCOMPARE(Row(r, 1).baudRate->text(), QStringLiteral("19200 (9)"));
    // The page shows the bare port number, without the COM prefix the settings row adds.
    QCOMPARE(r.Block(1).comPort->text(), QStringLiteral("7"));
    // Code 2 is treated as TCP/IP, with its raw code in parentheses.
    QCOMPARE(Row(r, 2).protocol->text(), QStringLiteral("TCP/IP (2)"));
    QCOMPARE(Row(r, 2).ipAddress->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(Row(r, 2).portNumber->text(), QStringLiteral("10001x"));
    QCOMPARE(r.Block(2).ipAddress->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(r.model.sensors[1].baudRate, before.sensors[1].baudRate);
    QCOMPARE(r.model.sensors[2].comProtocol, before.sensors[2].comProtocol);
}

void TestSensorSettingsDialog::valuesAreKeptExactly_data()
{
    QTest::addColumn<double>("value");
    // value goes into the model, shown is the text every field must display, stored is the text
    // the configuration file must hold.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("stored"); // as the configuration file holds it
    QTest::newRow("0.0004") << 0.0004 << "0.0004" << QByteArray("0.0004");
    // Shown and written with a two-digit exponent.
    QTest::newRow("1e-9") << 1e-9 << "1e-09" << QByteArray("1e-09");
    QTest::newRow("2e6") << 2e6 << "2000000" << QByteArray("2000000");
    QTest::newRow("-3.5e7") << -3.5e7 << "-35000000" << QByteArray("-35000000");
    QTest::newRow("12.345678901") << 12.345678901 << "12.345678901" << QByteArray("12.345678901");
}

// A set value or tolerance is kept as it was loaded or typed: shown with the digits that tell it
// apart, judged against as it is, written back as it is, and never rounded by leaving a field.
void TestSensorSettingsDialog::valuesAreKeptExactly()
{
    QFETCH(double, value);
    QFETCH(QString, shown);
    QFETCH(QByteArray, stored);
    // Exact comparisons: QCOMPARE takes doubles as equal within a relative 1e-12.
    auto exact = [](double v) { return QString::number(v, 'g', 17); };
    SettingsRig r;
    QVERIFY(r.Start());
    config::SensorSettings& s = r.model.sensors[3];
    s.enableSensor = 1;
    // Both fixed flags set, so the settings row boxes are enabled for the typing checks below.
    s.enableFixedSetValue = s.enableFixedTol = 1;
    s.sensSetValue = value;
    s.sensTol = value;
    r.Init();
    const ui::SensorSettingsRow& row = Row(r, 3);
    // All four boxes, settings row and page, show the same text and value.
    for (ui::ExactDoubleSpinBox* field :
         {row.setValue, row.tolerance, r.Block(3).setValue, r.Block(3).tolerance}) {
        QCOMPARE(field->text(), shown);
        QCOMPARE(exact(field->value()), exact(value));
    }
    QCOMPARE(exact(r.displays->band(3).setValue), exact(value));
    QCOMPARE(exact(r.displays->band(3).tolerance), exact(value));

    // In and out of the fields without a change (Enter, leaving the field): nothing moves.
    ui::InstallPopup(r.sensors->dialog());
    // setFocus only moves the focus inside the active window, so the hasFocus checks need the
    // dialog active.
    QApplication::setActiveWindow(r.sensors->dialog());
    for (ui::ExactDoubleSpinBox* field : {row.setValue, row.tolerance}) {
        field->setFocus();
        QVERIFY(field->hasFocus());
        // Return, then focus moved to the name field: the Enter and leave path that must not round
        // the value.
        QTest::keyClick(field, Qt::Key_Return);
        row.name->setFocus();
        QVERIFY(!field->hasFocus());
    }
    QCOMPARE(exact(s.sensSetValue), exact(value));
    QCOMPARE(exact(s.sensTol), exact(value));
    QCOMPARE(exact(r.displays->band(3).setValue), exact(value));
    const QString path = r.Path(QStringLiteral("exact.cfg"));
    // 0 is the success result this test expects from saving.
    QCOMPARE(config::SaveConfigurationFile(r.model, path), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Lines are expected to end in CR LF; the whole file text is printed if the check fails.
    QVERIFY2(text.contains("Sensor Setvalue = " + stored + "\r\n"), text.constData());
    QVERIFY(text.contains("Sensor Tolerance = " + stored + "\r\n"));

    // Typed as the operator writes it, in plain or scientific notation.
    for (ui::ExactDoubleSpinBox* field : {row.setValue, r.Block(4).setValue}) {
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(stored));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(exact(field->value()), exact(value));
        QCOMPARE(field->text(), shown);
    }
    QCOMPARE(exact(s.sensSetValue), exact(value));
    // The page edit on index 4 reaches that sensor's band.
    QCOMPARE(exact(r.displays->band(4).setValue), exact(value));
    // Text that is no number leaves the value as it was.
    row.tolerance->selectAll();
    // "1e" has no exponent digits, so it is not a number.
    QTest::keyClicks(row.tolerance, "1e");
    QTest::keyClick(row.tolerance, Qt::Key_Return);
    QCOMPARE(exact(s.sensTol), exact(value));
    QCOMPARE(row.tolerance->text(), shown);
}

void TestSensorSettingsDialog::accessibleToggleCommits_data()
{
    QTest::addColumn<int>("which"); // 0 enable, 1 fixed set value, 2 fixed tolerance, 3 reset
    QTest::newRow("enable") << 0;
    QTest::newRow("fixed set value") << 1;
    QTest::newRow("fixed tolerance") << 2;
    QTest::newRow("reset enable") << 3;
}

// A screen reader's "Toggle" switches a box with toggle(), which emits no clicked(): the setting
// and its rule follow all the same.
void TestSensorSettingsDialog::accessibleToggleCommits()
{
    QFETCH(int, which);
    SettingsRig r;
    QVERIFY(r.Start());
    const int i = 3;
    // The enable case starts disabled; the others start enabled with their flag off, so every run
    // begins at flag 0.
    r.model.sensors[size_t(i)].enableSensor = which == 0 ? 0 : 1;
    r.Init();
    const ui::SensorSettingsRow& row = Row(r, i);
    QCheckBox* box =
        std::array{row.enable, row.fixedSetValue, row.fixedTolerance, row.resetEnable}[size_t(which)];
    const config::SensorSettings& s = r.model.sensors[size_t(i)];
    auto flag = [&] {
        return std::array{s.enableSensor, s.enableFixedSetValue, s.enableFixedTol,
                          s.enableReset}[size_t(which)];
    };
    // What each flag visibly controls: GF shown, page set value or tolerance read-only, reset
    // button enabled.
    auto ruleShown = [&] {
        switch (which) {
        case 0:
            return !r.Block(i).gf->isHidden();
        case 1:
            return r.Block(i).setValue->isReadOnly();
        case 2:
            return r.Block(i).tolerance->isReadOnly();
        default:
            return r.Block(i).reset->isEnabled();
        }
    };
    QCOMPARE(flag(), 0);
    QVERIFY(!ruleShown());
    // Toggled twice in a row: on, then off, each followed by the flag and the rule it drives.
    QVERIFY(AccessibleToggle(box));
    QVERIFY(box->isChecked());
    QCOMPARE(flag(), 1);
    QVERIFY(ruleShown());
    QVERIFY(AccessibleToggle(box));
    QCOMPARE(flag(), 0);
    QVERIFY(!ruleShown());
}

void TestSensorSettingsDialog::closeShowsReminderWhileShown_data()
{
    // false closes the dialog through close(), true presses Escape on a check box inside it.
    QTest::addColumn<bool>("escape");
    QTest::newRow("close box") << false;
    QTest::newRow("Esc") << true;
}

// The reminder comes while the dialog is still on the screen; the dialog goes after it.
void TestSensorSettingsDialog::closeShowsReminderWhileShown()
{
    QFETCH(bool, escape);
    SettingsRig r;
    QVERIFY(r.Start());
    QDialog* dialog = r.sensors->dialog();
    ui::InstallPopup(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QStringList seen;
    // Runs before each popup message is recorded, noting whether the dialog is still visible at
    // that moment.
    r.popups.beforeMessage = [&] {
        seen << (dialog->isVisible() ? "reminder, dialog up" : "reminder, dialog gone");
    };
    if (escape)
        QTest::keyClick(Row(r, 0).enable, Qt::Key_Escape);
    else
        QVERIFY(dialog->close());
    // Exactly one reminder, and it came while the dialog was still visible.
    QCOMPARE(seen, QStringList{"reminder, dialog up"});
    QVERIFY(!dialog->isVisible());
    QCOMPARE(r.popups.messages(), QStringList{kReminder});
}

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestSensorSettingsDialog)
#include "tst_sensorsettingsdialog.moc"
