// The data files of a recording: their paths at Start (with the refusals and the operator's
// overwrite question), their creation with the header, and one appended line per reading. Each
// line is formed in memory and written with one call to a file that is opened, appended to and
// closed again, so other programs see every whole line at once; a line that cannot be written is
// lost, the recording goes on, and the sensor's status line says so until a line is written again.
#pragma once

#include "core/ConfigModel.h"
#include "core/DataFile.h"
#include "core/Frame.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <functional>
#include <span>

namespace core {
class Popups;
}

namespace station {

class ProductParameters;
class SensorChannel;

class OutputFiles {
public:
    // Status line text while a sensor's data lines are not being written.
    static constexpr const char* kWriteFailedStatus = "Data file write failed.";

    // `settings` and `popups` outlive this object; the file dialog opens in `programDirectory`.
    OutputFiles(const config::ConfigModel& settings, core::Popups& popups, QString programDirectory);

    // Run copies of the save flags, taken at Start.
    void TakeSaveFlags();
    bool saving() const { return m_saveData; }
    const recording::ChannelFlags& channelFlags() const { return m_channels; }
    void setSaving(bool save, const recording::ChannelFlags& channels);

    // Forms every enabled sensor's data file path. False: refused (the operator has been told, see
    // refusalShown()), the file dialog cancelled, the overwrite question answered No, or `stopped`
    // says the start was stopped before a question was due.
    bool InitOutputPath(std::span<SensorChannel* const> channels, const ProductParameters& parameters,
                        const std::function<bool()>& stopped = {});
    // The last InitOutputPath refused the start with a message of its own.
    bool refusalShown() const { return m_refusalShown; }

    // Creates every enabled sensor's data file with its header. False at the first file that cannot
    // be created or written whole, or when the output directory is not an absolute path.
    bool WriteFileHeaders(std::span<SensorChannel* const> channels, const ProductParameters& parameters);
    // Creates the channel's data file afresh (an existing one loses its contents) holding the header.
    bool WriteHeader(SensorChannel& channel, const ProductParameters& parameters);

    // Appends the line of one reading, dated `when`, to the channel's data file.
    void WriteDataToFile(SensorChannel& channel, const comm::SensorReading& reading, const QDateTime& when);

private:
    void Refuse(const QString& message, bool stopped);
    static void CountLineNotWritten(SensorChannel& channel);
    static void EndWriteFailure(SensorChannel& channel);

    const config::ConfigModel& m_settings;
    core::Popups& m_popups;
    QString m_programDirectory;
    bool m_saveData = false;
    recording::ChannelFlags m_channels{};
    bool m_refusalShown = false;
    recording::LineStamp m_stamp; // shared by the sensors: their lines come in the same seconds
};

} // namespace station
