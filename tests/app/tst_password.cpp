// Password protection: the password file's format, and the Lock, Unlock and Change password
// dialogs with the menu states they lead to.
#include "app/ControlNames.h"
#include "app/Menus.h"
#include "app/Password.h"
#include "core/PasswordFile.h"
#include "app/StartUp.h"
#include "app/Station.h"
#include "platform/Panels.h"
#include "support/Accessible.h"
#include "support/StationFixture.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

using app::Item;
using app::Menu;

namespace {
// Popups are recorded as title and text joined by '|'. This is the one shown when Unlock or the
// change dialog's current-password check gets a wrong password.
const QString kEntryWrong = QStringLiteral("ATTENTION!|Wrong password. \nPlease try again.");

// A file ending in '\n' splits into one extra empty element, which is dropped. A 101-line file
// therefore gives 101 entries, each still ending in '\r' when the lines end in CR LF.
QList<QByteArray> Lines(const QByteArray& file)
{
    QList<QByteArray> lines = file.split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// A missing or unopenable file reads as an empty array.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates any earlier content and checks that every byte was written.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A password file of `count` lines, filler "xx", with the given lines (1-based) put in.
QByteArray HandMadeFile(int count, const QMap<int, QByteArray>& put, const char* eol = "\r\n")
{
    // Lines not named in put hold "xx". For example, count 3 with {2, "p"} gives
    // "xx\r\np\r\nxx\r\n".
    QByteArray out;
    for (int i = 1; i <= count; ++i)
        out += put.value(i, QByteArray("xx")) + eol;
    return out;
}

// The copy is needed because QBuffer takes a non-const array. The reader then parses memory
// instead of a file on disk.
app::PasswordFileContent Parse(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return app::ReadPasswordFile(buffer);
}

// Looks a control up by its Latin-1 object name on the given panel.
template <class T> T* Ctrl(QWidget* panel, const char* name)
{
    return platform::Ctrl<T>(panel, QString::fromLatin1(name));
}

// The dialogs' controls, as the operator meets them.
struct Dialogs {
    // The controls are looked up once on panels that already exist. One Dialogs object can
    // therefore be used across several openings of the same dialog, as lockAndUnlock does.
    explicit Dialogs(app::Station& st)
        : entry(Ctrl<QLineEdit>(st.panels.passwordpanel, names::pwEnter)),
          current(Ctrl<QLineEdit>(st.panels.changepwpanel, names::chgCurrent)),
          newPw(Ctrl<QLineEdit>(st.panels.changepwpanel, names::chgNew)),
          confirm(Ctrl<QLineEdit>(st.panels.changepwpanel, names::chgConfirm)),
          protection(Ctrl<QCheckBox>(st.panels.changepwpanel, names::chgProtection)),
          save(Ctrl<QPushButton>(st.panels.changepwpanel, names::chgSave))
    {
    }
    // keyClicks sends real key events to the focused field, so the field's own limits apply, such
    // as the 20-character cap checked in twentyCharactersSurviveRestart.
    static void Type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    // Return is what commits a field; losing focus does not (see lockAndUnlock).
    static void Enter(QLineEdit* field) { QTest::keyClick(field, Qt::Key_Return); }

    QLineEdit* entry;
    QLineEdit* current;
    QLineEdit* newPw;
    QLineEdit* confirm;
    QCheckBox* protection;
    QPushButton* save;
};

// The check stops a case from opening a dialog through an item the operator could not choose at
// that moment.
void Choose(app::Station& st, Item item)
{
    QVERIFY2(st.menus->Usable(item), "the item must be usable to be chosen");
    st.menus->Action(item)->trigger();
}

// Opens Change password and passes the current password check.
void OpenChangeDialog(app::Station& st, const QString& current)
{
    // The dialog opens with the current-password field as the only way in. Typing and Enter run
    // the check that enables the rest.
    Choose(st, Item::ChangePassword);
    Dialogs d(st);
    QVERIFY(st.panels.changepwpanel->isVisible());
    Dialogs::Type(d.current, current);
    Dialogs::Enter(d.current);
}

// Menu states: File and Configuration usable (unlocked), Lock and Unlock usable.
void CheckMenus(app::Station& st, bool fileAndConfig, bool lockAndUnlock)
{
    // Change password is expected to be usable in every state this helper checks, locked or not.
    const app::MenuBar& m = *st.menus;
    QCOMPARE(m.Usable(Item::LoadConfiguration), fileAndConfig);
    QCOMPARE(m.Usable(Item::SensorSettings), fileAndConfig);
    QCOMPARE(!m.MenuDimmed(Menu::File), fileAndConfig);
    QCOMPARE(!m.MenuDimmed(Menu::Configuration), fileAndConfig);
    QCOMPARE(m.Usable(Item::Lock), lockAndUnlock);
    QCOMPARE(m.Usable(Item::Unlock), lockAndUnlock);
    QVERIFY(m.Usable(Item::ChangePassword));
}
} // namespace

// The first group checks the password file's encoding and layout without any window. The second
// drives the Unlock, Lock and Change password dialogs as an operator would and checks the menus
// and the file after each step.
class TestPassword : public QObject {
    Q_OBJECT
private slots:
    // The file format.
    void scrambling_data();
    // Each row is checked in both directions: scrambling gives the stored bytes, and unscrambling
    // them gives the text back.
    void scrambling();
    void fileLayout();
    void fillerRanges();
    void reader_data();
    void reader();

    // The dialogs and menu states.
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
    void protectionToggledByAssistiveTool();
    void closedWithoutSaveKeepsFile();
    void unprintablePasswordRefused_data();
    void unprintablePasswordRefused();
    void failedSaveKeepsOldFile();
    void unreadableFileLocks();
};

void TestPassword::scrambling_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isFlag");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("abc") << "abc" << false << QByteArray("hlp");
    // '0' + 7, '1' + 10, ... every character moves three further than the one before.
    QTest::newRow("digits") << "0123" << false << QByteArray("7;?C");
    // The first tilde becomes 126 + 7 = 133 and the twentieth 126 + 57 + 7 = 190. Both lie above
    // 127, so the stored bytes are not ASCII and the round trip must survive that.
    QTest::newRow("tilde wraps into the high half") << "~~~~~~~~~~~~~~~~~~~~" << false << [] {
        QByteArray b;
        for (int i = 0; i < 20; ++i)
            b += char(quint8(126 + 3 * i + 7));
        return b;
    }();
    // 'O' + 22, 'F' + 35, 'F' + 48.
    QTest::newRow("flag OFF") << "OFF" << true << QByteArray("ei\x76");
    // 'O' + 22 = 101 ('e') and 'N' + 35 = 113 ('q').
    QTest::newRow("flag ON") << "ON" << true << QByteArray("eq");
    // An empty text stores as nothing and reads back as empty.
    QTest::newRow("empty") << "" << false << QByteArray();
}

void TestPassword::scrambling()
{
    QFETCH(QString, text);
    QFETCH(bool, isFlag);
    QFETCH(QByteArray, stored);
    QCOMPARE(isFlag ? app::ScrambleFlag(text) : app::ScramblePassword(text), stored);
    QCOMPARE(isFlag ? app::UnscrambleFlag(stored) : app::UnscramblePassword(stored), text);
}

void TestPassword::fileLayout()
{
    // Seed 1234 fixes the filler, so the same call must rebuild the same bytes below.
    const QByteArray file = app::FormatPasswordFile(QStringLiteral("abc"), QStringLiteral("ON"), 1234);
    QVERIFY(file.endsWith("\r\n"));
    const QList<QByteArray> lines = file.split('\n');
    QCOMPARE(lines.size(), 102); // 101 lines, each ended
    for (int i = 0; i < 101; ++i) {
        QVERIFY2(lines[i].endsWith('\r'), "every line ends in CR LF");
        const QByteArray line = lines[i].chopped(1);
        const int number = i + 1;
        if (number == 37 || number == 81) {
            QCOMPARE(line, QByteArray("hlp"));
        } else if (number == 80) {
            QCOMPARE(app::UnscrambleFlag(line), QStringLiteral("ON"));
        } else {
            // Filler lines hold at most 18 characters, each from 33 to 125, so none contains a
            // blank or '~'.
            QVERIFY2(line.size() <= 18, qPrintable(QStringLiteral("filler line %1 too long").arg(number)));
            for (char c : line)
                QVERIFY2(quint8(c) >= 33 && quint8(c) <= 125, "filler is printable, no blank, no '~'");
        }
    }
    // One seed, one file; the filler changes with the seed.
    QCOMPARE(app::FormatPasswordFile(QStringLiteral("abc"), QStringLiteral("ON"), 1234), file);
    // A neighbouring seed must already give different filler.
    QVERIFY(app::FormatPasswordFile(QStringLiteral("abc"), QStringLiteral("ON"), 1235) != file);
    // Filler lines vary in length (not all empty, not all full).
    QSet<int> lengths;
    // Only the 36 filler lines before the password line are sampled; the - 1 drops each line's
    // '\r'.
    for (int i = 0; i < 36; ++i)
        lengths.insert(int(lines[i].size()) - 1);
    QVERIFY(lengths.size() > 5);
}

// Lengths 0 to 18 and codes 33 to 125, each of them drawn (the integer parts of numbers drawn from
// [0, 19) and [33, 126)): over many saves every value shows up and none beyond.
void TestPassword::fillerRanges()
{
    // 200 seeds, each with 98 filler lines, give far more draws than the 19 lengths and 93 codes,
    // so each value is expected to appear.
    QSet<int> lengths;
    QSet<int> codes;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        const QList<QByteArray> lines =
            app::FormatPasswordFile(QStringLiteral("abc"), QStringLiteral("ON"), seed).split('\n');
        for (int i = 0; i < 101; ++i) {
            if (i == 36 || i == 79 || i == 80) // password, flag, password again
                continue;
            const QByteArray filler = lines[i].chopped(1);
            lengths.insert(int(filler.size()));
            for (char c : filler)
                codes.insert(quint8(c));
        }
    }
    QSet<int> allLengths;
    for (int n = 0; n <= 18; ++n)
        allLengths.insert(n);
    QSet<int> allCodes;
    for (int c = 33; c <= 125; ++c)
        allCodes.insert(c);
    // Comparing whole sets checks both directions: every value appears, and none lies outside the
    // ranges.
    QCOMPARE(lengths, allLengths);
    QCOMPARE(codes, allCodes);
}

void TestPassword::reader_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("flag");
    // The inputs are built with the same scramble functions, so only the reader's line handling is
    // under test.
    const QByteArray pw = app::ScramblePassword(QStringLiteral("secret"));
    const QByteArray off = app::ScrambleFlag(QStringLiteral("OFF"));
    const QByteArray long25 = app::ScramblePassword(QStringLiteral("abcdefghijklmnopqrstuvwxy"));
    const QString builtIn = QString::fromLatin1(app::kBuiltInPassword);

    QTest::newRow("CR LF") << HandMadeFile(101, {{37, pw}, {80, off}}) << "secret"
                           << "OFF";
    QTest::newRow("LF alone") << HandMadeFile(101, {{37, pw}, {80, off}}, "\n") << "secret"
                              << "OFF";
    // Only 20 characters of the password line count; the rest of it must not shift the lines.
    QTest::newRow("long password line")
        << HandMadeFile(101, {{37, long25}, {80, off}}) << "abcdefghijklmnopqrst"
        << "OFF";
    QTest::newRow("long flag line") << HandMadeFile(101, {{37, pw}, {80, off + "zzzzzz"}}) << "secret"
                                    << "OFF";
    // A 600-byte filler line must not break the count of lines that follow it.
    QTest::newRow("long filler lines")
        << HandMadeFile(101, {{5, QByteArray(600, 'q')}, {37, pw}, {80, off}}) << "secret"
        << "OFF";
    QTest::newRow("flag line missing") << HandMadeFile(79, {{37, pw}}) << "secret"
                                       << "ON";
    QTest::newRow("last line without break") << HandMadeFile(79, {{37, pw}}) + off << "secret"
                                             << "OFF";
    // With fewer than 37 lines the built-in password applies, with protection on, the same as an
    // empty file.
    QTest::newRow("password line missing") << HandMadeFile(36, {}) << builtIn << "ON";
    QTest::newRow("empty file") << QByteArray() << builtIn << "ON";
    // An empty password line gives an empty password, not the built-in one.
    QTest::newRow("empty password line") << HandMadeFile(101, {{37, ""}, {80, off}}) << ""
                                         << "OFF";
}

void TestPassword::reader()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, password);
    QFETCH(QString, flag);
    const app::PasswordFileContent content = Parse(file);
    QCOMPARE(content.passWord, password);
    QCOMPARE(content.passWordEnable, flag);
}

void TestPassword::firstStartThenProtectedRestart()
{
    StationFixture f;
    QVERIFY(f.Start());
    // With no password file the built-in password applies, the menus are unlocked, and start-up
    // writes no file.
    QCOMPARE(f.st().passWord, QString::fromLatin1(app::kBuiltInPassword));
    CheckMenus(f.st(), true, false);
    QVERIFY(!QFile::exists(f.Path("pwprt.zip")));

    // The built-in password opens the change dialog; a new password with protection on.
    OpenChangeDialog(f.st(), QString::fromLatin1(app::kBuiltInPassword));
    Dialogs d(f.st());
    QVERIFY(d.save->isEnabled());
    // Protection is switched on before the new password is typed; the save must keep both.
    d.protection->click();
    Dialogs::Type(d.newPw, QStringLiteral("Line 4 / shift B"));
    Dialogs::Type(d.confirm, QStringLiteral("Line 4 / shift B"));
    d.save->click();
    QVERIFY(!f.st().panels.changepwpanel->isVisible());
    QVERIFY2(f.popups.shown().isEmpty(), "no message confirms a save");
    QVERIFY(QFile::exists(f.Path("pwprt.zip")));
    QCOMPARE(f.st().passWord, QStringLiteral("Line 4 / shift B"));

    // The next start is locked and knows the new password.
    StationFixture again;
    // The second station is built on the first fixture's directory instead of calling Start, so it
    // reads the file just saved. LoadPanels followed by InitAll makes up a restart.
    again.station =
        std::make_unique<app::Station>(f.dir.path(), QStringLiteral(STATION_RESOURCE_DIR), again.popups);
    QVERIFY(again.station->LoadPanels());
    app::InitAll(*again.station);
    // The restart is locked: File and Configuration are dimmed, and Lock and Unlock are usable.
    CheckMenus(again.st(), false, true);
    QVERIFY(Dialogs(again.st()).protection->isChecked());
    QCOMPARE(again.st().passWord, QStringLiteral("Line 4 / shift B"));
}

void TestPassword::abcIsStoredAsHlp()
{
    StationFixture f;
    QVERIFY(f.Start());
    OpenChangeDialog(f.st(), QString::fromLatin1(app::kBuiltInPassword));
    Dialogs d(f.st());
    Dialogs::Type(d.newPw, QStringLiteral("abc"));
    Dialogs::Type(d.confirm, QStringLiteral("abc"));
    d.save->click();
    const QByteArray bytes = ReadAll(f.Path("pwprt.zip"));
    QVERIFY(bytes.endsWith("\r\n"));
    const QList<QByteArray> lines = Lines(bytes);
    QCOMPARE(lines.size(), 101);
    QCOMPARE(lines[36], QByteArray("hlp\r"));
    QCOMPARE(lines[80], QByteArray("hlp\r"));
    // The flag is OFF because the protection checkbox was never touched.
    QCOMPARE(app::UnscrambleFlag(lines[79].chopped(1)), QStringLiteral("OFF"));
}

void TestPassword::twentyCharactersSurviveRestart()
{
    // The text covers both ends of the range a password may hold, '~' and the blank, and is
    // exactly 20 characters long.
    const QString twenty = QStringLiteral("~ !\"#$%&'()*+,-./09Z");
    QCOMPARE(twenty.size(), 20);
    StationFixture f;
    QVERIFY(f.Start());
    OpenChangeDialog(f.st(), QString::fromLatin1(app::kBuiltInPassword));
    Dialogs d(f.st());
    // The fields take 20 characters; a 21st is not taken.
    Dialogs::Type(d.newPw, twenty + QLatin1Char('x'));
    // The extra characters differ, 'x' and 'y'. If a 21st character were taken, the confirm check
    // would fail and a message would show.
    Dialogs::Type(d.confirm, twenty + QLatin1Char('y'));
    QCOMPARE(d.newPw->text(), twenty);
    d.save->click();
    QVERIFY(f.popups.shown().isEmpty());

    StationFixture again;
    again.station =
        std::make_unique<app::Station>(f.dir.path(), QStringLiteral(STATION_RESOURCE_DIR), again.popups);
    QVERIFY(again.station->LoadPanels());
    app::InitAll(*again.station);
    QCOMPARE(again.st().passWord, twenty);
    // No protection was set, so the restart is unlocked.
    CheckMenus(again.st(), true, false);
    // And the operator can use it.
    OpenChangeDialog(again.st(), twenty);
    // Save being enabled shows the current-password check accepted the 20 characters read back
    // from the file.
    QVERIFY(Dialogs(again.st()).save->isEnabled());
    QVERIFY(again.popups.shown().isEmpty());
}

void TestPassword::startUpFollowsFlagLine_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("protection");
    const QByteArray pw = app::ScramblePassword(QStringLiteral("secret"));
    auto with = [&](const QByteArray& flagLine) { return HandMadeFile(101, {{37, pw}, {80, flagLine}}); };
    // Only a correctly scrambled "OFF" turns protection off; every other flag line below means on.
    QTest::newRow("OFF") << with(app::ScrambleFlag(QStringLiteral("OFF"))) << "secret" << false;
    QTest::newRow("ON") << with(app::ScrambleFlag(QStringLiteral("ON"))) << "secret" << true;
    QTest::newRow("empty flag line") << with("") << "secret" << true;
    QTest::newRow("OF") << with(app::ScrambleFlag(QStringLiteral("OF"))) << "secret" << true;
    QTest::newRow("off") << with(app::ScrambleFlag(QStringLiteral("off"))) << "secret" << true;
    // An unscrambled "OFF" unscrambles to something else, so protection stays on.
    QTest::newRow("not scrambled OFF") << with("OFF") << "secret" << true;
    QTest::newRow("no flag line") << HandMadeFile(79, {{37, pw}}) << "secret" << true;
    QTest::newRow("no password line")
        << HandMadeFile(20, {}) << QString::fromLatin1(app::kBuiltInPassword) << true;
}

void TestPassword::startUpFollowsFlagLine()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, password);
    QFETCH(bool, protection);
    StationFixture f;
    // The file is written before Start, so start-up reads it.
    WriteAll(f.Path("pwprt.zip"), file);
    QVERIFY(f.Start());
    QCOMPARE(f.st().passWord, password);
    QCOMPARE(Dialogs(f.st()).protection->isChecked(), protection);
    // Protection dims File and Configuration and makes Lock and Unlock usable; without it, the
    // reverse.
    CheckMenus(f.st(), !protection, protection);
}

void TestPassword::lockAndUnlock()
{
    StationFixture f;
    // Seed 7 only picks the filler; the snapshot taken next shows that locking and unlocking never
    // rewrite the file.
    WriteAll(f.Path("pwprt.zip"), app::FormatPasswordFile(QStringLiteral("secret"), QStringLiteral("ON"), 7));
    const QByteArray before = ReadAll(f.Path("pwprt.zip"));
    QVERIFY(f.Start());
    app::Station& st = f.st();
    Dialogs d(st);
    CheckMenus(st, false, true);

    // Unlock, wrong password: the message, the dialog stays with the field as typed.
    Choose(st, Item::Unlock);
    // The password dialog is up and waits for input.
    QVERIFY(st.panels.passwordpanel->isVisible());
    // Differs only in case from the stored password, and counts as wrong.
    Dialogs::Type(d.entry, QStringLiteral("Secret"));
    Dialogs::Enter(d.entry);
    QCOMPARE(f.popups.messages(), QStringList{kEntryWrong});
    QVERIFY(st.panels.passwordpanel->isVisible());
    QCOMPARE(d.entry->text(), QStringLiteral("Secret"));
    CheckMenus(st, false, true);

    // Leaving the field is no commit.
    d.entry->clear();
    // Emitting editingFinished is what QLineEdit does when focus leaves the field. The menus must
    // stay locked.
    Dialogs::Type(d.entry, QStringLiteral("secret"));
    QMetaObject::invokeMethod(d.entry, "editingFinished");
    CheckMenus(st, false, true);

    // Enter with the right one: unlocked, the dialog down.
    Dialogs::Enter(d.entry);
    // The count stays at one, so a right password brings no message.
    QCOMPARE(f.popups.messages().size(), 1);
    QVERIFY(!st.panels.passwordpanel->isVisible());
    CheckMenus(st, true, true);

    // Lock again: only File and Configuration change; the file stays as it was.
    Choose(st, Item::Lock);
    // Lock dims File and Configuration again, while Lock and Unlock stay usable.
    CheckMenus(st, false, true);
    QCOMPARE(ReadAll(f.Path("pwprt.zip")), before);

    // Unlock empties the field it shows.
    Choose(st, Item::Unlock);
    // The field still held the right password from before; choosing Unlock again clears it.
    QVERIFY(d.entry->text().isEmpty());
}

void TestPassword::wrongCurrentPasswordInChangeDialog()
{
    StationFixture f;
    QVERIFY(f.Start());
    Dialogs d(f.st());
    OpenChangeDialog(f.st(), QString::fromLatin1(app::kBuiltInPassword));
    // Passing the current-password check enables the fields behind it.
    QVERIFY(d.newPw->isEnabled());
    Dialogs::Type(d.newPw, QStringLiteral("abc"));

    // A wrong current password empties all three fields and dims what is behind the check.
    d.current->clear();
    // A wrong value replaces the right password that passed before.
    Dialogs::Type(d.current, QStringLiteral("3958207147"));
    Dialogs::Enter(d.current);
    QCOMPARE(f.popups.messages(), QStringList{kEntryWrong});
    QVERIFY(d.current->text().isEmpty());
    QVERIFY(d.newPw->text().isEmpty());
    // All four controls behind the check are dimmed again, while the dialog stays up.
    for (QWidget* w : std::initializer_list<QWidget*>{d.newPw, d.confirm, d.protection, d.save})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(f.st().panels.changepwpanel->isVisible());

    // Reopening the dialog starts dimmed and empty again.
    f.st().panels.changepwpanel->reject();
    // reject() takes the dialog down, and choosing the item again must start from an empty, dimmed
    // state.
    Choose(f.st(), Item::ChangePassword);
    QVERIFY(!d.save->isEnabled());
    QVERIFY(d.current->text().isEmpty());
}

void TestPassword::emptyNewFieldsChangeOnlyFlag()
{
    StationFixture f;
    WriteAll(f.Path("pwprt.zip"),
             app::FormatPasswordFile(QStringLiteral("secret"), QStringLiteral("OFF"), 7));
    QVERIFY(f.Start());
    CheckMenus(f.st(), true, false);
    OpenChangeDialog(f.st(), QStringLiteral("secret"));
    Dialogs d(f.st());
    // With protection clicked and both new fields left empty, Save writes the old password again
    // with the flag ON.
    d.protection->click();
    d.save->click();
    QVERIFY(!f.st().panels.changepwpanel->isVisible());
    QVERIFY(f.popups.shown().isEmpty());

    const app::PasswordFileContent content = Parse(ReadAll(f.Path("pwprt.zip")));
    QCOMPARE(content.passWord, QStringLiteral("secret"));
    QCOMPARE(content.passWordEnable, QStringLiteral("ON"));
    QCOMPARE(f.st().passWord, QStringLiteral("secret"));
    // The menus stay as the checkbox set them: locked.
    CheckMenus(f.st(), false, true);
    // The old password still unlocks.
    Choose(f.st(), Item::Unlock);
    // The unchanged password still unlocks.
    Dialogs::Type(d.entry, QStringLiteral("secret"));
    Dialogs::Enter(d.entry);
    CheckMenus(f.st(), true, true);
}

void TestPassword::confirmMismatch()
{
    StationFixture f;
    WriteAll(f.Path("pwprt.zip"),
             app::FormatPasswordFile(QStringLiteral("secret"), QStringLiteral("OFF"), 7));
    const QByteArray before = ReadAll(f.Path("pwprt.zip"));
    QVERIFY(f.Start());
    OpenChangeDialog(f.st(), QStringLiteral("secret"));
    Dialogs d(f.st());
    Dialogs::Type(d.newPw, QStringLiteral("newer"));
    // The trailing blank makes confirm differ from the new password, so the comparison is exact.
    Dialogs::Type(d.confirm, QStringLiteral("newer "));
    d.save->click();
    QCOMPARE(f.popups.messages(),
             QStringList{QStringLiteral("ATTENTION!|Confirm password failed. \nPlease try again.")});
    // Only the new and confirm fields are emptied. The current password stays, so the operator can
    // retry without passing the check again.
    QVERIFY(d.newPw->text().isEmpty());
    QVERIFY(d.confirm->text().isEmpty());
    QCOMPARE(d.current->text(), QStringLiteral("secret"));
    QVERIFY(f.st().panels.changepwpanel->isVisible());
    QCOMPARE(f.st().passWord, QStringLiteral("secret"));
    QCOMPARE(ReadAll(f.Path("pwprt.zip")), before);

    // A current password changed behind the check: Save does nothing at all.
    d.current->setText(QStringLiteral("other"));
    // setText changed the current field without Enter, so the check did not run again.
    Dialogs::Type(d.newPw, QStringLiteral("x"));
    Dialogs::Type(d.confirm, QStringLiteral("x"));
    d.save->click();
    // Still one message: Save did nothing, silently.
    QCOMPARE(f.popups.messages().size(), 1);
    QCOMPARE(ReadAll(f.Path("pwprt.zip")), before);
    QCOMPARE(f.st().passWord, QStringLiteral("secret"));
}

void TestPassword::protectionCheckboxActsAtOnce()
{
    StationFixture f;
    QVERIFY(f.Start());
    Dialogs d(f.st());
    // Dimmed until the current password has passed.
    Choose(f.st(), Item::ChangePassword);
    // Before the check the checkbox is dimmed, and a click neither checks it nor changes the
    // menus.
    d.protection->click();
    QVERIFY(!d.protection->isChecked());
    CheckMenus(f.st(), true, false);

    Dialogs::Type(d.current, QString::fromLatin1(app::kBuiltInPassword));
    Dialogs::Enter(d.current);
    // After the check each click switches the menus at once, locked then unlocked then locked,
    // with no save needed.
    d.protection->click();
    CheckMenus(f.st(), false, true);
    d.protection->click();
    CheckMenus(f.st(), true, false);
    d.protection->click();
    CheckMenus(f.st(), false, true);
    QVERIFY(f.popups.shown().isEmpty());
    // The file is only written by Save.
    QVERIFY2(!QFile::exists(f.Path("pwprt.zip")), "the checkbox alone writes nothing");
}

// A screen reader's "Toggle" switches protection like a click: at once, both ways.
void TestPassword::protectionToggledByAssistiveTool()
{
    // The toggle goes through the accessibility interface instead of a mouse click, and must
    // switch protection the same way.
    StationFixture f;
    QVERIFY(f.Start());
    Dialogs d(f.st());
    OpenChangeDialog(f.st(), QString::fromLatin1(app::kBuiltInPassword));
    QVERIFY(d.protection->isEnabled());
    QVERIFY(AccessibleToggle(d.protection));
    QVERIFY(d.protection->isChecked());
    CheckMenus(f.st(), false, true);
    QVERIFY(AccessibleToggle(d.protection));
    QVERIFY(!d.protection->isChecked());
    CheckMenus(f.st(), true, false);
    QVERIFY(f.popups.messages().isEmpty());
}

void TestPassword::closedWithoutSaveKeepsFile()
{
    StationFixture f;
    WriteAll(f.Path("pwprt.zip"),
             app::FormatPasswordFile(QStringLiteral("secret"), QStringLiteral("OFF"), 7));
    const QByteArray before = ReadAll(f.Path("pwprt.zip"));
    QVERIFY(f.Start());
    OpenChangeDialog(f.st(), QStringLiteral("secret"));
    Dialogs d(f.st());
    d.protection->click();
    // Esc takes the dialog down like its close box, nothing else.
    QTest::keyClick(d.current, Qt::Key_Escape);
    // The dialog went down, and no message appeared.
    QVERIFY(!f.st().panels.changepwpanel->isVisible());
    QVERIFY(f.popups.shown().isEmpty());
    // The click still locked the menus for this session, although nothing was saved.
    CheckMenus(f.st(), false, true);
    QCOMPARE(ReadAll(f.Path("pwprt.zip")), before);

    // The next start follows the file.
    StationFixture again;
    // The restart reads the unchanged file, whose flag is OFF, so it starts unlocked.
    again.station =
        std::make_unique<app::Station>(f.dir.path(), QStringLiteral(STATION_RESOURCE_DIR), again.popups);
    QVERIFY(again.station->LoadPanels());
    app::InitAll(*again.station);
    CheckMenus(again.st(), true, false);
}

void TestPassword::unprintablePasswordRefused_data()
{
    QTest::addColumn<QString>("password");
    // Each row holds a character outside printable ASCII: ö, a tab, DEL (0x7f) and the euro sign.
    QTest::newRow("umlaut") << QStringLiteral("Passw\u00f6rter");
    QTest::newRow("tab") << QStringLiteral("a\tb");
    QTest::newRow("delete") << QStringLiteral("ab\x7f");
    QTest::newRow("euro sign") << QStringLiteral("\u20ac100");
}

void TestPassword::unprintablePasswordRefused()
{
    QFETCH(QString, password);
    StationFixture f;
    WriteAll(f.Path("pwprt.zip"),
             app::FormatPasswordFile(QStringLiteral("secret"), QStringLiteral("OFF"), 7));
    const QByteArray before = ReadAll(f.Path("pwprt.zip"));
    QVERIFY(f.Start());
    OpenChangeDialog(f.st(), QStringLiteral("secret"));
    Dialogs d(f.st());
    // setText bypasses keyboard input, so the refusal must come from Save itself.
    d.newPw->setText(password);
    d.confirm->setText(password);
    d.save->click();
    // Save refuses with kUnstorablePassword, empties both new fields and leaves the file and the
    // password as they were.
    QCOMPARE(f.popups.messages(),
             QStringList{QStringLiteral("ATTENTION!|") + QLatin1String(app::kUnstorablePassword)});
    QVERIFY(d.newPw->text().isEmpty());
    QVERIFY(d.confirm->text().isEmpty());
    QVERIFY(f.st().panels.changepwpanel->isVisible());
    QCOMPARE(f.st().passWord, QStringLiteral("secret"));
    QCOMPARE(ReadAll(f.Path("pwprt.zip")), before);
}

void TestPassword::failedSaveKeepsOldFile()
{
    StationFixture f;
    WriteAll(f.Path("pwprt.zip"),
             app::FormatPasswordFile(QStringLiteral("secret"), QStringLiteral("OFF"), 7));
    const QByteArray before = ReadAll(f.Path("pwprt.zip"));
    QVERIFY(f.Start());
    OpenChangeDialog(f.st(), QStringLiteral("secret"));
    Dialogs d(f.st());
    d.protection->click();
    Dialogs::Type(d.newPw, QStringLiteral("newer"));
    Dialogs::Type(d.confirm, QStringLiteral("newer"));

    // Root ignores permissions: a file size limit makes the write fail instead.
    rlimit old{};
    // The old limit is saved so it can be put back right after the save attempt.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the size limit raises SIGXFSZ, whose default action ends the process. Ignoring
    // it makes the write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    tiny.rlim_cur = 64;
    // 64 bytes is less than one 101-line file, so this save cannot complete.
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    d.save->click();
    // The limit and the signal handler are restored before any check, so a failing check below
    // cannot leave them in place.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    const QString path = f.st().passWordFileName;
    QCOMPARE(path, f.Path("pwprt.zip"));
    QCOMPARE(f.popups.messages(),
             QStringList{QStringLiteral("ATTENTION!|The password file could not be saved:\n") + path +
                         QStringLiteral("\nThe previous password file is unchanged.")});
    QCOMPARE(ReadAll(path), before);
    // Only the password file is left in the directory, so the failed save left no other file
    // behind.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("pwprt.zip")});
    QCOMPARE(f.st().passWord, QStringLiteral("secret"));
    QVERIFY(f.st().panels.changepwpanel->isVisible());

    // Another try, without the limit, goes through.
    d.save->click();
    // The second save keeps the earlier input, the new password and protection on, and closes the
    // dialog.
    QVERIFY(!f.st().panels.changepwpanel->isVisible());
    QCOMPARE(Parse(ReadAll(path)).passWord, QStringLiteral("newer"));
    QCOMPARE(Parse(ReadAll(path)).passWordEnable, QStringLiteral("ON"));
}

void TestPassword::unreadableFileLocks()
{
    // A password file that is there but cannot be read holds no lines: the built-in password,
    // protection on. Saving over it fails and says so.
    StationFixture f;
    // A directory under the file's name can be neither read nor replaced as a file.
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("pwprt.zip")));
    QVERIFY(f.Start());
    QCOMPARE(f.st().passWord, QString::fromLatin1(app::kBuiltInPassword));
    // No lines could be read, so the built-in password applies with protection on.
    CheckMenus(f.st(), false, true);
    OpenChangeDialog(f.st(), QString::fromLatin1(app::kBuiltInPassword));
    // Save with empty new fields still tries to write the file and must report the failure.
    Dialogs(f.st()).save->click();
    QCOMPARE(f.popups.messages().size(), 1);
    QVERIFY(f.popups.messages().constFirst().startsWith(
        QStringLiteral("ATTENTION!|The password file could not be saved:\n") + f.Path("pwprt.zip")));
    // The directory is untouched, and no file was created next to it.
    QVERIFY(QFileInfo(f.Path("pwprt.zip")).isDir());
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList());
}

// Supplies main(), which creates the application object the dialogs need and runs each test slot.
QTEST_MAIN(TestPassword)
#include "tst_password.moc"
