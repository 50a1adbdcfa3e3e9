// The data file of one sensor: a tab-separated text with CR LF line ends. The header names the
// sensor, the product parameters and the columns; every reading appends one line. Lines are formed
// in memory and written with one call to a file that is opened, appended to and closed again, so
// other programs see every whole line at once.
#pragma once

#include "core/ConfigModel.h"
#include "core/Frame.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

class QLineEdit;

namespace recording {

// DATA1..DATA9 flags: CH_REF, CH_DIR, CH_DIF, NORM, INT, GF, PP, VECTOR, TEMP.
using ChannelFlags = std::array<int32_t, config::kChannels>;

// Room for the longest data line (two doubles in fixed notation are at most 318 bytes each).
inline constexpr int kLineCapacity = 1024;

// The header: title, sensor name, every enabled product parameter (1-5 its value, 6-10 its
// question " = " its value) and the column titles, each title followed by a tab. `values` is
// [1..10]; `parameters` [0] is parameter 1.
QByteArray HeaderText(const QString& sensorName, const std::array<config::ProductParameter, 10>& parameters,
                      const std::array<QString, 11>& values, const ChannelFlags& channels);

// One data line into `out`: "MM-dd-yyyy\tHH:mm:ss\t", the selected columns each followed by a tab
// except TEMP, then CR LF. Returns its length (-1 if it cannot be formed).
int FormatDataLine(char (&out)[kLineCapacity], const QDateTime& when, const comm::SensorReading& reading,
                   const ChannelFlags& channels);
// The same with the date and time text given (see LineStamp).
int FormatDataLine(char (&out)[kLineCapacity], QByteArrayView stamp, const comm::SensorReading& reading,
                   const ChannelFlags& channels);
QByteArray DataLine(const QDateTime& when, const comm::SensorReading& reading, const ChannelFlags& channels);

// The "MM-dd-yyyy\tHH:mm:ss\t" a data line begins with, formed once per second: taking a date
// apart costs more than the rest of the line, and a fast recording writes thousands of lines per
// second. A time that carries its offset from UTC (what the station's clock gives) is kept by its
// second and offset, so a new day or a daylight-saving change gives a new text; a time in another
// form is formed afresh every time.
class LineStamp {
public:
    // The text for `when`, valid until the next call.
    QByteArrayView text(const QDateTime& when);

private:
    bool m_kept = false;
    qint64 m_second = 0; // since the epoch, UTC
    int m_offset = 0;    // seconds from UTC
    int m_size = 0;
    char m_text[40];
};

enum class FileWrite { Ok, OpenFailed, WriteFailed, CloseFailed };

// Opens the file at `encodedPath` (created when missing; emptied with `truncate`, appended to
// otherwise), writes `size` bytes in one call and closes it. A short write is taken back so no
// torn line stays in the file.
FileWrite WriteFileBytes(const QByteArray& encodedPath, const char* data, qsizetype size, bool truncate);

// A file over the process's size limit must fail the write, not end the program.
void IgnoreFileSizeLimitSignal();

// What one sensor's data file needs during a recording, kept so a line costs only its own bytes.
struct DataFileSink {
    QString path;                 // the path `encodedPath` was made from
    QByteArray encodedPath;       // in the file system's encoding
    uint32_t linesNotWritten = 0; // since the last line that was written
    QString statusBefore;         // status line text and tool tip before the lines began to fail
    QString toolTipBefore;
    QLineEdit* statusLine = nullptr; // looked up once
};
struct DataFileSinks {
    std::array<DataFileSink, 9> sensor; // [1..8]; [0] unused
    // The last naming of the data files refused the start and told the operator why.
    bool refusalShown = false;
    DataFileSink& operator[](int n) { return sensor[size_t(n)]; }
};

} // namespace recording
