// Fuzzing the INI store. Any input is parsed, looked up and written without a crash. The same
// input also drives a series of puts under the configuration file's own sections and tags
// (in any letter case, with blanks around them); such a store must write, read back and write
// the same bytes, and every get must return what was put.
#include "core/ConfigFile.h"
#include "core/IniStore.h"

#include <QList>
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <variant>
#include <vector>

using namespace config;

namespace {

struct Key {
    QString section;
    QString tag;
};

[[noreturn]] void Fail(const char* what, const QByteArray& text)
{
    std::fprintf(stderr, "property broken: %s\n--- text ---\n%s\n", what, text.constData());
    std::abort();
}

// Every (section, tag) a configuration file holds, taken from a saved default configuration.
const std::vector<Key>& ConfigKeys()
{
    static const std::vector<Key> keys = [] {
        std::vector<Key> found;
        IniStore store;
        WriteConfiguration(ConfigModel(), store);
        QString section;
        for (const QByteArray& line : store.Ini_WriteToBytes().split('\n')) {
            const QString text = QString::fromUtf8(line).trimmed();
            if (text.startsWith(u'['))
                section = text.mid(1, text.size() - 2);
            else if (text.contains(u" = "))
                found.push_back({section, text.left(text.indexOf(u" = "))});
        }
        return found;
    }();
    return keys;
}

// The name as a caller might spell it: letters in any case, blanks around.
QString Spelling(const QString& name, FuzzedDataProvider& input)
{
    QString spelled = name;
    const uint64_t caseBits = input.ConsumeIntegral<uint64_t>();
    for (int i = 0; i < spelled.size() && i < 64; ++i) {
        if (caseBits >> i & 1)
            spelled[i] = spelled[i].isUpper() ? spelled[i].toLower() : spelled[i].toUpper();
    }
    static const char* const blanks[] = {"", " ", "\t", "  \t"};
    const QString before = QString::fromLatin1(blanks[input.ConsumeIntegralInRange(0, 3)]);
    const QString after = QString::fromLatin1(blanks[input.ConsumeIntegralInRange(0, 3)]);
    return before + spelled + after;
}

// What a double reads back as: its "%.16g" text parsed by the C library.
double Printed(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.16g", value);
    return std::strtod(text, nullptr);
}

bool SameDouble(double a, double b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}

using Value = std::variant<int32_t, double, QString>;

void CheckGets(const IniStore& store, const std::map<size_t, Value>& expected, const QByteArray& text)
{
    const auto& keys = ConfigKeys();
    for (const auto& [index, value] : expected) {
        const Key& key = keys[index];
        if (const int32_t* i = std::get_if<int32_t>(&value)) {
            int32_t got = 0;
            if (store.Ini_GetInt(key.section, key.tag, &got) != 1 || got != *i)
                Fail("integer get", text);
        } else if (const double* d = std::get_if<double>(&value)) {
            double got = 0.0;
            const int result = store.Ini_GetDouble(key.section, key.tag, &got);
            if (result != 1 || !SameDouble(got, Printed(*d))) {
                std::fprintf(stderr, "put %.17g, got %.17g (%d)\n", *d, got, result);
                Fail("double get", text);
            }
        } else {
            const QString& s = std::get<QString>(value);
            QString got;
            if (store.Ini_GetStringIntoBuffer(key.section, key.tag, &got, 1 << 20) != 1 || got != s)
                Fail("string get", text);
        }
    }
}

void ArbitraryText(const QByteArray& bytes)
{
    IniStore store;
    store.Ini_ReadFromBytes(bytes);
    ConfigModel model;
    ReadConfiguration(store, model);
    IniStore again;
    again.Ini_ReadFromBytes(store.Ini_WriteToBytes());
    again.Ini_WriteToBytes();
}

void PutRoundTrip(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto& keys = ConfigKeys();
    IniStore store;
    std::map<size_t, Value> expected;
    for (int op = 0; op < 64 && input.remaining_bytes() > 0; ++op) {
        const size_t index = input.ConsumeIntegralInRange<size_t>(0, keys.size() - 1);
        const QString section = Spelling(keys[index].section, input);
        const QString tag = Spelling(keys[index].tag, input);
        switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0: {
            const int32_t value = input.ConsumeIntegral<int32_t>();
            store.Ini_PutInt(section, tag, value);
            expected[index] = value;
            break;
        }
        case 1: {
            double value = 0.0;
            const uint64_t bits = input.ConsumeIntegral<uint64_t>();
            std::memcpy(&value, &bits, sizeof value);
            // Known limits of the format: NaN is not a number to keep, and the few doubles next
            // to the largest one print with 16 digits as a number that overflows.
            if (std::isnan(value))
                value = input.ConsumeFloatingPoint<double>();
            if (std::isfinite(value) && !std::isfinite(Printed(value)))
                value /= 2;
            store.Ini_PutDouble(section, tag, value);
            expected[index] = value;
            break;
        }
        default: {
            const std::string raw = input.ConsumeRandomLengthString(400);
            const QString value = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
            store.Ini_PutString(section, tag, value);
            expected[index] = value;

            // A shorter buffer gets a prefix that ends on a character boundary.
            const int maxBytes = input.ConsumeIntegralInRange(0, 300);
            QString cut;
            store.Ini_GetStringIntoBuffer(section, tag, &cut, maxBytes);
            const int room = qMax(0, maxBytes - 1);
            const qsizetype next =
                cut.size() + (value.size() > cut.size() + 1 && value[cut.size()].isHighSurrogate() ? 2 : 1);
            if (!value.startsWith(cut) || cut.toUtf8().size() > room ||
                (cut.size() < value.size() && value.left(next).toUtf8().size() <= room))
                Fail("string cut", value.toUtf8());
            break;
        }
        }
    }
    CheckGets(store, expected, QByteArray());
    const QByteArray text = store.Ini_WriteToBytes();
    IniStore read;
    read.Ini_ReadFromBytes(text);
    if (read.Ini_WriteToBytes() != text)
        Fail("write, read, write", text);
    CheckGets(read, expected, text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ArbitraryText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    PutRoundTrip(data, size);
    return 0;
}
