/*
 * Binds the output file dialog's controls to the output settings of the shared configuration model
 * and keeps the dialog's visibility and exclusivity rules. The object is a child of the dialog, so
 * it is deleted along with the dialog. The constructor finds each control by its object name. wire
 * then connects check boxes through toggled and text fields through editingFinished to handlers.
 * Each handler writes the model first and then runs the rule methods, which read their state back
 * from the model. ShowSettings copies the model into the controls with signals blocked, so filling
 * the form never calls the handlers again.
 */
#include "ui/OutputFileDialog.h"

#include "core/ConfigModel.h"
#include "core/Popups.h"
#include "core/ProductParameterRules.h"
#include "ui/Dialog.h"
#include "ui/Forms.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace ui {

namespace {

void SetCheckedQuietly(QCheckBox* box, int32_t flag)
{
    // Blocking signals keeps a programmatic change from emitting toggled and re-running the
    // handlers; any nonzero flag counts as checked.
    const QSignalBlocker block(box);
    box->setChecked(flag != 0);
}

void SetTextQuietly(QLineEdit* field, const QString& text)
{
    const QSignalBlocker block(field);
    field->setText(text);
}

int32_t Flag(const QCheckBox* box)
{
    // The model keeps its flags as 0 or 1, so the box state maps to exactly those two values.
    return box->isChecked() ? 1 : 0;
}

} // namespace

OutputFileDialog* OutputFileDialog::load(QWidget* parent, config::ConfigModel& model, core::Popups& popups)
{
    auto* dialog = qobject_cast<Dialog*>(
        LoadForm(parent, QLatin1String(kSettingsResources), QStringLiteral("outputpathconfpanel")));
    // A failed cast, from a missing form or one that is not a Dialog, gives nullptr instead of an
    // object without controls.
    return dialog ? new OutputFileDialog(dialog, model, popups) : nullptr;
}

OutputFileDialog::OutputFileDialog(Dialog* dialog, config::ConfigModel& model, core::Popups& popups)
    : QObject(dialog), m_dialog(dialog), m_model(model), m_popups(popups)
{
    m_c.saveData = Find<QCheckBox>(dialog, QStringLiteral("outSaveData"));
    m_c.selectDirectory = Find<QPushButton>(dialog, QStringLiteral("outSelectDir"));
    m_c.directory = Find<QLineEdit>(dialog, QStringLiteral("outDirectory"));
    m_c.extension = Find<QLineEdit>(dialog, QStringLiteral("outExtension"));
    m_c.manualName = Find<QCheckBox>(dialog, QStringLiteral("outFilenameManually"));
    m_c.automaticName = Find<QCheckBox>(dialog, QStringLiteral("outFilenameAutomatically"));
    // The form's names count from 1: parameter index 0 is outProductParam1, and channel index 8 is
    // outData9.
    for (int i = 0; i < OutputFileControls::kParameters; ++i)
        m_c.parameterInName[size_t(i)] =
            Find<QCheckBox>(dialog, QStringLiteral("outProductParam") + QString::number(i + 1));
    m_c.channelCaption = Find<QLabel>(dialog, QStringLiteral("outChannelCaption"));
    for (int i = 0; i < OutputFileControls::kChannels; ++i)
        m_c.channels[size_t(i)] = Find<QCheckBox>(dialog, QStringLiteral("outData") + QString::number(i + 1));
    wire();
    connect(dialog, &Dialog::closeRequested, this, &OutputFileDialog::onCloseRequested);
}

void OutputFileDialog::wire()
{
    // toggled, not clicked: assistive technology switches a box with toggle(), which clicks nothing.
    connect(m_c.saveData, &QCheckBox::toggled, this, &OutputFileDialog::onSaveDataToggled);
    connect(m_c.manualName, &QCheckBox::toggled, this, &OutputFileDialog::onManualToggled);
    connect(m_c.automaticName, &QCheckBox::toggled, this, &OutputFileDialog::onAutomaticToggled);
    for (int i = 0; i < OutputFileControls::kParameters; ++i) {
        QCheckBox* box = m_c.parameterInName[size_t(i)];
        // Each lambda captures its own box and index and writes only that slot of the model array;
        // no rule runs afterwards.
        connect(box, &QCheckBox::toggled, this,
                [this, box, i] { m_model.output.enableProductParameter[size_t(i)] = Flag(box); });
    }
    for (int i = 0; i < OutputFileControls::kChannels; ++i) {
        QCheckBox* box = m_c.channels[size_t(i)];
        connect(box, &QCheckBox::toggled, this,
                [this, box, i] { m_model.output.saveDataChannel[size_t(i)] = Flag(box); });
    }
    connect(m_c.selectDirectory, &QPushButton::clicked, this, &OutputFileDialog::onSelectDirectoryClicked);
    connect(m_c.directory, &QLineEdit::editingFinished, this, &OutputFileDialog::onDirectoryEdited);
    connect(m_c.extension, &QLineEdit::editingFinished, this, &OutputFileDialog::onExtensionEdited);
}

// ---- Rules

void OutputFileDialog::showParameterBoxes(bool shown)
{
    // Only visibility changes here; the enabled state that EnaProParas sets is left alone.
    for (QCheckBox* box : m_c.parameterInName)
        box->setVisible(shown);
}

void OutputFileDialog::EnaSaveData()
{
    const bool shown = m_model.output.saveData != 0;
    // The save data box is not in this list, so it stays visible and saving can be switched back
    // on.
    for (QWidget* w : {static_cast<QWidget*>(m_c.selectDirectory), static_cast<QWidget*>(m_c.directory),
                       static_cast<QWidget*>(m_c.extension), static_cast<QWidget*>(m_c.manualName),
                       static_cast<QWidget*>(m_c.automaticName), static_cast<QWidget*>(m_c.channelCaption)})
        w->setVisible(shown);
    showParameterBoxes(shown);
    for (QCheckBox* box : m_c.channels)
        box->setVisible(shown);
}

void OutputFileDialog::EnaOutPathAuto()
{
    config::OutputFileSettings& out = m_model.output;
    const bool automatic = out.filenameAutomatically != 0;
    // This keeps the two naming flags exclusive: automatic 1 gives manual 0, and automatic 0 gives
    // manual 1.
    out.filenameManually = automatic ? 0 : 1;
    SetCheckedQuietly(m_c.manualName, out.filenameManually);
    // The parameter boxes show only when data are saved and names are automatic.
    showParameterBoxes(automatic && out.saveData != 0);
}

void OutputFileDialog::EnaOutPathMan()
{
    config::OutputFileSettings& out = m_model.output;
    const bool manual = out.filenameManually != 0;
    out.filenameAutomatically = manual ? 0 : 1;
    SetCheckedQuietly(m_c.automaticName, out.filenameAutomatically);
    showParameterBoxes(!manual && out.saveData != 0);
}

void OutputFileDialog::EnaProParas()
{
    for (int i = 0; i < OutputFileControls::kParameters; ++i) {
        const bool enabled = m_model.parameters[size_t(i)].enableParameter != 0;
        QCheckBox* box = m_c.parameterInName[size_t(i)];
        // The model flag is cleared along with the box, so a disabled parameter cannot stay in the
        // name while its box is dimmed; it stays unchecked after being re-enabled.
        if (!enabled) {
            m_model.output.enableProductParameter[size_t(i)] = 0;
            SetCheckedQuietly(box, 0);
        }
        box->setEnabled(enabled);
    }
}

void OutputFileDialog::ShowSettings()
{
    const config::OutputFileSettings& out = m_model.output;
    // This sets no visibility; the Ena rules must run afterwards to match the shown elements to
    // these values.
    SetCheckedQuietly(m_c.saveData, out.saveData);
    SetTextQuietly(m_c.directory, out.outputDirectory);
    SetTextQuietly(m_c.extension, out.fileExtension);
    SetCheckedQuietly(m_c.manualName, out.filenameManually);
    SetCheckedQuietly(m_c.automaticName, out.filenameAutomatically);
    for (int i = 0; i < OutputFileControls::kParameters; ++i)
        SetCheckedQuietly(m_c.parameterInName[size_t(i)], out.enableProductParameter[size_t(i)]);
    for (int i = 0; i < OutputFileControls::kChannels; ++i)
        SetCheckedQuietly(m_c.channels[size_t(i)], out.saveDataChannel[size_t(i)]);
}

// ---- Commit handlers

void OutputFileDialog::onSaveDataToggled()
{
    m_model.output.saveData = Flag(m_c.saveData);
    // EnaSaveData shows or hides everything by saveData, then the two naming rules narrow the
    // parameter boxes. For example, if both flags are 0, Auto sets manual to 1 and Man then keeps
    // automatic at 0, so exactly one flag is set.
    EnaSaveData();
    EnaOutPathAuto();
    EnaOutPathMan();
}

void OutputFileDialog::onSelectDirectoryClicked()
{
    // The chooser opens where the data go now, or in the home directory when that is not there.
    const QString current = m_model.output.outputDirectory;
    const QString start = !current.isEmpty() && QDir(current).exists() ? current : QDir::homePath();
    QString chosen;
    // A result of zero or less means nothing was chosen; the field and the model keep the old
    // directory.
    if (m_popups.DirSelectPopup(start, QStringLiteral("Select Directory"), chosen) <= 0)
        return;
    // The path gets native separators and is cut to kDirectoryBytes of UTF-8, so the stored value
    // fits the setting's byte limit.
    const QString directory = config::CutUtf8(QDir::toNativeSeparators(chosen), config::kDirectoryBytes);
    SetTextQuietly(m_c.directory, directory);
    m_model.output.outputDirectory = directory;
}

void OutputFileDialog::onDirectoryEdited()
{
    const QString text = config::CutUtf8(m_c.directory->text(), config::kDirectoryBytes);
    // The field is rewritten only when cutting shortened the text.
    if (text != m_c.directory->text())
        SetTextQuietly(m_c.directory, text);
    m_model.output.outputDirectory = text;
}

// At most 3 bytes; the signs refused in names are refused here too (the settings keep the text as
// typed, as they do for names).
void OutputFileDialog::onExtensionEdited()
{
    QLineEdit* field = m_c.extension;
    // editingFinished comes on Enter and on leaving the field; isModified skips a commit when
    // nothing was typed since the last one, so the warning does not repeat.
    if (!field->isModified())
        return;
    field->setModified(false);
    const QString text = config::CutUtf8(field->text(), config::kExtensionBytes);
    if (text != field->text())
        SetTextQuietly(field, text);
    m_model.output.fileExtension = text;
    // The text is stored even when it holds a refused sign; the popup only warns.
    if (app::HasRefusedCharacter(text))
        m_popups.MessagePopup(QStringLiteral("ATTENTION!"), app::RefusedSignsMessage());
}

void OutputFileDialog::onManualToggled()
{
    m_model.output.filenameManually = Flag(m_c.manualName);
    // Unticking manual turns automatic on through EnaOutPathMan, and the setting is quiet, so the
    // other box's handler does not fire back.
    EnaOutPathMan();
}

void OutputFileDialog::onAutomaticToggled()
{
    m_model.output.filenameAutomatically = Flag(m_c.automaticName);
    EnaOutPathAuto();
}

// The operator closes the dialog: the settings stay; a reminder to save them.
void OutputFileDialog::onCloseRequested()
{
    m_popups.MessagePopup(QStringLiteral("INFO!"), QLatin1String(kSaveReminder));
}

} // namespace ui
