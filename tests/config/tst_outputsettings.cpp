// The output file and record mode panels driven offscreen: what data saving and the naming boxes
// show, the exclusive naming boxes, the product parameters' enable boxes, the record modes, the
// directory chooser and the committed fields.
#include "PanelDriver.h"
#include "app/ControlNames.h"
#include "config/SettingsPanels.h"
#include "support/Accessible.h"
#include "support/StationFixture.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>

using namespace drive;

namespace {

// The 25 elements of the output panel that data saving shows and hides: 6 named singly, 10 product
// parameter boxes and 9 data boxes. The save data box itself is left out because it stays shown in
// both states.
QStringList OutputElements()
{
    QStringList all{names::outSelectDir,
                    names::outDirectory,
                    names::outExtension,
                    names::outFilenameManually,
                    names::outFilenameAutomatically,
                    names::outChannelCaption};
    for (int n = 1; n <= 10; ++n)
        all << names::N(names::outProductParam, n);
    for (int n = 1; n <= 9; ++n)
        all << names::N(names::outData, n);
    return all;
}

// The ten product parameter boxes. With data saving on, they also follow the naming mode and show
// only under automatic naming.
QStringList ParameterBoxes()
{
    QStringList all;
    for (int n = 1; n <= 10; ++n)
        all << names::N(names::outProductParam, n);
    return all;
}

// Names among `all` whose shown state differs from `shown`.
QStringList Mismatches(const QWidget* panel, const QStringList& all, bool shown)
{
    QStringList wrong;
    // A widget is in the wrong state when isHidden() equals the wanted shown state. For example,
    // with shown true, a hidden widget is listed. Comparing the result with an empty QStringList
    // makes a failure print the names that disagree.
    for (const QString& name : all)
        if (Ctrl<QWidget>(panel, name)->isHidden() == shown)
            wrong << name;
    return wrong;
}

QCheckBox* Box(app::Station& st, const char* name)
{
    // Looks up a check box on the output path panel by its control name.
    return Ctrl<QCheckBox>(st.panels.outputpathconfpanel, QLatin1String(name));
}

// The setting a check box of the output file or product parameters dialog stands for.
int32_t Setting(const config::ConfigModel& m, const QString& box)
{
    // Covers exactly the boxes that assistiveToggleCommits_data lists. Box numbers start at 1 and
    // arrays at 0, so parameter 3 reads index 2, DATA6 reads index 5 and enable parameter 2 reads
    // parameters[1]. Any other name gives -1, which matches neither 0 nor 1.
    if (box == QLatin1String(names::outSaveData))
        return m.output.saveData;
    if (box == QLatin1String(names::outFilenameManually))
        return m.output.filenameManually;
    if (box == QLatin1String(names::outFilenameAutomatically))
        return m.output.filenameAutomatically;
    if (box == names::N(names::outProductParam, 3))
        return m.output.enableProductParameter[2];
    if (box == names::N(names::outData, 6))
        return m.output.saveDataChannel[5];
    if (box == names::N(names::ppEnableParam, 2))
        return m.parameters[1].enableParameter;
    return -1;
}

} // namespace

// Each private slot runs as one test. A slot ending in _data fills the rows that QFETCH reads in
// the slot of the same name, and that slot runs once per row.
class TestOutputSettings : public QObject {
    Q_OBJECT
private slots:
    void saveDataOffShowsOnlyItsBox();
    void namingBoxesStayExclusive();
    void loadedNamingEndsExclusive_data();
    void loadedNamingEndsExclusive();
    void disabledProductParameterClearsItsBox();
    void assistiveToggleCommits_data();
    void assistiveToggleCommits();
    void recordModes_data();
    void recordModes();
    void unknownRecordModeIsKept();
    void directorySelection_data();
    void directorySelection();
    void committedFields();
};

void TestOutputSettings::saveDataOffShowsOnlyItsBox()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    const QWidget* panel = st.panels.outputpathconfpanel;
    // A fresh station starts with data saving off.
    QCOMPARE(st.config.output.saveData, 0);
    QCOMPARE(Mismatches(panel, OutputElements(), false), QStringList{});
    QVERIFY(!Box(st, names::outSaveData)->isHidden());
    // Every caption label bound to a field by a buddy must also be hidden, so no caption is left
    // without its field.
    for (QLabel* caption : panel->findChildren<QLabel*>())
        if (caption->buddy())
            QVERIFY2(caption->isHidden(), qPrintable(caption->text()));

    // On, under manual naming (a first start): everything but the parameter boxes.
    Box(st, names::outSaveData)->click();
    // Clicking the box writes straight into the model; no separate apply step is needed.
    QCOMPARE(st.config.output.saveData, 1);
    // The 25 elements minus the 10 parameter boxes leave the 15 that manual naming shows.
    QStringList shown = OutputElements();
    for (const QString& p : ParameterBoxes())
        shown.removeOne(p);
    QCOMPARE(Mismatches(panel, shown, true), QStringList{});
    // Under manual naming the parameter boxes stay hidden even though saving is on.
    QCOMPARE(Mismatches(panel, ParameterBoxes(), false), QStringList{});

    // Under automatic naming the parameter boxes come too; off again hides all.
    Box(st, names::outFilenameAutomatically)->click();
    // Clicking automatic naming switches the pair, so all 25 elements are now shown.
    QCOMPARE(Mismatches(panel, OutputElements(), true), QStringList{});
    Box(st, names::outSaveData)->click();
    QCOMPARE(st.config.output.saveData, 0);
    // Turning saving off again hides the parameter boxes too, not just the elements it showed.
    QCOMPARE(Mismatches(panel, OutputElements(), false), QStringList{});
}

void TestOutputSettings::namingBoxesStayExclusive()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    const QWidget* panel = st.panels.outputpathconfpanel;
    // Saving is turned on first. A first start then has manual naming checked, which the two
    // asserts below confirm.
    Box(st, names::outSaveData)->click();
    QCheckBox* manual = Box(st, names::outFilenameManually);
    QCheckBox* automatic = Box(st, names::outFilenameAutomatically);
    QVERIFY(manual->isChecked());
    QVERIFY(!automatic->isChecked());

    // Each click: the clicked box, what the other box becomes, whether the parameters show.
    struct Step {
        QCheckBox* box;
        bool automaticAfter;
    };
    // Each click flips the pair, whether or not the clicked box was checked. Starting from manual,
    // a click on manual checks automatic, and the next click on automatic returns to manual. So
    // neither box can be cleared on its own.
    const Step steps[] = {{manual, true},  {automatic, false}, {automatic, true},
                          {manual, false}, {manual, true},     {automatic, false}};
    for (const Step& step : steps) {
        step.box->click();
        QCOMPARE(automatic->isChecked(), step.automaticAfter);
        QCOMPARE(manual->isChecked(), !step.automaticAfter);
        QCOMPARE(st.config.output.filenameAutomatically, step.automaticAfter ? 1 : 0);
        QCOMPARE(st.config.output.filenameManually, step.automaticAfter ? 0 : 1);
        // The parameter boxes show exactly while automatic naming is checked.
        QCOMPARE(Mismatches(panel, ParameterBoxes(), step.automaticAfter), QStringList{});
    }
}

void TestOutputSettings::loadedNamingEndsExclusive_data()
{
    QTest::addColumn<int>("manual");
    QTest::addColumn<int>("automatic");
    QTest::addColumn<bool>("automaticAfter");
    // Loaded flags that are both set resolve to automatic naming, and flags that are both clear
    // resolve to manual naming.
    QTest::newRow("both set") << 1 << 1 << true;
    QTest::newRow("neither") << 0 << 0 << false;
    QTest::newRow("automatic") << 0 << 1 << true;
    QTest::newRow("manual") << 1 << 0 << false;
}

void TestOutputSettings::loadedNamingEndsExclusive()
{
    QFETCH(int, manual);
    QFETCH(int, automatic);
    QFETCH(bool, automaticAfter);
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    // Saving is set so that the naming boxes and parameter boxes take part in the panel's show
    // rules.
    st.config.output.saveData = 1;
    st.config.output.filenameManually = manual;
    st.config.output.filenameAutomatically = automatic;
    // Rebuilding the panels from the model also rewrites the naming flags, so the model ends with
    // exactly one set. For example, the row with both flags at 1 leaves automatic at 1 and manual
    // at 0.
    config::InitConfigurationPanel(st);
    QCOMPARE(st.config.output.filenameAutomatically, automaticAfter ? 1 : 0);
    QCOMPARE(st.config.output.filenameManually, automaticAfter ? 0 : 1);
    QCOMPARE(Box(st, names::outFilenameAutomatically)->isChecked(), automaticAfter);
    QCOMPARE(Box(st, names::outFilenameManually)->isChecked(), !automaticAfter);
    QCOMPARE(Mismatches(st.panels.outputpathconfpanel, ParameterBoxes(), automaticAfter), QStringList{});
}

void TestOutputSettings::disabledProductParameterClearsItsBox()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    // Every parameter is enabled and every output parameter box is checked before the panels are
    // built. The starting state therefore has box 3 checked and enabled.
    for (config::ProductParameter& p : st.config.parameters)
        p.enableParameter = 1;
    st.config.output.enableProductParameter.fill(1);
    config::InitConfigurationPanel(st);
    const QWidget* para = st.panels.prodparaconfpanel;
    auto* enable3 = Ctrl<QCheckBox>(para, names::N(names::ppEnableParam, 3));
    auto* text3 = Ctrl<QLineEdit>(para, names::N(names::ppTextParam, 3));
    // Box 3 on the output panel belongs to parameter 3 of the product parameters panel, which is
    // model index 2.
    auto* box3 = Ctrl<QCheckBox>(st.panels.outputpathconfpanel, names::N(names::outProductParam, 3));
    QVERIFY(enable3->isChecked());
    QVERIFY(box3->isChecked() && box3->isEnabled() && text3->isEnabled());

    // Clearing the enable box clears, disables and uncommits the matching output box, and also
    // disables the parameter's text field.
    enable3->click();
    QCOMPARE(st.config.parameters[2].enableParameter, 0);
    QVERIFY(!box3->isChecked());
    QVERIFY(!box3->isEnabled());
    QVERIFY(!text3->isEnabled());
    QCOMPARE(st.config.output.enableProductParameter[2], 0);
    // The other parameters keep their boxes.
    for (int n : {1, 2, 4, 10}) {
        QVERIFY(
            Ctrl<QCheckBox>(st.panels.outputpathconfpanel, names::N(names::outProductParam, n))->isChecked());
        // n - 1 maps the box number to the array index, so n = 4 checks index 3.
        QCOMPARE(st.config.output.enableProductParameter[size_t(n - 1)], 1);
    }

    enable3->click();
    QCOMPARE(st.config.parameters[2].enableParameter, 1);
    QVERIFY(box3->isEnabled());
    QVERIFY(text3->isEnabled());
    // Enabling the parameter again re-enables the box but does not restore its check. The setting
    // stays 0 until the box is clicked.
    QVERIFY(!box3->isChecked());
    QCOMPARE(st.config.output.enableProductParameter[2], 0);
    box3->click();
    QCOMPARE(st.config.output.enableProductParameter[2], 1);
}

void TestOutputSettings::assistiveToggleCommits_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("box");
    // The panel's control name picks which dialog holds the box. Only the last row lives on the
    // product parameters panel.
    const QString out = names::outputpathconfpanel;
    QTest::newRow("save data") << out << QString(names::outSaveData);
    QTest::newRow("file name manually") << out << QString(names::outFilenameManually);
    QTest::newRow("file name automatically") << out << QString(names::outFilenameAutomatically);
    QTest::newRow("parameter 3 in the file name") << out << names::N(names::outProductParam, 3);
    QTest::newRow("DATA6") << out << names::N(names::outData, 6);
    QTest::newRow("enable parameter 2")
        << QString(names::prodparaconfpanel) << names::N(names::ppEnableParam, 2);
}

// A screen reader's or UI automation's "Toggle" (toggle(): toggled, no clicked) commits like a
// click, both ways; the naming boxes stay exclusive.
void TestOutputSettings::assistiveToggleCommits()
{
    QFETCH(QString, panel);
    QFETCH(QString, box);
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    st.config.output.saveData = 1;
    // Automatic naming and enabled parameters make every box in the rows shown and enabled before
    // the toggles.
    st.config.output.filenameAutomatically = 1;
    for (config::ProductParameter& p : st.config.parameters)
        p.enableParameter = 1;
    config::InitConfigurationPanel(st);
    // The static_cast gives both arms of the conditional the common type QWidget*.
    const QWidget* dialog = panel == QLatin1String(names::prodparaconfpanel)
                                ? static_cast<QWidget*>(st.panels.prodparaconfpanel)
                                : st.panels.outputpathconfpanel;
    auto* control = Ctrl<QCheckBox>(dialog, box);
    // Two toggles cover both directions, off to on and on to off, starting from whatever the panel
    // built.
    for (int i = 0; i < 2; ++i) {
        const bool before = control->isChecked();
        QVERIFY(AccessibleToggle(control));
        QCOMPARE(control->isChecked(), !before);
        // The model holds the new state. A box that was checked before commits 0, and an unchecked
        // one commits 1.
        QCOMPARE(Setting(st.config, box), before ? 0 : 1);
        // After every toggle exactly one naming flag is set, including when the toggled box is
        // itself a naming box.
        QCOMPARE(st.config.output.filenameManually + st.config.output.filenameAutomatically, 1);
    }
    // No dialog or message popped up during the toggles.
    QVERIFY(f.popups.shown().isEmpty());
}

void TestOutputSettings::recordModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("interval");
    QTest::addColumn<bool>("values");
    // Mode 0 shows both the interval and values fields, mode 1 only the interval, and mode 2
    // neither.
    QTest::newRow("0 counted") << 0 << true << true;
    QTest::newRow("1 until stopped") << 1 << true << false;
    QTest::newRow("2 triggered") << 2 << false << false;
}

void TestOutputSettings::recordModes()
{
    QFETCH(int, mode);
    QFETCH(bool, interval);
    QFETCH(bool, values);
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    const QWidget* panel = st.panels.recordconfpanel;
    auto* selector = Ctrl<QComboBox>(panel, names::recMode);
    // From another mode, so that choosing this one is a change.
    Choose(selector, mode == 2 ? 0 : 2);
    // For mode 2 the selector first goes to 0, and for modes 0 and 1 it first goes to 2. The
    // second Choose therefore always moves the index.
    Choose(selector, mode);
    QCOMPARE(selector->currentIndex(), mode);
    // Choosing in the combo box commits the index as the record mode.
    QCOMPARE(int(st.config.record.recordMode), mode);
    QCOMPARE(Ctrl<QWidget>(panel, names::recInterval)->isHidden(), !interval);
    QCOMPARE(Ctrl<QWidget>(panel, names::recValues)->isHidden(), !values);
}

void TestOutputSettings::unknownRecordModeIsKept()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    const QWidget* panel = st.panels.recordconfpanel;
    st.config.record.recordMode = 1;
    // Mode 1 is applied first, so the fields show interval without values before the unknown mode
    // arrives.
    config::InitConfigurationPanel(st);
    st.config.record.recordMode = 7; // as loaded from a file
    config::InitConfigurationPanel(st);
    // Mode 7 is outside the three entries, so the combo box shows no selection, index -1.
    QCOMPARE(Ctrl<QComboBox>(panel, names::recMode)->currentIndex(), -1);
    // Rebuilding the panel leaves the unknown mode in the model rather than replacing it with a
    // listed one.
    QCOMPARE(int(st.config.record.recordMode), 7);
    // The fields stay as the last usable mode left them.
    QVERIFY(!Ctrl<QWidget>(panel, names::recInterval)->isHidden());
    QVERIFY(Ctrl<QWidget>(panel, names::recValues)->isHidden());
    // Committing the interval does not touch the mode.
    Enter(Ctrl<QSpinBox>(panel, names::recInterval), 5);
    // The interval commits on its own while the mode stays 7.
    QCOMPARE(int(st.config.record.recordInterval), 5);
    QCOMPARE(int(st.config.record.recordMode), 7);
}

void TestOutputSettings::directorySelection_data()
{
    QTest::addColumn<bool>("currentExists");
    QTest::addColumn<bool>("cancel");
    // The two "chosen" rows differ only in whether the current directory exists; the cancelled row
    // keeps the current directory.
    QTest::newRow("chosen, opens at the current directory") << true << false;
    QTest::newRow("cancelled") << true << true;
    QTest::newRow("current directory missing: opens at home") << false << false;
}

void TestOutputSettings::directorySelection()
{
    QFETCH(bool, currentExists);
    QFETCH(bool, cancel);
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    // The current directory is either a data folder in the fixture's directory, created just
    // below, or a path this test never creates.
    const QString current = currentExists ? f.Path(QStringLiteral("data")) : QStringLiteral("D:");
    if (currentExists)
        QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("data")));
    // The chosen runs folder is not created. The scripted answer returns it as the dialog's
    // result.
    const QString chosen = f.Path(QStringLiteral("runs"));
    st.config.output.saveData = 1;
    st.config.output.outputDirectory = current;
    config::InitConfigurationPanel(st);
    // The fixture's popup script answers the next directory dialog before the button is pressed,
    // so no real dialog waits for input.
    if (cancel)
        f.popups.CancelNext(QStringLiteral("dir"));
    else
        f.popups.AnswerDir(chosen);

    Ctrl<QPushButton>(st.panels.outputpathconfpanel, names::outSelectDir)->click();
    // Exactly one popup opened. Its text is the folder the dialog starts in: the current directory
    // when it exists, otherwise the home path.
    QCOMPARE(f.popups.shown().size(), 1);
    QCOMPARE(f.popups.shown()[0].kind, QStringLiteral("dir"));
    QCOMPARE(f.popups.shown()[0].title, QStringLiteral("Select Directory"));
    QCOMPARE(f.popups.shown()[0].text, currentExists ? current : QDir::homePath());
    // Cancelling leaves the current directory in both the model and the line edit. Choosing writes
    // the chosen path to both.
    const QString expected = cancel ? current : chosen;
    QCOMPARE(st.config.output.outputDirectory, expected);
    QCOMPARE(Ctrl<QLineEdit>(st.panels.outputpathconfpanel, names::outDirectory)->text(), expected);
}

void TestOutputSettings::committedFields()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    const QWidget* out = st.panels.outputpathconfpanel;
    // Saving is turned on so that the directory and extension fields are shown.
    Box(st, names::outSaveData)->click();

    Type(Ctrl<QLineEdit>(out, names::outDirectory), QStringLiteral("/srv/line 4"));
    // The typed path, space included, is committed as it stands.
    QCOMPARE(st.config.output.outputDirectory, QStringLiteral("/srv/line 4"));
    Type(Ctrl<QLineEdit>(out, names::outDirectory), QString(300, 'd'));
    // A 300-character path is cut to 255 characters.
    QCOMPARE(st.config.output.outputDirectory, QString(255, 'd'));

    auto* extension = Ctrl<QLineEdit>(out, names::outExtension);
    Type(extension, QStringLiteral("data"));
    // The extension holds at most 3 bytes, so data becomes dat. The field is rewritten to show the
    // cut text.
    QCOMPARE(st.config.output.fileExtension, QStringLiteral("dat"));
    QCOMPARE(extension->text(), QStringLiteral("dat"));
    Type(extension, QString::fromUtf8("t\xC3\xBCx")); // 4 bytes: the character is not split
    // The limit counts UTF-8 bytes. t takes 1 and ü takes 2, which fills the 3 bytes, so x is
    // dropped and ü stays whole.
    QCOMPARE(st.config.output.fileExtension, QString::fromUtf8("t\xC3\xBC"));
    // Cutting to length raises no warning.
    QVERIFY(f.popups.messages().isEmpty());
    Type(extension, QStringLiteral("a.b"));
    // a.b contains a refused sign. It is still stored as typed, and exactly one warning is
    // recorded.
    QCOMPARE(st.config.output.fileExtension, QStringLiteral("a.b"));
    QCOMPARE(f.popups.messages(),
             QStringList{QStringLiteral("ATTENTION!|Don't use the signs / \\ : . * ? \" < > |")});

    Ctrl<QCheckBox>(out, names::N(names::outData, 6))->click();
    // Box DATA6 commits index 5 only; its neighbour at index 4 stays 0.
    QCOMPARE(st.config.output.saveDataChannel[5], 1);
    QCOMPARE(st.config.output.saveDataChannel[4], 0);

    const QWidget* rec = st.panels.recordconfpanel;
    Enter(Ctrl<QSpinBox>(rec, names::recValues), 250);
    // The values spin box commits its number to the record settings.
    QCOMPARE(int(st.config.record.recordValues), 250);
}

// Supplies main, which creates the application object and runs every slot. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestOutputSettings)
#include "tst_outputsettings.moc"
