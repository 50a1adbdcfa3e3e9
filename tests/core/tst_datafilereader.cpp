// Reading data files back: files the station's own writer made, and files that are not sound.
#include "core/DataFile.h"
#include "core/DataFileReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace recording;

namespace {

using Params = std::array<config::ProductParameter, 10>;
using Values = std::array<QString, 11>;

// Sets a flag to 1 for each listed column and leaves the rest zero. The indices are used as given
// and are not range-checked here, so every caller passes numbers from 0 to 8.
ChannelFlags Channels(const QList<int>& columns) // column numbers 0-8
{
    ChannelFlags flags{};
    for (int c : columns)
        flags[c] = 1;
    return flags;
}

// Reading i of a test file: every word different per column and per reading, GF and PP over their
// whole range.
comm::SensorReading ReadingNo(int i)
{
    comm::SensorReading r;
    r.dataChRef = uint16_t(i);
    r.dataChDir = uint16_t(1000 + i);
    r.dataChDif = uint16_t(2000 + i);
    r.dataNorm = uint16_t(3000 + i);
    r.dataInt = uint16_t(4000 + i);
    // Multiplying by 7919 and keeping the low 16 bits spreads GF over the word's range. For
    // example, i = 9 gives 71271 & 0xFFFF = 5735, so dataGfDouble is 573.5.
    r.dataGf = uint16_t((i * 7919) & 0xFFFF);
    r.dataGfDouble = r.dataGf / 10.0;
    // PP counts down from 65535 so that the largest word is written. PP, like GF, is also kept
    // divided by ten.
    r.dataPP = uint16_t(65535 - i);
    r.dataPPDouble = r.dataPP / 10.0;
    r.dataVec = uint16_t(5000 + i);
    // TEMP repeats every 50 readings. For example, reading 2 gives 302 and reading 69999 gives
    // 349.
    r.dataTemp = uint16_t(300 + i % 50);
    return r;
}

double Expected(const comm::SensorReading& r, int column)
{
    // Lists the words in column order, with GF and PP taken as their scaled doubles and the rest
    // as raw words. Indexing by column therefore gives the value the reader should return for that
    // column.
    const double words[kDataColumnCount] = {double(r.dataChRef), double(r.dataChDir), double(r.dataChDif),
                                            double(r.dataNorm),  double(r.dataInt),   r.dataGfDouble,
                                            r.dataPPDouble,      double(r.dataVec),   double(r.dataTemp)};
    return words[column];
}

// A recording's times: a second apart, across midnight and a leap day.
QDateTime TimeNo(int i)
{
    // Times are 1801 seconds apart. Reading 0 is 28 Feb 2028 23:59:00 and reading 1 is 29 Feb
    // 00:29:01, so even short runs cross midnight into the leap day.
    return QDateTime(QDate(2028, 2, 28), QTime(23, 59, 0)).addSecs(qint64(i) * 1801);
}

QByteArray HeaderFor(const QString& name, const ChannelFlags& channels)
{
    // Uses empty product parameters and values, so the header carries no parameters.
    // readsWhatTheStationWrote relies on this when it expects f.parameters to be empty.
    return HeaderText(name, Params{}, Values{}, channels);
}

QByteArray Lines(int count, const ChannelFlags& channels, int from = 0)
{
    QByteArray out;
    // `from` continues the numbering of an earlier run. For example, Lines(1, kNine, 2) is reading
    // 2 alone.
    for (int i = from; i < from + count; ++i)
        out += DataLine(TimeNo(i), ReadingNo(i), channels);
    return out;
}

// The file as the station writes it: the header in one write, then one append per line.
void WriteRecording(const QString& path, const QByteArray& header, const ChannelFlags& channels, int readings)
{
    const QByteArray encoded = QFile::encodeName(path);
    // The header goes out in the single call whose last argument is true. Each data line then goes
    // out in its own call with false, as lines are added during a recording.
    QCOMPARE(WriteFileBytes(encoded, header.constData(), header.size(), true), FileWrite::Ok);
    for (int i = 0; i < readings; ++i) {
        const QByteArray line = DataLine(TimeNo(i), ReadingNo(i), channels);
        QCOMPARE(WriteFileBytes(encoded, line.constData(), line.size(), false), FileWrite::Ok);
    }
}

DataFileReadResult Read(const QByteArray& bytes)
{
    // Parses the bytes in memory in one go. Tests compare this against LoadDataFile, which reads
    // the same bytes from disk.
    return ReadDataFile(std::string_view(bytes.constData(), size_t(bytes.size())));
}

// A selection with GF as its only column.
const ChannelFlags kGfOnly = Channels({kColumnGf});
// A selection with all nine columns, 0 to 8.
const ChannelFlags kNine = Channels({0, 1, 2, 3, 4, 5, 6, 7, 8});

} // namespace

class TstDataFileReader : public QObject {
    Q_OBJECT
private slots:
    void readsWhatTheStationWrote_data();
    void readsWhatTheStationWrote();
    void productParametersAndNames();
    void malformed_data();
    void malformed();
    void onlyRegularFilesAreRead();
    void aFileReadInPiecesGivesWhatTheWholeGives();
};

void TstDataFileReader::readsWhatTheStationWrote_data()
{
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<int>("readings");
    // The 200-reading rows exercise GF's and PP's spread-out words. The smaller rows cover
    // selections whose line endings differ.
    QTest::newRow("GF only") << QList<int>{kColumnGf} << 200;
    QTest::newRow("all nine channels") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8} << 200;
    QTest::newRow("TEMP only: lines end with its digits") << QList<int>{kColumnTemp} << 20;
    QTest::newRow("example selection") << QList<int>{0, kColumnGf, kColumnTemp} << 20;
    // No selected columns and no readings are both legal. They still load but produce notes, as
    // checked at the end of the test.
    QTest::newRow("no columns") << QList<int>{} << 5;
    QTest::newRow("header only") << QList<int>{kColumnGf, kColumnPp} << 0;
}

void TstDataFileReader::readsWhatTheStationWrote()
{
    QFETCH(QList<int>, columns);
    QFETCH(int, readings);
    QTemporaryDir dir;
    // The sensor name contains a blank, which must survive the header round trip.
    const QString path = dir.filePath(QStringLiteral("SENSOR 1.dat"));
    const ChannelFlags channels = Channels(columns);
    WriteRecording(path, HeaderFor(QStringLiteral("SENSOR 1"), channels), channels, readings);

    const DataFileReadResult result = LoadDataFile(path);
    QVERIFY2(result.file, qPrintable(result.error));
    const RecordedFile& f = *result.file;
    QCOMPARE(f.sensorName, QStringLiteral("SENSOR 1"));
    QVERIFY(f.parameters.empty());
    QCOMPARE(QList<int>(f.columns.begin(), f.columns.end()), columns);
    QCOMPARE(f.readingCount(), size_t(readings));
    QCOMPARE(f.linesLeftOut, size_t(0));
    QVERIFY(!f.lastLineTorn);
    for (int c = 0; c < kDataColumnCount; ++c)
        QCOMPARE(f.values[c].size(), columns.contains(c) ? size_t(readings) : size_t(0));
    for (int i = 0; i < readings; ++i) {
        // Times are stored in the reader's own form and converted back with ReadingDateTime before
        // being compared.
        QCOMPARE(ReadingDateTime(f.times[i]), TimeNo(i));
        for (int c : columns)
            QCOMPARE(f.values[c][i], Expected(ReadingNo(i), c)); // exactly: GF and PP too
    }
    // Notes are expected exactly when nothing was read. That covers zero readings (as in "header
    // only") and a selection with no columns.
    QCOMPARE(f.notes().isEmpty(), readings > 0 && !columns.isEmpty());
}

void TstDataFileReader::productParametersAndNames()
{
    Params params;
    // params[k] is reported as number k + 1, and only enabled entries (first field 1) are
    // reported. So index 0 becomes number 1, and index 4, being disabled, is absent.
    params[0] = {1, QStringLiteral("A12")};
    params[2] = {1, QStringLiteral("")}; // enabled but empty: its line stays
    params[4] = {0, QStringLiteral("not enabled")};
    params[5] = {1, QStringLiteral("Batch")}; // 6-10: the question, " = ", the answer
    params[9] = {1, QStringLiteral("Größe = Maß")};
    Values values;
    values[1] = QStringLiteral("A12");
    values[3] = QString();
    values[6] = QStringLiteral("7");
    values[10] = QStringLiteral("x = 1");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.dat"));
    // The non-ASCII sensor name and parameter text check that the header is written and read as
    // UTF-8 without loss.
    WriteRecording(path, HeaderText(QStringLiteral("Prüfstand Ω"), params, values, kNine), kNine, 3);

    const DataFileReadResult result = LoadDataFile(path);
    QVERIFY2(result.file, qPrintable(result.error));
    const RecordedFile& f = *result.file;
    QCOMPARE(f.sensorName, QStringLiteral("Prüfstand Ω"));
    // Four of the five set entries are enabled, so four parameters come back, numbered 1, 3, 6 and
    // 10.
    QCOMPARE(f.parameters.size(), size_t(4));
    // For numbers 6 and 10 the text is the entry's text, then " = ", then values[number]. It is
    // kept whole even when either side already holds " = ". For numbers 1 and 3 the entry text and
    // the value are the same here.
    const std::pair<int, QString> expected[] = {{1, QStringLiteral("A12")},
                                                {3, QString()},
                                                {6, QStringLiteral("Batch = 7")},
                                                {10, QStringLiteral("Größe = Maß = x = 1")}};
    for (size_t i = 0; i < 4; ++i) {
        QCOMPARE(f.parameters[i].number, expected[i].first);
        QCOMPARE(f.parameters[i].text, expected[i].second);
    }
    QCOMPARE(f.readingCount(), size_t(3));
    // Reading 2's TEMP word is 300 + 2 % 50 = 302.
    QCOMPARE(f.values[kColumnTemp][2], 302.0);
}

void TstDataFileReader::malformed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<int>("readings");
    QTest::addColumn<int>("leftOut");      // lines left out
    QTest::addColumn<int>("firstLeftOut"); // its line number
    QTest::addColumn<bool>("torn");
    QTest::addColumn<QString>("message"); // in the error, or in the notes

    const QByteArray gfHeader = HeaderFor(QStringLiteral("S1"), kGfOnly); // 5 lines
    const QByteArray nineHeader = HeaderFor(QStringLiteral("S9"), kNine);
    const QByteArray three = Lines(3, kGfOnly);
    // A GF-only line that the reader accepts, used around the bad lines.
    const QByteArray good = "12-05-2026\t11:48:50\t123.400000\t\r\n";
    const auto withBad = [&](const QByteArray& bad) { return gfHeader + good + bad + "\r\n" + good; };

    QTest::newRow("empty") << QByteArray() << false << 0 << 0 << 0 << false << "empty";
    QTest::newRow("not a data file") << QByteArray("Date,Time,GF\r\n1,2,3\r\n") << false << 0 << 0 << 0
                                     << false << "not a data file written by the station";
    // The explicit length of 9 keeps the embedded NUL bytes, which a plain literal would stop at.
    QTest::newRow("binary") << QByteArray("\x7F"
                                          "ELF\x02\x01\x01\x00\x00",
                                          9)
                            << false << 0 << 0 << 0 << false << "not a data file written by the station";
    QTest::newRow("header only") << gfHeader << true << 0 << 0 << 0 << false << "holds no readings";
    // Each truncated header must be refused outright rather than loaded as a file with no
    // readings.
    QTest::newRow("truncated header: inside the title line")
        << gfHeader.left(gfHeader.size() - 4) << false << 0 << 0 << 0 << false << "ends inside its header";
    // Keeps the header up to and including the line end before the empty line that precedes the
    // "Date" title line.
    QTest::newRow("truncated header: after the sensor line")
        << gfHeader.left(gfHeader.indexOf("\r\n\r\nDate") + 2) << false << 0 << 0 << 0 << false
        << "ends inside its header";
    QTest::newRow("truncated header: title only") << QByteArray("\t\tData Monitoring Results") << false << 0
                                                  << 0 << 0 << false << "ends inside its header";
    QTest::newRow("unknown header line")
        << QByteArray(gfHeader).replace("Sensor:", "Sensor;") << false << 0 << 0 << 0 << false << "line 3";
    // Column titles must each be known, appear in column order, and appear only once. The three
    // rows below break one rule each.
    QTest::newRow("unknown column title")
        << QByteArray(gfHeader).replace("GF\t", "GX\t") << false << 0 << 0 << 0 << false << "column titles";
    QTest::newRow("columns out of order")
        << HeaderFor("S", Channels({0, kColumnGf})).replace("CH_REF\tGF\t", "GF\tCH_REF\t") << false << 0 << 0
        << 0 << false << "column titles";
    QTest::newRow("a title twice") << QByteArray(gfHeader).replace("GF\t", "GF\tGF\t") << false << 0 << 0 << 0
                                   << false << "column titles";
    // A last line with no line end is left out without being counted in linesLeftOut. It only sets
    // lastLineTorn, so the three complete readings remain.
    QTest::newRow("torn last line") << gfHeader + three + "12-05-2026\t11:48:5" << true << 3 << 0 << 0 << true
                                    << "ends inside a line";
    // The value 123.4 would parse, but the line has no end, so the value is still not taken.
    QTest::newRow("torn value is not taken") << gfHeader + three + "12-05-2026\t11:48:50\t123.4" << true << 3
                                             << 0 << 0 << true << "ends inside a line";
    // A CR without the following LF still counts as a torn line.
    QTest::newRow("torn after the last tab") << gfHeader + three + "12-05-2026\t11:48:50\t123.400000\t\r"
                                             << true << 3 << 0 << 0 << true << "ends inside a line";
    // The explicit length keeps the NUL byte inside the line.
    QTest::newRow("NUL bytes in a line") << withBad(QByteArray("12-05-2026\t11:48:50\t12\0.4\t", 25)) << true
                                         << 2 << 1 << 7 << false << "Line 7 could not be read";
    // A NUL inside the sensor name does not make the header unreadable. The file loads with no
    // notes.
    QTest::newRow("NUL bytes in the header")
        << QByteArray(gfHeader).replace("Sensor:\tS1", QByteArray("Sensor:\tS\0 1", 12)) + good << true << 1
        << 0 << 0 << false << "";
    // The bytes 0xFF 0xFE are not valid UTF-8, so the name falls back to Latin-1 instead of the
    // file being refused.
    QTest::newRow("invalid UTF-8 in the name is read as Latin-1")
        << QByteArray(gfHeader).replace("S1", "S\xFF\xFE") + good << true << 1 << 0 << 0 << false << "";
    QTest::newRow("invalid UTF-8 in a line")
        << withBad("12-05-2026\t11:48:50\t\xC3\x28.4\t") << true << 2 << 1 << 7 << false << "Line 7";
    QTest::newRow("a huge line") << withBad(QByteArray(8 << 20, '7')) << true << 2 << 1 << 7 << false
                                 << "Line 7";
    // A 1 MiB header line, unlike an over-long data line, makes the whole file be refused.
    QTest::newRow("a huge header line")
        << QByteArray(gfHeader).replace("S1", QByteArray(1 << 20, 'n')) + good << false << 0 << 0 << 0
        << false << "not a data file written by the station";
    QTest::newRow("a letter for a number")
        << withBad("12-05-2026\t11:48:50\tabc\t") << true << 2 << 1 << 7 << false << "Line 7";
    QTest::newRow("not numbers the station writes")
        << gfHeader + good + "12-05-2026\t11:48:50\t1.2.3\t\r\n12-05-2026\t11:48:50\t-5.000000\t\r\n" +
               "12-05-2026\t11:48:50\t12.\t\r\n12-05-2026\t11:48:50\t.5\t\r\n12-05-2026\t11:48:"
               "50\tnan\t\r\n" +
               "12-05-2026\t11:48:50\tinf\t\r\n12-05-2026\t11:48:50\t1e5\t\r\n12-05-2026\t11:48:50\t\t\r\n" +
               "12-05-2026\t11:48:50\t 1.0\t\r\n" + good
        << true << 2 << 9 << 7 << false << "9 lines could not be read and were left out; the first is line 7";
    QTest::newRow("a word above 65535")
        << HeaderFor("S", Channels({0})) +
               "12-05-2026\t11:48:50\t65535\t\r\n12-05-2026\t11:48:50\t65536\t\r\n" +
               "12-05-2026\t11:48:50\t123456\t\r\n"
        << true << 1 << 2 << 7 << false << "2 lines";
    // The dates are month-day-year. Only the last line, 29 Feb in leap year 2028, is valid, so the
    // eight lines from 6 to 13 are left out.
    QTest::newRow("dates and times that do not exist")
        << gfHeader + "13-05-2026\t11:48:50\t1.0\t\r\n02-30-2026\t11:48:50\t1.0\t\r\n" +
               "02-29-2027\t11:48:50\t1.0\t\r\n12-05-2026\t24:00:00\t1.0\t\r\n12-05-2026\t11:60:00\t1."
               "0\t\r\n" +
               "2026-12-05\t11:48:50\t1.0\t\r\n12/05/"
               "2026\t11:48:50\t1.0\t\r\n02-29-0000\t23:59:59\t1.0\t\r\n" +
               "02-29-2028\t23:59:59\t1.0\t\r\n"
        << true << 1 << 8 << 6 << false << "8 lines";
    QTest::newRow("a value too many or too few")
        << gfHeader + "12-05-2026\t11:48:50\t1.0\t2.0\t\r\n12-05-2026\t11:48:50\t\r\n" + good << true << 1
        << 2 << 6 << false << "2 lines";
    QTest::newRow("TEMP with a tab after it")
        << HeaderFor("S", Channels({kColumnTemp})) +
               "12-05-2026\t11:48:50\t301\r\n12-05-2026\t11:48:50\t301\t\r\n"
        << true << 1 << 1 << 7 << false << "Line 7";
    QTest::newRow("all nine with one line short")
        << nineHeader + Lines(2, kNine) + Lines(1, kNine, 2).replace("\t302\r", "\r") + Lines(1, kNine, 3)
        << true << 3 << 1 << 8 << false << "Line 8";
    // The same three lines with bare LF endings read exactly like CRLF, with nothing left out.
    QTest::newRow("LF line ends are read too")
        << QByteArray(gfHeader + three).replace("\r\n", "\n") << true << 3 << 0 << 0 << false << "";
    // The two trailing empty lines, 9 and 10, are counted as left out rather than ignored.
    QTest::newRow("empty lines at the end are counted") << gfHeader + three + "\r\n\r\n"
                                                        << true << 3 << 2 << 9 << false << "2 lines";
}

// The same outcome from the bytes and from a file of them (read in pieces).
static void ExpectSameOutcome(const DataFileReadResult& a, const DataFileReadResult& b)
{
    // a is the result from bytes in memory and b is the result from the file. Both must agree on
    // success and on the exact error text before the readings are compared.
    QCOMPARE(bool(b.file), bool(a.file));
    QCOMPARE(b.error, a.error);
    if (!a.file)
        return;
    QCOMPARE(b.file->readingCount(), a.file->readingCount());
    QCOMPARE(b.file->linesLeftOut, a.file->linesLeftOut);
    QCOMPARE(b.file->firstLineLeftOut, a.file->firstLineLeftOut);
    QCOMPARE(b.file->lastLineTorn, a.file->lastLineTorn);
    QCOMPARE(b.file->sensorName, a.file->sensorName);
    // Times are compared as a whole, and values only for the columns a holds. Columns that were
    // not selected are empty in both.
    QCOMPARE(b.file->times, a.file->times);
    for (const int c : a.file->columns)
        QCOMPARE(b.file->values[c], a.file->values[c]);
}

void TstDataFileReader::malformed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loads);
    QFETCH(QString, message);

    // Each row is parsed from memory first, and the same bytes are then written to a file. Both
    // routes must give the same outcome.
    const DataFileReadResult result = Read(bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.dat"));
    QCOMPARE(WriteFileBytes(QFile::encodeName(path), bytes.constData(), bytes.size(), true), FileWrite::Ok);
    ExpectSameOutcome(result, LoadDataFile(path));

    // The assertions below check only the in-memory result. The file result has already been shown
    // to be identical.
    QCOMPARE(bool(result.file), loads);
    if (!loads) {
        QVERIFY2(result.error.contains(message), qPrintable(result.error));
        return;
    }
    QVERIFY(result.error.isEmpty());
    const RecordedFile& f = *result.file;
    QTEST(int(f.readingCount()), "readings");
    QTEST(int(f.linesLeftOut), "leftOut");
    QTEST(int(f.firstLineLeftOut), "firstLeftOut");
    QTEST(f.lastLineTorn, "torn");
    // Every selected column holds exactly one value per reading, even after lines were left out.
    for (const int c : f.columns)
        QCOMPARE(f.values[c].size(), f.readingCount());
    // An empty message means the row expects no notes at all. Otherwise the text must appear among
    // the joined notes.
    const QString notes = f.notes().join(QLatin1Char('\n'));
    if (message.isEmpty())
        QVERIFY2(notes.isEmpty(), qPrintable(notes));
    else
        QVERIFY2(notes.contains(message), qPrintable(notes));
}

void TstDataFileReader::onlyRegularFilesAreRead()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.dat"));
    // mkfifo is POSIX, and the 0600 mode is enough for the test user to create the pipe.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        const char* message;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.dat")), "does not exist"},
        {dir.path(), "is a folder"},
        {fifo, "not a regular file"}, // opening it would wait for a writer
        {QStringLiteral("/dev/zero"), "not a regular file"},
    };
    // Each path must be refused with its own reason: a missing file, a folder, a named pipe and a
    // character device.
    for (const auto& c : cases) {
        const DataFileReadResult result = LoadDataFile(c.path);
        QVERIFY2(!result.file, qPrintable(c.path));
        QVERIFY2(result.error.contains(QLatin1String(c.message)), qPrintable(c.path + ": " + result.error));
    }
}

// Lines across the boundaries of the pieces a file is read in, and lines longer than a piece, in
// the middle and at the end.
void TstDataFileReader::aFileReadInPiecesGivesWhatTheWholeGives()
{
    // The nine-column header is 5 lines, followed by 40,000 readings numbered 0 to 39,999.
    QByteArray bytes = HeaderFor(QStringLiteral("S"), kNine) + Lines(40'000, kNine);
    bytes += QByteArray(3 << 20, '1') + "\r\n"; // over-long, with its line end
    // 30,000 more readings follow, numbered on from 40,000, for 70,000 in all.
    bytes += Lines(30'000, kNine, 40'000);
    // `whole` ends in a 2 MiB run with no line end. It must be reported as torn, not as a second
    // left-out line.
    const QByteArray whole = bytes + QByteArray(2 << 20, '2'); // over-long, without one
    QTemporaryDir dir;
    for (const QByteArray& b : {bytes, whole}) {
        const QString path = dir.filePath(QStringLiteral("big.dat"));
        // Passing true on each pass replaces the previous pass's file at the same path.
        QCOMPARE(WriteFileBytes(QFile::encodeName(path), b.constData(), b.size(), true), FileWrite::Ok);
        const DataFileReadResult inPieces = LoadDataFile(path);
        QVERIFY(inPieces.file);
        QCOMPARE(inPieces.file->readingCount(), size_t(70'000));
        QCOMPARE(inPieces.file->linesLeftOut, size_t(1));
        QCOMPARE(inPieces.file->firstLineLeftOut, size_t(5 + 40'000 + 1));
        // lastLineTorn is expected only for the variant that ends without a line end.
        QCOMPARE(inPieces.file->lastLineTorn, b.size() == whole.size());
        // The last reading is number 69,999, whose TEMP is 300 + 49 = 349. It has to match even
        // after the long lines.
        QCOMPARE(inPieces.file->values[kColumnTemp][69'999], Expected(ReadingNo(69'999), kColumnTemp));
        // The file read in pieces must match the same bytes parsed whole from memory.
        ExpectSameOutcome(Read(b), inPieces);
    }
}

QTEST_GUILESS_MAIN(TstDataFileReader)
#include "tst_datafilereader.moc"
