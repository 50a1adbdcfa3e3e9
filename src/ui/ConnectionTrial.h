// The connection dialog's trial over a link of its own: made from what the dialog shows, opened,
// asked for its identification, and a TCP connection closed again afterwards (a serial port stays
// open, as the sensors' ports do). Why a serial port did not open waits in the status field's
// tool tip behind the "TIMEOUT" that follows; a TCP connect that fails sends nothing and awaits
// nothing.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace io {
class SensorLink;
class SerialPortMap;
} // namespace io
namespace station {
class Identification;
}

namespace ui {

class ConnectionDialog;
struct ConnectionSetting;

class ConnectionTrial : public QObject {
    Q_OBJECT
public:
    // Runs a trial on every Try of `dialog`; serial ports are found and shared through `ports`.
    ConnectionTrial(ConnectionDialog& dialog, io::SerialPortMap& ports, QObject* parent = nullptr);
    ~ConnectionTrial() override;

    bool running() const { return m_running; }
    // The link of the last trial, if there was one.
    io::SensorLink* link() const { return m_link.get(); }

signals:
    // A trial over TCP begins: the sensors' TCP links are to be closed first, as a trial always
    // has done.
    void tcpTrialStarting();

private:
    void onTryRequested(const ConnectionSetting& setting);
    void onLinkOutcome(bool opened, const QString& reason);
    void onIdentified(const std::optional<QString>& text);

    ConnectionDialog& m_dialog;
    io::SerialPortMap& m_ports;
    std::unique_ptr<io::SensorLink> m_link;
    std::unique_ptr<station::Identification> m_identification;
    bool m_running = false;
};

} // namespace ui
