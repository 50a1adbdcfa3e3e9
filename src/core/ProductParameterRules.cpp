/*
 * Decides which characters product parameters and sensor names refuse, and builds the refusal
 * messages that list those signs.
 */
#include "core/ProductParameterRules.h"

#include "core/ConfigModel.h"

namespace app {

bool HasRefusedCharacter(const QString& text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Codes from 128 up pass, so accented and other non-ASCII letters stay allowed.
        if (u < 32 || u == 127)
            return true;
        switch (u) {
        case u'\\':
        case u'/':
        case u':':
        case u'.':
        case u'*':
        case u'?':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
            return true;
        default:
            break;
        }
    }
    return false;
}

QString ParameterRefusedMessage(int n)
{
    return RefusedSignsMessage() + QStringLiteral(" for Parameter ") + QString::number(n);
}

QString RefusedSignsMessage()
{
    // kRefusedSigns separates the signs with blanks for display; a blank itself is accepted.
    return QStringLiteral("Don't use the signs ") + QLatin1String(kRefusedSigns);
}

QString CutParameterValue(const QString& text)
{
    return config::CutUtf8(text, kParameterValueBytes);
}

} // namespace app
