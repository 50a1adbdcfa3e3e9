/*
 * Forms the header and data lines of one sensor's data file as bytes and writes each batch with
 * one open, write and close. FormatStamp writes the fixed-width date and time, and LineStamp
 * reuses that text within a second. FormatDataLine appends the selected channel values into the
 * caller's fixed buffer, and DataLine wraps it as a QByteArray. WriteFileBytes has a POSIX form
 * and a QFile form. Both remove a partly written tail so the file ends on a whole line.
 */
#include "core/DataFile.h"

#include <QFile>
#include <charconv>
#include <cstring>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace recording {

namespace {

// Same order as the channel flags and the reading words below. Each title carries its own tab.
const char* const kColumnTitles[config::kChannels] = {"CH_REF\t", "CH_DIR\t", "CH_DIF\t", "NORM\t", "INT\t",
                                                      "GF\t",     "PP\t",     "VECTOR\t", "TEMP\t"};

// Appends `digits` decimal digits of v, with leading zeros.
char* PutFixed(char* p, int v, int digits)
{
    for (int i = digits - 1; i >= 0; --i) {
        // Digits are filled right to left. Example: month 7 with two digits gives "07".
        p[i] = char('0' + v % 10);
        v /= 10;
    }
    return p + digits;
}

} // namespace

QByteArray HeaderText(const QString& sensorName, const std::array<config::ProductParameter, 10>& parameters,
                      const std::array<QString, 11>& values, const ChannelFlags& channels)
{
    QByteArray out = "\t\tData Monitoring Results \r\n\r\nSensor:\t";
    out += sensorName.toUtf8();
    for (int p = 1; p <= 10; ++p) {
        const config::ProductParameter& param = parameters[p - 1];
        if (param.enableParameter == 0)
            continue;
        out += "\r\nParameter " + QByteArray::number(p) + ":\t";
        // Example: parameter 7 enabled with question "Lot" and value "42" gives "Parameter 7:\tLot
        // = 42".
        if (p > 5)
            out += param.parameter.toUtf8() + " = ";
        // `values` is indexed 1 to 10, while `parameters` is indexed 0 to 9.
        out += values[p].toUtf8();
    }
    out += "\r\n\r\nDate\tTime\t";
    for (int c = 0; c < config::kChannels; ++c)
        if (channels[c] != 0)
            out += kColumnTitles[c];
    out += "\r\n";
    return out;
}

namespace {

// "MM-dd-yyyy\tHH:mm:ss\t" into `out` (room for 40 bytes); returns its length.
int FormatStamp(char* out, const QDateTime& when)
{
    char* p = out;
    // One clock reading gives both date and time, so a line at midnight cannot mix two days.
    const QDate date = when.date();
    const QTime time = when.time();
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    p = PutFixed(p, month, 2);
    *p++ = '-';
    p = PutFixed(p, day, 2);
    *p++ = '-';
    // A year outside 0 to 9999 (negative or five digits) is written at its natural width, limited
    // to the first 24 bytes.
    if (year >= 0 && year <= 9999) {
        p = PutFixed(p, year, 4);
    } else {
        p = std::to_chars(p, out + 24, year).ptr;
    }
    *p++ = '\t';
    p = PutFixed(p, time.hour(), 2);
    *p++ = ':';
    p = PutFixed(p, time.minute(), 2);
    *p++ = ':';
    p = PutFixed(p, time.second(), 2);
    *p++ = '\t';
    return int(p - out);
}

} // namespace

QByteArrayView LineStamp::text(const QDateTime& when)
{
    const Qt::TimeSpec zone = when.timeSpec();
    if (zone != Qt::UTC && zone != Qt::OffsetFromUTC) {
        m_kept = false;
        m_size = FormatStamp(m_text, when);
        return {m_text, m_size};
    }
    const qint64 ms = when.toMSecsSinceEpoch();
    // Division rounded toward minus infinity. Example: -1500 ms gives second -2, so every
    // millisecond of one second shares a key. Truncation would merge -999 to 999 into second 0.
    const qint64 second = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const int offset = when.offsetFromUtc();
    // A change of offset within the same UTC second, such as a daylight-saving switch, also forms
    // the text again.
    if (!m_kept || second != m_second || offset != m_offset) {
        m_size = FormatStamp(m_text, when);
        m_kept = true;
        m_second = second;
        m_offset = offset;
    }
    return {m_text, m_size};
}

int FormatDataLine(char (&out)[kLineCapacity], const QDateTime& when, const comm::SensorReading& reading,
                   const ChannelFlags& channels)
{
    char stamp[40];
    return FormatDataLine(out, QByteArrayView(stamp, FormatStamp(stamp, when)), reading, channels);
}

int FormatDataLine(char (&out)[kLineCapacity], QByteArrayView stamp, const comm::SensorReading& reading,
                   const ChannelFlags& channels)
{
    char* p = out;
    // Every check below is against `end`, so the final CR LF always fits in the two bytes kept
    // back.
    char* const end = out + kLineCapacity - 2; // room for CR LF
    if (stamp.size() > end - p)
        return -1;
    std::memcpy(p, stamp.data(), size_t(stamp.size()));
    p += stamp.size();

    // GF and PP come from the double fields, so their word slots are zero placeholders.
    const uint16_t words[config::kChannels] = {
        reading.dataChRef, reading.dataChDir, reading.dataChDif, reading.dataNorm, reading.dataInt, 0, 0,
        reading.dataVec,   reading.dataTemp};
    for (int c = 0; c < config::kChannels; ++c) {
        if (channels[c] == 0)
            continue;
        std::to_chars_result r;
        if (c == 5 || c == 6) {
            // Six decimals with a '.', whatever the locale.
            const double v = c == 5 ? reading.dataGfDouble : reading.dataPPDouble;
            // std::to_chars ignores the locale. Example: 1.5 gives "1.500000". Too little room
            // gives an error and the line is refused.
            r = std::to_chars(p, end, v, std::chars_format::fixed, 6);
        } else {
            r = std::to_chars(p, end, words[c]);
        }
        if (r.ec != std::errc())
            return -1;
        p = r.ptr;
        if (c != 8) { // TEMP is the last column and has no tab after it
            if (p == end)
                return -1;
            *p++ = '\t';
        }
    }
    *p++ = '\r';
    *p++ = '\n';
    return int(p - out);
}

QByteArray DataLine(const QDateTime& when, const comm::SensorReading& reading, const ChannelFlags& channels)
{
    char line[kLineCapacity];
    const int n = FormatDataLine(line, when, reading, channels);
    // A line that cannot be formed gives an empty array.
    return n < 0 ? QByteArray() : QByteArray(line, n);
}

#ifdef Q_OS_UNIX

FileWrite WriteFileBytes(const QByteArray& encodedPath, const char* data, qsizetype size, bool truncate)
{
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND);
    int fd;
    do {
        // The mode 0666 is reduced by the process umask. With O_APPEND each write lands at the
        // current end of the file.
        fd = ::open(encodedPath.constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return FileWrite::OpenFailed;

    // One call: a regular file takes all of it or runs out of room (disk full, size limit).
    ssize_t written;
    do {
        written = ::write(fd, data, size_t(size));
    } while (written < 0 && errno == EINTR);
    FileWrite result = FileWrite::Ok;
    // A result of 0 or -1 added nothing, so only a positive short count needs removing.
    if (written != ssize_t(size)) {
        result = FileWrite::WriteFailed;
        if (written > 0) {
            // Take the torn part back: the file then ends with the last whole line.
            const off_t end = ::lseek(fd, 0, SEEK_CUR);
            if (end >= written)
                (void)::ftruncate(fd, end - written);
        }
    }
    // Close reports what the file system could not store (e.g. on network file systems); after
    // EINTR the descriptor is gone already.
    if (::close(fd) != 0 && errno != EINTR && result == FileWrite::Ok)
        result = FileWrite::CloseFailed;
    return result;
}

void IgnoreFileSizeLimitSignal()
{
    // By default SIGXFSZ ends the process. Ignored, the write instead fails with a short count or
    // an error.
    std::signal(SIGXFSZ, SIG_IGN);
}

#else

FileWrite WriteFileBytes(const QByteArray& encodedPath, const char* data, qsizetype size, bool truncate)
{
    QFile file(QFile::decodeName(encodedPath));
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | QIODevice::Unbuffered | (truncate ? QIODevice::Truncate : QIODevice::Append);
    if (!file.open(mode))
        return FileWrite::OpenFailed;
    const qint64 written = file.write(data, size);
    FileWrite result = written == size ? FileWrite::Ok : FileWrite::WriteFailed;
    if (written > 0 && written < size)
        file.resize(file.size() - written);
    file.close();
    // Errors on close surface through error(), so a full write can still be reported as
    // CloseFailed.
    if (result == FileWrite::Ok && file.error() != QFileDevice::NoError)
        result = FileWrite::CloseFailed;
    return result;
}

void IgnoreFileSizeLimitSignal()
{
}

#endif

} // namespace recording
