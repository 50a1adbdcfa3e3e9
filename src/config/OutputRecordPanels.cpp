// The output file panel, the record mode panel and the product parameters' enable boxes, which
// decide which product parameters may go into the automatic data file name.
#include "config/SettingsPanels.h"

#include "app/ControlNames.h"
#include "core/ProductParameterRules.h"
#include "app/Station.h"
#include "config/PanelVisibility.h"
#include "platform/Panels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <functional>
#include <utility>

namespace config {

namespace {

// Fetches control `name` from the output file panel as T. The overloads below do the same for a
// numbered name that names::N forms from a base and n, and for the record mode panel (Rec) and the
// product parameter panel (Para).
template <class T = QWidget> T* Out(const app::Station& st, const char* name)
{
    return platform::Ctrl<T>(st.panels.outputpathconfpanel, QLatin1String(name));
}

template <class T = QWidget> T* Out(const app::Station& st, const char* base, int n)
{
    return platform::Ctrl<T>(st.panels.outputpathconfpanel, names::N(base, n));
}

template <class T = QWidget> T* Rec(const app::Station& st, const char* name)
{
    return platform::Ctrl<T>(st.panels.recordconfpanel, QLatin1String(name));
}

template <class T = QWidget> T* Para(const app::Station& st, const char* base, int n)
{
    return platform::Ctrl<T>(st.panels.prodparaconfpanel, names::N(base, n));
}

// The blocker keeps toggled from firing, so showing the model never runs a commit handler that
// would write the box back into the model and rerun its rule.
void SetCheckedQuietly(QCheckBox* box, int32_t flag)
{
    const QSignalBlocker block(box);
    box->setChecked(flag != 0);
}

void SetTextQuietly(QLineEdit* field, const QString& text)
{
    const QSignalBlocker block(field);
    field->setText(text);
}

// Goes through SetShown, so the label whose buddy the element is appears and disappears with it.
void ShowOut(const app::Station& st, QWidget* element, bool shown)
{
    SetShown(st.panels.outputpathconfpanel, element, shown);
}

// The ten product parameter boxes of the automatic file name.
void ShowParameterBoxes(const app::Station& st, bool shown)
{
    for (int n = 1; n <= kParameters; ++n)
        ShowOut(st, Out(st, names::outProductParam, n), shown);
}

// The model keeps its flags as int32 values 0 or 1, never the check state itself.
int32_t Flag(const QCheckBox* box)
{
    return box->isChecked() ? 1 : 0;
}

// Commit of the output directory field.
void CommitDirectory(app::Station& st)
{
    // Runs on every editingFinished, also when nothing changed; a repeated commit stores the same
    // text again.
    QLineEdit* field = Out<QLineEdit>(st, names::outDirectory);
    const QString text = CutUtf8(field->text(), kDirectoryBytes);
    // When CutUtf8 changed the text, the field is set to it as well, so the field shows what the
    // model keeps.
    if (text != field->text())
        SetTextQuietly(field, text);
    st.config.output.outputDirectory = text;
}

// Commit of the file extension field: at most 3 bytes; the signs refused in names are refused
// here too (the settings keep the text as typed, as they do for names).
void CommitExtension(app::Station& st)
{
    QLineEdit* field = Out<QLineEdit>(st, names::outExtension);
    // editingFinished comes again on a later focus loss and when the warning takes the focus; only
    // a text changed since the last commit is taken.
    if (!field->isModified())
        return;
    // Cleared before the popup, so the editingFinished that the popup's focus change brings
    // returns at the top instead of warning twice.
    field->setModified(false);
    const QString text = CutUtf8(field->text(), kExtensionBytes);
    if (text != field->text())
        SetTextQuietly(field, text);
    st.config.output.fileExtension = text;
    if (app::HasRefusedCharacter(text))
        st.popups.MessagePopup(QStringLiteral("ATTENTION!"), app::RefusedSignsMessage());
}

} // namespace

// ---- Rules

void EnaSaveData(app::Station& st)
{
    // The save data box itself is not in the list, so it stays shown and data saving can be
    // switched back on.
    const bool shown = st.config.output.saveData != 0;
    for (const char* name :
         {names::outSelectDir, names::outDirectory, names::outExtension, names::outFilenameManually,
          names::outFilenameAutomatically, names::outChannelCaption})
        ShowOut(st, Out(st, name), shown);
    // Shows the parameter boxes whenever saving is on; EnaOutPathAuto and EnaOutPathMan must run
    // afterwards to hide them again in manual mode.
    ShowParameterBoxes(st, shown);
    for (int n = 1; n <= kChannels; ++n)
        ShowOut(st, Out(st, names::outData, n), shown);
}

// Keeps the two file name boxes opposite, like a radio pair. With automatic 1 and saveData 1:
// manual becomes 0, its box is unchecked and the ten parameter boxes are shown; with automatic 0:
// manual becomes 1 and the boxes are hidden.
void EnaOutPathAuto(app::Station& st)
{
    OutputFileSettings& out = st.config.output;
    const bool automatic = out.filenameAutomatically != 0;
    out.filenameManually = automatic ? 0 : 1;
    // Quiet, so the manual box does not emit toggled and call CBF_CbEnaOutPathMan, which would
    // bounce the change back here.
    SetCheckedQuietly(Out<QCheckBox>(st, names::outFilenameManually), out.filenameManually);
    ShowParameterBoxes(st, automatic && out.saveData != 0);
}

// The mirror of EnaOutPathAuto: automatic takes the opposite of manual, and its box is set quietly
// for the same reason.
void EnaOutPathMan(app::Station& st)
{
    OutputFileSettings& out = st.config.output;
    const bool manual = out.filenameManually != 0;
    out.filenameAutomatically = manual ? 0 : 1;
    SetCheckedQuietly(Out<QCheckBox>(st, names::outFilenameAutomatically), out.filenameAutomatically);
    ShowParameterBoxes(st, !manual && out.saveData != 0);
}

void EnaProParas(app::Station& st)
{
    for (int n = 1; n <= kParameters; ++n) {
        // Names count from 1 and the model arrays from 0, so parameter n is element n - 1.
        const bool enabled = st.config.parameters[size_t(n - 1)].enableParameter != 0;
        auto* box = Out<QCheckBox>(st, names::outProductParam, n);
        // Disabling also clears the parameter's file name flag; enabling leaves the flag at 0, so
        // the operator must tick the box again.
        if (!enabled) {
            st.config.output.enableProductParameter[size_t(n - 1)] = 0;
            SetCheckedQuietly(box, 0);
        }
        box->setEnabled(enabled);
        // The parameter's text field on the product parameter panel is dimmed along with its
        // output panel box.
        Para(st, names::ppTextParam, n)->setEnabled(enabled);
    }
}

void EditSelectDataRec(app::Station& st)
{
    bool interval = false;
    bool values = false;
    // Mode 0 shows interval and values, mode 1 only the interval, mode 2 neither field.
    switch (st.config.record.recordMode) {
    case 0:
        interval = values = true;
        break;
    case 1:
        interval = true;
        break;
    case 2:
        break;
    default:
        return; // a mode the selector does not offer changes nothing
    }
    SetShown(st.panels.recordconfpanel, Rec(st, names::recInterval), interval);
    SetShown(st.panels.recordconfpanel, Rec(st, names::recValues), values);
}

// ---- Commit handlers

int CBF_CbEnaSaveData(app::Station& st)
{
    // Order matters: EnaSaveData shows every parameter box, then the two file name rules hide them
    // again in manual mode. Running Auto then Man also settles both flags: with both stored as 0,
    // Auto sets manual to 1 and Man keeps automatic at 0; with both 1, automatic stays 1 and
    // manual becomes 0.
    st.config.output.saveData = Flag(Out<QCheckBox>(st, names::outSaveData));
    EnaSaveData(st);
    EnaOutPathAuto(st);
    EnaOutPathMan(st);
    return 0;
}

int CBF_ButtonSelOutDir(app::Station& st)
{
    // The chooser opens where the data go now, or in the home directory when that is not there.
    const QString current = st.config.output.outputDirectory;
    const QString start = !current.isEmpty() && QDir(current).exists() ? current : QDir::homePath();
    // A result of zero or less leaves the directory as it was; otherwise the chosen path is read
    // from st.file_name.
    if (st.popups.DirSelectPopup(start, QStringLiteral("Select Directory"), st.file_name) <= 0)
        return 0;
    // Made native and cut to kDirectoryBytes, as a typed directory would be; both field and model
    // are set here because a quiet setText runs no commit.
    const QString directory = CutUtf8(QDir::toNativeSeparators(st.file_name), kDirectoryBytes);
    SetTextQuietly(Out<QLineEdit>(st, names::outDirectory), directory);
    st.config.output.outputDirectory = directory;
    return 0;
}

int CBF_CbEnaOutPathMan(app::Station& st)
{
    st.config.output.filenameManually = Flag(Out<QCheckBox>(st, names::outFilenameManually));
    EnaOutPathMan(st);
    return 0;
}

int CBF_CbEnaOutPathAuto(app::Station& st)
{
    st.config.output.filenameAutomatically = Flag(Out<QCheckBox>(st, names::outFilenameAutomatically));
    EnaOutPathAuto(st);
    return 0;
}

int CBF_CbEnaProParas(app::Station& st, int n)
{
    // Reads the enable box on the product parameter panel, then reruns EnaProParas over all
    // parameters.
    st.config.parameters[size_t(n - 1)].enableParameter = Flag(Para<QCheckBox>(st, names::ppEnableParam, n));
    EnaProParas(st);
    return 0;
}

int CBF_EditSelectDataRec(app::Station& st)
{
    // currentIndex is -1 when the selector shows no item; the stored mode then stays as it is, and
    // the rule still runs.
    const int mode = Rec<QComboBox>(st, names::recMode)->currentIndex();
    if (mode >= 0)
        st.config.record.recordMode = int16_t(mode);
    EditSelectDataRec(st);
    return 0;
}

// ---- Showing the model and wiring

void ShowOutputRecordSettings(app::Station& st)
{
    // Only shows values; all setters are quiet and no rule runs here, so InitConfigurationPanel
    // applies the rules after it.
    const OutputFileSettings& out = st.config.output;
    SetCheckedQuietly(Out<QCheckBox>(st, names::outSaveData), out.saveData);
    SetTextQuietly(Out<QLineEdit>(st, names::outDirectory), out.outputDirectory);
    SetTextQuietly(Out<QLineEdit>(st, names::outExtension), out.fileExtension);
    SetCheckedQuietly(Out<QCheckBox>(st, names::outFilenameManually), out.filenameManually);
    SetCheckedQuietly(Out<QCheckBox>(st, names::outFilenameAutomatically), out.filenameAutomatically);
    for (int n = 1; n <= kParameters; ++n)
        SetCheckedQuietly(Out<QCheckBox>(st, names::outProductParam, n),
                          out.enableProductParameter[size_t(n - 1)]);
    for (int n = 1; n <= kChannels; ++n)
        SetCheckedQuietly(Out<QCheckBox>(st, names::outData, n), out.saveDataChannel[size_t(n - 1)]);

    for (int n = 1; n <= kParameters; ++n) {
        const ProductParameter& p = st.config.parameters[size_t(n - 1)];
        SetCheckedQuietly(Para<QCheckBox>(st, names::ppEnableParam, n), p.enableParameter);
        SetTextQuietly(Para<QLineEdit>(st, names::ppTextParam, n), p.parameter);
    }

    const RecordModeSettings& rec = st.config.record;
    auto* mode = Rec<QComboBox>(st, names::recMode);
    {
        // A mode the selector does not list shows no item; the settings keep it.
        const QSignalBlocker block(mode);
        // Example: recordMode 5 in a selector of three items gives index -1, an empty selector,
        // and the settings keep 5; EditSelectDataRec then changes nothing for it.
        mode->setCurrentIndex(rec.recordMode >= 0 && rec.recordMode < mode->count() ? rec.recordMode : -1);
    }
    // QSpinBox::setValue clamps to the box's range, so a stored value outside it is shown clamped
    // while the model keeps it.
    for (auto [name, value] :
         {std::pair{names::recInterval, rec.recordInterval}, std::pair{names::recValues, rec.recordValues}}) {
        auto* spin = Rec<QSpinBox>(st, name);
        const QSignalBlocker block(spin);
        spin->setValue(value);
    }
}

void WireOutputRecordPanels(app::Station& st)
{
    // A check box commits on every change the operator makes: a click, the space bar, or an assistive
    // tool's "Toggle" (which emits toggled but no clicked). Our own updates block its signals.
    auto onToggled = [](QCheckBox* box, std::function<void()> handler) {
        // The box is also the context object, so each connection ends when its box is destroyed;
        // every handler captures st by reference, so the station must outlive the panels.
        QObject::connect(box, &QCheckBox::toggled, box, std::move(handler));
    };
    onToggled(Out<QCheckBox>(st, names::outSaveData), [&st] { CBF_CbEnaSaveData(st); });
    onToggled(Out<QCheckBox>(st, names::outFilenameManually), [&st] { CBF_CbEnaOutPathMan(st); });
    onToggled(Out<QCheckBox>(st, names::outFilenameAutomatically), [&st] { CBF_CbEnaOutPathAuto(st); });
    for (int n = 1; n <= kParameters; ++n) {
        auto* box = Out<QCheckBox>(st, names::outProductParam, n);
        // The output panel's parameter boxes only store their flag; no rule depends on them, so
        // none runs.
        onToggled(box, [&st, box, n] { st.config.output.enableProductParameter[size_t(n - 1)] = Flag(box); });
        onToggled(Para<QCheckBox>(st, names::ppEnableParam, n), [&st, n] { CBF_CbEnaProParas(st, n); });
    }
    for (int n = 1; n <= kChannels; ++n) {
        auto* box = Out<QCheckBox>(st, names::outData, n);
        onToggled(box, [&st, box, n] { st.config.output.saveDataChannel[size_t(n - 1)] = Flag(box); });
    }

    auto* selectDir = Out<QPushButton>(st, names::outSelectDir);
    QObject::connect(selectDir, &QPushButton::clicked, selectDir, [&st] { CBF_ButtonSelOutDir(st); });
    auto* directory = Out<QLineEdit>(st, names::outDirectory);
    QObject::connect(directory, &QLineEdit::editingFinished, directory, [&st] { CommitDirectory(st); });
    auto* extension = Out<QLineEdit>(st, names::outExtension);
    QObject::connect(extension, &QLineEdit::editingFinished, extension, [&st] { CommitExtension(st); });

    auto* mode = Rec<QComboBox>(st, names::recMode);
    // activated comes from the operator's choice only, not from setCurrentIndex, so
    // ShowOutputRecordSettings starts no commit.
    QObject::connect(mode, &QComboBox::activated, mode, [&st] { CBF_EditSelectDataRec(st); });
    auto* interval = Rec<QSpinBox>(st, names::recInterval);
    // A spin box commits on Return or on focus loss, not on every arrow step, so a value changed
    // with the arrows reaches the model only when editing ends.
    QObject::connect(interval, &QSpinBox::editingFinished, interval,
                     [&st, interval] { st.config.record.recordInterval = uint16_t(interval->value()); });
    auto* values = Rec<QSpinBox>(st, names::recValues);
    QObject::connect(values, &QSpinBox::editingFinished, values,
                     [&st, values] { st.config.record.recordValues = uint16_t(values->value()); });
}

} // namespace config
