#include "core/AtomicFile.h"

#include <QFileInfo>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#else
#include <filesystem>
#include <system_error>
#endif

namespace config {

namespace {
bool SyncToDisk(QFile& file)
{
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#else
    Q_UNUSED(file);
    return true; // the rename is still atomic; Windows flushes on close
#endif
}

bool RenameOver(const QString& from, const QString& to)
{
#ifdef Q_OS_UNIX
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    // Make the new directory entry durable too; best effort.
    const int dir = ::open(QFile::encodeName(QFileInfo(to).absolutePath()).constData(), O_RDONLY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
#else
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdWString()),
                            std::filesystem::path(to.toStdWString()), error);
    return !error;
#endif
}
} // namespace

bool CommitReplacement(QFile& temp, const QByteArray& bytes, const QString& target)
{
    // Every byte is checked: a full disk or a file size limit shows as a short write, and a cut
    // file must never replace a good one.
    bool written =
        temp.write(bytes) == bytes.size() && temp.flush() && temp.size() == bytes.size() && SyncToDisk(temp);
    temp.close();
    written = written && temp.error() == QFileDevice::NoError;
    if (written && QFileInfo::exists(target))
        temp.setPermissions(QFile::permissions(target));
    if (!written || !RenameOver(temp.fileName(), target)) {
        temp.remove();
        return false;
    }
    return true;
}

bool ReplaceFileContents(const QString& target, const QByteArray& bytes)
{
    const QFileInfo info(target);
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return false;
    temp.setAutoRemove(false); // renamed away on success, removed by CommitReplacement on failure
    return CommitReplacement(temp, bytes, target);
}

} // namespace config
