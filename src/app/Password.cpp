#include "app/Password.h"

#include "app/ControlNames.h"
#include "app/MainWindow.h"
#include "core/PasswordFile.h"
#include "app/Station.h"
#include "platform/Panels.h"
#include "platform/Timer.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace app {

namespace {
QLineEdit* Field(QWidget* panel, const char* name)
{
    return platform::Ctrl<QLineEdit>(panel, QString::fromLatin1(name));
}
QLineEdit* EnterField(Station& st)
{
    return Field(st.panels.passwordpanel, names::pwEnter);
}
QLineEdit* CurrentField(Station& st)
{
    return Field(st.panels.changepwpanel, names::chgCurrent);
}
QLineEdit* NewField(Station& st)
{
    return Field(st.panels.changepwpanel, names::chgNew);
}
QLineEdit* ConfirmField(Station& st)
{
    return Field(st.panels.changepwpanel, names::chgConfirm);
}
QCheckBox* ProtectionBox(Station& st)
{
    return platform::Ctrl<QCheckBox>(st.panels.changepwpanel, QString::fromLatin1(names::chgProtection));
}
QPushButton* SaveButton(Station& st)
{
    return platform::Ctrl<QPushButton>(st.panels.changepwpanel, QString::fromLatin1(names::chgSave));
}

void Attention(Station& st, const QString& text)
{
    st.popups.MessagePopup(QStringLiteral("ATTENTION!"), text);
}

// The controls behind the current password check: usable only once it has passed.
void DimChangeControls(Station& st, bool dimmed)
{
    NewField(st)->setEnabled(!dimmed);
    ConfirmField(st)->setEnabled(!dimmed);
    ProtectionBox(st)->setEnabled(!dimmed);
    SaveButton(st)->setEnabled(!dimmed);
}

void ClearChangeFields(Station& st)
{
    CurrentField(st)->clear();
    NewField(st)->clear();
    ConfirmField(st)->clear();
}

void SetLocked(Station& st, bool locked)
{
    st.menus->SetMenuDimmed(Menu::File, locked);
    st.menus->SetMenuDimmed(Menu::Configuration, locked);
}

// Protection off: File and Configuration usable, Lock and Unlock dimmed. On: the reverse.
void ApplyProtection(Station& st, bool on)
{
    SetLocked(st, on);
    st.menus->SetItemDimmed(Item::Lock, !on);
    st.menus->SetItemDimmed(Item::Unlock, !on);
}

void MaskField(QLineEdit* field)
{
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(kPasswordMaxChars);
    field->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // '*'
}
} // namespace

void WirePasswordPanels(Station& st)
{
    // The fields commit on Enter only; leaving a field is no commit.
    QObject::connect(EnterField(st), &QLineEdit::returnPressed, EnterField(st),
                     [&st] { CBF_StringEnterPW(st); });
    QObject::connect(CurrentField(st), &QLineEdit::returnPressed, CurrentField(st),
                     [&st] { CBF_StringEnterChgPW(st); });
    // Every change by the operator commits, an assistive tool's "Toggle" (no clicked) included.
    QObject::connect(ProtectionBox(st), &QCheckBox::toggled, ProtectionBox(st),
                     [&st] { CBF_CheckBoxEnaPwProtecion(st); });
    QObject::connect(SaveButton(st), &QPushButton::clicked, SaveButton(st),
                     [&st] { CBF_ButtonSavePwChange(st); });
}

void InitPasswordPanel(Station& st)
{
    st.passWordFileName = st.proj_dir + QLatin1Char('/') + QLatin1String(kPasswordFileName);
    for (QLineEdit* field : {EnterField(st), CurrentField(st), NewField(st), ConfirmField(st)})
        MaskField(field);
    // Enter in a field must not press Save as well.
    for (QPushButton* button : st.panels.changepwpanel->findChildren<QPushButton*>())
        button->setAutoDefault(false);
    for (QPushButton* button : st.panels.passwordpanel->findChildren<QPushButton*>())
        button->setAutoDefault(false);

    if (!QFile::exists(st.passWordFileName)) {
        st.passWord = QString::fromLatin1(kBuiltInPassword);
        st.passWordEnable = QString::fromLatin1(kProtectionOff);
        ApplyProtection(st, false);
        return;
    }
    // A file that exists but cannot be read counts as one without lines: the built-in password,
    // protection on.
    PasswordFileContent content;
    QFile file(st.passWordFileName);
    if (file.open(QIODevice::ReadOnly)) {
        content = ReadPasswordFile(file);
    } else {
        QByteArray nothing;
        QBuffer empty(&nothing);
        empty.open(QIODevice::ReadOnly);
        content = ReadPasswordFile(empty);
    }
    st.passWord = content.passWord;
    st.passWordEnable = content.passWordEnable;
    const bool on = st.passWordEnable != QLatin1String(kProtectionOff);
    {
        const QSignalBlocker quiet(ProtectionBox(st));
        ProtectionBox(st)->setChecked(on);
    }
    ApplyProtection(st, on);
}

void CBF_MenuBarPassword(Station& st, Item item)
{
    switch (item) {
    case Item::Lock:
        SetLocked(st, true);
        break;
    case Item::Unlock:
        EnterField(st)->clear();
        InstallPopup(st.panels.passwordpanel);
        EnterField(st)->setFocus();
        break;
    case Item::ChangePassword:
        // The checkbox keeps its state from start-up or from its last use.
        ClearChangeFields(st);
        DimChangeControls(st, true);
        InstallPopup(st.panels.changepwpanel);
        CurrentField(st)->setFocus();
        break;
    default:
        break;
    }
}

void CBF_StringEnterPW(Station& st)
{
    if (EnterField(st)->text() == st.passWord) {
        SetLocked(st, false);
        RemovePopup(st.panels.passwordpanel);
        return;
    }
    Attention(st, QLatin1String(kWrongPassword));
}

void CBF_StringEnterChgPW(Station& st)
{
    CheckPassword(st);
}

void CheckPassword(Station& st)
{
    if (CurrentField(st)->text() == st.passWord) {
        DimChangeControls(st, false);
        return;
    }
    ClearChangeFields(st);
    DimChangeControls(st, true);
    Attention(st, QLatin1String(kWrongPassword));
}

void CBF_CheckBoxEnaPwProtecion(Station& st)
{
    ApplyProtection(st, ProtectionBox(st)->isChecked());
}

void CBF_ButtonSavePwChange(Station& st)
{
    SavePwChange(st);
}

void SavePwChange(Station& st)
{
    const QString current = CurrentField(st)->text();
    const QString newPassword = NewField(st)->text();
    const QString confirm = ConfirmField(st)->text();
    st.passWordEnable = QString::fromLatin1(ProtectionBox(st)->isChecked() ? kProtectionOn : kProtectionOff);

    if (current != st.passWord)
        return;
    if (newPassword != confirm) {
        NewField(st)->clear();
        ConfirmField(st)->clear();
        Attention(st, QLatin1String(kConfirmFailed));
        return;
    }
    // A character outside 32-126 could scramble into a line break and spoil the file.
    if (!IsStorablePassword(newPassword)) {
        NewField(st)->clear();
        ConfirmField(st)->clear();
        Attention(st, QLatin1String(kUnstorablePassword));
        return;
    }
    // Two empty fields change only the protection flag.
    const QString password = newPassword.isEmpty() ? st.passWord : newPassword;
    const auto seed = static_cast<uint32_t>(platform::Timer());
    if (!SavePasswordFile(st.passWordFileName, password, st.passWordEnable, seed)) {
        // The old file still holds; so does the old password, and the dialog stays for another try.
        Attention(st, QLatin1String(kPasswordNotSaved) + st.passWordFileName +
                          QLatin1String(kPasswordNotSavedTail));
        return;
    }
    st.passWord = password;
    RemovePopup(st.panels.changepwpanel);
}

} // namespace app
