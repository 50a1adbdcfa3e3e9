// Fuzzing the reader of "Publishing.ini". Any bytes read without a crash into settings that can be
// used as they are: port and QoS in range, a usable topic prefix, a client id, texts within their
// limits and free of control characters, and normalising them again changes nothing. The same input
// also chooses settings of its own: the file written for them reads back as exactly those settings
// (normalised).
#include "core/PublishingSettings.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

using core::PublishingSettings;

namespace {

const QString kHost = QStringLiteral("fuzzhost");

[[noreturn]] void Fail(const char* what, const QByteArray& text)
{
    std::fprintf(stderr, "property broken: %s\n--- text (%d bytes) ---\n%s\n", what, int(text.size()),
                 text.toHex().constData());
    std::abort();
}

bool HasControls(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

void CheckUsable(const PublishingSettings& s, const QByteArray& text)
{
    if (s.brokerPort < 1 || s.brokerPort > 65535)
        Fail("port out of range", text);
    if (s.qos != 0 && s.qos != 1)
        Fail("QoS out of range", text);
    if (!core::IsUsableTopicPrefix(s.topicPrefix))
        Fail("unusable topic prefix", text);
    if (s.clientId.isEmpty())
        Fail("no client id", text);
    for (const QString* t : {&s.brokerHost, &s.clientId, &s.topicPrefix, &s.userName, &s.password})
        if (t->toUtf8().size() > core::kPublishingTextBytes || HasControls(*t))
            Fail("text too long or with control characters", text);
    if (s.caFile.toUtf8().size() > core::kPublishingPathBytes || HasControls(s.caFile))
        Fail("CA file too long or with control characters", text);
    if (core::Normalized(s, kHost) != s)
        Fail("normalising again changed the settings", text);
}

// Text of any valid UTF-8 (invalid sequences become U+FFFD, as in a file we read).
QString AnyText(FuzzedDataProvider& input)
{
    const std::string bytes = input.ConsumeRandomLengthString(400);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

void RoundTrip(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    PublishingSettings s;
    s.enabled = input.ConsumeBool();
    s.brokerPort = input.ConsumeIntegral<int>();
    s.qos = input.ConsumeIntegralInRange(-1, 3);
    s.tls = input.ConsumeBool();
    s.brokerHost = AnyText(input);
    s.clientId = AnyText(input);
    s.topicPrefix = AnyText(input);
    s.userName = AnyText(input);
    s.password = AnyText(input);
    s.caFile = AnyText(input);
    const PublishingSettings normal = core::Normalized(s, kHost);
    const QByteArray text = core::FormatPublishingSettings(s, kHost);
    CheckUsable(normal, text);
    if (core::ReadPublishingSettings(text, kHost) != normal)
        Fail("written settings did not read back", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    CheckUsable(core::ReadPublishingSettings(text, kHost), text);
    RoundTrip(data, size);
    return 0;
}
