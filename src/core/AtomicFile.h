// Replacing a whole file so that it is always either the old file or the new one, never a part.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace config {

// Writes `bytes` into `temp` (an open, empty file in the target's directory), checks that every
// byte was written, flushes it to disk and renames it over `target` (an atomic replace: the
// target is never deleted first). On any failure the temporary file is removed and the target
// is left as it was.
bool CommitReplacement(QFile& temp, const QByteArray& bytes, const QString& target);

// The same with a temporary file of our own choosing beside the target.
bool ReplaceFileContents(const QString& target, const QByteArray& bytes);

} // namespace config
