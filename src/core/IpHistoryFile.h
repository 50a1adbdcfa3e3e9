// The IP address history as a list and as its file, "IPComboBox.ini" in the program's directory.
//
// Despite its name the file is not INI text: one fixed record per entry, most recent first. A
// record is the entry's UTF-8 text padded with NUL bytes to 100 bytes, then CR LF (102 bytes).
#pragma once

#include <QString>
#include <QStringList>

namespace config {

inline constexpr const char* kIpHistoryFileName = "IPComboBox.ini";
inline constexpr int kIpHistoryEntries = 10;
inline constexpr int kIpHistoryRecordBytes = 100; // text and its NUL terminator
inline constexpr int kIpHistoryTextBytes = kIpHistoryRecordBytes - 1;

// The entries of the file, in file order. A missing or unreadable file gives an empty list. As
// many lines are read as the file size divided by 101 allows; of each line a trailing CR is
// dropped, at most 100 bytes are kept (the rest of a longer line is dropped) and the text ends at
// the first NUL byte.
QStringList ReadIpHistoryFile(const QString& path);

// Replaces the file with one record per entry (temporary file, then rename). False when the file
// could not be written; the old file then stays as it was.
bool WriteIpHistoryFile(const QString& path, const QStringList& entries);

// The list after `address` was committed: the address (cut to 99 bytes, never inside a
// character) moves to the top, or is inserted there, and the list keeps at most 10 entries.
// The comparison is exact and case-sensitive.
QStringList UpdateIpHistory(QStringList entries, const QString& address);

} // namespace config
