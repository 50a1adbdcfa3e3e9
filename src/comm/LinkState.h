// State of the nine links: link 0 is the connection dialog's trial link, links 1-8 the sensors'.
#pragma once

#include "core/Frame.h"

#include <QString>
#include <array>
#include <cstdint>

namespace comm {

inline constexpr int kLinks = 9;

// One TCP conversation and the reply it is gathering.
struct SensorLink {
    int16_t tcpcon = 0;                   // 1 while the conversation is open
    unsigned tcp_hconversation = 0;       // the runtime's handle (never reused)
    int32_t bytesToRead = 0;              // bytes of the awaited reply still missing; 0: complete
    char szReadBufTCP[kBufferBytes] = {}; // the reply lands in the first 36 bytes
};

// A sensor's link settings as taken at the start of a recording.
struct SensorRunCopy {
    int32_t enableSensor = 0;
    int16_t comProtocol = 0; // 0 serial; any other value TCP
    uint16_t compPort = 1;
    int16_t baudRate = 1;
    QString ipBuf;
    long portNum = 0;
    bool portLossShown = false; // a serial port that went away has been explained in the status tip
};

struct LinkState {
    std::array<SensorLink, kLinks> link;      // [0] dialog link, [1..8] sensors
    std::array<SensorRunCopy, kLinks> sensor; // [1..8]; [0] unused

    // Working copies describing the link being opened or tried.
    int16_t comprotocol = 0;
    uint16_t comport = 1;
    int16_t baudrate = 1;
    QString ipBuf;
    QString portNumStr;
    long portNum = 0;
    int aktSensor = 0;

    int32_t bytesRead = 0;
    int32_t dataSize = 0;
    double tstart = 0.0;
    double tdiff = 0.0;
};

} // namespace comm
