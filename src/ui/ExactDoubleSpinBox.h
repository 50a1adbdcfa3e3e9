// A number field that holds any finite double exactly: a set value of 2e6 or -3.5e7 and a tolerance
// of 0.0004 or 1e-9 stay what the configuration gave, and the field shows the shortest text that
// reads back to the same double (so two different values never look alike).
//
// QDoubleSpinBox rounds every value to its decimals and clamps it to its range (0.000 for a
// tolerance of 0.0004 with three decimals): this one takes the most decimals Qt allows and the
// whole finite range, and writes and reads its text in the C locale ('.' as decimal point, an
// exponent allowed, no group separators).
#pragma once

#include <QDoubleSpinBox>

namespace ui {

class ExactDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit ExactDoubleSpinBox(QWidget* parent = nullptr);

    // The text shown for `value`: plain digits from 1e-6 to 1e15, exponent form beyond.
    static QString Text(double value);

    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

    // As wide as a usual value needs, not as the range's ends (the text scrolls beyond).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QSize SizeForText(const QString& text, int editHeight) const;
};

} // namespace ui
