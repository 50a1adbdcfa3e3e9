/*
 * Links the record mode form to the record settings of the shared ConfigModel. load() builds the
 * form and wraps it. ShowSettings() copies the model into the controls with their signals blocked,
 * while each operator edit writes straight back into the model once it is committed. The mode also
 * decides which spin boxes EditSelectDataRec() shows, and closing the dialog only reminds the
 * operator to save.
 */
#include "ui/RecordModeDialog.h"

#include "core/ConfigModel.h"
#include "core/Popups.h"
#include "ui/Dialog.h"
#include "ui/Forms.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QSpinBox>

namespace ui {

RecordModeDialog* RecordModeDialog::load(QWidget* parent, config::ConfigModel& model, core::Popups& popups)
{
    auto* dialog = qobject_cast<Dialog*>(
        LoadForm(parent, QLatin1String(kSettingsResources), QStringLiteral("recordconfpanel")));
    // The wrapper is a child of the dialog, so it is destroyed along with it.
    return dialog ? new RecordModeDialog(dialog, model, popups) : nullptr;
}

RecordModeDialog::RecordModeDialog(Dialog* dialog, config::ConfigModel& model, core::Popups& popups)
    : QObject(dialog), m_dialog(dialog), m_model(model), m_popups(popups)
{
    m_c.mode = Find<QComboBox>(dialog, QStringLiteral("recMode"));
    m_c.interval = Find<QSpinBox>(dialog, QStringLiteral("recInterval"));
    m_c.values = Find<QSpinBox>(dialog, QStringLiteral("recValues"));
    // activated fires only on an operator's choice and not on setCurrentIndex, so a programmatic
    // selection never writes to the model.
    connect(m_c.mode, &QComboBox::activated, this, &RecordModeDialog::onModeActivated);
    connect(m_c.interval, &QSpinBox::editingFinished, this, &RecordModeDialog::onIntervalEdited);
    connect(m_c.values, &QSpinBox::editingFinished, this, &RecordModeDialog::onValuesEdited);
    connect(dialog, &Dialog::closeRequested, this, &RecordModeDialog::onCloseRequested);
}

void RecordModeDialog::ShowSettings()
{
    const config::RecordModeSettings& rec = m_model.record;
    {
        const QSignalBlocker block(m_c.mode);
        // An out-of-range code, such as 5 with three items, selects index -1: no item is shown and
        // the model is not touched.
        m_c.mode->setCurrentIndex(rec.recordMode >= 0 && rec.recordMode < m_c.mode->count() ? rec.recordMode
                                                                                            : -1);
    }
    for (auto [spin, value] :
         {std::pair{m_c.interval, rec.recordInterval}, std::pair{m_c.values, rec.recordValues}}) {
        const QSignalBlocker block(spin);
        spin->setValue(value);
    }
}

void RecordModeDialog::EditSelectDataRec()
{
    bool interval = false;
    bool values = false;
    switch (m_model.record.recordMode) {
    case 0:
        interval = values = true;
        break;
    case 1:
        interval = true;
        break;
    case 2:
        break;
    default:
        // An unknown mode returns before the setVisible calls, so both spin boxes keep the
        // visibility they had.
        return;
    }
    m_c.interval->setVisible(interval);
    m_c.values->setVisible(values);
}

void RecordModeDialog::onModeActivated()
{
    const int mode = m_c.mode->currentIndex();
    // Index -1 is no mode code, so the model keeps its mode and the shown fields follow that.
    if (mode >= 0)
        m_model.record.recordMode = int16_t(mode);
    EditSelectDataRec();
}

void RecordModeDialog::onIntervalEdited()
{
    m_model.record.recordInterval = uint16_t(m_c.interval->value());
}

void RecordModeDialog::onValuesEdited()
{
    m_model.record.recordValues = uint16_t(m_c.values->value());
}

// The operator closes the dialog: the settings stay; a reminder to save them.
void RecordModeDialog::onCloseRequested()
{
    m_popups.MessagePopup(QStringLiteral("INFO!"), QLatin1String(kSaveReminder));
}

} // namespace ui
