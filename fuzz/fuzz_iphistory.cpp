// Fuzzing the IP address history file. Any file is loaded without a crash into entries that fit
// a record: at most 99 UTF-8 bytes, no NUL and no line feed, and no more entries than the file
// size divided by 101. The same input also drives commits of addresses: the file written for
// the resulting list loads back as exactly that list (addresses without NUL, CR or LF, which
// the address field cannot hold), ten entries at most, 102 bytes each.
#include "core/IpHistoryFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

using namespace config;

namespace {

[[noreturn]] void Fail(const char* what, const QByteArray& detail)
{
    std::fprintf(stderr, "property broken: %s\n--- detail ---\n%s\n", what, detail.toHex(' ').constData());
    std::abort();
}

// The loader reads a path, so every input goes through a real file, in memory when /dev/shm is there.
const QString& FilePath()
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/fuzz-ip-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/fuzz-ip-XXXXXX"));
    static const QString path = dir.filePath(QLatin1String(kIpHistoryFileName));
    return path;
}

void Store(const QByteArray& bytes)
{
    QFile file(FilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail("cannot write the test file", {});
}

void ArbitraryFile(const QByteArray& bytes)
{
    Store(bytes);
    const QStringList entries = ReadIpHistoryFile(FilePath());
    if (entries.size() > bytes.size() / 101)
        Fail("more entries than records", bytes);
    for (const QString& entry : entries) {
        if (entry.toUtf8().size() > kIpHistoryTextBytes)
            Fail("entry over 99 bytes", bytes);
        // A CR inside a line is text like any other; only a trailing one belongs to the line end.
        if (entry.contains(QChar(0)) || entry.contains(u'\n'))
            Fail("NUL or line feed in an entry", bytes);
    }
}

void Commits(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    QStringList list;
    const int commits = input.ConsumeIntegralInRange(0, 14);
    for (int i = 0; i < commits; ++i) {
        const std::string raw = input.ConsumeRandomLengthString(160);
        QString address = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        address.remove(QChar(0)).remove(u'\r').remove(u'\n');
        list = UpdateIpHistory(list, address);
        if (list.size() > kIpHistoryEntries || list.value(0).toUtf8().size() > kIpHistoryTextBytes ||
            !address.startsWith(list.value(0)))
            Fail("commit", address.toUtf8());
    }
    if (!WriteIpHistoryFile(FilePath(), list))
        Fail("write failed", {});
    QFile file(FilePath());
    if (file.size() != list.size() * (kIpHistoryRecordBytes + 2))
        Fail("file size", QByteArray::number(file.size()));
    if (ReadIpHistoryFile(FilePath()) != list)
        Fail("written list did not load back", list.join(u'|').toUtf8());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ArbitraryFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    Commits(data, size);
    return 0;
}
