#include "ui/ExactDoubleSpinBox.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <cfloat>
#include <cmath>

namespace ui {

namespace {
// QDoubleSpinBox's limit; with it the rounding it applies to every value gives the value back.
constexpr int kMostDecimals = DBL_MAX_10_EXP + DBL_DIG;
// The width the fields had with their former range of +-1000000 and three decimals.
constexpr const char* kUsualWidestText = "-1000000.000";

bool Parse(const QString& text, double* value)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double parsed = c.toDouble(text, &ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    *value = parsed;
    return true;
}
} // namespace

ExactDoubleSpinBox::ExactDoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    setDecimals(kMostDecimals);
    setRange(-DBL_MAX, DBL_MAX);
    setKeyboardTracking(false);
}

QString ExactDoubleSpinBox::Text(double value)
{
    const double magnitude = std::fabs(value);
    const bool plain = magnitude == 0.0 || (magnitude >= 1e-6 && magnitude < 1e15);
    return QString::number(value, plain ? 'f' : 'g', QLocale::FloatingPointShortest);
}

QString ExactDoubleSpinBox::textFromValue(double value) const
{
    return Text(value);
}

double ExactDoubleSpinBox::valueFromText(const QString& text) const
{
    double parsed = value();
    Parse(text.trimmed(), &parsed);
    return parsed;
}

QValidator::State ExactDoubleSpinBox::validate(QString& input, int&) const
{
    // A whole number, or the beginning of one ("-", "1.", "2e", "2e-").
    static const QRegularExpression whole(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    static const QRegularExpression begun(QStringLiteral("^[+-]?\\d*\\.?\\d*([eE][+-]?\\d*)?$"));
    const QString text = input.trimmed();
    double parsed = 0.0;
    if (whole.match(text).hasMatch())
        return Parse(text, &parsed) ? QValidator::Acceptable : QValidator::Intermediate;
    return begun.match(text).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

void ExactDoubleSpinBox::fixup(QString&) const
{
    // Nothing to mend: QDoubleSpinBox would drop the locale's group separator, which may be '.'.
}

QSize ExactDoubleSpinBox::SizeForText(const QString& text, int editHeight) const
{
    ensurePolished();
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    // The text, a blank and room for the cursor, as QAbstractSpinBox measures it.
    const QSize content(fontMetrics().horizontalAdvance(text + QLatin1Char(' ')) + 2, editHeight);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

QSize ExactDoubleSpinBox::sizeHint() const
{
    return SizeForText(QString::fromLatin1(kUsualWidestText), lineEdit()->sizeHint().height());
}

QSize ExactDoubleSpinBox::minimumSizeHint() const
{
    return SizeForText(QString::fromLatin1(kUsualWidestText), lineEdit()->minimumSizeHint().height());
}

} // namespace ui
