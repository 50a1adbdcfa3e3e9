/*
 * Keeps the list of recently used IP addresses and its file of fixed records. ReadIpHistoryFile
 * turns the file into a list. UpdateIpHistory moves a committed address to the top.
 * WriteIpHistoryFile pads each entry to its record and replaces the whole file.
 */
#include "core/IpHistoryFile.h"

#include "core/AtomicFile.h"
#include "core/ConfigModel.h"

#include <QFile>
#include <QFileInfo>

namespace config {

namespace {
// The size of a record as the count of records is worked out (text and one line end byte).
constexpr qint64 kRecordCountDivisor = 101;
} // namespace

QStringList ReadIpHistoryFile(const QString& path)
{
    QStringList entries;
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return entries;
    // With full 102-byte records, the quotient equals the record count for up to 100 records: ten
    // records are 1020 bytes, and 1020 / 101 = 10 lines.
    const qint64 records = QFileInfo(path).size() / kRecordCountDivisor;
    for (qint64 i = 0; i < records && !file.atEnd(); ++i) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        line.truncate(kIpHistoryRecordBytes);
        const qsizetype nul = line.indexOf('\0');
        if (nul >= 0)
            line.truncate(nul);
        entries.append(CutUtf8(DecodeText(line), kIpHistoryTextBytes));
    }
    return entries;
}

bool WriteIpHistoryFile(const QString& path, const QStringList& entries)
{
    QByteArray bytes;
    bytes.reserve(entries.size() * (kIpHistoryRecordBytes + 2));
    for (const QString& entry : entries) {
        QByteArray record = CutUtf8(entry, kIpHistoryTextBytes).toUtf8();
        record.append(kIpHistoryRecordBytes - record.size(), '\0');
        bytes.append(record).append("\r\n");
    }
    return ReplaceFileContents(path, bytes);
}

QStringList UpdateIpHistory(QStringList entries, const QString& address)
{
    // The address is cut first so that it matches the cut form held in the list; removeOne then
    // drops only the first equal entry.
    const QString text = CutUtf8(address, kIpHistoryTextBytes);
    entries.removeOne(text);
    entries.prepend(text);
    while (entries.size() > kIpHistoryEntries)
        entries.removeLast();
    return entries;
}

} // namespace config
