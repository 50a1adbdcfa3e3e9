/*
 * Holds the station's MQTT publishing settings and their INI file. Normalized cleans values on
 * every way in and out: ReadPublishingSettings applies it after parsing, and
 * FormatPublishingSettings before writing. LoadPublishingSettings and SavePublishingSettings add
 * file reading and a replace through a temporary file, whose permissions depend on whether a
 * password is stored. Client id and topic prefix default to values derived from the given host
 * name; a value equal to that default is stored empty.
 */
#include "core/PublishingSettings.h"

#include "core/AtomicFile.h"
#include "core/ConfigModel.h"
#include "core/IniStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryFile>

namespace core {

namespace {

const QString kSection = QStringLiteral("Publishing");
const QString kEnable = QStringLiteral("Enable publishing");
const QString kHost = QStringLiteral("Broker host");
const QString kPort = QStringLiteral("Broker port");
const QString kClientId = QStringLiteral("Client id");
const QString kPrefix = QStringLiteral("Topic prefix");
const QString kQos = QStringLiteral("QoS");
const QString kUserName = QStringLiteral("User name");
const QString kPassword = QStringLiteral("Password");
const QString kTls = QStringLiteral("TLS");
const QString kCaFile = QStringLiteral("CA file");

// No settings file of ours comes near this; anything larger is not one.
constexpr qint64 kLargestFileBytes = 64 * 1024;

// Owner-only mode is used whenever a password is stored; otherwise group and others may read.
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kEveryoneReads = kOwnerOnly | QFile::ReadGroup | QFile::ReadOther;

QString WithoutControls(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            out += c;
    return out;
}

QString TrimAsciiBlanks(const QString& text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && text[from] == u' ')
        ++from;
    while (to > from && text[to - 1] == u' ')
        --to;
    return text.mid(from, to - from);
}

// A name: no control characters, no blanks around, at most `bytes` UTF-8 bytes. Cutting can leave a
// blank at the end, so trim again after it.
QString CleanName(const QString& text, int bytes)
{
    return TrimAsciiBlanks(config::CutUtf8(TrimAsciiBlanks(WithoutControls(text)), bytes));
}

QString GetText(const config::IniStore& store, const QString& tag, int bytes)
{
    QString text;
    // Asks for one more than the capacity; Normalized cuts every text to its capacity afterwards
    // anyway.
    store.Ini_GetStringIntoBuffer(kSection, tag, &text, bytes + 1);
    return text;
}

bool GetInt(const config::IniStore& store, const QString& tag, int32_t* value)
{
    // Anything but kIniFound counts as absent and leaves the caller's default unchanged.
    return store.Ini_GetInt(kSection, tag, value) == config::kIniFound;
}

} // namespace

QString StationHostName()
{
    const QString name = CleanName(QSysInfo::machineHostName(), kPublishingTextBytes);
    // A host name that is empty after cleaning, or that IsUsableTopicPrefix rejects (one holding
    // '+' or '#', say), falls back to "station".
    return IsUsableTopicPrefix(name) ? name : QStringLiteral("station");
}

QString DefaultClientId(const QString& hostName)
{
    return hostName;
}

QString DefaultTopicPrefix(const QString& hostName)
{
    return QStringLiteral("station/") + hostName;
}

PublishingSettings DefaultPublishingSettings(const QString& hostName)
{
    PublishingSettings s;
    s.clientId = DefaultClientId(hostName);
    s.topicPrefix = DefaultTopicPrefix(hostName);
    return s;
}

bool IsUsableTopicPrefix(const QString& prefix)
{
    // In MQTT, '$' topics are reserved for broker use, and '+' and '#' are wildcards that a
    // published topic cannot contain.
    if (prefix.isEmpty() || prefix.startsWith(u'$'))
        return false;
    for (QChar c : prefix)
        if (c == u'+' || c == u'#' || c.unicode() == 0)
            return false;
    // "a//b" or "/a" would publish under an empty level: legal MQTT, but never what was meant.
    return !prefix.split(u'/').contains(QString());
}

PublishingSettings Normalized(const PublishingSettings& in, const QString& hostName)
{
    PublishingSettings s;
    s.enabled = in.enabled;
    s.brokerHost = CleanName(in.brokerHost, kPublishingTextBytes);
    // Ports outside 1-65535 fall back to kDefaultBrokerPort; QoS 2, and any other value outside
    // 0-1, becomes 1.
    s.brokerPort = in.brokerPort >= 1 && in.brokerPort <= 65535 ? in.brokerPort : kDefaultBrokerPort;
    s.clientId = CleanName(in.clientId, kPublishingTextBytes);
    if (s.clientId.isEmpty())
        s.clientId = DefaultClientId(hostName);
    QString prefix = CleanName(in.topicPrefix, kPublishingTextBytes);
    // Trailing slashes go first because they would leave an empty last level. The trim after them
    // catches "lab /", which becomes "lab " and then "lab".
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    prefix = TrimAsciiBlanks(prefix);
    s.topicPrefix = IsUsableTopicPrefix(prefix) ? prefix : DefaultTopicPrefix(hostName);
    s.qos = in.qos == 0 || in.qos == 1 ? in.qos : 1;
    s.userName = CleanName(in.userName, kPublishingTextBytes);
    // The password keeps its surrounding blanks; only control characters are removed before the
    // cut.
    s.password = config::CutUtf8(WithoutControls(in.password), kPublishingTextBytes);
    s.tls = in.tls;
    s.caFile = CleanName(in.caFile, kPublishingPathBytes);
    return s;
}

QString PublishingSettingsProblem(const PublishingSettings& s)
{
    if (!s.enabled)
        return {};
    if (s.brokerHost.isEmpty())
        return QStringLiteral("No broker host is set.");
    if (!s.password.isEmpty() && s.userName.isEmpty())
        return QStringLiteral("A password is set without a user name.");
    // With TLS on, an empty CA file passes this check.
    if (s.tls && !s.caFile.isEmpty() && !QFileInfo(s.caFile).isFile())
        return QStringLiteral("The CA file \"%1\" does not exist.").arg(s.caFile);
    return {};
}

QByteArray FormatPublishingSettings(const PublishingSettings& in, const QString& hostName)
{
    const PublishingSettings s = Normalized(in, hostName);
    config::IniStore store;
    store.Ini_PutInt(kSection, kEnable, s.enabled ? 1 : 0);
    store.Ini_PutString(kSection, kHost, s.brokerHost);
    store.Ini_PutInt(kSection, kPort, s.brokerPort);
    // Values equal to the host-derived default are stored empty, and Normalized refills them on
    // reading. A prefix "station/lab1" saved on host lab1 therefore reads back as "station/lab2"
    // on host lab2.
    store.Ini_PutString(kSection, kClientId,
                        s.clientId == DefaultClientId(hostName) ? QString() : s.clientId);
    store.Ini_PutString(kSection, kPrefix,
                        s.topicPrefix == DefaultTopicPrefix(hostName) ? QString() : s.topicPrefix);
    store.Ini_PutInt(kSection, kQos, s.qos);
    store.Ini_PutString(kSection, kUserName, s.userName);
    store.Ini_PutString(kSection, kPassword, s.password);
    store.Ini_PutInt(kSection, kTls, s.tls ? 1 : 0);
    store.Ini_PutString(kSection, kCaFile, s.caFile);
    return store.Ini_WriteToBytes();
}

PublishingSettings ReadPublishingSettings(const QByteArray& text, const QString& hostName)
{
    config::IniStore store;
    store.Ini_ReadFromBytes(text);
    // Integer keys overwrite the defaults only when found, while text keys take whatever GetText
    // returns. Normalized below fills an empty client id and prefix and range-checks port and QoS.
    PublishingSettings s = DefaultPublishingSettings(hostName);
    int32_t value = 0;
    if (GetInt(store, kEnable, &value))
        s.enabled = value != 0;
    s.brokerHost = GetText(store, kHost, kPublishingTextBytes);
    if (GetInt(store, kPort, &value))
        s.brokerPort = value;
    s.clientId = GetText(store, kClientId, kPublishingTextBytes);
    s.topicPrefix = GetText(store, kPrefix, kPublishingTextBytes);
    if (GetInt(store, kQos, &value))
        s.qos = value;
    s.userName = GetText(store, kUserName, kPublishingTextBytes);
    s.password = GetText(store, kPassword, kPublishingTextBytes);
    if (GetInt(store, kTls, &value))
        s.tls = value != 0;
    s.caFile = GetText(store, kCaFile, kPublishingPathBytes);
    return Normalized(s, hostName);
}

PublishingSettings LoadPublishingSettings(const QString& path, const QString& hostName)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DefaultPublishingSettings(hostName);
    // Reading one byte beyond the limit shows whether the file is too large. A file that is too
    // large, or a read error, gives the defaults rather than a partial parse.
    const QByteArray text = file.read(kLargestFileBytes + 1);
    if (text.size() > kLargestFileBytes || file.error() != QFileDevice::NoError)
        return DefaultPublishingSettings(hostName);
    return ReadPublishingSettings(text, hostName);
}

bool SavePublishingSettings(const QString& path, const PublishingSettings& settings, const QString& hostName)
{
    const QByteArray text = FormatPublishingSettings(settings, hostName);
    // The mode follows the normalized password, the one actually written.
    const QFile::Permissions mode =
        Normalized(settings, hostName).password.isEmpty() ? kEveryoneReads : kOwnerOnly;
    // The replacement takes over the old file's mode: narrow that first, so the password is never
    // readable by others, not even for a moment. (Best effort: the final mode is set below.)
    if (QFileInfo::exists(path))
        QFile::setPermissions(path, mode);
    const QFileInfo info(path);
    // The temporary file sits in the target's directory, so the final rename stays on one file
    // system; the leading dot hides it from plain Linux listings.
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!temp.open()) // created with mode 0600
        return false;
    temp.setAutoRemove(false); // renamed away on success, removed by CommitReplacement on failure
    if (!config::CommitReplacement(temp, text, path))
        return false;
    // The new file is ours (we created it), so this cannot be refused.
    return QFile::setPermissions(path, mode);
}

} // namespace core
