// Publishing settings as QCOMPARE prints them (never outside tests: it shows the password).
#pragma once

#include "core/PublishingSettings.h"

#include <QTest>

namespace core {

inline char* toString(const PublishingSettings& s)
{
    const QString text =
        QStringLiteral(
            "{enabled %1, host \"%2\", port %3, client id \"%4\", prefix \"%5\", qos %6, user \"%7\", "
            "password \"%8\", tls %9, CA file \"%10\"}")
            .arg(s.enabled)
            .arg(s.brokerHost)
            .arg(s.brokerPort)
            .arg(s.clientId, s.topicPrefix)
            .arg(s.qos)
            .arg(s.userName, s.password)
            .arg(s.tls)
            .arg(s.caFile);
    return qstrdup(text.toUtf8().constData());
}

} // namespace core
