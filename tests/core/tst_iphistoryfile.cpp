// The IP address history file: fixed 100-byte records with CR LF, read by size / 101, and the
// list's update on a commit.
#include "core/IpHistoryFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace config;

namespace {

// Builds one record the way the reader expects it on disk: the text, NUL bytes up to
// kIpHistoryRecordBytes, then CR LF. The counts in the rows below take each record as 102 bytes,
// so callers pass text no longer than a record.
QByteArray Record(const QByteArray& text)
{
    QByteArray r = text;
    r.append(kIpHistoryRecordBytes - r.size(), '\0');
    return r + "\r\n";
}

// Truncates the file first, so no bytes of an earlier test survive; a short write counts as
// failure, like a failed open.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened yields a marker rather than an empty array, so it cannot pass as
// the empty file the "none" row of write_data expects.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestIpHistoryFile : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void missingFileIsEmpty();
    void write_data();
    void write();
    void writeFailureKeepsNothingHalfWritten();
    void update_data();
    void update();
};

// Each row pairs raw file bytes with the list ReadIpHistoryFile must return; every row is written
// into a fresh temporary folder by read().
void TestIpHistoryFile::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("two records") << Record("192.168.0.10") + Record("sensorhost")
                                 << QStringList{"192.168.0.10", "sensorhost"};
    // Entries are returned as stored: an empty record gives an empty string, and repeated
    // addresses are not merged when reading.
    QTest::newRow("empty entry and duplicates kept")
        << Record("") + Record("a") + Record("a") << QStringList{"", "a", "a"};
    // 204 bytes of records and a short line: 211 / 101 = 2 lines are read.
    QTest::newRow("count limits the lines") << Record("one") + Record("two") + "three\r\n"
                                            << QStringList{"one", "two"};
    // Lines of other lengths are read line by line; only the count limits them.
    QTest::newRow("short lines, LF only") << QByteArray("h1\nh2\n") + QByteArray(200, ' ') + "\n"
                                          << QStringList{"h1", "h2"};
    // The CR before the LF is not part of the entry. The 200 spaces only make the count right: 8 +
    // 202 = 210 bytes, and 210 / 101 = 2, so the line of spaces itself is never read.
    QTest::newRow("short lines, CR LF") << QByteArray("h1\r\nh2\r\n") + QByteArray(200, ' ') + "\r\n"
                                        << QStringList{"h1", "h2"};
    // A line over 100 bytes: the rest of it is dropped, it does not become the next entry.
    QTest::newRow("over-long line") << QByteArray(150, 'x') + "\r\n" + Record("next")
                                    << QStringList{QString(99, 'x'), "next"};
    // 9 + 91 bytes fill the 100-byte record, so the size gives one line; "junk" after the first
    // NUL is not part of the entry.
    QTest::newRow("text ends at the first NUL") << QByteArray("host\0junk", 9) + QByteArray(91, '\0') + "\r\n"
                                                << QStringList{"host"};
    // The two bytes are one UTF-8 character, so the entry comes back as a four-character string.
    QTest::newRow("UTF-8") << Record("h\xC3\xB6st") << QStringList{QString::fromUtf8("h\xC3\xB6st")};
    // A lone 0xF6 byte is no valid UTF-8 sequence; the expected list shows such text read as
    // Latin-1 instead.
    QTest::newRow("Latin-1 from an older station")
        << Record("h\xF6st") << QStringList{QString::fromLatin1("h\xF6st")};
    // 11 bytes / 101 = 0, so not even this complete line is read.
    QTest::newRow("too small for one record") << QByteArray("localhost\r\n") << QStringList{};
}

// The file gets the real history file name, so the reader is exercised exactly as the program
// calls it.
void TestIpHistoryFile::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, entries);
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(kIpHistoryFileName));
    QVERIFY(WriteAll(path, bytes));
    QCOMPARE(ReadIpHistoryFile(path), entries);
}

void TestIpHistoryFile::missingFileIsEmpty()
{
    QTemporaryDir dir;
    QVERIFY(ReadIpHistoryFile(dir.filePath(QStringLiteral("IPComboBox.ini"))).isEmpty());
    // A folder where the file should be reads as no history.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("IPComboBox.ini")));
    // A folder in place of the file is no error to the caller: the history is simply empty.
    QVERIFY(ReadIpHistoryFile(dir.filePath(QStringLiteral("IPComboBox.ini"))).isEmpty());
}

void TestIpHistoryFile::write_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QByteArray>("bytes");

    // No entries give a file of zero bytes.
    QTest::newRow("none") << QStringList{} << QByteArray();
    // An empty entry still takes a whole record of NULs and CR LF.
    QTest::newRow("two") << QStringList{"10.0.0.1", ""} << Record("10.0.0.1") + Record("");
    // 98 bytes and a two-byte character: cut before the character, never inside it.
    QTest::newRow("cut to 99 bytes on a character boundary")
        << QStringList{QString(98, 'a') + QString::fromUtf8("\xC3\xBC")} << Record(QByteArray(98, 'a'));
    // 98 'a' plus the two bytes of the character make 100, one over the 99-byte limit, so the
    // whole character goes and 98 bytes remain; 99 single-byte characters fit exactly.
    QTest::newRow("99 bytes fit") << QStringList{QString(99, 'b')} << Record(QByteArray(99, 'b'));
}

void TestIpHistoryFile::write()
{
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("IPComboBox.ini"));
    // 500 bytes of old content: a writer that only overwrote from the start would leave trailing
    // 'o's, which the full comparison below would show.
    QVERIFY(WriteAll(path, QByteArray(500, 'o'))); // replaced, not overwritten in place
    QVERIFY(WriteIpHistoryFile(path, entries));
    QCOMPARE(ReadAll(path), bytes);
    // Hidden files are listed too, so no temporary or backup file may be left beside the result.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"IPComboBox.ini"});
}

void TestIpHistoryFile::writeFailureKeepsNothingHalfWritten()
{
    QTemporaryDir dir;
    // A missing parent folder makes the write fail instead of creating it.
    QVERIFY(!WriteIpHistoryFile(dir.filePath(QStringLiteral("missing/IPComboBox.ini")), {"a"}));
    const QString folder = dir.filePath(QStringLiteral("IPComboBox.ini"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("IPComboBox.ini")));
    // A folder under the target name must make the write fail and stay a folder.
    QVERIFY(!WriteIpHistoryFile(folder, {"a"}));
    QVERIFY(QFileInfo(folder).isDir());
    // After both failures no file at all exists in the temporary folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

void TestIpHistoryFile::update_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("after");

    // A new address goes to the top and the rest keeps its order.
    QTest::newRow("new on top") << QStringList{"a", "b"} << "c" << QStringList{"c", "a", "b"};
    QTest::newRow("third moves to the top")
        << QStringList{"a", "b", "c", "d"} << "c" << QStringList{"c", "a", "b", "d"};
    QTest::newRow("first stays first") << QStringList{"a", "b"} << "a" << QStringList{"a", "b"};
    // Only the first "a" moves to the top (here it already is there); the later duplicate stays
    // where it is.
    QTest::newRow("only the first duplicate goes")
        << QStringList{"a", "b", "a"} << "a" << QStringList{"a", "b", "a"};
    // Addresses are compared with case: "host" is added and "Host" is kept.
    QTest::newRow("letter case differs") << QStringList{"Host"} << "host" << QStringList{"host", "Host"};
    QTest::newRow("empty entry") << QStringList{"a"} << "" << QStringList{"", "a"};
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("h%1").arg(i);
    // The list holds at most ten entries: the new one plus h0 to h8, so h9 drops out.
    QTest::newRow("eleventh drops the oldest") << ten << "new" << (QStringList{"new"} + ten.mid(0, 9));
    // Twelve entries come in: h5 moves to the top, h0 to h4 and h6 to h9 follow, making ten, and
    // "x" and "y" are dropped.
    QTest::newRow("over-long list is capped")
        << (ten + QStringList{"x", "y"}) << "h5" << (QStringList{"h5"} + ten.mid(0, 5) + ten.mid(6, 4));
    // The 120 characters are cut to 99 before the comparison, so they match the stored entry and
    // the list does not grow.
    QTest::newRow("long address cut, then compared")
        << QStringList{QString(99, 'z')} << QString(120, 'z') << QStringList{QString(99, 'z')};
}

// UpdateIpHistory works on the list only; no file is involved.
void TestIpHistoryFile::update()
{
    QFETCH(QStringList, before);
    QFETCH(QString, address);
    QFETCH(QStringList, after);
    QCOMPARE(UpdateIpHistory(before, address), after);
}

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestIpHistoryFile)
#include "tst_iphistoryfile.moc"
