#include "ui/CapabilityDisplay.h"

#include "core/Capability.h"

#include <QLineEdit>
#include <QPalette>

namespace ui {

void ShowCapability(QLineEdit* field, const std::optional<double>& index)
{
    const QString text = recording::FormatCapability(index);
    if (field->text() != text)
        field->setText(text);

    const std::optional<uint32_t> colour = recording::CapabilityColour(recording::RateCapability(index));
    if (!colour) {
        // Back to the inherited colours; a field never coloured has no palette of its own.
        if (field->testAttribute(Qt::WA_SetPalette))
            field->setPalette(QPalette());
        return;
    }
    // Through the palette, not a style sheet: a style sheet is parsed again at every change.
    // Black text stays readable on all three colours whatever the style's text colour.
    const QColor base = QColor::fromRgb(*colour);
    QPalette palette = field->palette();
    if (palette.color(QPalette::Base) == base && palette.color(QPalette::Text) == Qt::black)
        return;
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, Qt::black);
    field->setPalette(palette);
}

} // namespace ui
