/*
 * Keeps INI text as an in-memory list of sections and items, reads it line by line and writes it
 * back. IniParser takes bytes in chunks, ends lines at CR, LF or NUL, cuts over-long lines at a
 * character boundary and appends sections and items to the store; Finish then joins numbered
 * "Line" pieces into single items. Find and Put match names by ASCII case only and look only at
 * the first section of a name. Put replaces the first matching item and drops any later
 * duplicates. Writing splits values over 80 bytes into numbered pieces and replaces the file
 * through a temporary file in the same directory.
 */
#include "core/IniStore.h"

#include "core/AtomicFile.h"
#include "core/ConfigModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <charconv>
#include <limits>
#include <new>

namespace config {

namespace {

// The six ASCII whitespace bytes, independent of the C locale; bytes from 0x80 up never count, so
// UTF-8 and Latin-1 letters are never trimmed away.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsLineEnd(char c)
{
    // A NUL byte also ends a line, so a zero byte in a file splits the line instead of stopping
    // the read.
    return c == '\n' || c == '\r' || c == '\0';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexDigit(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // IniUnescape checks for -1 on both digits before it decodes an \x escape.
    return -1;
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Returns an owned copy: "  a b \r" gives "a b".
QByteArray Trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toByteArray();
}

// Names match without regard to (ASCII) letter case; both sides are already trimmed.
bool SameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

QByteArray Key(QStringView name)
{
    // Names from callers are trimmed UTF-8 bytes, so they compare with stored names the same way
    // names read from a file do.
    return Trimmed(name.toUtf8());
}

// Largest position <= cut that does not split a well-formed UTF-8 character of `bytes`. Bytes
// that do not form UTF-8 (a Latin-1 file) are cut where asked.
qsizetype Utf8Boundary(QByteArrayView bytes, qsizetype cut)
{
    // Only a continuation byte (10xxxxxx) at the cut can split a character. For "ab" followed by
    // the two bytes 0xC3 0xA9 and a cut of 3, the byte at 3 is a continuation, the lead 0xC3 at 2
    // starts a two-byte character ending at 4 > 3, and the result is 2.
    if (cut <= 0 || cut >= bytes.size() || (quint8(bytes[cut]) & 0xC0) != 0x80)
        return cut;
    for (qsizetype lead = cut - 1; lead >= 0 && lead >= cut - 3; --lead) {
        const quint8 b = quint8(bytes[lead]);
        if ((b & 0xC0) == 0x80)
            continue;
        const int length = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
        // A lead whose character ends at or before the cut means the continuation byte at the cut
        // is stray, so the cut is kept.
        return lead + length > cut ? lead : cut;
    }
    // No lead byte within three bytes before the cut: the bytes are not UTF-8, so the cut stays
    // where it was asked.
    return cut;
}

bool IsUtf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    // The decoded text is discarded; only the error flag matters.
    return !utf8.hasError();
}

// Where a line over the limit is cut: before a character that would be split, in UTF-8 text; a
// line that is not UTF-8 (Latin-1, written by an older station) is cut at the limit itself,
// whatever the byte there looks like.
qsizetype LineCut(QByteArrayView line)
{
    const qsizetype cut = Utf8Boundary(line, kIniLineBytes);
    // The moved-back cut is trusted only when the kept part decodes as UTF-8; otherwise the line
    // is taken as Latin-1 and cut at exactly 255 bytes.
    return cut == kIniLineBytes || IsUtf8(line.first(cut)) ? cut : kIniLineBytes;
}

// UTF-8, or Latin-1 for a value that is not valid UTF-8 (written by an older station). A leading
// U+FEFF is part of the value, not a byte-order mark.
QString DecodeValue(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    // A single invalid sequence sends the whole value to Latin-1, which maps every byte and cannot
    // fail.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

bool IsBlank(const QByteArray& value)
{
    // An empty value also counts as blank, so the number getters treat it as missing.
    for (char c : value) {
        if (!IsSpace(c))
            return false;
    }
    return true;
}

// Optional whitespace, at most one sign, decimal digits, optional whitespace; 32-bit range.
bool ParseInt(const QByteArray& text, int32_t* value)
{
    const char* p = text.constData();
    const char* end = p + text.size();
    while (p < end && IsSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (p == end || !IsDigit(*p))
        return false;
    // Magnitude limit: 2147483648 for a minus sign, 2147483647 otherwise, so "-2147483648" passes
    // and "2147483648" fails. The check runs after each digit, so the int64 never overflows,
    // however long the digit run is.
    const int64_t limit =
        negative ? -int64_t(std::numeric_limits<int32_t>::min()) : std::numeric_limits<int32_t>::max();
    int64_t magnitude = 0;
    for (; p < end && IsDigit(*p); ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > limit)
            return false;
    }
    while (p < end && IsSpace(*p))
        ++p;
    if (p != end)
        return false;
    *value = int32_t(negative ? -magnitude : magnitude);
    return true;
}

// "Inf", "+Inf", "-Inf" in any letter case, or one whole decimal number that neither overflows nor
// underflows to zero. Nothing may come before or after it, blanks included (a quoted " 12").
bool ParseDouble(const QByteArray& text, double* value)
{
    const char* p = text.constData();
    const char* end = p + text.size();
    const char* number = p;
    if (p < end && (*p == '+' || *p == '-'))
        ++p;
    // At most one sign comes before the check; lower-casing makes "INF" and "-iNf" match, while
    // "infinity" or "nan" fall through and fail the grammar below.
    const QByteArray rest = QByteArray(p, end - p).toLower();
    if (rest == "inf") {
        *value = *number == '-' ? -std::numeric_limits<double>::infinity()
                                : std::numeric_limits<double>::infinity();
        return true;
    }
    // The grammar is checked by hand before from_chars: "1.", ".5" and "2e-3" pass, while ".",
    // "1e", "0x10" and " 12" fail.
    int digits = 0;
    for (; p < end && IsDigit(*p); ++p)
        ++digits;
    if (p < end && *p == '.') {
        for (++p; p < end && IsDigit(*p); ++p)
            ++digits;
    }
    if (digits == 0)
        return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        if (p == end || !IsDigit(*p))
            return false;
        while (p < end && IsDigit(*p))
            ++p;
    }
    if (p != end)
        return false;
    if (*number == '+')
        ++number; // from_chars takes no plus sign
    double parsed = 0.0;
    const auto result = std::from_chars(number, end, parsed, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end)
        return false; // out of range: overflow, or a non-zero value that underflows to zero
    *value = parsed;
    return true;
}

QByteArray FormatDouble(double value)
{
    char buffer[64];
    // 64 bytes are far more than the longest 16-digit general form needs; 0.1 gives "0.1" and 1e20
    // gives "1e+20".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 16);
    return QByteArray(buffer, result.ptr - buffer); // "%.16g", independent of the C locale
}

// Splits "base Line0001" into base and the digits; false for any other tag.
bool SplitPieceTag(const QByteArray& tag, QByteArray* base, bool* first)
{
    // lastIndexOf lets a base that itself contains " Line" still split at the last one; at <= 0
    // rejects a tag with no base before it.
    const qsizetype at = tag.lastIndexOf(" Line");
    if (at <= 0)
        return false;
    const qsizetype digitsAt = at + 5;
    if (digitsAt >= tag.size())
        return false;
    for (qsizetype i = digitsAt; i < tag.size(); ++i) {
        if (!IsDigit(tag[i]))
            return false;
    }
    // Leading zeros are skipped, but never the last digit: "Line0001" and "Line1" are first
    // pieces, "Line0010" and "Line0000" are not.
    qsizetype nonZero = digitsAt;
    while (nonZero < tag.size() - 1 && tag[nonZero] == '0')
        ++nonZero;
    *first = nonZero == tag.size() - 1 && tag[nonZero] == '1';
    *base = Trimmed(QByteArrayView(tag).first(at));
    return !base->isEmpty();
}

// An existing target must be a file that opens for reading and writing; a missing one must be
// creatable (the trial file is removed again).
bool CanWriteTarget(const QString& path)
{
    const QFileInfo info(path);
    QFile file(path);
    if (info.exists()) {
        if (!info.isFile())
            return false; // a directory or a device is never replaced
        // ReadWrite without Truncate opens the existing file without changing it.
        return file.open(QIODevice::ReadWrite);
    }
    // NewOnly fails if the file appeared meanwhile, and then the target counts as not writable.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    file.close();
    file.remove();
    return true;
}

int ReplaceFile(const QString& path, const QByteArray& text)
{
    if (!CanWriteTarget(path))
        return kIniCannotWrite;
    const QString dir = QFileInfo(path).absolutePath();
    QFile temp;
    // Tries ini$$0.TMP to ini$$999.TMP in the target's own directory. isSymLink is checked as well
    // because a dangling link reports exists() as false.
    for (int n = 0; n <= 999 && !temp.isOpen(); ++n) {
        const QString name = QDir(dir).filePath(QStringLiteral("ini$$%1.TMP").arg(n));
        const QFileInfo existing(name);
        if (existing.exists() || existing.isSymLink())
            continue;
        temp.setFileName(name);
        // If the open fails while the name is still absent, that is a real error. If the name
        // appeared in the meantime, the loop moves on to the next number.
        if (!temp.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !QFileInfo::exists(name))
            return kIniCannotWrite;
    }
    if (!temp.isOpen())
        return kIniCannotWrite;
    if (!CommitReplacement(temp, text, path))
        return kIniCannotWrite;
    return kIniOk;
}

} // namespace

// Every control byte becomes a printable escape, for example tab to \t and byte 0x01 to \x01. An
// escaped value therefore never holds a line end or NUL, either of which would split its line when
// read back.
QByteArray IniEscape(const QByteArray& raw)
{
    QByteArray out;
    out.reserve(raw.size() + raw.size() / 8);
    for (char c : raw) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (quint8(c) < 0x20 || quint8(c) == 0x7F) {
                static const char hex[] = "0123456789abcdef";
                out += "\\x";
                out += hex[quint8(c) >> 4];
                out += hex[quint8(c) & 0x0F];
            } else {
                out += c; // bytes 0x80 to 0xFF too: UTF-8 stays readable
            }
        }
    }
    return out;
}

// Reverses IniEscape byte for byte: "\x0a" gives a newline byte. "\x4z" keeps the x and leaves
// "4z" as plain text. i + 2 < n ensures both hex digits lie inside the text.
QByteArray IniUnescape(const QByteArray& stored)
{
    QByteArray out;
    out.reserve(stored.size());
    const qsizetype n = stored.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = stored[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == n)
            break; // a lone backslash at the very end is dropped
        const char e = stored[i];
        if (e == 'n') {
            out += '\n';
        } else if (e == 'r') {
            out += '\r';
        } else if (e == 't') {
            out += '\t';
        } else if (e == 'x' && i + 2 < n && HexDigit(stored[i + 1]) >= 0 && HexDigit(stored[i + 2]) >= 0) {
            out += char(HexDigit(stored[i + 1]) * 16 + HexDigit(stored[i + 2]));
            i += 2;
        } else {
            out += e; // "\\" and "\"" and anything else, "\x" without two hex digits included
        }
    }
    return out;
}

// Line-by-line reader of INI text, fed in chunks of any size.
class IniParser {
public:
    // firstNew_ records how many sections the store already had, so Finish joins pieces only in
    // sections added by this parse. current_ starts at npos, so items before the first header are
    // dropped.
    explicit IniParser(IniStore& store) : store_(store), firstNew_(store.sections_.size()) {}

    void Feed(const char* data, qsizetype size)
    {
        for (qsizetype i = 0; i < size; ++i) {
            const char c = data[i];
            // lastEnd_ holds the previous line-end byte, and a different line-end byte right after
            // it is swallowed. "\r\n" therefore ends one line, while "\n\n" ends two, and the
            // empty one is ignored.
            if (lastEnd_ >= 0) {
                const int previous = lastEnd_;
                lastEnd_ = -1;
                if (IsLineEnd(c) && c != char(previous))
                    continue; // CR LF, LF CR, CR NUL...: one line end
            }
            if (IsLineEnd(c)) {
                EndLine();
                lastEnd_ = quint8(c);
            } else if (line_.size() <= kIniLineBytes) {
                line_ += c; // one byte past the limit tells where a character was cut
            }
        }
    }

    void Finish()
    {
        // A last line without a line end is still parsed.
        if (!line_.isEmpty())
            EndLine();
        for (size_t s = firstNew_; s < store_.sections_.size(); ++s)
            JoinLongValues(store_.sections_[s]);
    }

private:
    void EndLine()
    {
        // The cut comes before trimming, so leading blanks count towards the 255-byte limit.
        if (line_.size() > kIniLineBytes)
            line_.truncate(LineCut(line_));
        ParseLine(Trimmed(line_));
        line_.clear();
    }

    void ParseLine(const QByteArray& line)
    {
        if (line.isEmpty() || line.startsWith(';'))
            return;
        // "[ a ]" opens section "a". "[]", "[ ]" and "[a" are ignored and leave the current
        // section as it was, so following items join the previous section. A repeated name adds a
        // second section, which Find never looks at.
        if (line.startsWith('[')) {
            // The line is trimmed, so the header is valid when it ends in its last "]".
            if (line.endsWith(']') && line.size() > 2) {
                QByteArray name = Trimmed(QByteArrayView(line).sliced(1, line.size() - 2));
                if (!name.isEmpty()) {
                    store_.sections_.push_back({std::move(name), {}});
                    current_ = store_.sections_.size() - 1;
                }
            }
            return;
        }
        // Only the first '=' splits, so a value may itself contain '='.
        const qsizetype equals = line.indexOf('=');
        if (equals < 0 || current_ == npos)
            return;
        IniStore::Item item{Trimmed(QByteArrayView(line).first(equals)),
                            Trimmed(QByteArrayView(line).sliced(equals + 1)), false};
        // "a =" is dropped, while "a = \"\"" is kept as an empty quoted value.
        if (item.tag.isEmpty() || item.value.isEmpty())
            return;
        // Only the outer pair of quotes is stripped, after trimming; blanks inside them survive.
        // Escapes stay in place until IniUnescape runs when the value is read.
        if (item.value.size() >= 2 && item.value.startsWith('"') && item.value.endsWith('"')) {
            item.value = item.value.sliced(1, item.value.size() - 2);
            item.quoted = true;
        }
        store_.sections_[current_].items.push_back(std::move(item));
    }

    // A run "X Line0001", "X Line0002"... (starting at number 1, ending before the next number 1
    // or another tag) becomes one item "X" holding the joined pieces.
    static void JoinLongValues(IniStore::Section& section)
    {
        // "X Line0001"="ab", "X Line0002"="cd", "Y"="1" becomes "X"="abcd", "Y"="1". Later numbers
        // need not be consecutive, a piece above 1 with no first piece before it stays as it is,
        // and the joined item keeps the quoted flag of its first piece.
        auto& items = section.items;
        for (size_t i = 0; i < items.size(); ++i) {
            QByteArray base;
            bool first = false;
            if (!SplitPieceTag(items[i].tag, &base, &first) || !first)
                continue;
            size_t end = i + 1;
            for (; end < items.size(); ++end) {
                QByteArray nextBase;
                bool nextFirst = false;
                if (!SplitPieceTag(items[end].tag, &nextBase, &nextFirst) || nextFirst ||
                    !SameName(nextBase, base))
                    break;
                items[i].value += items[end].value;
            }
            items[i].tag = base;
            items.erase(items.begin() + qsizetype(i) + 1, items.begin() + qsizetype(end));
        }
    }

    static constexpr size_t npos = size_t(-1);
    IniStore& store_;
    size_t firstNew_;
    size_t current_ = npos;
    QByteArray line_;
    int lastEnd_ = -1;
};

// Matching ignores case. The search stops at the first section of the name even when only a later
// duplicate section holds the tag.
const IniStore::Item* IniStore::Find(QStringView section, QStringView tag) const
{
    const QByteArray sectionKey = Key(section);
    const QByteArray tagKey = Key(tag);
    for (const Section& s : sections_) {
        if (!SameName(s.name, sectionKey))
            continue;
        for (const Item& item : s.items) {
            if (SameName(item.tag, tagKey))
                return &item;
        }
        return nullptr; // only the first section of a name is ever looked at
    }
    return nullptr;
}

// The first match keeps its place in the list, and later duplicates are erased so that Find and
// the written file agree. A new section or tag is stored under its trimmed UTF-8 name.
void IniStore::Put(QStringView section, QStringView tag, QByteArray value, bool quoted)
{
    const QByteArray sectionKey = Key(section);
    const QByteArray tagKey = Key(tag);
    Section* target = nullptr;
    for (Section& s : sections_) {
        if (SameName(s.name, sectionKey)) {
            target = &s;
            break;
        }
    }
    if (!target) {
        sections_.push_back({sectionKey, {}});
        target = &sections_.back();
    }
    auto& items = target->items;
    auto same = [&](const Item& item) { return SameName(item.tag, tagKey); };
    auto first = std::find_if(items.begin(), items.end(), same);
    if (first == items.end()) {
        items.push_back({tagKey, std::move(value), quoted});
        return;
    }
    *first = {tagKey, std::move(value), quoted};
    items.erase(std::remove_if(first + 1, items.end(), same), items.end());
}

int IniStore::Ini_PutInt(QStringView section, QStringView tag, int32_t value)
{
    // The put methods report failure only when memory runs out.
    try {
        Put(section, tag, QByteArray::number(value), false);
    } catch (const std::bad_alloc&) {
        return kIniOutOfMemory;
    }
    return kIniOk;
}

int IniStore::Ini_PutDouble(QStringView section, QStringView tag, double value)
{
    try {
        Put(section, tag, FormatDouble(value), false);
    } catch (const std::bad_alloc&) {
        return kIniOutOfMemory;
    }
    return kIniOk;
}

int IniStore::Ini_PutString(QStringView section, QStringView tag, QStringView text)
{
    try {
        // Strings are always quoted. Without the quotes, leading and trailing blanks would be
        // trimmed away when the file is read back.
        Put(section, tag, IniEscape(text.toUtf8()), true);
    } catch (const std::bad_alloc&) {
        return kIniOutOfMemory;
    }
    return kIniOk;
}

int IniStore::Ini_GetInt(QStringView section, QStringView tag, int32_t* value) const
{
    const Item* item = Find(section, tag);
    // Missing or blank returns 0 and leaves *value as it was.
    if (!item || IsBlank(item->value))
        return kIniOk;
    return ParseInt(item->value, value) ? kIniFound : kIniNotInteger;
}

int IniStore::Ini_GetDouble(QStringView section, QStringView tag, double* value) const
{
    const Item* item = Find(section, tag);
    if (!item || IsBlank(item->value))
        return kIniOk;
    return ParseDouble(item->value, value) ? kIniFound : kIniNotNumber;
}

int IniStore::Ini_GetStringIntoBuffer(QStringView section, QStringView tag, QString* text, int maxBytes) const
{
    text->clear();
    const Item* item = Find(section, tag);
    if (!item)
        return kIniOk;
    // Unescaping comes before decoding, so \x escapes can rebuild multi-byte UTF-8. With maxBytes
    // of 1 or less the text stays empty, yet the call still returns 1.
    if (maxBytes > 1)
        *text = CutUtf8(DecodeValue(IniUnescape(item->value)), maxBytes - 1);
    return kIniFound;
}

void IniStore::Ini_ReadFromBytes(const QByteArray& text)
{
    IniParser parser(*this);
    // Appends like a file read, but reports nothing and catches no allocation failure.
    parser.Feed(text.constData(), text.size());
    parser.Finish();
}

int IniStore::Ini_ReadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return kIniCannotOpen;
    try {
        IniParser parser(*this);
        char buffer[64 * 1024];
        qint64 got = 0;
        // Reads in 64 KiB chunks; a line split across chunks survives because the parser keeps
        // line_ between Feed calls.
        while ((got = file.read(buffer, sizeof buffer)) > 0)
            parser.Feed(buffer, got);
        // Finish runs even after a read error, so the sections read so far stay and their pieces
        // are joined.
        parser.Finish();
        return got < 0 ? kIniReadError : kIniOk;
    } catch (const std::bad_alloc&) {
        return kIniOutOfMemory;
    }
}

QByteArray IniStore::Ini_WriteToBytes() const
{
    QByteArray out;
    // Each line is written as tag = value with CR LF; a quoted value gets its quotes on every
    // piece, and the reader strips them per piece before joining.
    auto writeLine = [&out](const QByteArray& tag, QByteArrayView value, bool quoted) {
        out += tag;
        out += " = ";
        if (quoted)
            out += '"';
        out += value;
        if (quoted)
            out += '"';
        out += "\r\n";
    };
    for (const Section& section : sections_) {
        out += '[' + section.name + "]\r\n";
        for (const Item& item : section.items) {
            const QByteArrayView value(item.value);
            // A longer value is cut into pieces of at most 80 bytes, moved back to a UTF-8
            // boundary, and tagged " Line0001" onwards. An ASCII value of 200 bytes gives pieces
            // of 80, 80 and 40 bytes, well under the reader's 255-byte line limit.
            if (value.size() <= kIniPieceBytes) {
                writeLine(item.tag, value, item.quoted);
                continue;
            }
            int k = 1;
            for (qsizetype at = 0; at < value.size(); ++k) {
                const QByteArrayView rest = value.sliced(at);
                qsizetype length = rest.size();
                if (length > kIniPieceBytes) {
                    length = Utf8Boundary(rest, kIniPieceBytes);
                    if (length <= 0)
                        length = kIniPieceBytes;
                }
                writeLine(item.tag + " Line" + QByteArray::number(k).rightJustified(4, '0'),
                          rest.first(length), item.quoted);
                at += length;
            }
        }
        out += "\r\n";
    }
    return out;
}

int IniStore::Ini_WriteToFile(const QString& path) const
{
    try {
        // The whole text is built before ReplaceFile touches the disk.
        return ReplaceFile(path, Ini_WriteToBytes());
    } catch (const std::bad_alloc&) {
        return kIniOutOfMemory;
    }
}

int Ini_PutInt(IniStore* store, QStringView section, QStringView tag, int32_t value)
{
    // The handle forms only forward; a null store returns kIniNoStore.
    return store ? store->Ini_PutInt(section, tag, value) : kIniNoStore;
}

int Ini_PutDouble(IniStore* store, QStringView section, QStringView tag, double value)
{
    return store ? store->Ini_PutDouble(section, tag, value) : kIniNoStore;
}

int Ini_PutString(IniStore* store, QStringView section, QStringView tag, QStringView text)
{
    return store ? store->Ini_PutString(section, tag, text) : kIniNoStore;
}

int Ini_GetInt(const IniStore* store, QStringView section, QStringView tag, int32_t* value)
{
    return store ? store->Ini_GetInt(section, tag, value) : kIniNoStore;
}

int Ini_GetDouble(const IniStore* store, QStringView section, QStringView tag, double* value)
{
    return store ? store->Ini_GetDouble(section, tag, value) : kIniNoStore;
}

int Ini_GetStringIntoBuffer(const IniStore* store, QStringView section, QStringView tag, QString* text,
                            int maxBytes)
{
    if (!store) {
        // Even with no store, text is emptied, as the member form does.
        text->clear();
        return kIniNoStore;
    }
    return store->Ini_GetStringIntoBuffer(section, tag, text, maxBytes);
}

int Ini_ReadFromFile(IniStore* store, const QString& path)
{
    return store ? store->Ini_ReadFromFile(path) : kIniNoStore;
}

int Ini_WriteToFile(const IniStore* store, const QString& path)
{
    return store ? store->Ini_WriteToFile(path) : kIniNoStore;
}

} // namespace config
