#include "ui/NumberField.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <cfloat>
#include <cmath>

namespace ui {

namespace {
// Enough decimals that QDoubleSpinBox's rounding keeps every double as it is.
constexpr int kAllDecimals = DBL_MAX_10_EXP + DBL_DIG;

// What a number being typed may look like on its way: sign, digits, point, exponent.
const QRegularExpression& Partial()
{
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?\\d*\\.?\\d*(?:[eE][+-]?\\d*)?\\s*$"));
    return re;
}

std::optional<double> Parse(const QString& text)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}
} // namespace

NumberField::NumberField(QWidget* parent) : QDoubleSpinBox(parent)
{
    setDecimals(kAllDecimals);
    setRange(-DBL_MAX, DBL_MAX);
    setKeyboardTracking(false);
}

QString NumberField::TextOf(double value)
{
    const double magnitude = std::fabs(value);
    const bool plain = value == 0.0 || (magnitude >= 1e-4 && magnitude < 1e15);
    return QLocale::c().toString(value, plain ? 'f' : 'g', QLocale::FloatingPointShortest);
}

QString NumberField::textFromValue(double value) const
{
    return TextOf(value);
}

double NumberField::valueFromText(const QString& text) const
{
    return Parse(text).value_or(value());
}

QValidator::State NumberField::validate(QString& input, int&) const
{
    if (Parse(input))
        return QValidator::Acceptable;
    return Partial().match(input).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

// Text that is no number when the field is left goes back to the value it holds.
void NumberField::fixup(QString& input) const
{
    input = TextOf(value());
}

QSize NumberField::sizeHint() const
{
    measure();
    return m_hint;
}

QSize NumberField::minimumSizeHint() const
{
    measure();
    return m_minimumHint;
}

// The hints of the field these replace, measured once on a field of its kind.
void NumberField::measure() const
{
    if (m_hint.isValid())
        return;
    QDoubleSpinBox probe;
    probe.setDecimals(3);
    probe.setRange(-1000000.0, 1000000.0);
    probe.setButtonSymbols(buttonSymbols());
    probe.setFont(font());
    m_hint = probe.sizeHint();
    m_minimumHint = probe.minimumSizeHint();
}

} // namespace ui
