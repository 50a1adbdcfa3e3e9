// The connection dialog (comconfpanel): how one sensor is reached, a trial of that setting over
// link 0, and handing it to the sensor's settings.
//
// The dialog is never filled from a sensor's settings: each time it opens it shows what was last
// entered in it, under the title of the sensor it now works for ("SENSOR 1" .. "SENSOR 8").
#pragma once

namespace app {
class Station;
}

namespace comm {

// Help texts shown on a right click, in an "INFO!" box.
inline constexpr const char* kHelpProtocol = " Select RS232 or TCP/IP Interface. ";
inline constexpr const char* kHelpComPort = " Select a serial COM-PORT.";
inline constexpr const char* kHelpBaudRate = "Select the Baudrate for data transfer. \n\nAttention! Sensor "
                                             "and user surface \nmust work with the same Baudrate. ";
inline constexpr const char* kHelpIpAddress = " Select a Server by name or IP address.";
inline constexpr const char* kHelpPortNumber = " Select a port number.";
inline constexpr const char* kHelpTry = " Try to connect sensor.";
inline constexpr const char* kHelpAccept = " Accept settings and close panel.";

// The COM port selector offers COM1 .. COM<kComPorts>.
inline constexpr int kComPorts = 16;

// Connects the dialog's controls (once, at start-up) and shows the working copies' protocol,
// COM port and baud rate.
void WireConnectionDialog(app::Station& st);

// The settings panel's connection button of sensor n (1-8): the dialog opens for that sensor.
int CBF_ButtonSelComSens(app::Station& st, int n);

// Protocol switch: the selector's protocol into `comprotocol`; RS232 shows the COM port and baud
// rate selectors, TCP/IP the address and port number fields.
void InitConfConnectPanel(app::Station& st);

// Try: asks the sensor behind the dialog's setting for its identification over link 0 and shows
// the text, or "TIMEOUT", in the status field. Changes no sensor setting.
int CBF_ButtonConfTryToConnect(app::Station& st);
void ConfTryToConnect(app::Station& st);

// Accept: the dialog's setting becomes the link setting of the sensor named in the title, the
// settings panel and the sensor page show it, and the dialog is taken down.
int CBF_ButtonAssignConSetToSensor(app::Station& st);
void AssignConSetToSensor(app::Station& st);

} // namespace comm
