#include "ui/PasswordDialogs.h"

#include "core/PasswordFile.h"
#include "core/Popups.h"
#include "ui/Dialog.h"
#include "ui/Forms.h"
#include "ui/MainPanel.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

namespace ui {

namespace {
void MaskField(QLineEdit* field)
{
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(app::kPasswordMaxChars);
    field->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // '*'
}
} // namespace

PasswordDialogs* PasswordDialogs::load(QWidget* parent, const QString& programDirectory, MenuBar& menus,
                                       core::Popups& popups)
{
    auto* entry = qobject_cast<Dialog*>(
        LoadForm(parent, QLatin1String(kPasswordResources), QStringLiteral("passwordpanel")));
    auto* change = qobject_cast<Dialog*>(
        LoadForm(parent, QLatin1String(kPasswordResources), QStringLiteral("changepwpanel")));
    if (!entry || !change) {
        delete entry;
        delete change;
        return nullptr;
    }
    return new PasswordDialogs(entry, change, programDirectory, menus, popups);
}

PasswordDialogs::PasswordDialogs(Dialog* entry, Dialog* change, const QString& programDirectory,
                                 MenuBar& menus, core::Popups& popups)
    : QObject(change), m_entryDialog(entry), m_changeDialog(change), m_menus(menus), m_popups(popups),
      m_fileName(QDir(programDirectory).filePath(QLatin1String(app::kPasswordFileName)))
{
    m_c.entry = Find<QLineEdit>(entry, QStringLiteral("pwEnter"));
    m_c.current = Find<QLineEdit>(change, QStringLiteral("chgCurrent"));
    m_c.newPassword = Find<QLineEdit>(change, QStringLiteral("chgNew"));
    m_c.confirm = Find<QLineEdit>(change, QStringLiteral("chgConfirm"));
    m_c.protection = Find<QCheckBox>(change, QStringLiteral("chgProtection"));
    m_c.save = Find<QPushButton>(change, QStringLiteral("chgSave"));
    for (QLineEdit* field : {m_c.entry, m_c.current, m_c.newPassword, m_c.confirm})
        MaskField(field);
    // Enter in a field must not press Save as well.
    for (Dialog* dialog : {entry, change})
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            button->setAutoDefault(false);

    // The fields commit on Enter only; leaving a field is no commit.
    connect(m_c.entry, &QLineEdit::returnPressed, this, &PasswordDialogs::onEntryReturnPressed);
    connect(m_c.current, &QLineEdit::returnPressed, this, &PasswordDialogs::onCurrentReturnPressed);
    // toggled, not clicked: assistive technology switches a box with toggle(), which clicks nothing.
    connect(m_c.protection, &QCheckBox::toggled, this, &PasswordDialogs::onProtectionToggled);
    connect(m_c.save, &QPushButton::clicked, this, &PasswordDialogs::onSaveClicked);
}

PasswordDialogs::~PasswordDialogs()
{
    delete m_entryDialog.data();
}

void PasswordDialogs::attention(const QString& text)
{
    m_popups.MessagePopup(QStringLiteral("ATTENTION!"), text);
}

void PasswordDialogs::setLocked(bool locked)
{
    m_menus.SetMenuDimmed(Menu::File, locked);
    m_menus.SetMenuDimmed(Menu::Configuration, locked);
}

// Protection off: File and Configuration usable, Lock and Unlock dimmed. On: the reverse.
void PasswordDialogs::applyProtection(bool on)
{
    setLocked(on);
    m_menus.SetItemDimmed(Item::Lock, !on);
    m_menus.SetItemDimmed(Item::Unlock, !on);
}

// The controls behind the current password check: usable only once it has passed.
void PasswordDialogs::dimChangeControls(bool dimmed)
{
    m_c.newPassword->setEnabled(!dimmed);
    m_c.confirm->setEnabled(!dimmed);
    m_c.protection->setEnabled(!dimmed);
    m_c.save->setEnabled(!dimmed);
}

void PasswordDialogs::clearChangeFields()
{
    m_c.current->clear();
    m_c.newPassword->clear();
    m_c.confirm->clear();
}

void PasswordDialogs::InitPasswordPanel()
{
    if (!QFile::exists(m_fileName)) {
        m_password = QString::fromLatin1(app::kBuiltInPassword);
        m_flag = QString::fromLatin1(app::kProtectionOff);
        applyProtection(false);
        return;
    }
    // A file that exists but cannot be read counts as one without lines: the built-in password,
    // protection on.
    app::PasswordFileContent content;
    QFile file(m_fileName);
    if (file.open(QIODevice::ReadOnly)) {
        content = app::ReadPasswordFile(file);
    } else {
        QByteArray nothing;
        QBuffer empty(&nothing);
        empty.open(QIODevice::ReadOnly);
        content = app::ReadPasswordFile(empty);
    }
    m_password = content.passWord;
    m_flag = content.passWordEnable;
    const bool on = m_flag != QLatin1String(app::kProtectionOff);
    {
        const QSignalBlocker block(m_c.protection);
        m_c.protection->setChecked(on);
    }
    applyProtection(on);
}

void PasswordDialogs::Lock()
{
    setLocked(true);
}

void PasswordDialogs::Unlock()
{
    m_c.entry->clear();
    InstallPopup(m_entryDialog);
    m_c.entry->setFocus();
}

void PasswordDialogs::ChangePassword()
{
    // The check box keeps its state from start-up or from its last use.
    clearChangeFields();
    dimChangeControls(true);
    InstallPopup(m_changeDialog);
    m_c.current->setFocus();
}

void PasswordDialogs::onEntryReturnPressed()
{
    if (m_c.entry->text() == m_password) {
        setLocked(false);
        RemovePopup(m_entryDialog);
        return;
    }
    attention(QLatin1String(kWrongPassword));
}

void PasswordDialogs::onCurrentReturnPressed()
{
    if (m_c.current->text() == m_password) {
        dimChangeControls(false);
        return;
    }
    clearChangeFields();
    dimChangeControls(true);
    attention(QLatin1String(kWrongPassword));
}

void PasswordDialogs::onProtectionToggled()
{
    applyProtection(m_c.protection->isChecked());
}

void PasswordDialogs::onSaveClicked()
{
    const QString current = m_c.current->text();
    const QString newPassword = m_c.newPassword->text();
    const QString confirm = m_c.confirm->text();
    m_flag = QString::fromLatin1(m_c.protection->isChecked() ? app::kProtectionOn : app::kProtectionOff);

    if (current != m_password)
        return;
    if (newPassword != confirm) {
        m_c.newPassword->clear();
        m_c.confirm->clear();
        attention(QLatin1String(kConfirmFailed));
        return;
    }
    // A character outside 32-126 could scramble into a line break and spoil the file.
    if (!app::IsStorablePassword(newPassword)) {
        m_c.newPassword->clear();
        m_c.confirm->clear();
        attention(QLatin1String(kUnstorablePassword));
        return;
    }
    // Two empty fields change only the protection flag.
    const QString password = newPassword.isEmpty() ? m_password : newPassword;
    if (!app::SavePasswordFile(m_fileName, password, m_flag, QRandomGenerator::global()->generate())) {
        // The old file still holds; so does the old password, and the dialog stays for another try.
        attention(QLatin1String(kPasswordNotSaved) + m_fileName + QLatin1String(kPasswordNotSavedTail));
        return;
    }
    m_password = password;
    RemovePopup(m_changeDialog);
}

} // namespace ui
