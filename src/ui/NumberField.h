// The set value and tolerance fields: any finite number, kept exactly as it was set or typed, and
// shown with the digits that tell it from every other number (the shortest text that reads back
// as the same value: "0.0004", "1e-09", "2000000", "12.345678901"). Typing takes plain and
// scientific notation with a '.' whatever the locale.
#pragma once

#include <QDoubleSpinBox>

namespace ui {

class NumberField : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit NumberField(QWidget* parent = nullptr);

    // The text a value is shown with.
    static QString TextOf(double value);

    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

    // As wide as the fields were for six digits and three decimals, whatever number they show.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void measure() const;

    mutable QSize m_hint;
    mutable QSize m_minimumHint;
};

} // namespace ui
