// The publishing settings and their file "Publishing.ini": defaults, what a damaged or odd file
// reads as, the exact text written, the round trip, and the file's mode with and without a password.
#include "core/PublishingSettings.h"
#include "station/PublishingSettingsText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using core::PublishingSettings;

namespace {

// Host name that the defaults are built from: the client id equals it, and the topic prefix is
// "station/" followed by it.
const QString kHost = QStringLiteral("line7");

// On a failed open, returns a marker text instead of empty bytes, so the comparison fails visibly
// rather than matching an empty file.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A failing QVERIFY or QCOMPARE here returns only from this helper. The failure is recorded, but
// the calling test goes on.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Every field is set away from its default (QoS 0, TLS on, port 8883). The password holds a
// non-ASCII letter, quotes, an equals sign and blanks, so the written file's quoting is exercised.
PublishingSettings Full()
{
    PublishingSettings s;
    s.enabled = true;
    s.brokerHost = QStringLiteral("broker.plant.example");
    s.brokerPort = 8883;
    s.clientId = QStringLiteral("press-4");
    s.topicPrefix = QStringLiteral("plant/hall2/press4");
    s.qos = 0;
    s.userName = QStringLiteral("station");
    s.password = QStringLiteral("p\u00e4ss \"word\" = x");
    s.tls = true;
    s.caFile = QStringLiteral("/etc/plant/ca.pem");
    return s;
}

// Group and other permission bits. A file saved with a password must have none of them set, while
// the owner keeps read and write.
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kOthersMask = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

} // namespace

// Registers the settings type so it can serve as a QTest data column in the row tables below.
Q_DECLARE_METATYPE(PublishingSettings)

class TestPublishingSettings : public QObject {
    Q_OBJECT

private slots:
    void defaults()
    {
        const PublishingSettings s = core::DefaultPublishingSettings(kHost);
        QVERIFY(!s.enabled);
        QCOMPARE(s.brokerHost, QString());
        QCOMPARE(s.brokerPort, 1883);
        QCOMPARE(s.clientId, kHost);
        QCOMPARE(s.topicPrefix, QStringLiteral("station/line7"));
        QCOMPARE(s.qos, 1);
        QVERIFY(s.userName.isEmpty() && s.password.isEmpty() && !s.tls && s.caFile.isEmpty());
        // The prefix built from the real machine's host name must also pass the prefix check, so
        // the defaults are usable on any station.
        QVERIFY(core::IsUsableTopicPrefix(core::DefaultTopicPrefix(core::StationHostName())));
    }

    void missingFileGivesDefaults()
    {
        QTemporaryDir dir;
        // Both a missing file and a folder in the file's place read as the defaults, with no
        // error.
        QCOMPARE(core::LoadPublishingSettings(dir.filePath(QStringLiteral("Publishing.ini")), kHost),
                 core::DefaultPublishingSettings(kHost));
        // A folder where the file should be.
        QCOMPARE(core::LoadPublishingSettings(dir.path(), kHost), core::DefaultPublishingSettings(kHost));
    }

    // Each row: a file's text and the settings it reads as (fields not named keep their defaults).
    void reading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<PublishingSettings>("expected");
        const PublishingSettings d = core::DefaultPublishingSettings(kHost);
        // Copies the defaults and applies one change, so each row names only the field it alters.
        auto with = [&](auto change) {
            PublishingSettings s = d;
            change(s);
            return s;
        };
        QTest::newRow("empty") << QByteArray() << d;
        QTest::newRow("binary junk") << QByteArray("\x00\xff\xfe[\x01\x02]=\"\\", 10) << d;
        // Keys outside the [Publishing] section are ignored, even when they are valid names.
        QTest::newRow("other section")
            << QByteArray("[Other]\nEnable publishing = 1\nBroker host = \"b\"\n") << d;
        QTest::newRow("enabled") << QByteArray("[Publishing]\nEnable publishing = 1\n")
                                 << with([](PublishingSettings& s) { s.enabled = true; });
        // The enable flag is read as an integer: any nonzero value enables it. A non-numeric value
        // leaves publishing off.
        QTest::newRow("any nonzero enables") << QByteArray("[Publishing]\nEnable publishing = -7\n")
                                             << with([](PublishingSettings& s) { s.enabled = true; });
        QTest::newRow("enable not a number") << QByteArray("[Publishing]\nEnable publishing = yes\n") << d;
        // Blanks around a quoted host are trimmed.
        QTest::newRow("host trimmed") << QByteArray("[Publishing]\nBroker host = \"  10.1.2.3 \"\n")
                                      << with([](PublishingSettings& s) { s.brokerHost = "10.1.2.3"; });
        // The quoted escapes for tab and \x01 leave nothing behind, so only "broker" remains.
        QTest::newRow("host control characters removed")
            << QByteArray("[Publishing]\nBroker host = \"bro\\tker\\x01\"\n")
            << with([](PublishingSettings& s) { s.brokerHost = "broker"; });
        QTest::newRow("port") << QByteArray("[Publishing]\nBroker port = 8883\n")
                              << with([](PublishingSettings& s) { s.brokerPort = 8883; });
        // Ports are accepted only in 1-65535. Zero, 65536, a negative value and one that overflows
        // an int all keep 1883.
        QTest::newRow("port 0") << QByteArray("[Publishing]\nBroker port = 0\n") << d;
        QTest::newRow("port 65536") << QByteArray("[Publishing]\nBroker port = 65536\n") << d;
        QTest::newRow("port negative") << QByteArray("[Publishing]\nBroker port = -1883\n") << d;
        QTest::newRow("port huge") << QByteArray("[Publishing]\nBroker port = 99999999999999\n") << d;
        QTest::newRow("qos 0") << QByteArray("[Publishing]\nQoS = 0\n")
                               << with([](PublishingSettings& s) { s.qos = 0; });
        // QoS 0 and the default 1 are kept, but 2 falls back to 1.
        QTest::newRow("qos 2") << QByteArray("[Publishing]\nQoS = 2\n") << d;
        // A client id of blanks only falls back to the host name.
        QTest::newRow("blank client id") << QByteArray("[Publishing]\nClient id = \"  \"\n") << d;
        QTest::newRow("client id") << QByteArray("[Publishing]\nClient id = \"press 4\"\n")
                                   << with([](PublishingSettings& s) { s.clientId = "press 4"; });
        QTest::newRow("prefix") << QByteArray("[Publishing]\nTopic prefix = \"plant/a\"\n")
                                << with([](PublishingSettings& s) { s.topicPrefix = "plant/a"; });
        // Trailing slashes are dropped. A wildcard level, a leading '$', an empty level or a
        // leading slash makes the whole prefix fall back to the default.
        QTest::newRow("prefix trailing slashes")
            << QByteArray("[Publishing]\nTopic prefix = \"plant/a//\"\n")
            << with([](PublishingSettings& s) { s.topicPrefix = "plant/a"; });
        QTest::newRow("prefix wildcard +") << QByteArray("[Publishing]\nTopic prefix = \"plant/+\"\n") << d;
        QTest::newRow("prefix wildcard #") << QByteArray("[Publishing]\nTopic prefix = \"#\"\n") << d;
        QTest::newRow("prefix broker topic") << QByteArray("[Publishing]\nTopic prefix = \"$SYS/x\"\n") << d;
        QTest::newRow("prefix empty level") << QByteArray("[Publishing]\nTopic prefix = \"a//b\"\n") << d;
        QTest::newRow("prefix leading slash") << QByteArray("[Publishing]\nTopic prefix = \"/a\"\n") << d;
        // Unlike the host, the password keeps its leading and trailing blanks.
        QTest::newRow("password keeps its blanks")
            << QByteArray("[Publishing]\nUser name = \"u\"\nPassword = \" p w \"\n")
            << with([](PublishingSettings& s) {
                   s.userName = "u";
                   s.password = " p w ";
               });
        QTest::newRow("tls") << QByteArray("[Publishing]\nTLS = 1\nCA file = \"/x/ca.pem\"\n")
                             << with([](PublishingSettings& s) {
                                    s.tls = true;
                                    s.caFile = "/x/ca.pem";
                                });
        // Section and key names match regardless of case.
        QTest::newRow("names in any case") << QByteArray("[publishing]\nbroker HOST = \"h\"\n")
                                           << with([](PublishingSettings& s) { s.brokerHost = "h"; });
        // A line longer than the store reads (255 bytes) is cut, closing quote and all.
        QByteArray longLine = "[Publishing]\nBroker host = \"" + QByteArray(400, 'h') + "\"\n";
        // "Broker host = \"" takes 15 of the 255 bytes read, leaving 240 'h'. With the closing
        // quote cut off, the value keeps its opening quote.
        QTest::newRow("overlong line cut")
            << longLine << with([](PublishingSettings& s) { s.brokerHost = u'"' + QString(240, u'h'); });
        PublishingSettings longHost = d;
        longHost.brokerHost = QString(300, u'h');
        // A 300-character host passes through the written form and reads back with 255 characters.
        QTest::newRow("long host cut")
            << core::FormatPublishingSettings(longHost, kHost)
            << with([](PublishingSettings& s) { s.brokerHost = QString(255, u'h'); });
    }

    void reading()
    {
        QFETCH(QByteArray, text);
        QFETCH(PublishingSettings, expected);
        QCOMPARE(core::ReadPublishingSettings(text, kHost), expected);
    }

    // The exact bytes are checked: CR LF line ends, a fixed key order, quoted strings and a
    // trailing blank line. Client id and prefix are at their host defaults here, hence empty.
    void writtenText()
    {
        PublishingSettings s = core::DefaultPublishingSettings(kHost);
        s.enabled = true;
        s.brokerHost = QStringLiteral("10.0.0.5");
        QCOMPARE(core::FormatPublishingSettings(s, kHost), QByteArray("[Publishing]\r\n"
                                                                      "Enable publishing = 1\r\n"
                                                                      "Broker host = \"10.0.0.5\"\r\n"
                                                                      "Broker port = 1883\r\n"
                                                                      "Client id = \"\"\r\n"
                                                                      "Topic prefix = \"\"\r\n"
                                                                      "QoS = 1\r\n"
                                                                      "User name = \"\"\r\n"
                                                                      "Password = \"\"\r\n"
                                                                      "TLS = 0\r\n"
                                                                      "CA file = \"\"\r\n"
                                                                      "\r\n"));
    }

    // Default client id and prefix are written blank: the file follows the station it is copied to.
    void copiedFileFollowsItsStation()
    {
        // Text written on line7 and read on line8 takes line8's client id and prefix.
        const QByteArray text = core::FormatPublishingSettings(core::DefaultPublishingSettings(kHost), kHost);
        const PublishingSettings there = core::ReadPublishingSettings(text, QStringLiteral("line8"));
        QCOMPARE(there.clientId, QStringLiteral("line8"));
        QCOMPARE(there.topicPrefix, QStringLiteral("station/line8"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<PublishingSettings>("settings");
        QTest::newRow("defaults") << core::DefaultPublishingSettings(kHost);
        QTest::newRow("everything set") << Full();
        PublishingSettings odd = Full();
        // Backslash, quote, semicolon, hash, brackets, tab, equals sign, a non-ASCII letter, a
        // character beyond 16 bits and a trailing blank all must survive quoting.
        odd.password = QStringLiteral("\\\" ;#[x]\t= \u20ac\U0001F600 ");
        odd.clientId = QStringLiteral("id with \"quotes\" and \\");
        QTest::newRow("odd characters") << odd;
        PublishingSettings longPassword = Full();
        longPassword.password = QString(200, u'\u00e9'); // 400 bytes: cut to 255, whole characters
        QTest::newRow("long password") << longPassword;
    }

    void roundTrip()
    {
        QFETCH(PublishingSettings, settings);
        // The normalized settings are what a write and a read must give back. Normalizing them
        // again changes nothing, and the password fits within kPublishingTextBytes.
        const PublishingSettings normal = core::Normalized(settings, kHost);
        QCOMPARE(core::ReadPublishingSettings(core::FormatPublishingSettings(settings, kHost), kHost),
                 normal);
        QCOMPARE(core::Normalized(normal, kHost), normal);
        QVERIFY(normal.password.toUtf8().size() <= core::kPublishingTextBytes);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Publishing.ini"));
        QVERIFY(core::SavePublishingSettings(path, settings, kHost));
        QCOMPARE(core::LoadPublishingSettings(path, kHost), normal);
        // Listing hidden files too checks that saving leaves no temporary file beside the real
        // one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Publishing.ini"});
    }

    // Readable by its owner only while it holds a password; the mode follows the content both ways.
    void fileModeFollowsThePassword()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Publishing.ini"));
        PublishingSettings s = Full();
        s.password.clear();
        QVERIFY(core::SavePublishingSettings(path, s, kHost));
        // Without a password, the saved file stays readable by others.
        QVERIFY(QFile::permissions(path) & QFile::ReadOther);

        s.password = QStringLiteral("secret");
        QVERIFY(core::SavePublishingSettings(path, s, kHost));
        // With a password, every group and other bit is cleared, while the owner keeps read and
        // write.
        QCOMPARE(QFile::permissions(path) & kOthersMask, QFile::Permissions());
        QVERIFY((QFile::permissions(path) & kOwnerOnly) == kOwnerOnly);

        // An existing file that others could read does not pass its mode to the new content.
        QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOther | QFile::ReadGroup));
        // Saving replaces the widened mode instead of inheriting it from the existing file.
        QVERIFY(core::SavePublishingSettings(path, s, kHost));
        QCOMPARE(QFile::permissions(path) & kOthersMask, QFile::Permissions());

        s.password.clear();
        QVERIFY(core::SavePublishingSettings(path, s, kHost));
        // Clearing the password makes the file readable by others again.
        QVERIFY(QFile::permissions(path) & QFile::ReadOther);
    }

    // A write that cannot happen leaves the old file as it was and no temporary file behind.
    void failedSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString missingFolder = dir.filePath(QStringLiteral("gone/Publishing.ini"));
        // A save into a folder that does not exist reports failure.
        QVERIFY(!core::SavePublishingSettings(missingFolder, Full(), kHost));

        const QString path = dir.filePath(QStringLiteral("Publishing.ini"));
        WriteAll(path, "[Publishing]\nEnable publishing = 1\n");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("blocker")));
        // A folder standing at the target path makes the save fail. The existing file beside it
        // keeps its bytes, and no temporary file is left in the directory.
        QVERIFY(!core::SavePublishingSettings(dir.filePath(QStringLiteral("blocker")), Full(), kHost));
        QCOMPARE(ReadAll(path), QByteArray("[Publishing]\nEnable publishing = 1\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Publishing.ini"});
    }

    void oversizedFileGivesDefaults()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Publishing.ini"));
        // The first lines would enable publishing, but 100 KB of padding makes the whole file read
        // as the defaults.
        WriteAll(path, "[Publishing]\nEnable publishing = 1\n" + QByteArray(100 * 1024, ' '));
        QCOMPARE(core::LoadPublishingSettings(path, kHost), core::DefaultPublishingSettings(kHost));
    }

    void problems_data()
    {
        QTest::addColumn<PublishingSettings>("settings");
        QTest::addColumn<QString>("problem");
        PublishingSettings off = core::DefaultPublishingSettings(kHost);
        // An empty string means no problem. Disabled settings need nothing, not even a host.
        QTest::newRow("off needs nothing") << off << QString();
        PublishingSettings noHost = off;
        noHost.enabled = true;
        QTest::newRow("no host") << noHost << QStringLiteral("No broker host is set.");
        PublishingSettings passwordOnly = noHost;
        passwordOnly.brokerHost = QStringLiteral("b");
        passwordOnly.password = QStringLiteral("hidden-secret");
        QTest::newRow("password without user")
            << passwordOnly << QStringLiteral("A password is set without a user name.");
        PublishingSettings missingCa = Full();
        missingCa.caFile = QStringLiteral("/nonexistent/ca.pem");
        // A missing CA file is reported with its path in quotes.
        QTest::newRow("missing CA file")
            << missingCa << QStringLiteral("The CA file \"/nonexistent/ca.pem\" does not exist.");
        PublishingSettings systemCa = Full();
        systemCa.caFile.clear();
        // TLS with an empty CA file is no problem.
        QTest::newRow("TLS with the system's CAs") << systemCa << QString();
    }

    void problems()
    {
        QFETCH(PublishingSettings, settings);
        QFETCH(QString, problem);
        QCOMPARE(core::PublishingSettingsProblem(settings), problem);
        // Wherever a password is set, the problem message must not contain it.
        QVERIFY(settings.password.isEmpty() || !problem.contains(settings.password));
    }
};

QTEST_GUILESS_MAIN(TestPublishingSettings)
#include "tst_publishingsettings.moc"
