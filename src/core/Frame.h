// The 36-byte frames spoken with the sensors: eighteen 16-bit words, high byte first.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace comm {

inline constexpr int kFrameBytes = 36;

enum Order : uint16_t { ORDER_DATA = 5, ORDER_IDENTIFY = 7, ORDER_AUTOSEND = 50 };

// One decoded reply.
struct SensorReading {
    uint16_t dataChRef = 0, dataChDir = 0, dataChDif = 0, dataNorm = 0, dataInt = 0, dataGf = 0, dataVec = 0,
             dataTemp = 0, dataGfRaw = 0, dataPP = 0, dataTrigger = 0;
    double dataGfDouble = 0.0;
    double dataPPDouble = 0.0;
};

// The identification text in a 36-byte answer: the bytes up to the first zero byte (at most 36).
QString IdentificationText(const char* answer36);

// Encodes a reply frame (used by the sensor simulator and by tests).
void EncodeReading(const SensorReading& r, char* frame36);

// The 36 bytes of an order: the sync word, the order code and, for order 50 only, the data word.
QByteArray OrderFrame(uint16_t order, uint16_t data = 0);
// The reading a reply frame carries (words 2 to 12, GF and PP also in tenths); `frame` holds at
// least 36 bytes.
SensorReading DecodeReading(const QByteArray& frame);

} // namespace comm
