// The Lock, Unlock and Change password dialogs over the main window's menus: the menu states they
// lead to, the password file they write and the state a next start reads from it.
#include "Drive.h"
#include "core/PasswordFile.h"
#include "core/Popups.h"
#include "ui/Forms.h"
#include "ui/MainPanel.h"
#include "ui/PasswordDialogs.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>

using ui::Item;
using ui::Menu;

namespace {
// The exact string the scripted popups record when a password check fails, both in the Unlock
// entry field and in the Change dialog's current field; tests compare whole message lists against
// it, so a change of wording must be made here as well.
const QString kEntryWrong = QStringLiteral("ATTENTION!|Wrong password. \nPlease try again.");

// Splits on '\n' and drops one trailing empty element, so "a\r\nb\r\n" gives "a\r" and "b\r" and
// an empty file gives an empty list; the '\r' stays on each line, which is why callers compare
// against "hlp\r" or chop one byte.
QList<QByteArray> Lines(const QByteArray& file)
{
    QList<QByteArray> lines = file.split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened yields an empty array instead of failing the test, so callers
    // compare the result rather than check for an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // QVERIFY and QCOMPARE in this void helper return from the helper only; the failure is still
    // recorded and the calling test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A password file of `count` lines, filler "xx", with the given lines (1-based) put in.
QByteArray HandMadeFile(int count, const QMap<int, QByteArray>& put, const char* eol = "\r\n")
{
    // Each line missing from `put` is filler, for example HandMadeFile(3, {{2, "pw"}}) gives
    // "xx\r\npw\r\nxx\r\n"; keys outside 1..count are never reached.
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += put.value(i, QByteArray("xx")) + eol;
    return out;
}

app::PasswordFileContent Parse(const QByteArray& bytes)
{
    // QBuffer needs a non-const QByteArray pointer, hence the copy; the result lets a test read a
    // saved file's fields without starting the program again.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return app::ReadPasswordFile(buffer);
}

// The main window with its menus and the two password dialogs, the Password menu's items wired to
// them as the program does; the password state read at start-up from the program directory.
struct PasswordRig {
    // Deleted with the rig; a second rig started on this path reads this rig's files only while
    // this rig is still alive.
    QTemporaryDir dir;
    // Declared after `dir`, so dir.path() is already valid when this initialiser runs; Start
    // overwrites it.
    QString programDirectory = dir.path();
    // Handed to the dialogs as their popups; tests read back what was asked for through shown()
    // and messages().
    core::ScriptedPopups popups;
    // Owns the main window once Start has taken it from `main`; `main` and `password` are plain
    // pointers, null until Start gets that far.
    std::unique_ptr<QMainWindow> window;
    ui::MainPanel* main = nullptr;
    ui::PasswordDialogs* password = nullptr;

    // `directory`: another start on that program directory.
    bool Start(const QString& directory = {})
    {
        // An empty argument means this rig's own temporary directory; any other path repeats a
        // start on files written earlier.
        programDirectory = directory.isEmpty() ? dir.path() : directory;
        // Resources are registered before the panel is loaded; any failure returns false, which
        // tests wrap in QVERIFY.
        if (!ui::RegisterResourceFiles(QStringLiteral(STATION_RESOURCE_DIR)) ||
            !(main = ui::MainPanel::load()))
            return false;
        window.reset(main->window());
        // The window is owned before this call because its pointer is passed in as the dialogs'
        // window.
        password = ui::PasswordDialogs::load(window.get(), programDirectory, main->menus(), popups);
        if (!password)
            return false;
        // Choose() only triggers the QAction, so these three connections are what carry a menu
        // choice to the dialogs.
        QObject::connect(main->menus().action(Item::Lock), &QAction::triggered, password,
                         &ui::PasswordDialogs::Lock);
        QObject::connect(main->menus().action(Item::Unlock), &QAction::triggered, password,
                         &ui::PasswordDialogs::Unlock);
        QObject::connect(main->menus().action(Item::ChangePassword), &QAction::triggered, password,
                         &ui::PasswordDialogs::ChangePassword);
        // The start-up password state is set here, after the wiring; tests that hand-write
        // pwprt.zip therefore write it before calling Start.
        password->InitPasswordPanel();
        return true;
    }
    // Resolved against the current programDirectory, so after Start(other) it points into that
    // other directory.
    QString Path(const char* name) const { return QDir(programDirectory).filePath(QLatin1String(name)); }
};

void Type(QLineEdit* field, const QString& text)
{
    // Focus first, then one key event per character, so the field handles input as it would for an
    // operator; the text is appended to what is already there.
    field->setFocus();
    QTest::keyClicks(field, text);
}

void Enter(QLineEdit* field)
{
    // Return is what commits an entry; lockAndUnlock shows that editingFinished alone does not.
    QTest::keyClick(field, Qt::Key_Return);
}

void Choose(PasswordRig& f, Item item)
{
    // On failure this returns from Choose without triggering, so a test cannot reach a dialog
    // through an item the operator could not pick.
    QVERIFY2(f.main->menus().Usable(item), "the item must be usable to be chosen");
    f.main->menus().action(item)->trigger();
}

// Opens Change password and passes the current password check.
void OpenChangeDialog(PasswordRig& f, const QString& current)
{
    Choose(f, Item::ChangePassword);
    // One controls struct serves every dialog: entry, current, newPassword, confirm, protection
    // and save are all read from it.
    const ui::PasswordControls& d = f.password->controls();
    QVERIFY(f.password->changeDialog()->isVisible());
    Type(d.current, current);
    Enter(d.current);
}

// Menu states: File and Configuration usable (unlocked), Lock and Unlock usable.
void CheckMenus(PasswordRig& f, bool fileAndConfig, bool lockAndUnlock)
{
    // Two groups follow two flags: (false, true) is locked, (true, false) is unprotected, and
    // (true, true) is unlocked with protection still on; Change password must be usable in every
    // state.
    const ui::MenuBar& m = f.main->menus();
    QCOMPARE(m.Usable(Item::LoadConfiguration), fileAndConfig);
    QCOMPARE(m.Usable(Item::SensorSettings), fileAndConfig);
    QCOMPARE(!m.MenuDimmed(Menu::File), fileAndConfig);
    QCOMPARE(!m.MenuDimmed(Menu::Configuration), fileAndConfig);
    QCOMPARE(m.action(Item::SaveConfiguration)->isEnabled(), fileAndConfig);
    QCOMPARE(m.Usable(Item::Lock), lockAndUnlock);
    QCOMPARE(m.Usable(Item::Unlock), lockAndUnlock);
    QCOMPARE(m.action(Item::Unlock)->isEnabled(), lockAndUnlock);
    QVERIFY(m.Usable(Item::ChangePassword));
}
} // namespace

class TestPasswordDialogs : public QObject {
    Q_OBJECT
private slots:
    void firstStartThenProtectedRestart();
    void abcIsStoredAsHlp();
    void twentyCharactersSurviveRestart();
    void startUpFollowsFlagLine_data();
    void startUpFollowsFlagLine();
    void lockAndUnlock();
    void wrongCurrentPasswordInChangeDialog();
    void emptyNewFieldsChangeOnlyFlag();
    void confirmMismatch();
    void protectionCheckboxActsAtOnce();
    void protectionToggledByAssistiveTechnology();
    void closedWithoutSaveKeepsFile();
    void unprintablePasswordRefused_data();
    void unprintablePasswordRefused();
    void failedSaveKeepsOldFile();
    void unreadableFileLocks();
};

void TestPasswordDialogs::firstStartThenProtectedRestart()
{
    PasswordRig f;
    QVERIFY(f.Start());
    // With no password file present the built-in password applies and the menus start unprotected.
    QCOMPARE(f.password->password(), QString::fromLatin1(app::kBuiltInPassword));
    QCOMPARE(f.password->fileName(), f.Path("pwprt.zip"));
    CheckMenus(f, true, false);
    // Starting up does not create the file; only a save writes it.
    QVERIFY(!QFile::exists(f.Path("pwprt.zip")));

    // The built-in password opens the change dialog; a new password with protection on.
    OpenChangeDialog(f, QString::fromLatin1(app::kBuiltInPassword));
    const ui::PasswordControls& d = f.password->controls();
    // Save becomes enabled only once the current password has passed.
    QVERIFY(d.save->isEnabled());
    // Protection was off (the menus showed unprotected), so this click turns it on.
    d.protection->click();
    Type(d.newPassword, QStringLiteral("Line 4 / shift B"));
    Type(d.confirm, QStringLiteral("Line 4 / shift B"));
    d.save->click();
    QVERIFY(!f.password->changeDialog()->isVisible());
    QVERIFY2(f.popups.shown().isEmpty(), "no message confirms a save");
    QVERIFY(QFile::exists(f.Path("pwprt.zip")));
    QCOMPARE(f.password->password(), QStringLiteral("Line 4 / shift B"));

    // The next start is locked and knows the new password.
    PasswordRig again;
    // Started on the first rig's directory while `f` is still alive, so the saved file is there to
    // be read.
    QVERIFY(again.Start(f.dir.path()));
    CheckMenus(again, false, true);
    QVERIFY(again.password->controls().protection->isChecked());
    QCOMPARE(again.password->password(), QStringLiteral("Line 4 / shift B"));
}

void TestPasswordDialogs::abcIsStoredAsHlp()
{
    PasswordRig f;
    QVERIFY(f.Start());
    OpenChangeDialog(f, QString::fromLatin1(app::kBuiltInPassword));
    const ui::PasswordControls& d = f.password->controls();
    Type(d.newPassword, QStringLiteral("abc"));
    Type(d.confirm, QStringLiteral("abc"));
    d.save->click();
    const QByteArray bytes = ReadAll(f.Path("pwprt.zip"));
    // Every line ends in "\r\n", including the last one.
    QVERIFY(bytes.endsWith("\r\n"));
    const QList<QByteArray> lines = Lines(bytes);
    QCOMPARE(lines.size(), 101);
    QCOMPARE(lines[36], QByteArray("hlp\r"));
    QCOMPARE(lines[80], QByteArray("hlp\r"));
    QCOMPARE(app::UnscrambleFlag(lines[79].chopped(1)), QStringLiteral("OFF"));
}

void TestPasswordDialogs::twentyCharactersSurviveRestart()
{
    // Twenty printable ASCII characters, among them the blank, the tilde, quotes, signs, digits
    // and a capital letter.
    const QString twenty = QStringLiteral("~ !\"#$%&'()*+,-./09Z");
    QCOMPARE(twenty.size(), 20);
    PasswordRig f;
    QVERIFY(f.Start());
    OpenChangeDialog(f, QString::fromLatin1(app::kBuiltInPassword));
    const ui::PasswordControls& d = f.password->controls();
    // The fields take 20 characters; a 21st is not taken.
    Type(d.newPassword, twenty + QLatin1Char('x'));
    // The two 21st characters differ, so if either field had taken one, Save would report a
    // confirm mismatch; the empty popups below show that both stopped at 20.
    Type(d.confirm, twenty + QLatin1Char('y'));
    QCOMPARE(d.newPassword->text(), twenty);
    d.save->click();
    QVERIFY(f.popups.shown().isEmpty());

    PasswordRig again;
    QVERIFY(again.Start(f.dir.path()));
    QCOMPARE(again.password->password(), twenty);
    // Unprotected again, because the save kept the OFF flag.
    CheckMenus(again, true, false);
    // And the operator can use it.
    OpenChangeDialog(again, twenty);
    QVERIFY(again.password->controls().save->isEnabled());
    QVERIFY(again.popups.shown().isEmpty());
}

void TestPasswordDialogs::startUpFollowsFlagLine_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("protection");
    const QByteArray pw = app::ScramblePassword(QStringLiteral("secret"));
    auto with = [&](const QByteArray& flagLine) { return HandMadeFile(101, {{37, pw}, {80, flagLine}}); };
    QTest::newRow("OFF") << with(app::ScrambleFlag(QStringLiteral("OFF"))) << "secret" << false;
    QTest::newRow("ON") << with(app::ScrambleFlag(QStringLiteral("ON"))) << "secret" << true;
    QTest::newRow("empty flag line") << with("") << "secret" << true;
    QTest::newRow("OF") << with(app::ScrambleFlag(QStringLiteral("OF"))) << "secret" << true;
    QTest::newRow("off") << with(app::ScrambleFlag(QStringLiteral("off"))) << "secret" << true;
    QTest::newRow("not scrambled OFF") << with("OFF") << "secret" << true;
    QTest::newRow("no flag line") << HandMadeFile(79, {{37, pw}}) << "secret" << true;
    QTest::newRow("no password line")
        << HandMadeFile(20, {}) << QString::fromLatin1(app::kBuiltInPassword) << true;
}

void TestPasswordDialogs::startUpFollowsFlagLine()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, password);
    QFETCH(bool, protection);
    PasswordRig f;
    WriteAll(f.Path("pwprt.zip"), file);
    QVERIFY(f.Start());
    QCOMPARE(f.password->password(), password);
    QCOMPARE(f.password->controls().protection->isChecked(), protection);
    // Protection on means locked at start, (false, true); off means (true, false).
    CheckMenus(f, !protection, protection);
}

void TestPasswordDialogs::lockAndUnlock()
{
    PasswordRig f;
    // Protection ON, so this start is locked.
    WriteAll(f.Path("pwprt.zip"), app::FormatPasswordFile(QStringLiteral("secret"), QStringLiteral("ON"), 7));
    const QByteArray before = ReadAll(f.Path("pwprt.zip"));
    QVERIFY(f.Start());
    const ui::PasswordControls& d = f.password->controls();
    CheckMenus(f, false, true);

    // Unlock, wrong password: the message, the dialog stays with the field as typed.
    Choose(f, Item::Unlock);
    QVERIFY(f.password->entryDialog()->isVisible());
    // Differs from the stored password only in case, so the check is case-sensitive.
    Type(d.entry, QStringLiteral("Secret"));
    Enter(d.entry);
    QCOMPARE(f.popups.messages(), QStringList{kEntryWrong});
    QVERIFY(f.password->entryDialog()->isVisible());
    QCOMPARE(d.entry->text(), QStringLiteral("Secret"));
    CheckMenus(f, false, true);

    // Leaving the field is no commit.
    d.entry->clear();
    Type(d.entry, QStringLiteral("secret"));
    // Emits the signal directly, as focus leaving the field would.
    QMetaObject::invokeMethod(d.entry, "editingFinished");
    CheckMenus(f, false, true);

    // Enter with the right one: unlocked, the dialog down.
    Enter(d.entry);
    // Still only the one message from the wrong try: success shows nothing.
    QCOMPARE(f.popups.messages().size(), 1);
    QVERIFY(!f.password->entryDialog()->isVisible());
    // Lock and Unlock stay usable after unlocking.
    CheckMenus(f, true, true);

    // Lock again: only File and Configuration change; the file stays as it was.
    Choose(f, Item::Lock);
    CheckMenus(f, false, true);
    // Locking touches only the menus, never the password file.
    QCOMPARE(ReadAll(f.Path("pwprt.zip")), before);

    // Unlock empties the field it shows.
    Choose(f, Item::Unlock);
    // The field held "secret" before; opening Unlock clears it.
    QVERIFY(d.entry->text().isEmpty());
}

void TestPasswordDialogs::wrongCurrentPasswordInChangeDialog()
{
    PasswordRig f;
    QVERIFY(f.Start());
    const ui::PasswordControls& d = f.password->controls();
    OpenChangeDialog(f, QString::fromLatin1(app::kBuiltInPassword));
    QVERIFY(d.newPassword->isEnabled());
    Type(d.newPassword, QStringLiteral("abc"));

    // A wrong current password empties all three fields and dims what is behind the check.
    d.current->clear();
    Type(d.current, QStringLiteral("3958207147"));
    Enter(d.current);
    QCOMPARE(f.popups.messages(), QStringList{kEntryWrong});
    QVERIFY(d.current->text().isEmpty());
    QVERIFY(d.newPassword->text().isEmpty());
    for (QWidget* w : std::initializer_list<QWidget*>{d.newPassword, d.confirm, d.protection, d.save})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(f.password->changeDialog()->isVisible());

    // Reopening the dialog starts dimmed and empty again.
    f.password->changeDialog()->reject();
    Choose(f, Item::ChangePassword);
    QVERIFY(!d.save->isEnabled());
    QVERIFY(d.current->text().isEmpty());
}

void TestPasswordDialogs::emptyNewFieldsChangeOnlyFlag()
{
    PasswordRig f;
    WriteAll(f.Path("pwprt.zip"),
             app::FormatPasswordFile(QStringLiteral("secret"), QStringLiteral("OFF"), 7));
    QVERIFY(f.Start());
    CheckMenus(f, true, false);
    OpenChangeDialog(f, QStringLiteral("secret"));
    const ui::PasswordControls& d = f.password->controls();
    // The file says OFF, so this click turns protection on.
    d.protection->click();
    // Both new fields are empty, so only the flag is written and the password stays.
    d.save->click();
    QVERIFY(!f.password->changeDialog()->isVisible());
    QVERIFY(f.popups.shown().isEmpty());

    const app::PasswordFileContent content = Parse(ReadAll(f.Path("pwprt.zip")));
    QCOMPARE(content.passWord, QStringLiteral("secret"));
    QCOMPARE(content.passWordEnable, QStringLiteral("ON"));
    QCOMPARE(f.password->password(), QStringLiteral("secret"));
    // The menus stay as the checkbox set them: locked.
    CheckMenus(f, false, true);
    // The old password still unlocks.
    Choose(f, Item::Unlock);
    Type(d.entry, QStringLiteral("secret"));
    Enter(d.entry);
    CheckMenus(f, true, true);
}

void TestPasswordDialogs::confirmMismatch()
{
    PasswordRig f;
    WriteAll(f.Path("pwprt.zip"),
             app::FormatPasswordFile(QStringLiteral("secret"), QStringLiteral("OFF"), 7));
    const QByteArray before = ReadAll(f.Path("pwprt.zip"));
    QVERIFY(f.Start());
    OpenChangeDialog(f, QStringLiteral("secret"));
    const ui::PasswordControls& d = f.password->controls();
    Type(d.newPassword, QStringLiteral("newer"));
    // Differs only by a trailing blank: the two fields are compared exactly, with no trimming.
    Type(d.confirm, QStringLiteral("newer "));
    d.save->click();
    QCOMPARE(f.popups.messages(),
             QStringList{QStringLiteral("ATTENTION!|Confirm password failed. \nPlease try again.")});
    QVERIFY(d.newPassword->text().isEmpty());
    QVERIFY(d.confirm->text().isEmpty());
    // Only the two new fields are emptied; the current password that passed stays.
    QCOMPARE(d.current->text(), QStringLiteral("secret"));
    QVERIFY(f.password->changeDialog()->isVisible());
    QCOMPARE(f.password->password(), QStringLiteral("secret"));
    QCOMPARE(ReadAll(f.Path("pwprt.zip")), before);

    // A current password changed behind the check: Save does nothing at all.
    d.current->setText(QStringLiteral("other"));
    Type(d.newPassword, QStringLiteral("x"));
    Type(d.confirm, QStringLiteral("x"));
    d.save->click();
    QCOMPARE(f.popups.messages().size(), 1);
    QCOMPARE(ReadAll(f.Path("pwprt.zip")), before);
    QCOMPARE(f.password->password(), QStringLiteral("secret"));
}

void TestPasswordDialogs::protectionCheckboxActsAtOnce()
{
    PasswordRig f;
    QVERIFY(f.Start());
    const ui::PasswordControls& d = f.password->controls();
    // Dimmed until the current password has passed.
    Choose(f, Item::ChangePassword);
    // The checkbox is still disabled, so this click changes nothing.
    d.protection->click();
    QVERIFY(!d.protection->isChecked());
    CheckMenus(f, true, false);

    Type(d.current, QString::fromLatin1(app::kBuiltInPassword));
    Enter(d.current);
    // Once the current password has passed, each click changes the menus at once, with no Save.
    d.protection->click();
    CheckMenus(f, false, true);
    d.protection->click();
    CheckMenus(f, true, false);
    d.protection->click();
    CheckMenus(f, false, true);
    QVERIFY(f.popups.shown().isEmpty());
    // No file existed before this test and the checkbox alone does not create one.
    QVERIFY2(!QFile::exists(f.Path("pwprt.zip")), "the checkbox alone writes nothing");
}

void TestPasswordDialogs::closedWithoutSaveKeepsFile()
{
    PasswordRig f;
    WriteAll(f.Path("pwprt.zip"),
             app::FormatPasswordFile(QStringLiteral("secret"), QStringLiteral("OFF"), 7));
    const QByteArray before = ReadAll(f.Path("pwprt.zip"));
    QVERIFY(f.Start());
    OpenChangeDialog(f, QStringLiteral("secret"));
    const ui::PasswordControls& d = f.password->controls();
    d.protection->click();
    // Esc takes the dialog down like its close box, nothing else.
    QTest::keyClick(d.current, Qt::Key_Escape);
    QVERIFY(!f.password->changeDialog()->isVisible());
    QVERIFY(f.popups.shown().isEmpty());
    // The menus stay as the checkbox set them, locked, although the file still says OFF.
    CheckMenus(f, false, true);
    QCOMPARE(ReadAll(f.Path("pwprt.zip")), before);

    // The next start follows the file.
    PasswordRig again;
    QVERIFY(again.Start(f.dir.path()));
    // The file's OFF decides the next start, not the checkbox left unsaved.
    CheckMenus(again, true, false);
}

void TestPasswordDialogs::unprintablePasswordRefused_data()
{
    QTest::addColumn<QString>("password");
    // Every row holds a character outside 32..126: U+00F6, tab (9), DEL (127) or U+20AC.
    QTest::newRow("umlaut") << QStringLiteral("Passw\u00f6rter");
    QTest::newRow("tab") << QStringLiteral("a\tb");
    QTest::newRow("delete") << QStringLiteral("ab\x7f");
    QTest::newRow("euro sign") << QStringLiteral("\u20ac100");
}

void TestPasswordDialogs::unprintablePasswordRefused()
{
    QFETCH(QString, password);
    PasswordRig f;
    WriteAll(f.Path("pwprt.zip"),
             app::FormatPasswordFile(QStringLiteral("secret"), QStringLiteral("OFF"), 7));
    const QByteArray before = ReadAll(f.Path("pwprt.zip"));
    QVERIFY(f.Start());
    OpenChangeDialog(f, QStringLiteral("secret"));
    const ui::PasswordControls& d = f.password->controls();
    // setText puts the characters in directly, without key events.
    d.newPassword->setText(password);
    d.confirm->setText(password);
    d.save->click();
    QCOMPARE(f.popups.messages(),
             QStringList{QStringLiteral(
                 "ATTENTION!|The new password may only contain letters, digits, blanks and the "
                 "signs of the keyboard (character codes 32 to 126). \nPlease try again.")});
    // Both new fields are emptied, the dialog stays open, and neither the password nor the file
    // changes.
    QVERIFY(d.newPassword->text().isEmpty());
    QVERIFY(d.confirm->text().isEmpty());
    QVERIFY(f.password->changeDialog()->isVisible());
    QCOMPARE(f.password->password(), QStringLiteral("secret"));
    QCOMPARE(ReadAll(f.Path("pwprt.zip")), before);
}

void TestPasswordDialogs::failedSaveKeepsOldFile()
{
    PasswordRig f;
    WriteAll(f.Path("pwprt.zip"),
             app::FormatPasswordFile(QStringLiteral("secret"), QStringLiteral("OFF"), 7));
    const QByteArray before = ReadAll(f.Path("pwprt.zip"));
    QVERIFY(f.Start());
    OpenChangeDialog(f, QStringLiteral("secret"));
    const ui::PasswordControls& d = f.password->controls();
    d.protection->click();
    Type(d.newPassword, QStringLiteral("newer"));
    Type(d.confirm, QStringLiteral("newer"));

    // Root ignores permissions: a file size limit makes the write fail instead.
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // A write past RLIMIT_FSIZE raises SIGXFSZ, which terminates the process by default; ignoring
    // it makes the write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    // A saved file has 101 lines of at least "\r\n" each, over 200 bytes, so a 64-byte cap is sure
    // to cut it off.
    tiny.rlim_cur = 64;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    d.save->click();
    // Limit and handler are restored before any check, because a failing QCOMPARE returns from the
    // test and would leave the cap in force.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    const QString path = f.password->fileName();
    QCOMPARE(path, f.Path("pwprt.zip"));
    QCOMPARE(f.popups.messages(),
             QStringList{QStringLiteral("ATTENTION!|The password file could not be saved:\n") + path +
                         QStringLiteral("\nThe previous password file is unchanged.")});
    QCOMPARE(ReadAll(path), before);
    // Only the one file in the directory: the failed save left nothing beside it.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("pwprt.zip")});
    QCOMPARE(f.password->password(), QStringLiteral("secret"));
    QVERIFY(f.password->changeDialog()->isVisible());

    // Another try, without the limit, goes through.
    d.save->click();
    QVERIFY(!f.password->changeDialog()->isVisible());
    QCOMPARE(Parse(ReadAll(path)).passWord, QStringLiteral("newer"));
    QCOMPARE(Parse(ReadAll(path)).passWordEnable, QStringLiteral("ON"));
}

void TestPasswordDialogs::unreadableFileLocks()
{
    // A password file that is there but cannot be read holds no lines: the built-in password,
    // protection on. Saving over it fails and says so.
    PasswordRig f;
    // A directory stands where the password file is expected.
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("pwprt.zip")));
    QVERIFY(f.Start());
    QCOMPARE(f.password->password(), QString::fromLatin1(app::kBuiltInPassword));
    CheckMenus(f, false, true);
    OpenChangeDialog(f, QString::fromLatin1(app::kBuiltInPassword));
    // Both new fields are empty, so this save would write only the flag.
    f.password->controls().save->click();
    QCOMPARE(f.popups.messages().size(), 1);
    // Only the start is compared; the rest of the message is not checked here.
    QVERIFY(f.popups.messages().constFirst().startsWith(
        QStringLiteral("ATTENTION!|The password file could not be saved:\n") + f.Path("pwprt.zip")));
    QVERIFY(QFileInfo(f.Path("pwprt.zip")).isDir());
    // No regular file was created beside or in place of the directory.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList());
}

// A screen reader's "Toggle" on the protection box acts like a click: the menus follow at once.
void TestPasswordDialogs::protectionToggledByAssistiveTechnology()
{
    PasswordRig f;
    QVERIFY(f.Start());
    const ui::PasswordControls& d = f.password->controls();
    OpenChangeDialog(f, QString::fromLatin1(app::kBuiltInPassword));
    // Returns whether the toggle action could be performed; the menus must follow without any
    // click.
    QVERIFY(drive::AccessibleToggle(d.protection));
    QVERIFY(d.protection->isChecked());
    CheckMenus(f, false, true);
    QVERIFY(drive::AccessibleToggle(d.protection));
    CheckMenus(f, true, false);
    // After two toggles protection is off again, and the save writes OFF.
    d.save->click();
    QCOMPARE(Parse(ReadAll(f.Path("pwprt.zip"))).passWordEnable, QStringLiteral("OFF"));
}

// Creates the application and runs each private slot of the test class in turn; the moc include is
// needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestPasswordDialogs)
#include "tst_passworddialogs.moc"
