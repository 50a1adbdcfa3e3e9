// The output file, record mode and product parameters dialogs: what data saving and the naming
// boxes show, the exclusive naming boxes, the product parameters' enable boxes and texts, the
// record modes, the directory chooser, the committed fields, and closing each dialog.
#include "Drive.h"
#include "SettingsRig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace drive;

namespace {

// The exact warning text expected after "ATTENTION!|" when a field holds a forbidden sign;
// committedFields and refusedParameterWarnsOnce compare it whole.
const QString kSigns = QStringLiteral("Don't use the signs / \\ : . * ? \" < > |");
// The one message every dialog is expected to show on closing; the "INFO!|" part before the bar is
// compared too.
const QString kReminder = QStringLiteral(
    "INFO!|Configuration datas have been recognised. \nDo not forget to save the configurations to file.");

// Gathers each output-file widget whose visibility follows the save-data box: the fixed controls,
// then every parameter-in-name box and every channel box; the save-data box itself is left out
// because it stays visible in both states.
QList<QWidget*> OutputElements(const ui::OutputFileControls& c)
{
    QList<QWidget*> all{c.selectDirectory, c.directory,     c.extension,
                        c.manualName,      c.automaticName, c.channelCaption};
    for (QCheckBox* box : c.parameterInName)
        all << box;
    for (QCheckBox* box : c.channels)
        all << box;
    return all;
}

// Only the parameter-in-name boxes, as a list so they can be removed from OutputElements or
// checked on their own.
QList<QWidget*> ParameterBoxes(const ui::OutputFileControls& c)
{
    return {c.parameterInName.begin(), c.parameterInName.end()};
}

// Names of the elements among `all` whose shown state differs from `shown`.
QStringList Mismatches(const QList<QWidget*>& all, bool shown)
{
    // A widget counts as wrong when isHidden() equals `shown`: asking for shown=true flags the
    // hidden ones. Comparing the result with an empty list makes a failure print the offending
    // object names.
    QStringList wrong;
    for (const QWidget* w : all)
        if (w->isHidden() == shown)
            wrong << w->objectName();
    return wrong;
}

} // namespace

// Each test builds its own SettingsRig and must see Start() succeed before touching its dialogs;
// Init() pushes the rig's model back into the dialogs after the model is edited by hand.
class TestSettingsDialogs : public QObject {
    Q_OBJECT
private slots:
    // Output file.
    void saveDataOffShowsOnlyItsBox();
    void namingBoxesStayExclusive();
    void loadedNamingEndsExclusive_data();
    void loadedNamingEndsExclusive();
    void disabledProductParameterClearsItsBox();
    void directorySelection_data();
    void directorySelection();
    void committedFields();
    void accessibleToggleCommits();

    // Record mode.
    void recordModes_data();
    void recordModes();
    void unknownRecordModeIsKept();

    // Product parameters.
    void committedParameterUpdatesSettings();
    void refusedParameterWarnsOnce();
    void programmaticTextIsNoCommit();

    // Closing.
    void closeShowsReminderWhileShown_data();
    void closeShowsReminderWhileShown();
};

// On a first start saving is off, so every output element and both buddied captions are hidden
// while the save-data box alone stays visible.
void TestSettingsDialogs::saveDataOffShowsOnlyItsBox()
{
    SettingsRig r;
    QVERIFY(r.Start());
    const ui::OutputFileControls& c = r.output->controls();
    QCOMPARE(r.model.output.saveData, 0);
    QCOMPARE(Mismatches(OutputElements(c), false), QStringList{});
    QVERIFY(!c.saveData->isHidden());
    int captions = 0;
    // Only labels with a buddy are field captions; each must be hidden, and exactly two must
    // exist.
    for (QLabel* caption : r.output->dialog()->findChildren<QLabel*>())
        if (caption->buddy()) {
            QVERIFY2(caption->isHidden(), qPrintable(caption->text()));
            ++captions;
        }
    QCOMPARE(captions, 2); // directory and extension

    // On, under manual naming (a first start): everything but the parameter boxes.
    c.saveData->click();
    QCOMPARE(r.model.output.saveData, 1);
    // Manual naming is the starting choice, so the parameter boxes are expected to stay hidden
    // while all else appears.
    QList<QWidget*> shown = OutputElements(c);
    for (QWidget* p : ParameterBoxes(c))
        shown.removeOne(p);
    QCOMPARE(Mismatches(shown, true), QStringList{});
    QCOMPARE(Mismatches(ParameterBoxes(c), false), QStringList{});
    for (QLabel* caption : r.output->dialog()->findChildren<QLabel*>())
        if (caption->buddy())
            QVERIFY2(!caption->isHidden(), qPrintable(caption->text()));

    // Under automatic naming the parameter boxes come too; off again hides all.
    c.automaticName->click();
    QCOMPARE(Mismatches(OutputElements(c), true), QStringList{});
    c.saveData->click();
    QCOMPARE(r.model.output.saveData, 0);
    QCOMPARE(Mismatches(OutputElements(c), false), QStringList{});
}

// Clicking either naming box always flips the naming mode: clicking the checked box unchecks it
// and checks the other one. Trace: manual starts checked; click manual, automatic becomes checked;
// click automatic, it is unchecked and manual returns; click automatic again, automatic is
// checked.
void TestSettingsDialogs::namingBoxesStayExclusive()
{
    SettingsRig r;
    QVERIFY(r.Start());
    const ui::OutputFileControls& c = r.output->controls();
    c.saveData->click();
    QCheckBox* manual = c.manualName;
    QCheckBox* automatic = c.automaticName;
    QVERIFY(manual->isChecked());
    QVERIFY(!automatic->isChecked());

    // Each click: the clicked box, what the other box becomes, whether the parameters show.
    struct Step {
        QCheckBox* box;
        bool automaticAfter;
    };
    // Each step gives the box clicked and the automatic state expected after it; manual is always
    // the opposite.
    const Step steps[] = {{manual, true},  {automatic, false}, {automatic, true},
                          {manual, false}, {manual, true},     {automatic, false}};
    for (const Step& step : steps) {
        step.box->click();
        QCOMPARE(automatic->isChecked(), step.automaticAfter);
        QCOMPARE(manual->isChecked(), !step.automaticAfter);
        QCOMPARE(r.model.output.filenameAutomatically, step.automaticAfter ? 1 : 0);
        QCOMPARE(r.model.output.filenameManually, step.automaticAfter ? 0 : 1);
        // The parameter boxes are shown exactly when automatic naming is on.
        QCOMPARE(Mismatches(ParameterBoxes(c), step.automaticAfter), QStringList{});
    }
}

// Flags loaded from a file may be both set or both clear; Init resolves them to one mode. Both set
// ends automatic, neither ends manual, and a single set flag is kept.
void TestSettingsDialogs::loadedNamingEndsExclusive_data()
{
    QTest::addColumn<int>("manual");
    QTest::addColumn<int>("automatic");
    QTest::addColumn<bool>("automaticAfter");
    QTest::newRow("both set") << 1 << 1 << true;
    QTest::newRow("neither") << 0 << 0 << false;
    QTest::newRow("automatic") << 0 << 1 << true;
    QTest::newRow("manual") << 1 << 0 << false;
}

void TestSettingsDialogs::loadedNamingEndsExclusive()
{
    QFETCH(int, manual);
    QFETCH(int, automatic);
    QFETCH(bool, automaticAfter);
    SettingsRig r;
    QVERIFY(r.Start());
    // Saving is switched on so the parameter boxes' visibility says something about the naming
    // mode.
    r.model.output.saveData = 1;
    r.model.output.filenameManually = manual;
    r.model.output.filenameAutomatically = automatic;
    r.Init();
    const ui::OutputFileControls& c = r.output->controls();
    QCOMPARE(r.model.output.filenameAutomatically, automaticAfter ? 1 : 0);
    QCOMPARE(r.model.output.filenameManually, automaticAfter ? 0 : 1);
    QCOMPARE(c.automaticName->isChecked(), automaticAfter);
    QCOMPARE(c.manualName->isChecked(), !automaticAfter);
    QCOMPARE(Mismatches(ParameterBoxes(c), automaticAfter), QStringList{});
}

// Row 2 and parameterInName[2] both belong to parameter 3, which uses zero-based index 2.
void TestSettingsDialogs::disabledProductParameterClearsItsBox()
{
    SettingsRig r;
    QVERIFY(r.Start());
    for (config::ProductParameter& p : r.model.parameters)
        p.enableParameter = 1;
    // Every parameter is enabled and every parameter box is checked before Init, so each row
    // starts fully active.
    r.model.output.enableProductParameter.fill(1);
    r.Init();
    QCheckBox* enable3 = r.parameters->row(2).enable;
    QLineEdit* text3 = r.parameters->row(2).text;
    QCheckBox* box3 = r.output->controls().parameterInName[2];
    QVERIFY(enable3->isChecked());
    QVERIFY(box3->isChecked() && box3->isEnabled() && text3->isEnabled());

    // Disabling the parameter dims its text, then unchecks and disables its name box and clears
    // that box's setting.
    enable3->click();
    QCOMPARE(r.model.parameters[2].enableParameter, 0);
    QVERIFY(!box3->isChecked());
    QVERIFY(!box3->isEnabled());
    QVERIFY(!text3->isEnabled());
    QCOMPARE(r.model.output.enableProductParameter[2], 0);
    // The other parameters keep their boxes.
    for (int n : {1, 2, 4, 10}) {
        QVERIFY(r.output->controls().parameterInName[size_t(n - 1)]->isChecked());
        QCOMPARE(r.model.output.enableProductParameter[size_t(n - 1)], 1);
    }

    // Re-enabling brings back the field and the box but does not restore the box's check or
    // setting; it takes the explicit click at the end.
    enable3->click();
    QCOMPARE(r.model.parameters[2].enableParameter, 1);
    QVERIFY(box3->isEnabled());
    QVERIFY(text3->isEnabled());
    QVERIFY(!box3->isChecked());
    QCOMPARE(r.model.output.enableProductParameter[2], 0);
    box3->click();
    QCOMPARE(r.model.output.enableProductParameter[2], 1);
}

// Rows cover choosing a directory, cancelling the chooser, and a current directory that does not
// exist.
void TestSettingsDialogs::directorySelection_data()
{
    QTest::addColumn<bool>("currentExists");
    QTest::addColumn<bool>("cancel");
    QTest::newRow("chosen, opens at the current directory") << true << false;
    QTest::newRow("cancelled") << true << true;
    QTest::newRow("current directory missing: opens at home") << false << false;
}

void TestSettingsDialogs::directorySelection()
{
    QFETCH(bool, currentExists);
    QFETCH(bool, cancel);
    SettingsRig r;
    QVERIFY(r.Start());
    // When the current directory is meant to be missing, a path the test never creates is used;
    // the chooser is then expected to start at the home directory.
    const QString current = currentExists ? r.Path(QStringLiteral("data")) : QStringLiteral("D:");
    // The data folder is created only for the rows where the current directory must exist.
    if (currentExists)
        QVERIFY(QDir(r.dir.path()).mkdir(QStringLiteral("data")));
    const QString chosen = r.Path(QStringLiteral("runs"));
    r.model.output.saveData = 1;
    r.model.output.outputDirectory = current;
    r.Init();
    // The popup stub is primed before the click, either to cancel the next "dir" popup or to
    // answer it with `chosen`.
    if (cancel)
        r.popups.CancelNext(QStringLiteral("dir"));
    else
        r.popups.AnswerDir(chosen);

    r.output->controls().selectDirectory->click();
    QCOMPARE(r.popups.shown().size(), 1);
    QCOMPARE(r.popups.shown()[0].kind, QStringLiteral("dir"));
    QCOMPARE(r.popups.shown()[0].title, QStringLiteral("Select Directory"));
    // A directory popup reports its starting directory as its text.
    QCOMPARE(r.popups.shown()[0].text, currentExists ? current : QDir::homePath());
    // A cancel leaves both the setting and the field at the old directory.
    const QString expected = cancel ? current : chosen;
    QCOMPARE(r.model.output.outputDirectory, expected);
    QCOMPARE(r.output->controls().directory->text(), expected);
}

// Type and Enter commit the fields as an operator would; each check reads the model right after
// its commit.
void TestSettingsDialogs::committedFields()
{
    SettingsRig r;
    QVERIFY(r.Start());
    const ui::OutputFileControls& c = r.output->controls();
    c.saveData->click();

    Type(c.directory, QStringLiteral("/srv/line 4"));
    QCOMPARE(r.model.output.outputDirectory, QStringLiteral("/srv/line 4"));
    // The directory keeps its first 255 characters: 300 in, 255 stored.
    Type(c.directory, QString(300, 'd'));
    QCOMPARE(r.model.output.outputDirectory, QString(255, 'd'));

    // The extension is cut to 3 bytes, so "data" becomes "dat" in both the model and the field.
    Type(c.extension, QStringLiteral("data"));
    QCOMPARE(r.model.output.fileExtension, QStringLiteral("dat"));
    QCOMPARE(c.extension->text(), QStringLiteral("dat"));
    Type(c.extension, QString::fromUtf8("t\xC3\xBCx")); // 4 bytes: the character is not split
    // "t" takes 1 byte and the two-byte character takes 2, so the 3 bytes end after it and only
    // the final "x" is dropped.
    QCOMPARE(r.model.output.fileExtension, QString::fromUtf8("t\xC3\xBC"));
    // Cutting to length is silent: no message has been shown so far.
    QVERIFY(r.popups.messages().isEmpty());
    // "a.b" fits in 3 bytes and is stored as typed, but the dot is a forbidden sign, so exactly
    // one warning is shown.
    Type(c.extension, QStringLiteral("a.b"));
    QCOMPARE(r.model.output.fileExtension, QStringLiteral("a.b"));
    QCOMPARE(r.popups.messages(), QStringList{QStringLiteral("ATTENTION!|") + kSigns});

    // Each channel box sets only its own index: index 5 becomes 1 and index 4 stays 0.
    c.channels[5]->click();
    QCOMPARE(r.model.output.saveDataChannel[5], 1);
    QCOMPARE(r.model.output.saveDataChannel[4], 0);

    // The record dialog's value field commits into the record settings in the same way.
    Enter(r.record->controls().values, 250);
    QCOMPARE(int(r.model.record.recordValues), 250);
}

// A screen reader's "Toggle" switches a box with toggle(), which emits no clicked(): the setting
// and its rule follow all the same.
void TestSettingsDialogs::accessibleToggleCommits()
{
    SettingsRig r;
    QVERIFY(r.Start());
    const ui::OutputFileControls& c = r.output->controls();
    QVERIFY(AccessibleToggle(c.saveData));
    QCOMPARE(r.model.output.saveData, 1);
    QVERIFY(!c.directory->isHidden());
    // Toggling the checked manual box switches to automatic naming, just as a click does, and the
    // parameter boxes appear.
    QVERIFY(AccessibleToggle(c.manualName));
    QCOMPARE(r.model.output.filenameManually, 0);
    QCOMPARE(r.model.output.filenameAutomatically, 1);
    QVERIFY(c.automaticName->isChecked());
    QVERIFY(!c.parameterInName[0]->isHidden());
    QVERIFY(AccessibleToggle(c.channels[8]));
    QCOMPARE(r.model.output.saveDataChannel[8], 1);

    // Parameter 2 is enabled in the model and pushed out with Init so its name box can be checked.
    r.model.parameters[1].enableParameter = 1;
    r.Init();
    QVERIFY(AccessibleToggle(c.parameterInName[1]));
    QCOMPARE(r.model.output.enableProductParameter[1], 1);
    // Switching parameter 2 off through its enable box also clears its name-box setting and dims
    // its text.
    QVERIFY(AccessibleToggle(r.parameters->row(1).enable));
    QCOMPARE(r.model.parameters[1].enableParameter, 0);
    QCOMPARE(r.model.output.enableProductParameter[1], 0);
    QVERIFY(!r.parameters->row(1).text->isEnabled());
}

// Each row gives a combo index and whether the interval and value fields should be shown for it.
void TestSettingsDialogs::recordModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("interval");
    QTest::addColumn<bool>("values");
    QTest::newRow("0 counted") << 0 << true << true;
    QTest::newRow("1 until stopped") << 1 << true << false;
    QTest::newRow("2 triggered") << 2 << false << false;
}

void TestSettingsDialogs::recordModes()
{
    QFETCH(int, mode);
    QFETCH(bool, interval);
    QFETCH(bool, values);
    SettingsRig r;
    QVERIFY(r.Start());
    const ui::RecordModeControls& c = r.record->controls();
    // From another mode, so that choosing this one is a change.
    Choose(c.mode, mode == 2 ? 0 : 2);
    // The combo index, the stored mode and the field visibility must all agree after the choice.
    Choose(c.mode, mode);
    QCOMPARE(c.mode->currentIndex(), mode);
    QCOMPARE(int(r.model.record.recordMode), mode);
    QCOMPARE(c.interval->isHidden(), !interval);
    QCOMPARE(c.values->isHidden(), !values);
}

// First Init uses mode 1 so the fields are laid out for it: interval shown, values hidden.
void TestSettingsDialogs::unknownRecordModeIsKept()
{
    SettingsRig r;
    QVERIFY(r.Start());
    const ui::RecordModeControls& c = r.record->controls();
    r.model.record.recordMode = 1;
    r.Init();
    r.model.record.recordMode = 7; // as loaded from a file
    r.Init();
    // Mode 7 matches no combo entry, so nothing is selected, yet the stored mode stays 7.
    QCOMPARE(c.mode->currentIndex(), -1);
    QCOMPARE(int(r.model.record.recordMode), 7);
    // The fields stay as the last usable mode left them.
    QVERIFY(!c.interval->isHidden());
    QVERIFY(c.values->isHidden());
    // Committing the interval does not touch the mode.
    Enter(c.interval, 5);
    QCOMPARE(int(r.model.record.recordInterval), 5);
    QCOMPARE(int(r.model.record.recordMode), 7);
}

// Row 3 is parameter 4; it starts disabled, so the enable click is needed before its field can
// take text.
void TestSettingsDialogs::committedParameterUpdatesSettings()
{
    SettingsRig r;
    QVERIFY(r.Start());
    r.parameters->row(3).enable->click(); // a disabled parameter's field is dimmed
    QLineEdit* field = r.parameters->row(3).text;
    QVERIFY(field->isEnabled());
    field->clear();
    QTest::keyClicks(field, "Lot 12");
    // Return commits the field into the model; an acceptable text raises no popup.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(r.model.parameters[3].parameter, QString("Lot 12"));
    QVERIFY(r.popups.shown().isEmpty());

    // Over the capacity: the field and the settings keep the first 99 bytes.
    field->clear();
    QTest::keyClicks(field, QString(105, 'z'));
    // The keypad Enter key commits as Return does; 105 characters are cut to 99.
    QTest::keyClick(field, Qt::Key_Enter);
    QCOMPARE(r.model.parameters[3].parameter, QString(99, 'z'));
    QCOMPARE(field->text(), QString(99, 'z'));
}

// The message box takes the focus from the field, and the field reports its commit again on a
// later focus loss: the operator is told once.
void TestSettingsDialogs::refusedParameterWarnsOnce()
{
    // The dialog is shown and exposed so that setFocus and focus loss really take effect.
    SettingsRig r;
    QVERIFY(r.Start());
    QDialog* dialog = r.parameters->dialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // Parameters 2 and 3 are enabled so that both fields accept focus.
    r.parameters->row(1).enable->click();
    r.parameters->row(2).enable->click();
    QLineEdit* field = r.parameters->row(1).text;
    QLineEdit* other = r.parameters->row(2).text;
    field->setFocus();
    QTest::keyClicks(field, "a:b");
    QTest::keyClick(field, Qt::Key_Return);
    other->setFocus(); // focus loss after the commit
    // A second editingFinished for the same edit, after the focus has moved, must not raise
    // another warning.
    emit field->editingFinished();
    QCOMPARE(r.popups.messages(), QStringList{"ATTENTION!|" + kSigns});
    // The text stays as typed; the start refuses it again for a fixed parameter.
    QCOMPARE(field->text(), QString("a:b"));
    QCOMPARE(r.model.parameters[1].parameter, QString("a:b"));

    // A new edit is a new commit.
    field->setFocus();
    // Appending "|" changes the text, so the next Return is a new commit and adds a second
    // warning.
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, "|");
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(r.popups.messages().size(), 2);
    QCOMPARE(r.model.parameters[1].parameter, QString("a:b|"));
    dialog->hide();
}

// Init fills the field from the model; a following editingFinished with no edit shows no popup,
// even though the text contains "/", and the value stays as loaded.
void TestSettingsDialogs::programmaticTextIsNoCommit()
{
    SettingsRig r;
    QVERIFY(r.Start());
    r.model.parameters[0].parameter = "loaded/value";
    r.Init(); // as a configuration load fills the field
    QLineEdit* field = r.parameters->row(0).text;
    QCOMPARE(field->text(), QString("loaded/value"));
    emit field->editingFinished();
    QVERIFY(r.popups.shown().isEmpty());
    QCOMPARE(r.model.parameters[0].parameter, QString("loaded/value"));
}

// Six rows: each of the three dialogs, closed once by its close box and once by Esc.
void TestSettingsDialogs::closeShowsReminderWhileShown_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("escape");
    for (const char* name : {"output file", "record mode", "product parameters"}) {
        QTest::addRow("%s, close box", name) << QString::fromLatin1(name) << false;
        QTest::addRow("%s, Esc", name) << QString::fromLatin1(name) << true;
    }
}

// The reminder comes while the dialog is still on the screen, the dialog goes after it; the
// product parameters dialog first has the links closed.
void TestSettingsDialogs::closeShowsReminderWhileShown()
{
    QFETCH(QString, dialog);
    QFETCH(bool, escape);
    SettingsRig r;
    QVERIFY(r.Start());
    QDialog* d = dialog == QLatin1String("output file")   ? static_cast<QDialog*>(r.output->dialog())
                 : dialog == QLatin1String("record mode") ? static_cast<QDialog*>(r.record->dialog())
                                                          : static_cast<QDialog*>(r.parameters->dialog());
    // Esc is sent to a widget inside the chosen dialog so the key reaches that dialog.
    QWidget* focus =
        dialog == QLatin1String("output file")   ? static_cast<QWidget*>(r.output->controls().saveData)
        : dialog == QLatin1String("record mode") ? static_cast<QWidget*>(r.record->controls().mode)
                                                 : static_cast<QWidget*>(r.parameters->row(0).enable);
    QStringList seen;
    // Records whether the dialog is still visible when the product parameters dialog emits
    // closing.
    connect(r.parameters, &ui::ProductParametersDialog::closing, this,
            [&] { seen << (d->isVisible() ? "links closed, dialog up" : "links closed, dialog gone"); });
    // Records whether the dialog is still visible when a message is about to appear.
    r.popups.beforeMessage = [&] {
        seen << (d->isVisible() ? "reminder, dialog up" : "reminder, dialog gone");
    };
    // The dialog must be exposed before it is closed so that visibility is meaningful.
    ui::InstallPopup(d);
    QVERIFY(QTest::qWaitForWindowExposed(d));
    if (escape)
        QTest::keyClick(focus, Qt::Key_Escape);
    else
        QVERIFY(d->close());
    // Expected order: for product parameters, closing comes before the reminder; in every case
    // both happen while the dialog is still visible.
    QStringList expected{"reminder, dialog up"};
    if (dialog == QLatin1String("product parameters"))
        expected.prepend("links closed, dialog up");
    QCOMPARE(seen, expected);
    QVERIFY(!d->isVisible());
    QCOMPARE(r.popups.messages(), QStringList{kReminder});

    // Our own removal is no close: nothing is shown.
    seen.clear();
    // Installing and then removing the popup in code emits no closing and shows no reminder.
    ui::InstallPopup(d);
    ui::RemovePopup(d);
    QVERIFY(seen.isEmpty());
}

QTEST_MAIN(TestSettingsDialogs)
#include "tst_settingsdialogs.moc"
