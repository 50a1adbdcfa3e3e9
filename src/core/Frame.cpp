/*
 * Builds and reads the 36-byte frames of big-endian 16-bit words exchanged with the sensors.
 * PutWord writes a word high byte first, and OrderFrame uses it to lay out the sync word 0x55, the
 * order code and, for autosend only, a data word. EncodeReading and DecodeReading mirror each
 * other: the eleven reading words sit at frame words 2 to 12, that is bytes 4 to 27.
 */
#include "core/Frame.h"

#include <cstring>

namespace comm {

namespace {
void PutWord(char* at, uint16_t w)
{
    at[0] = char(w >> 8);
    at[1] = char(w & 0xFF);
}
} // namespace

QString IdentificationText(const char* answer36)
{
    int n = 0;
    while (n < kFrameBytes && answer36[n] != 0)
        ++n;
    return QString::fromLatin1(answer36, n);
}

void EncodeReading(const SensorReading& r, char* frame36)
{
    std::memset(frame36, 0, kFrameBytes);
    const uint16_t words[] = {r.dataChRef, r.dataChDir, r.dataChDif, r.dataNorm, r.dataInt,    r.dataGf,
                              r.dataVec,   r.dataTemp,  r.dataGfRaw, r.dataPP,   r.dataTrigger};
    // Entry i goes to frame word i + 2 (bytes 4 + 2i and 5 + 2i), matching word(2) to word(12) in
    // DecodeReading; the memset leaves the sync and order words zero.
    for (int i = 0; i < 11; ++i)
        PutWord(frame36 + 4 + 2 * i, words[i]);
}

QByteArray OrderFrame(uint16_t order, uint16_t data)
{
    QByteArray frame(kFrameBytes, '\0');
    PutWord(frame.data(), 0x55);
    PutWord(frame.data() + 2, order);
    if (order == ORDER_AUTOSEND)
        PutWord(frame.data() + 4, data);
    return frame;
}

SensorReading DecodeReading(const QByteArray& frame)
{
    auto word = [&frame](int i) { return uint16_t(quint8(frame[2 * i]) << 8 | quint8(frame[2 * i + 1])); };
    SensorReading r;
    r.dataChRef = word(2);
    r.dataChDir = word(3);
    r.dataChDif = word(4);
    r.dataNorm = word(5);
    r.dataInt = word(6);
    r.dataGf = word(7);
    r.dataVec = word(8);
    r.dataTemp = word(9);
    r.dataGfRaw = word(10);
    r.dataPP = word(11);
    r.dataTrigger = word(12);
    // Tenths: a GF word of 1234 gives 123.4.
    r.dataGfDouble = r.dataGf / 10.0;
    r.dataPPDouble = r.dataPP / 10.0;
    return r;
}

} // namespace comm
