// The password file "pwprt.zip": scrambling, the layout of its 101 lines and the filler between
// them, and reading the password and the protection flag back from files of any shape.
#include "core/PasswordFile.h"

#include <QBuffer>
#include <QMap>
#include <QSet>
#include <QtTest>

namespace {

// A password file of `count` lines, filler "xx", with the given lines (1-based) put in.
QByteArray HandMadeFile(int count, const QMap<int, QByteArray>& put, const char* eol = "\r\n")
{
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += put.value(i, QByteArray("xx")) + eol;
    return out;
}

app::PasswordFileContent Parse(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return app::ReadPasswordFile(buffer);
}

} // namespace

class TestPasswordFile : public QObject {
    Q_OBJECT
private slots:
    void scrambling_data();
    void scrambling();
    void fileLayout();
    void fillerRanges();
    void reader_data();
    void reader();
};

void TestPasswordFile::scrambling_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isFlag");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("abc") << "abc" << false << QByteArray("hlp");
    // '0' + 7, '1' + 10, ... every character moves three further than the one before.
    QTest::newRow("digits") << "0123" << false << QByteArray("7;?C");
    QTest::newRow("tilde wraps into the high half") << "~~~~~~~~~~~~~~~~~~~~" << false << [] {
        QByteArray b;
        for (int i = 0; i < 20; ++i)
            b += char(quint8(126 + 3 * i + 7));
        return b;
    }();
    // 'O' + 22, 'F' + 35, 'F' + 48.
    QTest::newRow("flag OFF") << "OFF" << true << QByteArray("ei\x76");
    QTest::newRow("flag ON") << "ON" << true << QByteArray("eq");
    QTest::newRow("empty") << "" << false << QByteArray();
}

void TestPasswordFile::scrambling()
{
    QFETCH(QString, text);
    QFETCH(bool, isFlag);
    QFETCH(QByteArray, stored);
    QCOMPARE(isFlag ? app::ScrambleFlag(text) : app::ScramblePassword(text), stored);
    QCOMPARE(isFlag ? app::UnscrambleFlag(stored) : app::UnscramblePassword(stored), text);
}

void TestPasswordFile::fileLayout()
{
    const QByteArray file = app::FormatPasswordFile(QStringLiteral("abc"), QStringLiteral("ON"), 1234);
    QVERIFY(file.endsWith("\r\n"));
    const QList<QByteArray> lines = file.split('\n');
    QCOMPARE(lines.size(), 102); // 101 lines, each ended
    for (int i = 0; i < 101; ++i) {
        QVERIFY2(lines[i].endsWith('\r'), "every line ends in CR LF");
        const QByteArray line = lines[i].chopped(1);
        const int number = i + 1;
        if (number == 37 || number == 81) {
            QCOMPARE(line, QByteArray("hlp"));
        } else if (number == 80) {
            QCOMPARE(app::UnscrambleFlag(line), QStringLiteral("ON"));
        } else {
            QVERIFY2(line.size() <= 18, qPrintable(QStringLiteral("filler line %1 too long").arg(number)));
            for (char c : line)
                QVERIFY2(quint8(c) >= 33 && quint8(c) <= 125, "filler is printable, no blank, no '~'");
        }
    }
    // One seed, one file; the filler changes with the seed.
    QCOMPARE(app::FormatPasswordFile(QStringLiteral("abc"), QStringLiteral("ON"), 1234), file);
    QVERIFY(app::FormatPasswordFile(QStringLiteral("abc"), QStringLiteral("ON"), 1235) != file);
    // Filler lines vary in length (not all empty, not all full).
    QSet<int> lengths;
    for (int i = 0; i < 36; ++i)
        lengths.insert(int(lines[i].size()) - 1);
    QVERIFY(lengths.size() > 5);
}

// Lengths 0 to 18 and codes 33 to 125, each of them drawn (the integer parts of numbers drawn from
// [0, 19) and [33, 126)): over many saves every value shows up and none beyond.
void TestPasswordFile::fillerRanges()
{
    QSet<int> lengths;
    QSet<int> codes;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        const QList<QByteArray> lines =
            app::FormatPasswordFile(QStringLiteral("abc"), QStringLiteral("ON"), seed).split('\n');
        for (int i = 0; i < 101; ++i) {
            if (i == 36 || i == 79 || i == 80) // password, flag, password again
                continue;
            const QByteArray filler = lines[i].chopped(1);
            lengths.insert(int(filler.size()));
            for (char c : filler)
                codes.insert(quint8(c));
        }
    }
    QSet<int> allLengths;
    for (int n = 0; n <= 18; ++n)
        allLengths.insert(n);
    QSet<int> allCodes;
    for (int c = 33; c <= 125; ++c)
        allCodes.insert(c);
    QCOMPARE(lengths, allLengths);
    QCOMPARE(codes, allCodes);
}

void TestPasswordFile::reader_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("flag");
    const QByteArray pw = app::ScramblePassword(QStringLiteral("secret"));
    const QByteArray off = app::ScrambleFlag(QStringLiteral("OFF"));
    const QByteArray long25 = app::ScramblePassword(QStringLiteral("abcdefghijklmnopqrstuvwxy"));
    const QString builtIn = QString::fromLatin1(app::kBuiltInPassword);

    QTest::newRow("CR LF") << HandMadeFile(101, {{37, pw}, {80, off}}) << "secret"
                           << "OFF";
    QTest::newRow("LF alone") << HandMadeFile(101, {{37, pw}, {80, off}}, "\n") << "secret"
                              << "OFF";
    // Only 20 characters of the password line count; the rest of it must not shift the lines.
    QTest::newRow("long password line")
        << HandMadeFile(101, {{37, long25}, {80, off}}) << "abcdefghijklmnopqrst"
        << "OFF";
    QTest::newRow("long flag line") << HandMadeFile(101, {{37, pw}, {80, off + "zzzzzz"}}) << "secret"
                                    << "OFF";
    QTest::newRow("long filler lines")
        << HandMadeFile(101, {{5, QByteArray(600, 'q')}, {37, pw}, {80, off}}) << "secret"
        << "OFF";
    QTest::newRow("flag line missing") << HandMadeFile(79, {{37, pw}}) << "secret"
                                       << "ON";
    QTest::newRow("last line without break") << HandMadeFile(79, {{37, pw}}) + off << "secret"
                                             << "OFF";
    QTest::newRow("password line missing") << HandMadeFile(36, {}) << builtIn << "ON";
    QTest::newRow("empty file") << QByteArray() << builtIn << "ON";
    QTest::newRow("empty password line") << HandMadeFile(101, {{37, ""}, {80, off}}) << ""
                                         << "OFF";
}

void TestPasswordFile::reader()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, password);
    QFETCH(QString, flag);
    const app::PasswordFileContent content = Parse(file);
    QCOMPARE(content.passWord, password);
    QCOMPARE(content.passWordEnable, flag);
}

QTEST_MAIN(TestPasswordFile)
#include "tst_passwordfile.moc"
