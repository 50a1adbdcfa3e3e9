// The data file's bytes (header and lines) and the writer that opens, appends and closes per line.
#include "core/DataFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

using recording::ChannelFlags;
using recording::FileWrite;

namespace {

using Params = std::array<config::ProductParameter, 10>;
using Values = std::array<QString, 11>;

// Turns 1-based DATA numbers into channel flags. Each d sets index d-1 to 1 and the
// value-initialised rest stay 0. So Channels({1, 6, 9}) selects indices 0, 5 and 8, the CH_REF, GF
// and TEMP columns, and an empty list selects none.
ChannelFlags Channels(std::initializer_list<int> data) // DATA numbers 1-9
{
    ChannelFlags flags{};
    for (int d : data)
        flags[d - 1] = 1;
    return flags;
}

// Returns a marker text instead of empty bytes when the file cannot be opened, so a comparison
// against expected contents fails with that text shown.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Hands the writer the path in the local 8-bit file-name encoding plus a pointer and byte count.
// Truncate true replaces the file's contents and false appends to it, as the cases below check.
FileWrite Write(const QString& path, const QByteArray& bytes, bool truncate)
{
    return recording::WriteFileBytes(QFile::encodeName(path), bytes.constData(), bytes.size(), truncate);
}

// A fixed time keeps every expected line constant; it prints as 12-05-2026 and 11:48:50, month
// before day.
const QDateTime kWhen(QDate(2026, 12, 5), QTime(11, 48, 50));

} // namespace

class TestDataFile : public QObject {
    Q_OBJECT
private slots:
    void exampleFileByteForByte();
    void columns_data();
    void columns();
    void dateAndTimeDigits_data();
    void dateAndTimeDigits();
    void stampFollowsTheClock_data();
    void stampFollowsTheClock();
    void enabledParametersWithEmptyValues();
    void headerStartsTheFileAfresh();
    void appendCreatesAMissingFile();
    void openFailureIsReported();
    void writeErrorIsReported();
    void shortWriteLeavesNoTornLine();
};

// Sensor SENSOR 1, parameter 1 = A12, parameter 6 "Batch" = 7, columns CH_REF, GF, TEMP.
void TestDataFile::exampleFileByteForByte()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("SENSOR 1.dat");
    Params params;
    // Only enabled parameters appear in the header. For parameters 1 to 5 the line shows the value
    // alone, so this name is not printed; params[2] is off and gives no line.
    params[0] = {1, "A12"};
    params[5] = {1, "Batch"};
    params[2] = {0, "unused"};
    // Values are indexed by parameter number: values[1] belongs to parameter 1 and values[6] to
    // parameter 6.
    Values values;
    values[1] = "A12";
    values[6] = "7";
    const ChannelFlags channels = Channels({1, 6, 9});

    comm::SensorReading r;
    r.dataChRef = 1234;
    r.dataGf = 1234;
    // The GF column prints this double with six decimals (123.400000), not the raw word 1234 set
    // above.
    r.dataGfDouble = 1234 / 10.0;
    r.dataTemp = 301;
    r.dataChDir = 999; // not selected: must not appear

    // The header is written truncating and the line appended, so the file holds exactly these two
    // pieces.
    const QByteArray header = recording::HeaderText("SENSOR 1", params, values, channels);
    QCOMPARE(Write(path, header, true), FileWrite::Ok);
    QCOMPARE(Write(path, recording::DataLine(kWhen, r, channels), false), FileWrite::Ok);

    // Lines end in CR LF. The title row ends with a tab after TEMP while the data row does not,
    // and a blank line separates the titles from the parameter lines.
    const QByteArray expected = "\t\tData Monitoring Results \r\n"
                                "\r\n"
                                "Sensor:\tSENSOR 1\r\n"
                                "Parameter 1:\tA12\r\n"
                                "Parameter 6:\tBatch = 7\r\n"
                                "\r\n"
                                "Date\tTime\tCH_REF\tGF\tTEMP\t\r\n"
                                "12-05-2026\t11:48:50\t1234\t123.400000\t301\r\n";
    QCOMPARE(ReadAll(path), expected);
}

void TestDataFile::columns_data()
{
    QTest::addColumn<ChannelFlags>("channels");
    QTest::addColumn<QByteArray>("titles");
    QTest::addColumn<QByteArray>("values");

    // Each selected column's value is followed by a tab except TEMP, which ends the row. So "only
    // GF" keeps a trailing tab, "none" leaves just the line end after the time's tab, and the
    // title row always ends in a tab.
    QTest::newRow("none") << Channels({}) << QByteArray("Date\tTime\t\r\n") << QByteArray("\r\n");
    QTest::newRow("only TEMP") << Channels({9}) << QByteArray("Date\tTime\tTEMP\t\r\n")
                               << QByteArray("65535\r\n");
    QTest::newRow("only GF") << Channels({6}) << QByteArray("Date\tTime\tGF\t\r\n")
                             << QByteArray("12.300000\t\r\n");
    // Column order is fixed by DATA number: 1 CH_REF, 2 CH_DIR, 3 CH_DIF, 4 NORM, 5 INT, 6 GF, 7
    // PP, 8 VECTOR, 9 TEMP.
    QTest::newRow("all") << Channels({1, 2, 3, 4, 5, 6, 7, 8, 9})
                         << QByteArray(
                                "Date\tTime\tCH_REF\tCH_DIR\tCH_DIF\tNORM\tINT\tGF\tPP\tVECTOR\tTEMP\t\r\n")
                         << QByteArray("0\t1\t22\t333\t4444\t12.300000\t6553.500000\t7\t65535\r\n");
    QTest::newRow("all but TEMP")
        << Channels({1, 2, 3, 4, 5, 6, 7, 8})
        << QByteArray("Date\tTime\tCH_REF\tCH_DIR\tCH_DIF\tNORM\tINT\tGF\tPP\tVECTOR\t\r\n")
        << QByteArray("0\t1\t22\t333\t4444\t12.300000\t6553.500000\t7\t\r\n");
}

void TestDataFile::columns()
{
    QFETCH(ChannelFlags, channels);
    QFETCH(QByteArray, titles);
    QFETCH(QByteArray, values);

    comm::SensorReading r;
    r.dataChRef = 0;
    r.dataChDir = 1;
    r.dataChDif = 22;
    r.dataNorm = 333;
    r.dataInt = 4444;
    // GF and PP are printed from these doubles with six decimals (12.300000 and 6553.500000); TEMP
    // is printed as the integer 65535.
    r.dataGfDouble = 123 / 10.0;
    r.dataPPDouble = 65535 / 10.0;
    r.dataVec = 7;
    r.dataTemp = 65535;

    // With no parameters enabled, the header's last part is the blank line followed by the title
    // row, which the endsWith check relies on.
    const QByteArray header = recording::HeaderText("S", Params{}, Values{}, channels);
    QVERIFY2(header.endsWith("\r\n\r\n" + titles), header.constData());
    QCOMPARE(recording::DataLine(kWhen, r, channels), "12-05-2026\t11:48:50\t" + values);
}

void TestDataFile::dateAndTimeDigits_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("leading zeros") << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))
                                   << QByteArray("01-02-2026\t03:04:05\t");
    QTest::newRow("24-hour clock") << QDateTime(QDate(2031, 10, 31), QTime(23, 59, 59))
                                   << QByteArray("10-31-2031\t23:59:59\t");
    QTest::newRow("midnight") << QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0))
                              << QByteArray("01-01-2027\t00:00:00\t");
}

void TestDataFile::dateAndTimeDigits()
{
    QFETCH(QDateTime, when);
    QFETCH(QByteArray, start);
    // An empty reading with no channels leaves only the stamp: MM-DD-YYYY, a tab, a zero-padded
    // 24-hour HH:MM:SS and a tab before the line end.
    QCOMPARE(recording::DataLine(when, comm::SensorReading{}, Channels({})), start + "\r\n");
}

// The date and time text kept from line to line is always the one the line's own time gives: a
// new second, a new day, a new offset from UTC (daylight saving) and times before 1970 included.
void TestDataFile::stampFollowsTheClock_data()
{
    QTest::addColumn<QList<QDateTime>>("times");
    auto at = [](qint64 utcMs, int offsetSeconds) {
        return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::OffsetFromUTC, offsetSeconds);
    };
    // Reference instants in UTC; the rows build times from them at fixed offsets. For "midnight at
    // +01:00", newYear - 3600000 - 1 at +3600 reads 12-31-2026 23:59:59, and one millisecond later
    // it reads 01-01-2027 00:00:00.
    const qint64 newYear = QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 summer = QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
    QTest::newRow("within a second, then the next")
        << QList{at(newYear + 10, 0), at(newYear + 999, 0), at(newYear + 1000, 0), at(newYear + 1001, 0)};
    QTest::newRow("midnight at +01:00") << QList{at(newYear - 3600'000 - 1, 3600),
                                                 at(newYear - 3600'000, 3600), at(newYear - 3599'000, 3600)};
    QTest::newRow("daylight saving begins")
        << QList{at(summer - 1, 3600), at(summer, 7200), at(summer + 1, 7200)};
    // Both times fall in the same UTC second (summer + 100 and + 200 ms) yet print 02:00:00 and
    // 03:00:00 local time, so the kept text must follow the offset as well as the second.
    QTest::newRow("a new offset within one second (the zone changed)")
        << QList{at(summer + 100, 3600), at(summer + 200, 7200)};
    QTest::newRow("the clock set back")
        << QList{at(newYear + 5000, 0), at(newYear - 5000, 0), at(newYear + 5000, 0)};
    // Negative milliseconds: 200 is 00:00:00 on 01-01-1970, while -500 and -1000 are 23:59:59 the
    // day before and -1001 is 23:59:58. Seconds must therefore be floored, not truncated towards
    // zero.
    QTest::newRow("before 1970") << QList{at(200, 0), at(-500, 0), at(-1000, 0), at(-1001, 0)};
    QTest::newRow("local and UTC times mixed")
        << QList{at(newYear, 0), QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1)), at(newYear, 0),
                 QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC)};
}

void TestDataFile::stampFollowsTheClock()
{
    QFETCH(QList<QDateTime>, times);
    // One LineStamp is reused across the list, so its kept text is checked after each change of
    // time. Each expected text is a fresh DataLine with the CR LF chopped: the date and time with
    // their trailing tab.
    recording::LineStamp stamp;
    for (const QDateTime& when : times) {
        QByteArray fresh = recording::DataLine(when, comm::SensorReading{}, Channels({}));
        fresh.chop(2);
        QCOMPARE(stamp.text(when).toByteArray(), fresh);
    }
}

void TestDataFile::enabledParametersWithEmptyValues()
{
    Params params;
    params[1] = {1, "ignored for 1-5"};
    params[3] = {0, "off"};
    params[7] = {1, "Lot"};
    params[9] = {1, ""};
    Values values;
    values[4] = "not enabled";
    values[10] = "x y";
    const QByteArray header = recording::HeaderText("Ünïcode name", params, values, Channels({}));
    QCOMPARE(header, QByteArray("\t\tData Monitoring Results \r\n\r\nSensor:\t") +
                         QString("Ünïcode name").toUtf8() +
                         "\r\nParameter 2:\t"
                         "\r\nParameter 8:\tLot = "
                         "\r\nParameter 10:\t = x y"
                         "\r\n\r\nDate\tTime\t\r\n");
}

void TestDataFile::headerStartsTheFileAfresh()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.dat");
    // The truncating write, coming after a write and an append, must leave only its own bytes.
    QCOMPARE(Write(path, "old contents of a previous recording\r\n", true), FileWrite::Ok);
    QCOMPARE(Write(path, "line\r\n", false), FileWrite::Ok);
    QCOMPARE(Write(path, "header\r\n", true), FileWrite::Ok);
    QCOMPARE(ReadAll(path), QByteArray("header\r\n"));
}

void TestDataFile::appendCreatesAMissingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new.dat");
    // Appending to a file that does not exist creates it; the second append adds after the first.
    QCOMPARE(Write(path, "one\r\n", false), FileWrite::Ok);
    QCOMPARE(Write(path, "two\r\n", false), FileWrite::Ok);
    QCOMPARE(ReadAll(path), QByteArray("one\r\ntwo\r\n"));
}

void TestDataFile::openFailureIsReported()
{
    QTemporaryDir dir;
    // A directory occupies the file's name, so opening fails whether truncating or appending; a
    // missing parent folder fails too.
    QVERIFY(QDir(dir.path()).mkdir("taken.dat"));
    QCOMPARE(Write(dir.filePath("taken.dat"), "x\r\n", false), FileWrite::OpenFailed);
    QCOMPARE(Write(dir.filePath("taken.dat"), "x\r\n", true), FileWrite::OpenFailed);
    QCOMPARE(Write(dir.filePath("missing/folder.dat"), "x\r\n", false), FileWrite::OpenFailed);
}

void TestDataFile::writeErrorIsReported()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("full.dat");
    // /dev/full accepts the open but fails every write, which separates WriteFailed from
    // OpenFailed.
    QVERIFY(QFile::link("/dev/full", path));
    QCOMPARE(Write(path, "x\r\n", false), FileWrite::WriteFailed);
}

// With a file size limit just past the file's end only part of a line fits: that part is taken
// back, and the file still ends with its last whole line.
void TestDataFile::shortWriteLeavesNoTornLine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("limited.dat");
    const QByteArray first = "12-05-2026\t11:48:50\t1\r\n";
    QCOMPARE(Write(path, first, false), FileWrite::Ok);

    // Past RLIMIT_FSIZE the system sends SIGXFSZ, whose default action ends the process. With the
    // signal ignored, the oversized write returns short or fails instead.
    recording::IgnoreFileSizeLimitSignal();
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // The file already holds first (23 bytes), so a limit of 28 lets only 5 bytes of the next line
    // in.
    limited.rlim_cur = rlim_t(first.size() + 5);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const FileWrite torn = Write(path, first, false);
    // The second attempt shows the taken-back part left the file at 23 bytes: it again gets only 5
    // bytes in and fails the same way.
    const FileWrite again = Write(path, first, false);
    // The limit is restored before any QCOMPARE, since a failing comparison returns from the test
    // and would leave the process limited.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);

    QCOMPARE(torn, FileWrite::WriteFailed);
    QCOMPARE(again, FileWrite::WriteFailed);
    QCOMPARE(ReadAll(path), first);
    // With the limit restored, the same append succeeds, showing the file was left at a line
    // boundary.
    QCOMPARE(Write(path, first, false), FileWrite::Ok);
    QCOMPARE(ReadAll(path), first + first);
}

QTEST_GUILESS_MAIN(TestDataFile)
#include "tst_datafile.moc"
