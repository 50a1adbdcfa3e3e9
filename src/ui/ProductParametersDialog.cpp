#include "ui/ProductParametersDialog.h"

#include "core/ConfigModel.h"
#include "core/Popups.h"
#include "core/ProductParameterRules.h"
#include "ui/Dialog.h"
#include "ui/Forms.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace ui {

ProductParametersDialog* ProductParametersDialog::load(QWidget* parent, config::ConfigModel& model,
                                                       core::Popups& popups)
{
    auto* dialog = qobject_cast<Dialog*>(
        LoadForm(parent, QLatin1String(kSettingsResources), QStringLiteral("prodparaconfpanel")));
    return dialog ? new ProductParametersDialog(dialog, model, popups) : nullptr;
}

ProductParametersDialog::ProductParametersDialog(Dialog* dialog, config::ConfigModel& model,
                                                 core::Popups& popups)
    : QObject(dialog), m_dialog(dialog), m_model(model), m_popups(popups)
{
    for (int i = 0; i < kParameters; ++i) {
        const QString n = QString::number(i + 1);
        ProductParameterRow& r = m_rows[size_t(i)];
        r.enable = Find<QCheckBox>(dialog, QStringLiteral("ppEnableParam") + n);
        r.text = Find<QLineEdit>(dialog, QStringLiteral("ppTextParam") + n);
        // toggled, not clicked: assistive technology switches a box with toggle(), which clicks nothing.
        connect(r.enable, &QCheckBox::toggled, this, [this, i] { onEnableToggled(i); });
        connect(r.text, &QLineEdit::editingFinished, this, [this, i] { onTextEdited(i); });
    }
    connect(dialog, &Dialog::closeRequested, this, &ProductParametersDialog::onCloseRequested);
}

void ProductParametersDialog::ShowSettings()
{
    for (int i = 0; i < kParameters; ++i) {
        const config::ProductParameter& p = m_model.parameters[size_t(i)];
        const ProductParameterRow& r = m_rows[size_t(i)];
        const QSignalBlocker blockBox(r.enable);
        r.enable->setChecked(p.enableParameter != 0);
        const QSignalBlocker blockText(r.text);
        r.text->setText(p.parameter);
    }
}

void ProductParametersDialog::EnaProParas()
{
    for (int i = 0; i < kParameters; ++i)
        m_rows[size_t(i)].text->setEnabled(m_model.parameters[size_t(i)].enableParameter != 0);
}

void ProductParametersDialog::onEnableToggled(int index)
{
    m_model.parameters[size_t(index)].enableParameter = m_rows[size_t(index)].enable->isChecked() ? 1 : 0;
    emit parameterEnablesChanged();
}

void ProductParametersDialog::onTextEdited(int index)
{
    QLineEdit* field = m_rows[size_t(index)].text;
    // editingFinished comes again when the message box below takes the focus, and on a later focus
    // loss: only a text the operator has changed since the last commit is handled.
    if (!field->isModified())
        return;
    field->setModified(false);

    const QString text = app::CutParameterValue(field->text());
    if (text != field->text()) {
        const QSignalBlocker block(field);
        field->setText(text);
    }
    m_model.parameters[size_t(index)].parameter = text;
    if (app::HasRefusedCharacter(text))
        m_popups.MessagePopup(QStringLiteral("ATTENTION!"), app::RefusedSignsMessage());
}

// The operator closes the dialog: the links go first, then the reminder to save the settings.
void ProductParametersDialog::onCloseRequested()
{
    emit closing();
    m_popups.MessagePopup(QStringLiteral("INFO!"), QLatin1String(kSaveReminder));
}

} // namespace ui
