/*
 * Writes and reads the password file. FormatPasswordFile lays out the filler, password and flag
 * lines, and SavePasswordFile replaces the file with that text. ReadPasswordFile skips filler with
 * SkipLines and reads the two lines back through the length-bounded ReadLine. It falls back to the
 * built-in defaults when lines are missing.
 */
#include "core/PasswordFile.h"

#include "core/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <random>

namespace app {

namespace {
// 36 filler + password + 42 filler + flag + password + 20 filler = 101 lines.
constexpr int kFillerBefore = 36;    // lines 1-36
constexpr int kFillerBetween = 42;   // lines 38-79
constexpr int kFillerAfter = 20;     // lines 82-101
// A filler line's length is the integer part of a number drawn from [0, 19), each character's code
// that of one drawn from [33, 126): lengths 0-18, codes 33-125 (printable, never a blank or '~').
constexpr int kFillerMaxLength = 18;
constexpr int kFillerLowCode = 33;
constexpr int kFillerHighCode = 125;

QByteArray Scramble(const QString& text, int step, int offset)
{
    const QByteArray codes = text.toLatin1();
    QByteArray out(codes.size(), '\0');
    for (int i = 0; i < codes.size(); ++i)
        out[i] = char(quint8(quint8(codes[i]) + step * i + offset));
    return out;
}

QString Unscramble(const QByteArray& line, int step, int offset)
{
    QByteArray codes(line.size(), '\0');
    // Subtracting the same amounts, again modulo 256, exactly undoes Scramble for the same step
    // and offset.
    for (int i = 0; i < line.size(); ++i)
        codes[i] = char(quint8(quint8(line[i]) - step * i - offset));
    return QString::fromLatin1(codes);
}

// Reads one line and keeps at most `keep` bytes of it; the rest of the line is consumed and
// dropped. The line break (LF, or CR LF) is not part of the line. False at the end of the file.
bool ReadLine(QIODevice& file, int keep, QByteArray* out)
{
    QByteArray kept;
    qint64 length = 0; // bytes of the line without its LF
    char last = 0;
    bool any = false;
    char chunk[256];
    for (;;) {
        const qint64 n = file.readLine(chunk, sizeof chunk);
        if (n <= 0)
            break;
        any = true;
        // A line longer than the chunk arrives in pieces; only the piece that ends in LF completes
        // it.
        const bool complete = chunk[n - 1] == '\n';
        const qint64 body = complete ? n - 1 : n;
        if (body > 0) {
            // kept holds at most keep + 1 bytes while length counts the whole line. The final
            // left() cuts to keep after a trailing CR is dropped: keep 3 and "OFFX\r\n" give
            // "OFF".
            if (kept.size() <= keep)
                kept.append(chunk, int(std::min<qint64>(body, keep + 1 - kept.size())));
            length += body;
            // last follows the final byte before the LF, even when that byte ended an earlier
            // piece.
            last = chunk[body - 1];
        }
        if (complete)
            break;
    }
    // A last line without an LF still counts; reading nothing at all means end of file.
    if (!any)
        return false;
    if (out) {
        if (length > 0 && last == '\r')
            --length;
        *out = kept.left(int(std::min<qint64>(length, keep)));
    }
    return true;
}

bool SkipLines(QIODevice& file, int count)
{
    for (int i = 0; i < count; ++i)
        if (!ReadLine(file, 0, nullptr))
            return false;
    return true;
}

void AppendFiller(QByteArray& out, std::mt19937& random, int lines)
{
    // Both ranges are inclusive. Codes 33-125 hold no CR or LF, so SkipLines counts filler lines
    // exactly.
    std::uniform_int_distribution<int> length(0, kFillerMaxLength);
    std::uniform_int_distribution<int> code(kFillerLowCode, kFillerHighCode);
    for (int i = 0; i < lines; ++i) {
        const int n = length(random);
        for (int k = 0; k < n; ++k)
            out.append(char(code(random)));
        out.append("\r\n");
    }
}
} // namespace

QByteArray ScramblePassword(const QString& password)
{
    return Scramble(password, 3, 7);
}
QString UnscramblePassword(const QByteArray& line)
{
    return Unscramble(line, 3, 7);
}
QByteArray ScrambleFlag(const QString& flag)
{
    return Scramble(flag, 13, 22);
}
QString UnscrambleFlag(const QByteArray& line)
{
    return Unscramble(line, 13, 22);
}

bool IsStorablePassword(const QString& password)
{
    for (QChar c : password)
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    return true;
}

PasswordFileContent ReadPasswordFile(QIODevice& file)
{
    // These defaults stay for whatever the file is too short to give.
    PasswordFileContent content{QString::fromLatin1(kBuiltInPassword), QString::fromLatin1(kProtectionOn)};
    QByteArray line;
    if (!SkipLines(file, kFillerBefore) || !ReadLine(file, kPasswordMaxChars, &line))
        return content;
    content.passWord = UnscramblePassword(line);
    if (!SkipLines(file, kFillerBetween) || !ReadLine(file, kFlagMaxChars, &line))
        return content;
    content.passWordEnable = UnscrambleFlag(line);
    return content;
}

QByteArray FormatPasswordFile(const QString& password, const QString& flag, uint32_t seed)
{
    // mt19937's output is fixed by the standard but uniform_int_distribution's is not, so one seed
    // repeats the same filler only with the same standard library.
    std::mt19937 random(seed);
    QByteArray out;
    out.reserve(2048);
    AppendFiller(out, random, kFillerBefore);
    out += ScramblePassword(password) + "\r\n";
    AppendFiller(out, random, kFillerBetween);
    out += ScrambleFlag(flag) + "\r\n";
    out += ScramblePassword(password) + "\r\n";
    AppendFiller(out, random, kFillerAfter);
    return out;
}

bool SavePasswordFile(const QString& path, const QString& password, const QString& flag, uint32_t seed)
{
    const QByteArray bytes = FormatPasswordFile(password, flag, seed);
    return config::ReplaceFileContents(path, bytes);
}

} // namespace app
