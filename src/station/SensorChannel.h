// One of the eight sensors during the station's life: the run settings copied at Start, its link,
// its evaluation history and the band it is judged by, its data file, and what its status line
// and no-data indicators show. Index 0..7 inside the code; "Sensor N" (N = index + 1) only in
// texts and files.
#pragma once

#include "core/ConfigModel.h"
#include "core/Evaluation.h"
#include "core/Modes.h"
#include "io/LinkFactory.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace io {
class SensorLink;
class SerialPortMap;
} // namespace io

namespace station {

// The data file of one sensor in the current (or last) recording.
struct DataFileState {
    QString path;                // "Data saving is disabled" while saving is off
    QString sensorName;          // the name in the path and the header
    QByteArray encodedPath;      // `path` in the file system's encoding
    quint32 linesNotWritten = 0; // since the last line that was written
    QString statusBefore;        // status text and tool tip before the lines began to fail
    QString toolTipBefore;
};

class SensorChannel : public QObject {
    Q_OBJECT
public:
    // `settings` is this sensor's part of the settings model; it outlives the channel.
    SensorChannel(int index, const config::SensorSettings& settings, io::SerialPortMap& ports,
                  QObject* parent = nullptr);
    ~SensorChannel() override;

    int index() const { return m_index; }
    int number() const { return m_index + 1; }

    // Run settings: copied from the settings at Start; the enable flag is cleared when the sensor
    // drops out of this recording.
    void TakeRunSettings();
    bool enabled() const { return m_enabled; }
    void disable() { m_enabled = false; }
    const io::LinkEndpoint& endpoint() const { return m_endpoint; }
    core::Transport transport() const { return m_endpoint.transport; }
    bool isSerial() const { return transport() == core::Transport::Serial; }
    const QString& name() const { return m_name; } // as the settings named it at Start

    // The link: made anew from the run endpoint when the sensor is connected; it stays after the
    // recording (a serial port stays open, a TCP connection until closed) until the next connect.
    io::SensorLink* link() const { return m_link.get(); }
    // Closes the link there is (our own close) and opens a new one to the run endpoint.
    io::SensorLink& OpenLink();
    // Closes the link if it is an open TCP connection (serial ports stay open).
    void CloseTcpLink();

    // Evaluates a reading's GF against the band as the settings give it now.
    recording::Evaluation Evaluate(double gf);
    // Clears the evaluation history (start of a recording, the reset button).
    void ClearHistory();
    const recording::GfHistory& history() const { return *m_history; }
    // The band: the configured set value and tolerance, until the operator's page gives another
    // (a set value or tolerance typed on the sensor page while they are not fixed).
    double setValue() const { return m_band ? m_band->setValue : m_settings.sensSetValue; }
    double tolerance() const { return m_band ? m_band->tolerance : m_settings.sensTol; }
    void setBand(double setValue, double tolerance) { m_band = Band{setValue, tolerance}; }

    // What the sensor's status line and its no-data indicators show.
    const QString& status() const { return m_status; }
    const QString& statusToolTip() const { return m_toolTip; }
    bool noData() const { return m_noData.value_or(false); }
    void setStatus(const QString& text);
    void setStatusToolTip(const QString& text);
    void setNoData(bool shown);

    // A serial port that went away during the recording is explained in the status tool tip, once
    // per recording.
    void ExplainPortLoss();

    DataFileState& dataFile() { return m_dataFile; }
    const DataFileState& dataFile() const { return m_dataFile; }

signals:
    void statusChanged(const QString& text);
    void statusToolTipChanged(const QString& text);
    void noDataChanged(bool shown);
    // The evaluation history was cleared: charts and statistics start afresh.
    void historyCleared();

private:
    void OnOpened();
    void OnOpenFailed(const QString& reason);
    void OnLost(const QString& reason);

    const int m_index;
    const config::SensorSettings& m_settings;
    io::SerialPortMap& m_ports;

    bool m_enabled = false;
    io::LinkEndpoint m_endpoint;
    QString m_name;
    bool m_portLossShown = false;
    std::unique_ptr<io::SensorLink> m_link;

    std::unique_ptr<recording::GfHistory> m_history; // large: kept off the stack and the object
    DataFileState m_dataFile;

    QString m_status;
    QString m_toolTip;
    std::optional<bool> m_noData; // unknown until first set: the indicators start as the form has them
    struct Band {
        double setValue;
        double tolerance;
    };
    std::optional<Band> m_band;
};

} // namespace station
