// Fuzzing the password file reader. Any bytes are read without a crash, and what comes out fits
// the fields it goes to: at most 20 characters of password and 3 of flag. The same input also
// chooses a password, a flag and a seed: the file written for them reads back as exactly that
// password and flag, with CR LF line ends and with LF alone.
#include "core/PasswordFile.h"

#include <QBuffer>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

using namespace app;

namespace {

[[noreturn]] void Fail(const char* what, const QByteArray& file)
{
    std::fprintf(stderr, "property broken: %s\n--- file (%d bytes) ---\n%s\n", what, int(file.size()),
                 file.toHex().constData());
    std::abort();
}

PasswordFileContent Read(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadPasswordFile(buffer);
}

void ArbitraryFile(const QByteArray& bytes)
{
    const PasswordFileContent content = Read(bytes);
    if (content.passWord.size() > kPasswordMaxChars || content.passWordEnable.size() > kFlagMaxChars)
        Fail("field too long", bytes);
    // Short files fall back to the documented defaults, never to an empty password.
    if (!bytes.contains('\n') && content.passWord != QLatin1String(kBuiltInPassword))
        Fail("one-line file gave a password", bytes);
}

// A printable password of up to 20 characters (the only ones the dialog stores).
QString PrintableText(FuzzedDataProvider& input, int maxChars)
{
    const int n = input.ConsumeIntegralInRange(0, maxChars);
    QString text;
    for (int i = 0; i < n; ++i)
        text += QChar(input.ConsumeIntegralInRange<char16_t>(32, 126));
    return text;
}

void RoundTrip(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString password = PrintableText(input, kPasswordMaxChars);
    const QString flag = input.ConsumeBool()
                             ? QString::fromLatin1(input.ConsumeBool() ? kProtectionOn : kProtectionOff)
                             : PrintableText(input, kFlagMaxChars);
    const uint32_t seed = input.ConsumeIntegral<uint32_t>();
    if (!IsStorablePassword(password))
        Fail("printable password refused", password.toLatin1());

    QByteArray file = FormatPasswordFile(password, flag, seed);
    if (file.count('\n') != 101 || !file.endsWith("\r\n"))
        Fail("not 101 CR LF lines", file);
    PasswordFileContent back = Read(file);
    if (back.passWord != password || back.passWordEnable != flag)
        Fail("CR LF file did not read back", file);

    file.replace("\r\n", "\n");
    back = Read(file);
    if (back.passWord != password || back.passWordEnable != flag)
        Fail("LF file did not read back", file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ArbitraryFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    RoundTrip(data, size);
    return 0;
}
