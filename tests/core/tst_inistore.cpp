// The INI text store: how raw text is parsed and looked up, the exact text written, and how a
// file is replaced.
#include "core/IniStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using config::IniStore;

namespace {

// A literal with NUL bytes in it.
template <size_t N> QByteArray Bytes(const char (&text)[N])
{
    // N counts the literal's terminating NUL, so N - 1 drops it while keeping every embedded NUL.
    return QByteArray(text, N - 1);
}

QByteArray Repeat(char c, int n)
{
    return QByteArray(n, c);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // The marker text makes a failed open show up as a mismatch instead of comparing against empty
    // bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestIniStore : public QObject {
    Q_OBJECT

private slots:
    void lookUp_data();
    void lookUp();
    void integers_data();
    void integers();
    void doubles_data();
    void doubles();
    void writtenText_data();
    void writtenText();
    void putReplacesEveryItemOfItsTag();
    void stringCutOnCharacterBoundary();
    void nullStore();
    void fileReplaced();
    void unwritableTarget_data();
    void unwritableTarget();
    void readFromFile();
};

void TestIniStore::lookUp_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("value");

    // Section text reused by rows that need only one header.
    const QByteArray a = "[A]\r\n";
    auto row = [](const char* name, const QByteArray& text, const QString& section, const QString& tag,
                  int result,
                  const QString& value) { QTest::newRow(name) << text << section << tag << result << value; };
    // Names
    row("quoted string", "[Sensor 1]\r\nSensorname = \"Left gauge\"\r\n", "Sensor 1", "Sensorname", 1,
        "Left gauge");
    row("names in any letter case", "[SENSOR 1]\r\nsensorname = \"x\"\r\n", "Sensor 1", "Sensorname", 1, "x");
    // The section and tag arguments are trimmed of blanks and tabs before the look-up. The names
    // in the text are matched without regard to letter case.
    row("look-up ignores surrounding blanks", "[Sensor 1]\r\nSensorname = x\r\n", "  Sensor 1\t",
        " Sensorname ", 1, "x");
    row("blanks inside the brackets dropped", "[ \tSensor 1  ]  \r\nx = 1\r\n", "Sensor 1", "x", 1, "1");
    // The name runs to the last ] on the line, so "[a]b]" is section "a]b".
    row("the last ] ends the name", "[a]b]\r\nx = 1\r\n", "a]b", "x", 1, "1");
    // Text after ] means the line is not a header. Section B never exists, and the next row shows
    // that y stays in A.
    row("text after ]: no header", a + "x = 1\r\n[B] note\r\ny = 2\r\n", "B", "y", 0, "");
    row("text after ]: items stay in the section before", a + "x = 1\r\n[B] note\r\ny = 2\r\n", "A", "y", 1,
        "2");
    // A header with only blanks inside is ignored, so the items after it still belong to A.
    row("empty header ignored", a + "[  ]\r\ny = 2\r\n", "A", "y", 1, "2");
    row("items before the first header ignored", "x = 1\r\n[A]\r\n", "A", "x", 0, "");
    // With the byte-order mark in front, the first line is not a header. x then sits before any
    // section and is dropped, while [B] on a later line still works.
    row("byte-order mark loses the first section", "\xEF\xBB\xBF[A]\r\nx = 1\r\n[B]\r\ny = 2\r\n", "A", "x",
        0, "");
    row("byte-order mark: later sections read", "\xEF\xBB\xBF[A]\r\nx = 1\r\n[B]\r\ny = 2\r\n", "B", "y", 1,
        "2");
    // Tags match without regard to case, and the first matching item wins.
    row("first of two items", a + "x = 1\r\nX = 2\r\n", "A", "x", 1, "1");
    // Only the first section named "a" in any case is searched, so y in the second one is never
    // found.
    row("second section of a name never reached", a + "x = 1\r\n[a]\r\ny = 2\r\n", "A", "y", 0, "");
    // Lines
    row("comment line", a + "  ; x = 1\r\n", "A", "x", 0, "");
    row("semicolon inside a value is text", a + "x = 5 ; mm\r\n", "A", "x", 1, "5 ; mm");
    row("no equals sign", a + "x\r\nx = 2\r\n", "A", "x", 1, "2");
    row("tag ends at the first equals sign", a + "x = a=b\r\n", "A", "x", 1, "a=b");
    // A value of only blanks counts as absent and returns 0. Empty quotes on the next row count as
    // present and return 1 with an empty string.
    row("empty value ignored", a + "x =  \t\r\n", "A", "x", 0, "");
    row("empty quotes: empty value", a + "x = \"\"\r\n", "A", "x", 1, "");
    row("empty tag ignored", a + " = 5\r\n", "A", "", 0, "");
    row("LF line ends", "[A]\nx = 1\ny = 2\n", "A", "y", 1, "2");
    row("CR line ends", "[A]\rx = 1\ry = 2", "A", "y", 1, "2");
    row("LF CR line ends", "[A]\n\rx = 1\n\ry = 2\n\r", "A", "y", 1, "2");
    // A NUL byte ends a line like CR or LF does, so "cd = 3" becomes an item of its own.
    row("NUL ends a line", Bytes("[A]\0x = ab\0cd = 3\0"), "A", "x", 1, "ab");
    row("NUL ends a line: the rest is a line", Bytes("[A]\0x = ab\0cd = 3\0"), "A", "cd", 1, "3");
    row("last line without line end", a + "x = 1", "A", "x", 1, "1");
    // The line keeps its first 255 bytes: "x = \"" is 5 bytes plus 250 a's. The closing quote is
    // cut off, so the opening quote stays in the value, and the cut-off rest is skipped without
    // harming the next line.
    row("line over 255 bytes keeps 255", a + "x = \"" + Repeat('a', 300) + "\"\r\ny = 2\r\n", "A", "x", 1,
        "\"" + QString(250, 'a'));
    row("line over 255 bytes: next line read", a + "x = \"" + Repeat('a', 300) + "\"\r\ny = 2\r\n", "A", "y",
        1, "2");
    // "x=" plus 252 a's is 254 bytes. The two-byte character would span bytes 255 and 256, so the
    // cut falls before it, leaving 252 a's.
    row("line cut before a split character", a + "x=" + Repeat('a', 252) + "\xC3\xA9" + "b\r\n", "A", "x", 1,
        QString(252, 'a'));
    // A Latin-1 line is cut at byte 255 even where the next byte and the one before it would form a
    // UTF-8 character ("\xC3\xA9" is "\u00C3\u00A9" in Latin-1).
    row("Latin-1 line cut at 255 bytes", a + "x=\xE9" + Repeat('a', 251) + "\xC3\xA9" + "b\r\n", "A", "x", 1,
        QChar(0xE9) + QString(251, 'a') + QChar(0xC3));
    // Quotes and escapes
    row("path written by us", a + "x = \"C:\\\\data\"\r\n", "A", "x", 1, "C:\\data");
    // A backslash before a character with no escape meaning is dropped, so "\d" gives "d".
    row("path written by hand", a + "x = \"C:\\data\"\r\n", "A", "x", 1, "C:data");
    // \x takes exactly two hex digits in either case, giving A, J and 0x7F here. An unknown escape
    // such as \q gives just its letter.
    row("escapes", a + "x = \"a\\tb\\nc\\rd\\\"e\\x41\\x4a\\x7Ff\\qg\"\r\n", "A", "x", 1,
        "a\tb\nc\rd\"eAJ\x7F"
        "fqg");
    // When \x is not followed by two hex digits, only the backslash is dropped.
    row("\\x without two hex digits", a + "x = \\x4g\\x4\r\n", "A", "x", 1, "x4gx4");
    row("escaped NUL", a + "x = \"a\\x00b\"\r\n", "A", "x", 1, QString::fromLatin1("a\0b", 3));
    row("unquoted value unescaped too", a + "x = C:\\\\data\r\n", "A", "x", 1, "C:\\data");
    // The outer quotes are removed before unescaping, so the backslash that ends the inner text
    // has nothing after it and is dropped.
    row("lone trailing backslash dropped", a + "x = \"abc\\\"\r\n", "A", "x", 1, "abc");
    // Without a closing quote the value is not treated as quoted, and its opening quote stays.
    row("unterminated quote kept", a + "x = \"abc\r\n", "A", "x", 1, "\"abc");
    row("one quote is not a quoted value", a + "x = \"\r\n", "A", "x", 1, "\"");
    row("inner quotes kept", a + "x = a \"b\" c\r\n", "A", "x", 1, "a \"b\" c");
    row("UTF-8 value", a + "x = \"M\xC3\xBCller\"\r\n", "A", "x", 1, QString::fromUtf8("M\xC3\xBCller"));
    // A byte-order mark inside the value is kept as U+FEFF. Only the file's first line is affected
    // by a leading mark.
    row("leading U+FEFF is part of the value",
        a + "x = \"\xEF\xBB\xBF"
            "abc\"\r\n",
        "A", "x", 1, QChar(0xFEFF) + QString("abc"));
    // The byte 0xFC is not valid UTF-8, so the value is read as Latin-1 and gives the same text as
    // the UTF-8 row above.
    row("Latin-1 value of an older file", a + "x = \"M\xFCller\"\r\n", "A", "x", 1,
        QString::fromUtf8("M\xC3\xBCller"));
    // Long values
    row("pieces joined", a + "x Line0001 = \"ab\"\r\nx Line0002 = \"cd\"\r\n", "A", "x", 1, "abcd");
    // The first piece ends in a backslash. Joining the pieces first lets that backslash escape the
    // "n" that starts the second piece, giving a newline.
    row("pieces joined before unescaping", a + "x Line0001 = \"a\\\"\r\nx Line0002 = \"nb\"\r\n", "A", "x", 1,
        "a\nb");
    // Unpadded numbers are read too. The second "Line1" starts a new run, but the first run is
    // already complete, so "ab" is returned.
    row("a number 1 starts a new run", a + "x Line1 = a\r\nx Line2 = b\r\nx Line1 = c\r\n", "A", "x", 1,
        "ab");
    // An item with another tag between pieces ends the run, so Line0002 is not joined on.
    row("another tag ends the run", a + "x Line0001 = a\r\ny = q\r\nx Line0002 = b\r\n", "A", "x", 1, "a");
    // A run has to begin with number 1. A lone Line0002 is not found.
    row("a run starts at number 1 only", a + "x Line0002 = a\r\n", "A", "x", 0, "");
}

void TestIniStore::lookUp()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, section);
    QFETCH(QString, tag);
    QFETCH(int, result);
    QFETCH(QString, value);

    IniStore store;
    store.Ini_ReadFromBytes(text);
    // Starting with "junk" shows that the buffer is always overwritten, becoming empty when
    // nothing is found.
    QString got = QStringLiteral("junk");
    QCOMPARE(store.Ini_GetStringIntoBuffer(section, tag, &got, 1000), result);
    QCOMPARE(got, value);
}

void TestIniStore::integers_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("expected");

    // On a failed or blank read the integer must keep its earlier value of 77.
    const int unchanged = 77;
    QTest::newRow("plain") << QByteArray("42") << 1 << 42;
    QTest::newRow("plus sign") << QByteArray("+7") << 1 << 7;
    QTest::newRow("lowest") << QByteArray("-2147483648") << 1 << INT32_MIN;
    QTest::newRow("highest") << QByteArray("2147483647") << 1 << INT32_MAX;
    QTest::newRow("quoted") << QByteArray("\"42\"") << 1 << 42;
    QTest::newRow("blanks around, quoted") << QByteArray("\" 12\t\"") << 1 << 12;
    // Unlike a string look-up, an integer must be the whole value, so a trailing remark makes it
    // invalid.
    QTest::newRow("remark after it") << QByteArray("5 ; remark") << -5021 << unchanged;
    QTest::newRow("above the range") << QByteArray("2147483648") << -5021 << unchanged;
    QTest::newRow("below the range") << QByteArray("-2147483649") << -5021 << unchanged;
    QTest::newRow("far above") << QByteArray("99999999999999999999999") << -5021 << unchanged;
    QTest::newRow("two signs") << QByteArray("+-1") << -5021 << unchanged;
    QTest::newRow("sign alone") << QByteArray("-") << -5021 << unchanged;
    QTest::newRow("two numbers") << QByteArray("1 2") << -5021 << unchanged;
    QTest::newRow("letters") << QByteArray("yes") << -5021 << unchanged;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << -5021 << unchanged;
    QTest::newRow("decimal point") << QByteArray("1.0") << -5021 << unchanged;
    // Blank quotes count as absent and return 0, not an error.
    QTest::newRow("blank") << QByteArray("\"  \"") << 0 << unchanged;
}

void TestIniStore::integers()
{
    QFETCH(QByteArray, value);
    QFETCH(int, result);
    QFETCH(int, expected);

    IniStore store;
    store.Ini_ReadFromBytes("[A]\r\nx = " + value + "\r\n");
    int32_t got = 77;
    QCOMPARE(store.Ini_GetInt(u"A", u"x", &got), result);
    QCOMPARE(got, expected);
    // A missing tag returns 0, not an error.
    QCOMPARE(store.Ini_GetInt(u"A", u"missing", &got), 0);
}

void TestIniStore::doubles_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("result");
    QTest::addColumn<double>("expected");

    const double unchanged = 77.0;
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("plain") << QByteArray("12.5") << 1 << 12.5;
    QTest::newRow("exponent") << QByteArray("-2.5e-3") << 1 << -0.0025;
    QTest::newRow("three exponent digits") << QByteArray("1E+100") << 1 << 1e100;
    QTest::newRow("no leading digit") << QByteArray(".5") << 1 << 0.5;
    QTest::newRow("trailing point") << QByteArray("+5.") << 1 << 5.0;
    QTest::newRow("quoted") << QByteArray("\"2.5\"") << 1 << 2.5;
    // Unlike integers, a quoted double may not have blanks or tabs inside the quotes.
    QTest::newRow("blank before, quoted") << QByteArray("\" 12\"") << -5023 << unchanged;
    QTest::newRow("tab before, quoted") << QByteArray("\"\t12\"") << -5023 << unchanged;
    QTest::newRow("blank after, quoted") << QByteArray("\"12 \"") << -5023 << unchanged;
    QTest::newRow("blank before Inf, quoted") << QByteArray("\" Inf\"") << -5023 << unchanged;
    // Infinity is accepted only as "inf" in any letter case, with an optional sign. "infinity" and
    // "nan" are refused.
    QTest::newRow("Inf") << QByteArray("Inf") << 1 << inf;
    QTest::newRow("+inf") << QByteArray("+inf") << 1 << inf;
    QTest::newRow("-INF") << QByteArray("-INF") << 1 << -inf;
    QTest::newRow("infinity") << QByteArray("infinity") << -5023 << unchanged;
    QTest::newRow("nan") << QByteArray("nan") << -5023 << unchanged;
    QTest::newRow("overflow") << QByteArray("1e400") << -5023 << unchanged;
    // At 16 digits the largest double rounds to a text that parses past the largest finite value.
    // It is refused like 1e400.
    QTest::newRow("largest double as printed") << QByteArray("1.797693134862316e+308") << -5023 << unchanged;
    // Values too small to represent are refused rather than read as zero.
    QTest::newRow("underflow") << QByteArray("1e-400") << -5023 << unchanged;
    QTest::newRow("exponent without digits") << QByteArray("1e") << -5023 << unchanged;
    QTest::newRow("no mantissa digits") << QByteArray("e5") << -5023 << unchanged;
    QTest::newRow("hexadecimal") << QByteArray("0x1p3") << -5023 << unchanged;
    QTest::newRow("decimal comma") << QByteArray("1,5") << -5023 << unchanged;
    QTest::newRow("remark after it") << QByteArray("1.5 mm") << -5023 << unchanged;
    // Empty quotes count as absent and return 0.
    QTest::newRow("blank") << QByteArray("\"\"") << 0 << unchanged;
}

void TestIniStore::doubles()
{
    QFETCH(QByteArray, value);
    QFETCH(int, result);
    QFETCH(double, expected);

    IniStore store;
    store.Ini_ReadFromBytes("[A]\r\nx = " + value + "\r\n");
    double got = 77.0;
    QCOMPARE(store.Ini_GetDouble(u"A", u"x", &got), result);
    QCOMPARE(got, expected);
}

// Each put, the exact lines it writes, and what a get returns after writing and reading them.
void TestIniStore::writtenText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("lines");

    // Integers and doubles are written bare, while strings are always quoted.
    QTest::newRow("integer") << QVariant(-5) << QByteArray("x = -5");
    QTest::newRow("lowest integer") << QVariant(INT32_MIN) << QByteArray("x = -2147483648");
    // A whole double is printed without a point, so zero is written as "0".
    QTest::newRow("zero") << QVariant(0.0) << QByteArray("x = 0");
    QTest::newRow("half") << QVariant(0.5) << QByteArray("x = 0.5");
    QTest::newRow("whole double") << QVariant(12.0) << QByteArray("x = 12");
    QTest::newRow("tenth") << QVariant(0.1) << QByteArray("x = 0.1");
    // Doubles are printed with up to 16 significant digits. 1e15 has 16 digits and is printed in
    // full, while 1e16 would need 17 and switches to an exponent.
    QTest::newRow("15 digits") << QVariant(1e15) << QByteArray("x = 1000000000000000");
    QTest::newRow("1e16") << QVariant(1e16) << QByteArray("x = 1e+16");
    QTest::newRow("small") << QVariant(1e-5) << QByteArray("x = 1e-05");
    QTest::newRow("16 digits kept") << QVariant(123456789012345678.0)
                                    << QByteArray("x = 1.234567890123457e+17");
    QTest::newRow("negative infinity")
        << QVariant(-std::numeric_limits<double>::infinity()) << QByteArray("x = -inf");
    QTest::newRow("empty string") << QVariant(QString()) << QByteArray("x = \"\"");
    // Backslash, quote, tab, LF and CR get letter escapes. Other control bytes, 0x7F and NUL
    // become \x with two lowercase hex digits, so the 17 characters, NUL included, survive the
    // write.
    QTest::newRow("escaped string") << QVariant(QString::fromLatin1("a\\b\"c\td\ne\rf\x01g\x7fh\0i", 17))
                                    << QByteArray("x = \"a\\\\b\\\"c\\td\\ne\\rf\\x01g\\x7fh\\x00i\"");
    // Non-ASCII text is written as plain UTF-8 bytes, not escaped.
    QTest::newRow("UTF-8 unescaped") << QVariant(QString::fromUtf8("M\xC3\xBCller \xE2\x82\xAC"))
                                     << QByteArray("x = \"M\xC3\xBCller \xE2\x82\xAC\"");
    // A written line holds at most 80 bytes of value, so 80 a's still fit on one line.
    QTest::newRow("80 bytes: one line") << QVariant(QString(80, 'a')) << "x = \"" + Repeat('a', 80) + "\"";
    // At 81 bytes the value is split into numbered pieces of 80 and 1 bytes.
    QTest::newRow("81 bytes: two lines")
        << QVariant(QString(81, 'a')) << "x Line0001 = \"" + Repeat('a', 80) + "\"\r\nx Line0002 = \"a\"";
    // 79 a's plus the two-byte é would reach 81 bytes. The first piece stops at 79 so the
    // character is not split.
    QTest::newRow("piece ends before a character")
        << QVariant(QString(79, 'a') + QString::fromUtf8("\xC3\xA9"))
        << "x Line0001 = \"" + Repeat('a', 79) + "\"\r\nx Line0002 = \"\xC3\xA9\"";
    // The escaped backslash takes 2 bytes, at positions 80 and 81. Its first byte ends piece 1 and
    // its second starts piece 2, which works because pieces are joined before unescaping.
    QTest::newRow("piece ends inside an escape")
        << QVariant(QString(79, 'a') + "\\b")
        << "x Line0001 = \"" + Repeat('a', 79) + "\\\"\r\nx Line0002 = \"\\b\"";
    // 200 bytes split into pieces of 80, 80 and 40.
    QTest::newRow("three pieces") << QVariant(QString(100, 'a') + QString(100, 'b'))
                                  << "x Line0001 = \"" + Repeat('a', 80) + "\"\r\nx Line0002 = \"" +
                                         Repeat('a', 20) + Repeat('b', 60) + "\"\r\nx Line0003 = \"" +
                                         Repeat('b', 40) + "\"";
}

void TestIniStore::writtenText()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, lines);

    IniStore store;
    if (value.typeId() == QMetaType::Int)
        store.Ini_PutInt(u"A", u"x", value.toInt());
    else if (value.typeId() == QMetaType::Double)
        store.Ini_PutDouble(u"A", u"x", value.toDouble());
    else
        store.Ini_PutString(u"A", u"x", value.toString());
    const QByteArray text = store.Ini_WriteToBytes();
    // A section is written as its header, its items, and one empty line after them.
    QCOMPARE(text, "[A]\r\n" + lines + "\r\n\r\n");

    IniStore read;
    read.Ini_ReadFromBytes(text);
    // Reading the written text and writing it again must give the same bytes, pieces included.
    QCOMPARE(read.Ini_WriteToBytes(), text);
    if (value.typeId() == QMetaType::Int) {
        int32_t got = 0;
        QCOMPARE(read.Ini_GetInt(u"A", u"x", &got), 1);
        QCOMPARE(got, value.toInt());
    } else if (value.typeId() == QMetaType::Double) {
        double got = 0.0;
        QCOMPARE(read.Ini_GetDouble(u"A", u"x", &got), 1);
        // The double written out may not equal the original. The expected value is the printed
        // text after "x = ", read back as a number.
        QCOMPARE(got, lines.mid(4).toDouble()); // the value as printed with 16 digits
    } else {
        QString got;
        QCOMPARE(read.Ini_GetStringIntoBuffer(u"A", u"x", &got, 1000), 1);
        QCOMPARE(got, value.toString());
    }
}

void TestIniStore::putReplacesEveryItemOfItsTag()
{
    IniStore store;
    // The second header spells the same name in lower case, yet it is kept as a section of its
    // own.
    store.Ini_ReadFromBytes("[A]\r\nx = 1\r\ny = 2\r\nX = 3\r\n[a]\r\nx = 4\r\n");
    QCOMPARE(store.SectionCount(), 2);
    // After trimming, the put matches the first section, A, without regard to case. It replaces x
    // = 1 and also removes X = 3, while x in the second section is left alone. A successful put
    // returns 0.
    QCOMPARE(store.Ini_PutInt(u" a ", u" x ", 9), 0);
    store.Ini_PutString(u"B", u"z", u"new");
    store.Ini_PutString(u"A", u"w", u"v");
    // The names are written as they already stood ("[A]", "x"). A new item goes to the end of its
    // section, and a new section goes to the end of the text.
    QCOMPARE(store.Ini_WriteToBytes(), QByteArray("[A]\r\nx = 9\r\ny = 2\r\nw = \"v\"\r\n\r\n"
                                                  "[a]\r\nx = 4\r\n\r\n"
                                                  "[B]\r\nz = \"new\"\r\n\r\n"));
}

void TestIniStore::stringCutOnCharacterBoundary()
{
    IniStore store;
    // The UTF-8 text is 1 + 2 + 3 = 6 bytes.
    store.Ini_PutString(u"A", u"x", QString::fromUtf8("a\xC3\xA9\xE2\x82\xAC")); // 1 + 2 + 3 bytes
    // A limit of N keeps at most N - 1 bytes and backs off to a character boundary. A limit of 3
    // allows 2 bytes, which would split é, so only "a" is kept. A limit of 6 allows 5 bytes, which
    // would split €, so "aé" is kept.
    const QList<QPair<int, QString>> cuts = {{1, ""},
                                             {2, "a"},
                                             {3, "a"},
                                             {4, QString::fromUtf8("a\xC3\xA9")},
                                             {6, QString::fromUtf8("a\xC3\xA9")},
                                             {7, QString::fromUtf8("a\xC3\xA9\xE2\x82\xAC")}};
    for (const auto& [maxBytes, expected] : cuts) {
        QString got = QStringLiteral("junk");
        QCOMPARE(store.Ini_GetStringIntoBuffer(u"A", u"x", &got, maxBytes), 1);
        QCOMPARE(got, expected);
    }
    QString got = QStringLiteral("junk");
    QCOMPARE(store.Ini_GetStringIntoBuffer(u"A", u"missing", &got, 100), 0);
    // A missing tag returns 0 and clears the buffer.
    QCOMPARE(got, QString());
}

void TestIniStore::nullStore()
{
    int32_t i = 0;
    double d = 0.0;
    QString s = QStringLiteral("junk");
    // Each free function checks its store pointer and returns -65 for null. The getter still
    // clears its output string, as checked below.
    QCOMPARE(config::Ini_PutInt(nullptr, u"A", u"x", 1), -65);
    QCOMPARE(config::Ini_PutDouble(nullptr, u"A", u"x", 1.0), -65);
    QCOMPARE(config::Ini_PutString(nullptr, u"A", u"x", u"v"), -65);
    QCOMPARE(config::Ini_GetInt(nullptr, u"A", u"x", &i), -65);
    QCOMPARE(config::Ini_GetDouble(nullptr, u"A", u"x", &d), -65);
    QCOMPARE(config::Ini_GetStringIntoBuffer(nullptr, u"A", u"x", &s, 10), -65);
    QCOMPARE(s, QString());
    QCOMPARE(config::Ini_ReadFromFile(nullptr, QStringLiteral("x.cfg")), -65);
    QCOMPARE(config::Ini_WriteToFile(nullptr, QStringLiteral("x.cfg")), -65);
}

// The target is replaced by a renamed temporary "ini$$N.TMP" (first free N); none is left over.
void TestIniStore::fileReplaced()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath("settings.cfg");
    WriteAll(target, "old text, longer than the new one\r\n");
    // A temporary with the first candidate name already exists, so the writer has to skip to
    // another name and leave this file untouched.
    WriteAll(dir.filePath("ini$$0.TMP"), "someone else's");

    IniStore store;
    store.Ini_PutInt(u"A", u"x", 1);
    QCOMPARE(store.Ini_WriteToFile(target), 0);
    QCOMPARE(ReadAll(target), store.Ini_WriteToBytes());
    // The other file's content is unchanged.
    QCOMPARE(ReadAll(dir.filePath("ini$$0.TMP")), QByteArray("someone else's"));
    // Only the target and the other file remain. The temporary was renamed onto the target and
    // left no extra file, and the shorter new text fully replaced the old text.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
             QStringList({"ini$$0.TMP", "settings.cfg"}));

    // Writing also creates a file that did not exist before.
    QCOMPARE(store.Ini_WriteToFile(dir.filePath("new.cfg")), 0); // a file that did not exist
    QCOMPARE(ReadAll(dir.filePath("new.cfg")), store.Ini_WriteToBytes());
}

void TestIniStore::unwritableTarget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder where the file should be") << "folder";
    QTest::newRow("missing parent folder") << "missing parent";
    QTest::newRow("link to a device") << "device link";
}

void TestIniStore::unwritableTarget()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString target = dir.filePath("settings.cfg");
    // Each kind makes the target unwritable in a different way: a folder at its path, a missing
    // parent folder, or a link to /dev/full.
    if (kind == "folder")
        QVERIFY(QDir(dir.path()).mkdir("settings.cfg"));
    else if (kind == "missing parent")
        target = dir.filePath("missing/settings.cfg");
    else
        QVERIFY(QFile::link("/dev/full", target));
    // The folder listing is taken before the write to prove the failed write leaves nothing
    // behind, temporaries included.
    const QStringList before =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    IniStore store;
    store.Ini_PutInt(u"A", u"x", 1);
    // All three cases return -95.
    QCOMPARE(store.Ini_WriteToFile(target), -95);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
    // The link is not replaced by a regular file.
    QCOMPARE(QFileInfo(dir.filePath("settings.cfg")).isSymLink(), kind == "device link");
}

void TestIniStore::readFromFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    IniStore store;
    store.Ini_PutInt(u"A", u"x", 1);
    const QByteArray before = store.Ini_WriteToBytes();
    // A missing file returns -5001 and leaves the store's contents as they were.
    QCOMPARE(store.Ini_ReadFromFile(dir.filePath("missing.cfg")), -5001);
    QCOMPARE(store.Ini_WriteToBytes(), before);

    // Read in chunks: an item across a chunk boundary, and sections appended after the ones held.
    QByteArray text = "[B]\r\n";
    // The text starts with 5 bytes and grows by 10-byte lines until it reaches 65,535 bytes. So "y
    // = ..." begins one byte before the 64 KiB mark and runs across it.
    while (text.size() < 64 * 1024 - 5)
        text += "; filler\r\n";
    text += "y = \"across\"\r\n";
    WriteAll(dir.filePath("big.cfg"), text);
    // Reading a file into a store that already holds A adds B and keeps A.
    QCOMPARE(store.Ini_ReadFromFile(dir.filePath("big.cfg")), 0);
    QString got;
    QCOMPARE(store.Ini_GetStringIntoBuffer(u"B", u"y", &got, 100), 1);
    QCOMPARE(got, QString("across"));
    // The sections read from the file follow those already held.
    QCOMPARE(store.Ini_WriteToBytes(), before + "[B]\r\ny = \"across\"\r\n\r\n");
}

QTEST_GUILESS_MAIN(TestIniStore)
#include "tst_inistore.moc"
