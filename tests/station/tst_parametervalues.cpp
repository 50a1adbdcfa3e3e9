// The product parameter values of a recording, taken at Start from the settings: fixed and asked
// parameters, refused signs, and a start stopped while a question was due.
#include "core/ConfigModel.h"
#include "core/Popups.h"
#include "core/ProductParameterRules.h"
#include "station/ProductParameters.h"

#include <QtTest>

namespace {

const QString kSigns = "Don't use the signs / \\ : . * ? \" < > |";

// "kind|title|text" of every popup shown, in order.
QStringList Shown(const core::ScriptedPopups& popups)
{
    QStringList out;
    for (const auto& s : popups.shown())
        out << s.kind + '|' + s.title + '|' + s.text;
    return out;
}

QString Prompt(const QString& question)
{
    return "prompt|Insert Product Parameter|" + question;
}
QString Refused(int n)
{
    return "message|ATTENTION!|" + kSigns + " for Parameter " + QString::number(n);
}

} // namespace

class TestParameterValues : public QObject {
    Q_OBJECT
private slots:
    void messages();
    void valuesAreCutToCapacity();
    void initProductParameters_data();
    void initProductParameters();
    void stoppedStartAsksNothing();
};

// Exact wording matters here. Both message functions must return kSigns unchanged. The character
// test lets a space, hyphen, underscore, parentheses and a non-ASCII letter through, but refuses
// DEL (127) as a control character.
void TestParameterValues::messages()
{
    QCOMPARE(app::RefusedSignsMessage(), kSigns);
    QCOMPARE(app::ParameterRefusedMessage(1), kSigns + " for Parameter 1");
    QCOMPARE(app::ParameterRefusedMessage(10), kSigns + " for Parameter 10");
    QVERIFY(!app::HasRefusedCharacter("a b-c_d (é)"));
    QVERIFY(app::HasRefusedCharacter(QString("a") + QChar(127)));
}

void TestParameterValues::valuesAreCutToCapacity()
{
    // Capacity is counted in UTF-8 bytes: 150 one-byte characters are cut to the first 99.
    QCOMPARE(app::CutParameterValue(QString(150, 'a')), QString(99, 'a'));
    // Two-byte characters: 49 of them fill 98 bytes; the 50th would split at byte 99.
    QCOMPARE(app::CutParameterValue(QString(60, QChar(0xe9))), QString(49, QChar(0xe9)));
    // A value that fits is returned unchanged.
    QCOMPARE(app::CutParameterValue("short"), QString("short"));
}

void TestParameterValues::initProductParameters_data()
{
    QTest::addColumn<QList<int>>("enabled");
    QTest::addColumn<QStringList>("texts");   // configured texts of parameters 1-10
    QTest::addColumn<QStringList>("answers"); // "=text" answers, "cancel"
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("values"); // expected values 1-10 ("old": left as before)
    QTest::addColumn<QStringList>("shown");

    // `none` and `empty` hold the same ten empty strings. `none` is used for configured texts and
    // `empty` for expected values after a full pass. `old` marks values the pass never reached.
    const QStringList none(10, QString());
    const QStringList empty(10, QString());
    const QStringList old(10, "old");

    QStringList texts = none;
    texts[1] = "a/b"; // disabled: never looked at
    // With nothing enabled, the pass succeeds, asks nothing and clears every value from "old" to
    // empty. The slash in the disabled text therefore shows no message.
    QTest::newRow("all disabled") << QList<int>{} << texts << QStringList{} << true << empty << QStringList{};

    texts = none;
    texts[0] = "A12";
    texts[1] = "B 7";
    texts[2] = "x.y";
    texts[3] = "D";
    texts[6] = "Batch";
    // Parameters 1-3 take their configured texts, the refused "x.y" included. The pass stops at
    // parameter 3, so parameters 4-10 keep "old" whether enabled or not. Only the single refusal
    // message is shown.
    QStringList values = old;
    values[0] = "A12";
    values[1] = "B 7";
    values[2] = "x.y";
    QTest::newRow("fixed parameter 3 with a dot")
        << QList<int>{1, 2, 3, 4, 7} << texts << QStringList{} << false << values << QStringList{Refused(3)};

    texts = none;
    // A tab counts as a control character and is refused, even though an ordinary space ("B 7"
    // above) is accepted.
    texts[4] = QString("tab") + QChar(9);
    values = old; // parameters 1-4 are disabled, so empty; 6-10 are not reached
    values[0] = values[1] = values[2] = values[3] = "";
    values[4] = texts[4];
    QTest::newRow("fixed parameter with a control character")
        << QList<int>{5} << texts << QStringList{} << false << values << QStringList{Refused(5)};

    texts = none;
    // An asked value with a slash shows the refusal message and then the same prompt again. The
    // second answer is taken and the pass ends true. The disabled parameters are cleared to empty.
    texts[6] = "Batch number?";
    values = empty;
    values[6] = "4711 b";
    QTest::newRow("asked again after a slash")
        << QList<int>{7} << texts << QStringList{"=4711/b", "=4711 b"} << true << values
        << QStringList{Prompt("Batch number?"), Refused(7), Prompt("Batch number?")};

    texts = none;
    // An empty answer ("=") and a cancelled prompt both leave the value empty without stopping the
    // pass. The three prompts come in parameter order.
    texts[5] = "Operator";
    texts[7] = "Shift";
    texts[8] = "Line";
    values = empty;
    values[8] = "L2";
    QTest::newRow("empty answer and cancel accepted")
        << QList<int>{6, 8, 9} << texts << QStringList{"=", "cancel", "=L2"} << true << values
        << QStringList{Prompt("Operator"), Prompt("Shift"), Prompt("Line")};

    texts = none;
    texts[9] = "Note";
    values = empty;
    values[9] = "ok";
    // ESC (27) inside an answer is refused just like a control character in a fixed text.
    QTest::newRow("control character in an answer")
        << QList<int>{10} << texts << QStringList{QString("=a") + QChar(27) + "b", "=ok"} << true << values
        << QStringList{Prompt("Note"), Refused(10), Prompt("Note")};

    texts = none;
    // The fixed 120-byte text is stored cut to 99 bytes. The question of parameter 6 is cut the
    // same way before it is shown. The 70-character answer of two-byte letters (140 bytes) is kept
    // as 49 whole characters.
    texts[0] = QString(120, 'f');
    texts[5] = QString(120, 'q');
    values = empty;
    values[0] = QString(99, 'f');
    values[5] = QString(49, QChar(0xe9));
    QTest::newRow("values cut to 99 bytes")
        << QList<int>{1, 6} << texts << QStringList{"=" + QString(70, QChar(0xe9))} << true << values
        << QStringList{Prompt(QString(99, 'q'))};
}

void TestParameterValues::initProductParameters()
{
    QFETCH(QList<int>, enabled);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, answers);
    QFETCH(bool, result);
    QFETCH(QStringList, values);
    QFETCH(QStringList, shown);

    config::ConfigModel settings;
    core::ScriptedPopups popups;
    station::ProductParameters parameters(settings.parameters, popups);
    for (int n = 1; n <= 10; ++n) {
        settings.parameters[size_t(n - 1)] = {enabled.contains(n) ? 1 : 0, texts[n - 1]};
        // Every value starts as "old", so the expected list can tell values left untouched from
        // values cleared to empty.
        parameters.setValue(n, "old");
    }
    // Answers are queued in the order the prompts are expected. "cancel" queues a cancelled
    // prompt, and every other entry loses its leading '='.
    for (const QString& a : answers)
        a == "cancel" ? popups.CancelPrompt() : popups.AnswerPrompt(a.mid(1));

    QCOMPARE(parameters.InitProductParameters(), result);
    for (int n = 1; n <= 10; ++n)
        QCOMPARE(parameters.value(n), values[n - 1]);
    QCOMPARE(Shown(popups), shown);
    // No scripted answer is left over, so a prompt the pass failed to put shows up here.
    QCOMPARE(popups.pendingAnswers(), 0);
}

// Stop pressed (or the main window closed) while the start runs: no question is put any more.
void TestParameterValues::stoppedStartAsksNothing()
{
    config::ConfigModel settings;
    core::ScriptedPopups popups;
    station::ProductParameters parameters(settings.parameters, popups);
    settings.parameters[5] = {1, "Batch"};
    // The stop check already answers true, so the pass returns false before it shows any prompt.
    bool stopped = true;
    QVERIFY(!parameters.InitProductParameters([&] { return stopped; }));
    QVERIFY(popups.shown().isEmpty());
    // Nor the message of a refused fixed parameter.
    settings.parameters[0] = {1, "a/b"};
    QVERIFY(!parameters.InitProductParameters([&] { return stopped; }));
    QVERIFY(popups.shown().isEmpty());

    // Once the refused parameter is disabled and stop is cleared, the same object asks parameter 6
    // and takes the queued answer. A stopped start leaves nothing that blocks the next one.
    settings.parameters[0] = {0, ""};
    stopped = false;
    popups.AnswerPrompt("7");
    QVERIFY(parameters.InitProductParameters([&] { return stopped; }));
    QCOMPARE(parameters.value(6), QString("7"));
}

QTEST_GUILESS_MAIN(TestParameterValues)
#include "tst_parametervalues.moc"
