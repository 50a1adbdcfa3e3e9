// The connection dialog: how one sensor is reached, a trial of that setting, and handing it to the
// sensor's settings; and the history of addresses offered by its address field, kept in
// "IPComboBox.ini" in the program's directory.
//
// The dialog is never filled from a sensor's settings: each time it opens it shows what was last
// entered in it, under the title of the sensor it now works for ("SENSOR 1" .. "SENSOR 8").
#pragma once

#include "ui/Dialog.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace config {
struct ConfigModel;
}
namespace core {
class Popups;
}

namespace ui {

// What the dialog holds: the link setting being tried or handed to a sensor.
struct ConnectionSetting {
    int16_t protocol = 0; // 0 RS232, 1 TCP/IP
    uint16_t comPort = 1;
    int16_t baudRate = 1; // code 0..4
    QString address;
    QString portNumber; // as typed; the link converts it
};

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

struct ConnectionControls {
    QComboBox* protocol = nullptr;
    QComboBox* comPort = nullptr; // item data: the port number
    QComboBox* baudRate = nullptr;
    QComboBox* address = nullptr; // editable; its list is the history
    QLineEdit* portNumber = nullptr;
    QPushButton* tryButton = nullptr;
    QLineEdit* status = nullptr;
    QPushButton* accept = nullptr;
};

class ConnectionDialog : public QObject {
    Q_OBJECT
public:
    // The device a COM port number opens ("/dev/ttyS2" for COM3 unless the port map says otherwise).
    using DevicePath = std::function<QString(int comPort)>;

    // The dialog from the settings resource file, a child of `parent`; nullptr when the form is
    // missing. The address history comes from `historyFile`.
    static ConnectionDialog* load(QWidget* parent, config::ConfigModel& model, core::Popups& popups,
                                  const QString& historyFile, DevicePath devicePath);

    Dialog* dialog() const { return m_dialog; }
    const ConnectionControls& controls() const { return m_c; }

    // The settings dialog's connection button of sensor `index` (0..7): the dialog opens for that
    // sensor, showing what was entered last.
    void openFor(int index);
    // Protocol switch: RS232 shows the COM port and baud rate selectors, TCP/IP the address and
    // port number fields; an unknown protocol changes nothing.
    void InitConfConnectPanel();

    // What the dialog shows now.
    ConnectionSetting setting() const;
    // The sensor the title names (0..7), or -1 for a title that names none.
    int titledSensor() const;
    QStringList ipHistory() const { return m_history; }

    // The end of a trial: the sensor's identification text, or none ("TIMEOUT").
    void showTrialOutcome(const std::optional<QString>& identification);
    // An identification's outcome as the station shows it here while it connects its sensors.
    void setStatus(const QString& text);
    // Why the trial's link did not open (empty when it opened): the status field's tool tip, where
    // it waits behind the "TIMEOUT" that follows.
    void setStatusToolTip(const QString& text);

signals:
    // Try: the Try button is dimmed and the status says "TRY" until showTrialOutcome(). Changes no
    // sensor setting.
    void tryRequested(const ui::ConnectionSetting& setting);
    // Accept: the setting is now sensor `index`'s in the model; the dialog is taken down after.
    void assigned(int index);

private:
    ConnectionDialog(Dialog* dialog, config::ConfigModel& model, core::Popups& popups, QString historyFile,
                     DevicePath devicePath);
    void wire();
    void listComPorts();
    void help(QWidget* control, const char* text);
    void InitIpComboBox();
    void showHistory();

    void onTryClicked();
    void onAcceptClicked();
    void onAddressCommitted();

    Dialog* m_dialog;
    config::ConfigModel& m_model;
    core::Popups& m_popups;
    QString m_historyFile;
    DevicePath m_devicePath;
    ConnectionControls m_c;
    QStringList m_history;
};

} // namespace ui

Q_DECLARE_METATYPE(ui::ConnectionSetting)
