/*
 * Stateless helpers for the settings model. They supply the platform's default output directory,
 * default sensor names, the numeric value of a port number text, text cut to a UTF-8 byte budget,
 * and file bytes decoded as UTF-8 with a Latin-1 fallback.
 */
#include "core/ConfigModel.h"

#include <QDir>
#include <QStringDecoder>
#include <limits>

namespace config {

QString DefaultOutputDirectory()
{
#ifdef Q_OS_WIN
    return QStringLiteral("D:");
#else
    return QDir::homePath();
#endif
}

ConfigModel::ConfigModel()
{
    for (int i = 0; i < kSensors; ++i)
        sensors[i].sensorName = QStringLiteral("Sensor %1").arg(i + 1);
}

long PortNumberValue(const QString& text, bool* overflow)
{
    if (overflow)
        *overflow = false;
    int i = 0;
    const int n = int(text.size());
    auto isSpace = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
    };
    while (i < n && isSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    bool over = false;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Checked after every digit, so value never exceeds the int32 range by more than one
        // digit. Examples: "99999999999" gives 2147483647 with overflow set, "  80abc" gives 80
        // and "-5" gives -5.
        if (value > std::numeric_limits<int32_t>::max()) {
            over = true;
            value = std::numeric_limits<int32_t>::max();
        }
    }
    if (overflow)
        *overflow = over;
    return long(negative ? -value : value);
}

QString CutUtf8(const QString& text, int maxBytes)
{
    // Counted per character rather than by re-decoding cut bytes, which would also drop a leading
    // U+FEFF that belongs to the text.
    const qsizetype n = text.size();
    qsizetype i = 0;
    int bytes = 0;
    while (i < n) {
        const char16_t c = text[i].unicode();
        int length = 3;  // the rest of the basic plane, and a lone surrogate (written as U+FFFD)
        qsizetype units = 1;
        if (c < 0x80) {
            length = 1;
        } else if (c < 0x800) {
            length = 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            length = 4;
            units = 2;
        }
        // Example with maxBytes 6: "a" (1), "é" (2) and "€" (3) reach 6, and a following 4-byte
        // character would make 10, so the loop stops and "a鈧" is not split: the result is "aé€".
        if (bytes + length > maxBytes)
            break;
        bytes += length;
        i += units;
    }
    return text.left(i);
}

QString DecodeText(const QByteArray& bytes)
{
    // Stateless decodes the whole buffer at once. ConvertInitialBom keeps a leading byte order
    // mark as U+FEFF instead of skipping it.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Latin-1 maps every byte to a character, so this fallback cannot fail.
    return QString::fromLatin1(bytes);
}

} // namespace config
