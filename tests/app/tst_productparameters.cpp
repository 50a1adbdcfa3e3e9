// The product parameters of a recording: the values taken at Start (fixed and asked parameters,
// refused signs) and the commit of a parameter's text field.
#include "app/ControlNames.h"
#include "core/ProductParameterRules.h"
#include "app/ProductParameters.h"
#include "app/Station.h"
#include "platform/Panels.h"
#include "support/StationFixture.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QtTest>

namespace {

const QString kSigns = "Don't use the signs / \\ : . * ? \" < > |";

// Finds parameter n's enable check box (n runs 1 to 10) on the product parameter panel, by the
// numbered control name that names::N builds.
QCheckBox* Enable(app::Station& st, int n)
{
    return platform::Ctrl<QCheckBox>(st.panels.prodparaconfpanel, names::N(names::ppEnableParam, n));
}

// Finds parameter n's text field on the same panel, by the same numbered naming as Enable.
QLineEdit* Text(app::Station& st, int n)
{
    return platform::Ctrl<QLineEdit>(st.panels.prodparaconfpanel, names::N(names::ppTextParam, n));
}

// "kind|title|text" of every popup shown, in order.
QStringList Shown(const core::ScriptedPopups& popups)
{
    QStringList out;
    for (const auto& s : popups.shown())
        out << s.kind + '|' + s.title + '|' + s.text;
    return out;
}

// The expected entry for a question put at Start: kind "prompt", a fixed title, and the
// parameter's field text as the question.
QString Prompt(const QString& question)
{
    return "prompt|Insert Product Parameter|" + question;
}
// The expected warning for parameter n, so a comparison checks the kind, the title and the
// numbered text at once.
QString Refused(int n)
{
    return "message|ATTENTION!|" + kSigns + " for Parameter " + QString::number(n);
}

} // namespace

class TestProductParameters : public QObject {
    Q_OBJECT
private slots:
    void messages();
    void valuesAreCutToCapacity();
    void initProductParameters_data();
    void initProductParameters();
    void stoppedStartAsksNothing();
    void committedFieldUpdatesSettings();
    void refusedCommitWarnsOnce();
    void programmaticTextIsNoCommit();
};

void TestProductParameters::messages()
{
    QCOMPARE(app::RefusedSignsMessage(), kSigns);
    QCOMPARE(app::ParameterRefusedMessage(1), kSigns + " for Parameter 1");
    QCOMPARE(app::ParameterRefusedMessage(10), kSigns + " for Parameter 10");
    // Space, hyphen, underscore, parentheses and a non-ASCII letter all pass; DEL (127) is
    // refused, like the tab and ESC in the start rows below.
    QVERIFY(!app::HasRefusedCharacter("a b-c_d (é)"));
    QVERIFY(app::HasRefusedCharacter(QString("a") + QChar(127)));
}

void TestProductParameters::valuesAreCutToCapacity()
{
    // Plain ASCII is one byte a character, so 150 of them keep exactly 99.
    QCOMPARE(app::CutParameterValue(QString(150, 'a')), QString(99, 'a'));
    // Two-byte characters: 49 of them fill 98 bytes; the 50th would split at byte 99.
    QCOMPARE(app::CutParameterValue(QString(60, QChar(0xe9))), QString(49, QChar(0xe9)));
    // A value under the capacity comes back unchanged.
    QCOMPARE(app::CutParameterValue("short"), QString("short"));
}

void TestProductParameters::initProductParameters_data()
{
    QTest::addColumn<QList<int>>("enabled");
    QTest::addColumn<QStringList>("texts");   // field texts of parameters 1-10
    QTest::addColumn<QStringList>("answers"); // "=text" answers, "cancel"
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("values"); // expected values 1-10 ("old": left as before)
    QTest::addColumn<QStringList>("shown");

    // none (the field texts) and empty (the expected values) both hold ten empty strings; old
    // marks values the start must leave alone.
    const QStringList none(10, QString());
    const QStringList empty(10, QString());
    const QStringList old(10, "old");

    QStringList texts = none;
    // Parameter 2 is disabled, so its slash is never checked: every value comes out empty and the
    // start returns 1.
    texts[1] = "a/b"; // disabled: never looked at
    QTest::newRow("all disabled") << QList<int>{} << texts << QStringList{} << 1 << empty << QStringList{};

    texts = none;
    texts[0] = "A12";
    texts[1] = "B 7";
    texts[2] = "x.y";
    texts[3] = "D";
    texts[6] = "Batch";
    QStringList values = old;
    values[0] = "A12";
    values[1] = "B 7";
    values[2] = "x.y";
    // Parameters 1 and 2 are taken; 3 is stored as "x.y" and then refused for its dot, so the
    // start returns 0 and parameters 4 to 10 keep "old".
    QTest::newRow("fixed parameter 3 with a dot")
        << QList<int>{1, 2, 3, 4, 7} << texts << QStringList{} << 0 << values << QStringList{Refused(3)};

    texts = none;
    texts[4] = QString("tab") + QChar(9);
    values = old; // parameters 1-4 are disabled, so empty; 6-10 are not reached
    values[0] = values[1] = values[2] = values[3] = "";
    // The refused text is still stored before the start stops.
    values[4] = texts[4];
    QTest::newRow("fixed parameter with a control character")
        << QList<int>{5} << texts << QStringList{} << 0 << values << QStringList{Refused(5)};

    texts = none;
    texts[6] = "Batch number?";
    values = empty;
    values[6] = "4711 b";
    // The first answer holds a slash, so the warning comes and the same question is asked again;
    // the second answer is stored.
    QTest::newRow("asked again after a slash")
        << QList<int>{7} << texts << QStringList{"=4711/b", "=4711 b"} << 1 << values
        << QStringList{Prompt("Batch number?"), Refused(7), Prompt("Batch number?")};

    texts = none;
    texts[5] = "Operator";
    texts[7] = "Shift";
    texts[8] = "Line";
    values = empty;
    values[8] = "L2";
    // An empty answer stores an empty value and a cancel leaves parameter 8 empty, yet the start
    // goes on to parameter 9 and returns 1.
    QTest::newRow("empty answer and cancel accepted")
        << QList<int>{6, 8, 9} << texts << QStringList{"=", "cancel", "=L2"} << 1 << values
        << QStringList{Prompt("Operator"), Prompt("Shift"), Prompt("Line")};

    texts = none;
    texts[9] = "Note";
    values = empty;
    values[9] = "ok";
    QTest::newRow("control character in an answer")
        << QList<int>{10} << texts << QStringList{QString("=a") + QChar(27) + "b", "=ok"} << 1 << values
        << QStringList{Prompt("Note"), Refused(10), Prompt("Note")};

    texts = none;
    texts[0] = QString(120, 'f');
    texts[5] = QString(120, 'q');
    values = empty;
    values[0] = QString(99, 'f');
    values[5] = QString(49, QChar(0xe9));
    // Fixed text 1 is cut to 99 bytes; parameter 6's question is cut before it is put, and its
    // answer of 70 two-byte characters is cut to 49.
    QTest::newRow("values cut to 99 bytes")
        << QList<int>{1, 6} << texts << QStringList{"=" + QString(70, QChar(0xe9))} << 1 << values
        << QStringList{Prompt(QString(99, 'q'))};
}

void TestProductParameters::initProductParameters()
{
    QFETCH(QList<int>, enabled);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, answers);
    QFETCH(int, result);
    QFETCH(QStringList, values);
    QFETCH(QStringList, shown);

    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    for (int n = 1; n <= 10; ++n) {
        Enable(st, n)->setChecked(enabled.contains(n));
        Text(st, n)->setText(texts[n - 1]);
        // Every value is preset to "old", so the check below shows which ones the start wrote.
        st.rec.prodParaBuf[n] = "old";
    }
    // Answers are queued before the call, in the order the prompts will come; "=x" answers x, and
    // "cancel" cancels that prompt.
    for (const QString& a : answers)
        a == "cancel" ? f.popups.CancelPrompt() : f.popups.AnswerPrompt(a.mid(1));

    QCOMPARE(app::InitProductParameters(st), result);
    for (int n = 1; n <= 10; ++n)
        QCOMPARE(st.rec.prodParaBuf[n], values[n - 1]);
    QCOMPARE(Shown(f.popups), shown);
    // Each queued answer was used: no prompt was skipped and none was left unasked.
    QCOMPARE(f.popups.pendingAnswers(), 0);
}

// Stop pressed (or the main window closed) while the start runs: no question is put any more.
void TestProductParameters::stoppedStartAsksNothing()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    Enable(st, 6)->setChecked(true);
    Text(st, 6)->setText("Batch");
    // With startRunning set and recordPoll at 0 the start counts as stopped; with recordPoll at 1
    // below, the same call asks again and stores the answer.
    st.rec.startRunning = true;
    st.rec.recordPoll = 0;
    QCOMPARE(app::InitProductParameters(st), 0);
    QVERIFY(f.popups.shown().isEmpty());

    st.rec.recordPoll = 1;
    f.popups.AnswerPrompt("7");
    QCOMPARE(app::InitProductParameters(st), 1);
    QCOMPARE(st.rec.prodParaBuf[6], QString("7"));
}

void TestProductParameters::committedFieldUpdatesSettings()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    // Wiring connects the panel's fields to st.config; without it, key presses change only the
    // field.
    app::WireProductParameters(st);
    Enable(st, 4)->click(); // a disabled parameter's field is dimmed
    QLineEdit* field = Text(st, 4);
    QVERIFY(field->isEnabled());
    field->clear();
    QTest::keyClicks(field, "Lot 12");
    QTest::keyClick(field, Qt::Key_Return);
    // st.config.parameters is indexed from 0, so parameter 4 is index 3, while prodParaBuf is
    // indexed 1 to 10.
    QCOMPARE(st.config.parameters[3].parameter, QString("Lot 12"));
    QVERIFY(f.popups.shown().isEmpty());

    // Over the capacity: the field and the settings keep the first 99 bytes.
    field->clear();
    QTest::keyClicks(field, QString(105, 'z'));
    // The keypad Enter commits just as Return does.
    QTest::keyClick(field, Qt::Key_Enter);
    QCOMPARE(st.config.parameters[3].parameter, QString(99, 'z'));
    QCOMPARE(field->text(), QString(99, 'z'));
}

// The message box takes the focus from the field, and the field reports its commit again on a
// later focus loss: the operator is told once.
void TestProductParameters::refusedCommitWarnsOnce()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    app::WireProductParameters(st);
    QDialog* dialog = st.panels.prodparaconfpanel;
    // The dialog must be shown and exposed for setFocus and the focus change to take effect.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    Enable(st, 2)->click();
    Enable(st, 3)->click();
    QLineEdit* field = Text(st, 2);
    QLineEdit* other = Text(st, 3);
    field->setFocus();
    QTest::keyClicks(field, "a:b");
    QTest::keyClick(field, Qt::Key_Return);
    other->setFocus(); // focus loss after the commit
    // Emitting editingFinished stands for the field's second report of the same commit; the count
    // below stays at one.
    emit field->editingFinished();
    // This warning names no parameter number, unlike the one the start shows.
    QCOMPARE(f.popups.messages(), QStringList{"ATTENTION!|" + kSigns});
    // The text stays as typed; the start refuses it again for a fixed parameter.
    QCOMPARE(field->text(), QString("a:b"));
    QCOMPARE(st.config.parameters[1].parameter, QString("a:b"));

    // A new edit is a new commit.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, "|");
    // The appended '|' makes the text new, so this commit warns a second time and stores "a:b|".
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(f.popups.messages().size(), 2);
    QCOMPARE(st.config.parameters[1].parameter, QString("a:b|"));
    dialog->hide();
}

void TestProductParameters::programmaticTextIsNoCommit()
{
    StationFixture f;
    QVERIFY(f.Start());
    app::Station& st = f.st();
    app::WireProductParameters(st);
    st.config.parameters[0].parameter = "loaded/value";
    // setText is not a typed edit, so the editingFinished that follows neither warns about the
    // slash nor changes the stored value.
    Text(st, 1)->setText("loaded/value"); // as a configuration load fills the field
    emit Text(st, 1)->editingFinished();
    QVERIFY(f.popups.shown().isEmpty());
    QCOMPARE(st.config.parameters[0].parameter, QString("loaded/value"));
}

QTEST_MAIN(TestProductParameters)
#include "tst_productparameters.moc"
