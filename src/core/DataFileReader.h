// Reading back a data file the station wrote, for review: the header (sensor name, product
// parameters, which columns exist) and every reading as numbers.
//
// Files of a million lines and more are read in well under a second: the bytes are read whole and
// parsed by hand, one contiguous vector per column and no text object per field. A file that is
// not a station data file, or whose header is incomplete, is refused with a message that says why;
// data lines that cannot be read (a torn last line, odd bytes, fields that are not numbers) are
// left out and counted, and the rest is loaded.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace recording {

// The nine columns a data file can hold, numbered 0 to 8 in the order they stand in a line:
// CH_REF, CH_DIR, CH_DIF, NORM, INT, GF, PP, VECTOR, TEMP (the DATA1..DATA9 flags).
inline constexpr int kDataColumnCount = 9;
inline constexpr int kColumnGf = 5;
inline constexpr int kColumnPp = 6;
inline constexpr int kColumnTemp = 8; // the last column: no tab after its value

// "CH_REF", "CH_DIR", ... as the title line names them.
QString DataColumnTitle(int column);

struct RecordedParameter {
    int number = 0; // 1 to 10
    QString text;   // the value; for parameters 6 to 10 "name = value" as written
};

struct RecordedFile {
    QString sensorName;
    std::vector<RecordedParameter> parameters;
    std::vector<int> columns; // column numbers in file order

    // Per column its readings (empty for a column the file does not hold), and per reading its time
    // in seconds since 01-01-1970 00:00:00 of the clock the file was written by (no time zone).
    std::array<std::vector<double>, kDataColumnCount> values;
    std::vector<int64_t> times;

    // Data lines left out because they could not be read, the first one's line number (1-based),
    // and whether the file ends inside a line (a line still being written, or a cut copy).
    std::size_t linesLeftOut = 0;
    std::size_t firstLineLeftOut = 0;
    bool lastLineTorn = false;

    std::size_t readingCount() const { return times.size(); }
    bool hasColumn(int column) const;
    // What the reader left out, in words for the operator; empty when the whole file was read.
    QStringList notes() const;
};

struct DataFileReadResult {
    std::optional<RecordedFile> file;
    QString error; // why the file was refused, when `file` is empty
};

// Parses the bytes of a data file.
DataFileReadResult ReadDataFile(std::string_view bytes);

// Reads the file at `path` whole and parses it. Only regular files are read (a device or a pipe
// could block or never end).
DataFileReadResult LoadDataFile(const QString& path);

// A reading's time as a date and time (local time, as the file shows it).
QDateTime ReadingDateTime(int64_t seconds);

} // namespace recording
