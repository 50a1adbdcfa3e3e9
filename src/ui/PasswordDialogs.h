// Password protection of the File and Configuration menus: the password entry and change password
// dialogs, the password state and its file "pwprt.zip" in the program's directory.
//
// Menu states: protection off - File and Configuration usable, Lock and Unlock dimmed; protection
// on and locked - File and Configuration dimmed, Lock and Unlock usable; on and unlocked - all
// usable. Change password is usable whenever the Password menu is.
#pragma once

#include "ui/Dialog.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace core {
class Popups;
}

namespace ui {

class MenuBar;

inline constexpr const char* kWrongPassword = "Wrong password. \nPlease try again.";
inline constexpr const char* kConfirmFailed = "Confirm password failed. \nPlease try again.";
inline constexpr const char* kUnstorablePassword =
    "The new password may only contain letters, digits, blanks and the signs of the keyboard "
    "(character codes 32 to 126). \nPlease try again.";
// Followed by the file's path and kPasswordNotSavedTail.
inline constexpr const char* kPasswordNotSaved = "The password file could not be saved:\n";
inline constexpr const char* kPasswordNotSavedTail = "\nThe previous password file is unchanged.";

struct PasswordControls {
    QLineEdit* entry = nullptr; // the entry dialog's field
    QLineEdit* current = nullptr;
    QLineEdit* newPassword = nullptr;
    QLineEdit* confirm = nullptr;
    QCheckBox* protection = nullptr;
    QPushButton* save = nullptr;
};

class PasswordDialogs : public QObject {
    Q_OBJECT
public:
    // Both dialogs from the password resource file, children of `parent`; nullptr when a form is
    // missing. The password file lies in `programDirectory`; `menus` shows the protection.
    static PasswordDialogs* load(QWidget* parent, const QString& programDirectory, MenuBar& menus,
                                 core::Popups& popups);
    ~PasswordDialogs() override;

    Dialog* entryDialog() const { return m_entryDialog.data(); }
    Dialog* changeDialog() const { return m_changeDialog; }
    const PasswordControls& controls() const { return m_c; }

    // Takes the password state from the password file and sets the menus by it (start-up).
    void InitPasswordPanel();

    QString password() const { return m_password; }
    QString protectionFlag() const { return m_flag; }
    QString fileName() const { return m_fileName; }

    // The Password menu.
    void Lock();
    void Unlock();         // the entry dialog, its field empty
    void ChangePassword(); // the change dialog, empty and dimmed behind the current password

private:
    PasswordDialogs(Dialog* entry, Dialog* change, const QString& programDirectory, MenuBar& menus,
                    core::Popups& popups);
    void setLocked(bool locked);
    void applyProtection(bool on);
    void dimChangeControls(bool dimmed);
    void clearChangeFields();
    void attention(const QString& text);

    void onEntryReturnPressed();   // CBF_StringEnterPW
    void onCurrentReturnPressed(); // CBF_StringEnterChgPW: CheckPassword
    void onProtectionToggled();    // CBF_CheckBoxEnaPwProtecion
    void onSaveClicked();          // CBF_ButtonSavePwChange: SavePwChange

    QPointer<Dialog> m_entryDialog; // not our parent: it may go first, or with us
    Dialog* m_changeDialog;
    MenuBar& m_menus;
    core::Popups& m_popups;
    PasswordControls m_c;
    QString m_fileName;
    QString m_password;
    QString m_flag;
};

} // namespace ui
