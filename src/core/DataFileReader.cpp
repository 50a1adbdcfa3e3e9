#include "core/DataFileReader.h"

#include "core/ConfigModel.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <charconv>
#include <cstring>

namespace recording {

namespace {

constexpr std::string_view kColumnTitles[kDataColumnCount] = {"CH_REF", "CH_DIR", "CH_DIF", "NORM", "INT",
                                                              "GF",     "PP",     "VECTOR", "TEMP"};
constexpr std::string_view kFileTitle = "\t\tData Monitoring Results";
constexpr std::string_view kSensorLabel = "Sensor:\t";
constexpr std::string_view kParameterLabel = "Parameter ";
constexpr std::string_view kTitleLineStart = "Date\tTime\t";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The station's header is a few hundred bytes; one far longer is not one of ours.
constexpr std::size_t kHeaderLimit = 64 * 1024;

// Files are read in pieces of this size; a header always fits in the first.
constexpr std::size_t kReadPieceBytes = 1 << 20;
static_assert(kReadPieceBytes > 2 * kHeaderLimit);

// "MM-dd-yyyy\tHH:mm:ss\t" before the first value.
constexpr std::size_t kDateTimeLength = 20;

// Decimal numbers of up to 15 digits are exact in a double, and so is their value: one division by
// an exact power of ten rounds once, exactly as a full decimal conversion does.
constexpr int kFastDigits = 15;
constexpr double kPowersOfTen[kFastDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Hands out the text line by line. A line ends at LF; a CR before it belongs to the line end. The
// text after the last LF is no line: the file ends inside it.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : m_text(text) {}

    bool Next(std::string_view& line)
    {
        if (m_pos >= m_text.size())
            return false;
        const char* start = m_text.data() + m_pos;
        const void* lf = std::memchr(start, '\n', m_text.size() - m_pos);
        if (!lf)
            return false;
        std::size_t length = static_cast<const char*>(lf) - start;
        m_pos += length + 1;
        if (length > 0 && start[length - 1] == '\r')
            --length;
        line = {start, length};
        ++m_lineNumber;
        return true;
    }

    std::size_t lineNumber() const { return m_lineNumber; } // of the last line handed out, 1-based
    std::size_t position() const { return m_pos; }
    std::string_view rest() const { return m_text.substr(m_pos); }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_lineNumber = 0;
};

QString Decode(std::string_view bytes)
{
    return config::DecodeText(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

bool IsDigit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// Two digits at p, or -1.
int TwoDigits(const char* p)
{
    return IsDigit(p[0]) && IsDigit(p[1]) ? (p[0] - '0') * 10 + (p[1] - '0') : -1;
}

bool IsLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Days from 01-01-1970 to the given date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return int64_t(era) * 146097 + doe - 719468;
}

// "MM-dd-yyyy\tHH:mm:ss\t" at p (at least kDateTimeLength bytes) into seconds.
bool ParseDateTime(const char* p, int64_t& seconds)
{
    if (p[2] != '-' || p[5] != '-' || p[10] != '\t' || p[13] != ':' || p[16] != ':' || p[19] != '\t')
        return false;
    const int month = TwoDigits(p);
    const int day = TwoDigits(p + 3);
    const int century = TwoDigits(p + 6);
    const int yearOfCentury = TwoDigits(p + 8);
    const int hour = TwoDigits(p + 11);
    const int minute = TwoDigits(p + 14);
    const int second = TwoDigits(p + 17);
    if (century < 0 || yearOfCentury < 0 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    // Our dates have no year 0 (1 BC comes before 1 AD), so no line of ours holds one.
    const int year = century * 100 + yearOfCentury;
    if (year == 0 || day > DaysInMonth(year, month))
        return false;
    seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

// An unsigned 16-bit word in decimal digits.
const char* ParseWord(const char* p, const char* end, double& value)
{
    const char* start = p;
    unsigned v = 0;
    while (p < end && IsDigit(*p) && p - start < 5)
        v = v * 10 + unsigned(*p++ - '0');
    if (p == start || v > 0xFFFF || (p < end && IsDigit(*p)))
        return nullptr;
    value = v;
    return p;
}

// A non-negative number in plain fixed-point notation ("123.400000"; digits without a point too).
const char* ParseFixed(const char* p, const char* end, double& value)
{
    const char* start = p;
    uint64_t digits = 0;
    int count = 0;
    while (p < end && IsDigit(*p)) {
        if (count < kFastDigits + 1)
            digits = digits * 10 + uint64_t(*p - '0');
        ++count;
        ++p;
    }
    if (p == start)
        return nullptr;
    int decimals = 0;
    if (p < end && *p == '.') {
        ++p;
        const char* fraction = p;
        while (p < end && IsDigit(*p)) {
            if (count < kFastDigits + 1)
                digits = digits * 10 + uint64_t(*p - '0');
            ++count;
            ++p;
        }
        decimals = int(p - fraction);
        if (decimals == 0)
            return nullptr;
    }
    if (count <= kFastDigits) {
        value = double(digits) / kPowersOfTen[decimals];
        return p;
    }
    // Longer numbers: a full conversion of the digits already checked.
    const auto r = std::from_chars(start, p, value, std::chars_format::fixed);
    return r.ec == std::errc() && r.ptr == p ? p : nullptr;
}

// One data line starting at p, its line end included; on success its time and values (in `row`, by
// column number) and where the next line starts, else nullptr.
const char* ParseDataLine(const char* p, const char* end, const std::vector<int>& columns, int64_t& time,
                          double (&row)[kDataColumnCount])
{
    if (std::size_t(end - p) < kDateTimeLength || !ParseDateTime(p, time))
        return nullptr;
    p += kDateTimeLength;
    for (const int c : columns) {
        p = (c == kColumnGf || c == kColumnPp) ? ParseFixed(p, end, row[c]) : ParseWord(p, end, row[c]);
        if (!p)
            return nullptr;
        if (c != kColumnTemp) {
            if (p == end || *p != '\t')
                return nullptr;
            ++p;
        }
    }
    if (p < end && *p == '\r')
        ++p;
    return p < end && *p == '\n' ? p + 1 : nullptr;
}

QString Incomplete(std::size_t linesRead)
{
    return QStringLiteral("The file ends inside its header (after line %1): it is incomplete and holds no "
                          "readings.")
        .arg(linesRead);
}

QString NotOurs(std::size_t lineNumber)
{
    return QStringLiteral("This is not a data file written by the station: line %1 of its header is not "
                          "one the station writes.")
        .arg(lineNumber);
}

// The column titles after "Date\tTime\t": each known title at most once, in the fixed order, each
// followed by a tab.
bool ParseTitles(std::string_view titles, std::vector<int>& columns)
{
    int next = 0;
    while (!titles.empty()) {
        int found = -1;
        for (int c = next; c < kDataColumnCount && found < 0; ++c) {
            const std::string_view t = kColumnTitles[c];
            if (titles.size() > t.size() && titles.substr(0, t.size()) == t && titles[t.size()] == '\t')
                found = c;
        }
        if (found < 0)
            return false;
        columns.push_back(found);
        titles.remove_prefix(kColumnTitles[found].size() + 1);
        next = found + 1;
    }
    return true;
}

// "Parameter N:\t" with N from 1 to 10; the number, or 0.
int ParameterNumber(std::string_view line, std::size_t& textStart)
{
    if (line.substr(0, kParameterLabel.size()) != kParameterLabel)
        return 0;
    std::size_t i = kParameterLabel.size();
    int n = 0;
    while (i < line.size() && IsDigit(line[i]) && n <= 10)
        n = n * 10 + (line[i++] - '0');
    if (n < 1 || n > 10 || line.substr(i, 2) != ":\t")
        return 0;
    textStart = i + 2;
    return n;
}

// Everything up to and including the title line; an error text, or nothing when the header is one
// of ours.
std::optional<QString> ReadHeader(LineCursor& lines, RecordedFile& file)
{
    std::string_view line;
    if (!lines.Next(line))
        return Incomplete(0);
    // The title, with its trailing blank (or without it, should an editor have dropped it).
    std::string_view title = line;
    while (!title.empty() && title.back() == ' ')
        title.remove_suffix(1);
    if (title != kFileTitle)
        return NotOurs(1);
    if (!lines.Next(line))
        return Incomplete(1);
    if (!line.empty())
        return NotOurs(2);
    if (!lines.Next(line))
        return Incomplete(2);
    if (line.substr(0, kSensorLabel.size()) != kSensorLabel)
        return NotOurs(3);
    file.sensorName = Decode(line.substr(kSensorLabel.size()));

    // Parameter lines up to an empty line.
    for (;;) {
        if (lines.position() > kHeaderLimit)
            return NotOurs(lines.lineNumber());
        if (!lines.Next(line))
            return Incomplete(lines.lineNumber());
        if (line.empty())
            break;
        std::size_t textStart = 0;
        const int number = ParameterNumber(line, textStart);
        if (number == 0)
            return NotOurs(lines.lineNumber());
        file.parameters.push_back({number, Decode(line.substr(textStart))});
    }

    if (!lines.Next(line))
        return Incomplete(lines.lineNumber());
    if (lines.position() > kHeaderLimit || line.substr(0, kTitleLineStart.size()) != kTitleLineStart ||
        !ParseTitles(line.substr(kTitleLineStart.size()), file.columns))
        return QStringLiteral(
                   "The column titles of this file (line %1) are not those of a station data file.")
            .arg(lines.lineNumber());
    return std::nullopt;
}

// The shortest data line these columns can give: date, time, one digit per value, tabs, LF.
std::size_t ShortestLine(const std::vector<int>& columns)
{
    std::size_t n = kDateTimeLength + 1;
    for (const int c : columns)
        n += c == kColumnTemp ? 1 : 2;
    return n;
}

// Room for as many readings as `bytes` of data lines can hold: memory reserved but never used is
// never touched, so it costs nothing.
void ReserveFor(std::size_t bytes, RecordedFile& file)
{
    const std::size_t capacity = bytes / ShortestLine(file.columns) + 1;
    file.times.reserve(file.times.size() + capacity);
    for (const int c : file.columns)
        file.values[c].reserve(file.values[c].size() + capacity);
}

void LeaveOut(std::size_t lineNumber, RecordedFile& file)
{
    if (file.linesLeftOut++ == 0)
        file.firstLineLeftOut = lineNumber;
}

// The whole data lines at the start of `text`; returns the bytes they take (the rest is a line
// without its line end). Each line is parsed straight from the bytes; only a line that cannot be
// read is searched for its end. `lineNumber` is that of the last line read.
std::size_t ReadDataLines(std::string_view text, std::size_t& lineNumber, RecordedFile& file)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    double row[kDataColumnCount] = {};
    int64_t time = 0;
    while (p < end) {
        if (const char* next = ParseDataLine(p, end, file.columns, time, row)) {
            ++lineNumber;
            file.times.push_back(time);
            for (const int c : file.columns)
                file.values[c].push_back(row[c]);
            p = next;
            continue;
        }
        const void* lf = std::memchr(p, '\n', std::size_t(end - p));
        if (!lf)
            break;
        LeaveOut(++lineNumber, file);
        p = static_cast<const char*>(lf) + 1;
    }
    return std::size_t(p - text.data());
}

// The start of a file up to its data lines: `bytes` is the whole file or, when `whole` is false,
// its first part. On success `headerEnd` is where the data lines begin and `lineNumber` the
// header's last line.
std::optional<QString> ReadStart(std::string_view bytes, bool whole, RecordedFile& file,
                                 std::size_t& headerEnd, std::size_t& lineNumber)
{
    if (bytes.empty())
        return QStringLiteral("The file is empty.");
    std::size_t bom = 0;
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        bom = kUtf8Bom.size();
    bytes.remove_prefix(bom);
    // Say plainly what most wrong files are, whatever their line ends.
    if (bytes.substr(0, kFileTitle.size()) != kFileTitle)
        return QStringLiteral(
            "This is not a data file written by the station: it does not begin with the title "
            "\"Data Monitoring Results\".");
    LineCursor lines(bytes);
    if (std::optional<QString> error = ReadHeader(lines, file)) {
        // The file goes on past the part read: a header line longer than any of ours.
        if (!whole && error->startsWith(QLatin1String("The file ends inside")))
            return NotOurs(lines.lineNumber() + 1);
        return error;
    }
    headerEnd = bom + lines.position();
    lineNumber = lines.lineNumber();
    return std::nullopt;
}

} // namespace

QString DataColumnTitle(int column)
{
    if (column < 0 || column >= kDataColumnCount)
        return {};
    const std::string_view t = kColumnTitles[column];
    return QString::fromLatin1(t.data(), qsizetype(t.size()));
}

bool RecordedFile::hasColumn(int column) const
{
    for (const int c : columns)
        if (c == column)
            return true;
    return false;
}

QStringList RecordedFile::notes() const
{
    QStringList out;
    if (columns.empty())
        out << QStringLiteral("The file holds no value columns (only date and time were saved).");
    if (linesLeftOut == 1)
        out << QStringLiteral("Line %1 could not be read and was left out.").arg(firstLineLeftOut);
    else if (linesLeftOut > 1)
        out << QStringLiteral("%1 lines could not be read and were left out; the first is line %2.")
                   .arg(linesLeftOut)
                   .arg(firstLineLeftOut);
    if (lastLineTorn)
        out << QStringLiteral(
            "The file ends inside a line (still being written, or a cut copy); that line was "
            "left out.");
    if (readingCount() == 0)
        out << QStringLiteral("The file holds no readings.");
    return out;
}

DataFileReadResult ReadDataFile(std::string_view bytes)
{
    RecordedFile file;
    std::size_t headerEnd = 0;
    std::size_t lineNumber = 0;
    if (std::optional<QString> error = ReadStart(bytes, true, file, headerEnd, lineNumber))
        return {std::nullopt, *error};
    const std::string_view data = bytes.substr(headerEnd);
    ReserveFor(data.size(), file);
    file.lastLineTorn = ReadDataLines(data, lineNumber, file) < data.size();
    return {std::move(file), QString()};
}

DataFileReadResult LoadDataFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {std::nullopt, QStringLiteral("The file does not exist.")};
    if (info.isDir())
        return {std::nullopt, QStringLiteral("This is a folder, not a data file.")};
    if (!info.isFile())
        return {std::nullopt,
                QStringLiteral("This is not a regular file (a device or a pipe), so it is not read.")};

    // Read piece by piece into one buffer: no copy of the whole file in memory, and no mapping,
    // which would fault if a recording starting afresh on this path shortened the file meanwhile.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("The file could not be opened: %1").arg(f.errorString())};
    std::vector<char> buffer(kReadPieceBytes);
    std::size_t filled = 0;
    bool atEnd = false;
    const auto readMore = [&]() {
        while (filled < buffer.size() && !atEnd) {
            const qint64 n = f.read(buffer.data() + filled, qint64(buffer.size() - filled));
            if (n < 0)
                return false;
            atEnd = n == 0;
            filled += std::size_t(n);
        }
        return true;
    };
    const auto readError = [&] {
        return DataFileReadResult{std::nullopt,
                                  QStringLiteral("The file could not be read: %1").arg(f.errorString())};
    };
    if (!readMore())
        return readError();

    RecordedFile file;
    std::size_t pos = 0;
    std::size_t lineNumber = 0;
    if (std::optional<QString> error =
            ReadStart(std::string_view(buffer.data(), filled), atEnd, file, pos, lineNumber))
        return {std::nullopt, *error};
    ReserveFor(std::size_t(std::max<qint64>(0, f.size() - qint64(pos))), file);

    // A line longer than the buffer is passed over up to its line end, and left out.
    bool passingOver = false;
    for (;;) {
        if (passingOver) {
            const void* lf = std::memchr(buffer.data() + pos, '\n', filled - pos);
            if (lf) {
                LeaveOut(++lineNumber, file);
                passingOver = false;
                pos = std::size_t(static_cast<const char*>(lf) - buffer.data()) + 1;
            } else {
                pos = filled;
            }
        }
        if (!passingOver)
            pos += ReadDataLines(std::string_view(buffer.data() + pos, filled - pos), lineNumber, file);
        if (atEnd) {
            file.lastLineTorn = passingOver || pos < filled;
            break;
        }
        // Keep the line begun and fill up behind it.
        std::memmove(buffer.data(), buffer.data() + pos, filled - pos);
        filled -= pos;
        pos = 0;
        if (filled == buffer.size()) {
            passingOver = true;
            filled = 0;
        }
        if (!readMore())
            return readError();
    }
    return {std::move(file), QString()};
}
QDateTime ReadingDateTime(int64_t seconds)
{
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    return QDateTime(QDate(1970, 1, 1).addDays(days), QTime(0, 0).addSecs(int(rest)));
}

} // namespace recording
