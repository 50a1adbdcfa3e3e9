// Fuzzing the reader of data files for review. Any bytes are either refused with a reason or loaded
// into a consistent file: one value per reading in every column the header names and none in the
// others, columns in the fixed order, values the station can have written (words 0 to 65535, GF and
// PP not negative and finite), real dates of the years 1 to 9999, parameter numbers 1 to 10, and no more
// readings and left-out lines than the input has line ends.
//
// The first byte chooses the shape: odd puts a valid header (columns from the second byte) before
// the rest, so the fuzzer spends its time in the data lines as well as in the header.
#include "core/DataFileReader.h"

#include <QByteArray>
#include <QDate>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace recording;

namespace {

[[noreturn]] void Fail(const char* what, const QByteArray& input)
{
    std::fprintf(stderr, "property broken: %s\n--- input ---\n%s\n", what, input.toHex(' ').constData());
    std::abort();
}

QByteArray ValidHeader(uint8_t columns, uint8_t parameters)
{
    static const char* const kTitles[kDataColumnCount] = {"CH_REF", "CH_DIR", "CH_DIF", "NORM", "INT",
                                                          "GF",     "PP",     "VECTOR", "TEMP"};
    QByteArray h = "\t\tData Monitoring Results \r\n\r\nSensor:\tS1";
    if (parameters & 1)
        h += "\r\nParameter 1:\tA12";
    if (parameters & 2)
        h += "\r\nParameter 6:\tBatch = 7";
    h += "\r\n\r\nDate\tTime\t";
    // Nine columns from eight bits: the top bit stands for both PP and TEMP.
    for (int c = 0; c < kDataColumnCount; ++c) {
        const int bit = c < 7 ? c : 7;
        if (columns & (1u << bit))
            h += QByteArray(kTitles[c]) + '\t';
    }
    return h + "\r\n";
}

void Check(const QByteArray& input)
{
    const DataFileReadResult result = ReadDataFile(std::string_view(input.constData(), size_t(input.size())));
    if (!result.file) {
        if (result.error.isEmpty())
            Fail("refused without a reason", input);
        return;
    }
    const RecordedFile& f = *result.file;
    const size_t n = f.readingCount();
    if (size_t(input.count('\n')) < n + f.linesLeftOut)
        Fail("more lines than line ends", input);
    if ((f.linesLeftOut == 0) != (f.firstLineLeftOut == 0))
        Fail("left-out count and first left-out line disagree", input);

    int previous = -1;
    for (const int c : f.columns) {
        if (c <= previous || c >= kDataColumnCount)
            Fail("columns out of order", input);
        previous = c;
    }
    for (int c = 0; c < kDataColumnCount; ++c) {
        const std::vector<double>& v = f.values[size_t(c)];
        if (v.size() != (f.hasColumn(c) ? n : 0))
            Fail("column length is not the reading count", input);
        for (const double x : v) {
            if (!std::isfinite(x) || x < 0.0)
                Fail("value not finite or negative", input);
            if (c != kColumnGf && c != kColumnPp && (x > 65535.0 || x != std::floor(x)))
                Fail("word column holds no word", input);
        }
    }
    for (const int64_t t : f.times) {
        const int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
        const QDate date = QDate(1970, 1, 1).addDays(days);
        if (!date.isValid() || date.year() < 1 || date.year() > 9999)
            Fail("reading time outside the dates a line can hold", input);
    }
    for (const RecordedParameter& p : f.parameters)
        if (p.number < 1 || p.number > 10)
            Fail("parameter number out of range", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0 && (data[0] & 1) && size >= 3) {
        QByteArray input = ValidHeader(data[1], data[2]);
        input.append(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
        Check(input);
    } else {
        Check(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    }
    return 0;
}
