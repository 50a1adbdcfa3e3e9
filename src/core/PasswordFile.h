// The password file "pwprt.zip": the stored password and the protection flag, scrambled and
// hidden among filler lines.
//
// Layout, 101 lines ending in CR LF (a reader accepts LF alone):
//   1-36 filler, 37 password, 38-79 filler, 80 flag, 81 password again (never read), 82-101 filler.
// Character i of the password is stored as (code + 3i + 7) mod 256, character i of the flag as
// (code + 13i + 22) mod 256. For printable passwords (codes 32-126) the stored codes stay within
// 39-190, so a line never holds a line break or a zero byte. Filler lines have a random length of
// 0-18 characters, each of code 33-125.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class QIODevice;

namespace app {

// The password that holds while there is no password file (and for a file without a password
// line). It is the one documented to every operator of the station: change it here only
// together with the operating instructions.
inline constexpr const char* kBuiltInPassword = "3958207146";

inline constexpr const char* kPasswordFileName = "pwprt.zip";
inline constexpr int kPasswordMaxChars = 20;
inline constexpr int kFlagMaxChars = 3;

// Protection is off exactly when the flag reads "OFF"; any other text means on.
inline constexpr const char* kProtectionOff = "OFF";
inline constexpr const char* kProtectionOn = "ON";

struct PasswordFileContent {
    QString passWord;
    QString passWordEnable;
};

// Character codes are taken as single bytes (Latin-1); passwords of codes 32-126 are ASCII.
QByteArray ScramblePassword(const QString& password);
QString UnscramblePassword(const QByteArray& line);
QByteArray ScrambleFlag(const QString& flag);
QString UnscrambleFlag(const QByteArray& line);

// True when every character of `password` has a code from 32 to 126, the only ones whose
// scrambled form cannot break the file's lines.
bool IsStorablePassword(const QString& password);

// Reads the password (at most 20 characters of line 37) and the flag (at most 3 of line 80); the
// rest of a longer line is skipped. A file too short for the password line gives the built-in
// password, one too short for the flag line protection on.
PasswordFileContent ReadPasswordFile(QIODevice& file);

// The whole file: filler from a generator seeded once with `seed`, lines ending in CR LF.
QByteArray FormatPasswordFile(const QString& password, const QString& flag, uint32_t seed);

// Replaces the file at `path` atomically (temporary file in the same directory, renamed over the
// target). False when anything fails; the previous file is then left as it was.
bool SavePasswordFile(const QString& path, const QString& password, const QString& flag, uint32_t seed);

} // namespace app
