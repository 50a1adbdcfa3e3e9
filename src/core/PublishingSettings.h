// The settings of publishing readings to an MQTT broker, and their file "Publishing.ini" in the
// program's folder. Off by default. The file is replaced atomically and, while it holds a broker
// password, is readable by its owner only. A damaged file gives the defaults field by field; it
// never stops the station.
#pragma once

#include <QByteArray>
#include <QString>

namespace core {

inline constexpr const char* kPublishingFileName = "Publishing.ini";
inline constexpr int kDefaultBrokerPort = 1883;
inline constexpr int kDefaultTlsBrokerPort = 8883;

// Longest texts kept, in UTF-8 bytes (longer texts are cut, never inside a character).
inline constexpr int kPublishingTextBytes = 255;
inline constexpr int kPublishingPathBytes = 1023;

struct PublishingSettings {
    bool enabled = false;
    QString brokerHost;
    int brokerPort = kDefaultBrokerPort; // 1 to 65535
    QString clientId;                    // blank in a file: the host name
    QString topicPrefix;                 // blank in a file: station/<host name>
    int qos = 1;                         // 0 or 1
    QString userName;                    // blank: no user name and no password are sent
    QString password;
    bool tls = false;
    QString caFile; // PEM file of the certificate authorities trusted for the broker

    bool operator==(const PublishingSettings&) const = default;
};

// This machine's host name as the defaults use it ("station" when the system has none).
QString StationHostName();

QString DefaultClientId(const QString& hostName);
QString DefaultTopicPrefix(const QString& hostName);

// The defaults for a station called `hostName`.
PublishingSettings DefaultPublishingSettings(const QString& hostName);

// Whether `prefix` can start topics we publish to: not empty, no wildcard ('+', '#'), no NUL, not
// a broker topic ('$...'), no empty level.
bool IsUsableTopicPrefix(const QString& prefix);

// What a setting may hold: control characters removed, names trimmed of ASCII blanks, texts cut to
// their byte limits, a trailing '/' of the prefix removed; a port or QoS out of range, an unusable
// prefix and a blank client id take their defaults. Applying it twice changes nothing more.
PublishingSettings Normalized(const PublishingSettings& settings, const QString& hostName);

// The operator-readable reason why enabled settings cannot publish, or an empty text.
QString PublishingSettingsProblem(const PublishingSettings& settings);

// The file's text (INI, section [Publishing]); the client id and the prefix are written blank when
// they are the defaults, so a copied file follows the station it lands on.
QByteArray FormatPublishingSettings(const PublishingSettings& settings, const QString& hostName);
// Settings from a file's text: every field that is missing or damaged gets its default.
PublishingSettings ReadPublishingSettings(const QByteArray& text, const QString& hostName);

// The file at `path`; the defaults when it is missing, unreadable or larger than any such file.
PublishingSettings LoadPublishingSettings(const QString& path, const QString& hostName);
// Replaces the file atomically: mode 0600 while it holds a password, 0644 otherwise. False when
// anything fails; the previous file is then left as it was.
bool SavePublishingSettings(const QString& path, const PublishingSettings& settings, const QString& hostName);

} // namespace core
