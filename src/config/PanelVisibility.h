// Showing and hiding a panel's field together with the caption that names it (the label whose
// buddy it is), so no caption is left beside an empty place.
#pragma once

#include <QLabel>
#include <QWidget>

namespace config {

inline void SetShown(const QWidget* panel, QWidget* field, bool shown)
{
    field->setVisible(shown);
    for (QLabel* caption : panel->findChildren<QLabel*>())
        if (caption->buddy() == field)
            caption->setVisible(shown);
}

} // namespace config
