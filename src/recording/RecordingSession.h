// The state of the recording (one for the program) and the run copies taken at Start.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace recording {

struct RecordingSession {
    uint16_t recordPoll = 0;   // 1 while the loop is to go on
    uint16_t recordPause = 0;  // 1 while paused
    uint16_t anzRecValues = 0; // passes completed, wraps at 65536
    uint16_t recordMode = 0;
    uint16_t recordInterval = 1;
    uint16_t recordValues = 1000;
    double recstart = 0.0;
    double tdiff = 0.0;

    // Run copies of the output settings.
    int32_t saveData = 0;
    std::array<int32_t, 9> saveDataChannel{}; // [0] is DATA1

    // Values of the current recording, [1..10] / [1..8]; [0] unused.
    std::array<QString, 11> prodParaBuf;
    std::array<QString, 9> recordFileNameSens;
    std::array<QString, 9> sensorName;

    // True while the Start command runs (its loop pumps events, so callbacks nest inside it).
    bool startRunning = false;
    // The main window was closed while Start ran: quit once Start has returned.
    bool quitWhenStartReturns = false;
};

} // namespace recording
