/*
 * Checks, names and writes a recording's data files, keeping each channel's path, header and
 * write-failure state in its DataFileState. InitOutputPath refuses bad extensions, sensor names or
 * parameter values before any dialog. It then forms a base path, from the operator's dialog or
 * from the output directory and parameters, and derives one path per enabled sensor before asking
 * about files that already exist. WriteFileHeaders recreates each enabled file with its header,
 * and WriteDataToFile appends one formatted line per reading. Failed lines are counted per
 * channel, and the status line swaps to kWriteFailedStatus until a write succeeds again.
 */
#include "station/OutputFiles.h"

#include "core/OutputNaming.h"
#include "core/Popups.h"
#include "core/ProductParameterRules.h"
#include "station/ProductParameters.h"
#include "station/SensorChannel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace station {

namespace {

const QString kAttention = QStringLiteral("ATTENTION!");

void SetPath(DataFileState& file, const QString& path)
{
    // The name is encoded again only when the path changes or no encoded form exists yet, so
    // WriteHeader's call with the unchanged path still fills an empty encodedPath.
    if (file.path == path && !file.encodedPath.isEmpty())
        return;
    file.path = path;
    file.encodedPath = QFile::encodeName(path);
}

} // namespace

OutputFiles::OutputFiles(const config::ConfigModel& settings, core::Popups& popups, QString programDirectory)
    : m_settings(settings), m_popups(popups), m_programDirectory(std::move(programDirectory))
{
}

void OutputFiles::TakeSaveFlags()
{
    const config::OutputFileSettings& out = m_settings.output;
    // Each channel flag becomes exactly 0 or 1 from any nonzero setting, and only as many entries
    // as m_channels holds are copied.
    m_saveData = out.saveData != 0;
    for (size_t c = 0; c < m_channels.size(); ++c)
        m_channels[c] = out.saveDataChannel[c] != 0 ? 1 : 0;
}

void OutputFiles::setSaving(bool save, const recording::ChannelFlags& channels)
{
    m_saveData = save;
    m_channels = channels;
}

void OutputFiles::Refuse(const QString& message, bool stopped)
{
    // A stopped start shows nothing and leaves m_refusalShown false, so the caller sees no refusal
    // to explain either.
    if (stopped)
        return;
    m_popups.MessagePopup(kAttention, message);
    m_refusalShown = true;
}

bool OutputFiles::InitOutputPath(std::span<SensorChannel* const> channels,
                                 const ProductParameters& parameters, const std::function<bool()>& stopped)
{
    auto isStopped = [&stopped] { return stopped && stopped(); };
    const config::OutputFileSettings& out = m_settings.output;
    // Cleared on every call so refusalShown() describes only this start.
    m_refusalShown = false;
    // With saving off, each channel's path holds a notice instead of a file path; WriteFileHeaders
    // and WriteDataToFile return before using it.
    if (!m_saveData) {
        for (SensorChannel* channel : channels)
            SetPath(channel->dataFile(), QStringLiteral("Data saving is disabled"));
        return true;
    }

    // Texts [1..8] for the naming functions; sensor N is channels[N - 1].
    recording::SensorFlags enabled{};
    recording::SensorTexts names;
    for (SensorChannel* channel : channels) {
        // Both arrays are indexed by sensor number; a disabled sensor keeps an empty name and a
        // false flag.
        enabled[size_t(channel->number())] = channel->enabled();
        if (channel->enabled())
            names[size_t(channel->number())] = channel->name();
    }

    // The first reason to refuse the start before any dialog: the extension, then the sensors'
    // names in sensor order, then (automatic names) a parameter value that would reach the path.
    QString refusal = recording::CheckFileExtension(out.fileExtension);
    // The loop condition stops at the first refusal, so if sensors 2 and 5 both have bad names,
    // only sensor 2's message is shown.
    for (int n = 1; refusal.isEmpty() && n <= config::kSensors; ++n)
        if (enabled[size_t(n)])
            refusal = recording::CheckSensorName(n, names[size_t(n)]);
    // Parameter numbers run from 1, while enableProductParameter is indexed from 0, hence p - 1.
    if (out.filenameManually != 1)
        for (int p = 1; refusal.isEmpty() && p <= config::kParameters; ++p)
            if (out.enableProductParameter[size_t(p - 1)] != 0 &&
                app::HasRefusedCharacter(parameters.value(p)))
                refusal = app::ParameterRefusedMessage(p);
    if (!refusal.isEmpty()) {
        Refuse(refusal, isStopped());
        return false;
    }

    QString base;
    if (out.filenameManually == 1) {
        // Checked just before the dialog, so a stopped start returns false without opening it.
        if (isStopped())
            return false;
        core::FileSelectRequest request;
        request.startDirectory = m_programDirectory;
        request.title = QStringLiteral("OUTPUT FILE NAME");
        // The operator may type a new name or pick a file; the only question about existing files
        // is ours, about the sensors' files.
        request.newName = true;
        QString chosen;
        // A popup result of zero or less, or an empty choice, counts as cancelled; refusalShown
        // stays false, so Recorder shows its own message.
        if (m_popups.FileSelectPopup(request, chosen) <= 0 || chosen.isEmpty())
            return false;
        base = recording::ManualBasePath(chosen);
    } else {
        base = recording::AutomaticBasePath(out.outputDirectory, out.enableProductParameter,
                                            parameters.values());
    }

    recording::SensorTexts paths;
    for (int n = 1; n <= config::kSensors; ++n)
        if (enabled[size_t(n)])
            paths[size_t(n)] = recording::SensorFilePath(base, names[size_t(n)], out.fileExtension);
    // All paths are checked before any channel stores one, so a refusal here leaves every
    // DataFileState unchanged.
    if (const QString pathRefusal = recording::CheckDataFilePaths(paths, enabled); !pathRefusal.isEmpty()) {
        Refuse(pathRefusal, isStopped());
        return false;
    }

    QString question = QStringLiteral("Attention! The following file(s) already exist(s):\r\n");
    bool exists = false;
    for (SensorChannel* channel : channels) {
        if (!channel->enabled())
            continue;
        const QString& path = paths[size_t(channel->number())];
        // Names and paths are stored even if the operator later answers No or the start is stopped
        // before the question.
        channel->dataFile().sensorName = names[size_t(channel->number())];
        SetPath(channel->dataFile(), path);
        if (QFileInfo::exists(path)) {
            question += path + QStringLiteral("\r\n");
            exists = true;
        }
    }
    if (!exists)
        return true;
    if (isStopped())
        return false;
    question += QStringLiteral("\r\nDo you want to delete the existing file(s) and run the data recording?");
    // Nothing is deleted here: a nonzero answer lets WriteHeader recreate each file, dropping its
    // old contents.
    return m_popups.ConfirmPopup(kAttention, question) != 0;
}

bool OutputFiles::WriteFileHeaders(std::span<SensorChannel* const> channels,
                                   const ProductParameters& parameters)
{
    if (!m_saveData)
        return true;
    // A directory such as "D:" from another platform's configuration would put the files wherever
    // the program was started.
    if (m_settings.output.filenameManually != 1 && !QDir::isAbsolutePath(m_settings.output.outputDirectory))
        return false;
    recording::IgnoreFileSizeLimitSignal();
    for (SensorChannel* channel : channels) {
        if (!channel->enabled())
            continue;
        // Stops at the first failing channel; headers already written for earlier channels stay on
        // disk.
        if (!QDir::isAbsolutePath(channel->dataFile().path) || !WriteHeader(*channel, parameters))
            return false;
    }
    return true;
}

bool OutputFiles::WriteHeader(SensorChannel& channel, const ProductParameters& parameters)
{
    DataFileState& file = channel.dataFile();
    // A failure count left from earlier lines is ended first, restoring the status line before the
    // new file starts.
    if (file.linesNotWritten != 0)
        EndWriteFailure(channel);
    SetPath(file, file.path);
    const QByteArray header =
        recording::HeaderText(file.sensorName, m_settings.parameters, parameters.values(), m_channels);
    // The header passes true and data lines pass false, matching the header's promise of a fresh
    // file versus an appended line.
    return recording::WriteFileBytes(file.encodedPath, header.constData(), header.size(), true) ==
           recording::FileWrite::Ok;
}

void OutputFiles::WriteDataToFile(SensorChannel& channel, const comm::SensorReading& reading,
                                  const QDateTime& when)
{
    if (!m_saveData)
        return;
    DataFileState& file = channel.dataFile();
    char line[recording::kLineCapacity];
    // A negative size means the line could not be formed; it is counted like a failed write.
    const int size = recording::FormatDataLine(line, m_stamp.text(when), reading, m_channels);
    const bool written =
        size >= 0 && !file.encodedPath.isEmpty() &&
        recording::WriteFileBytes(file.encodedPath, line, size, false) == recording::FileWrite::Ok;
    if (!written)
        CountLineNotWritten(channel);
    else if (file.linesNotWritten != 0)
        EndWriteFailure(channel);
}

void OutputFiles::CountLineNotWritten(SensorChannel& channel)
{
    DataFileState& file = channel.dataFile();
    // The previous status is saved only when a failure run begins, or when other code has replaced
    // the failure text since, so the restore shows the latest other text.
    if (file.linesNotWritten == 0 || channel.status() != QLatin1String(kWriteFailedStatus)) {
        file.statusBefore = channel.status();
        file.toolTipBefore = channel.statusToolTip();
        channel.setStatus(QLatin1String(kWriteFailedStatus));
    }
    ++file.linesNotWritten;
    // For example, after three failed lines the tool tip reads "3 data line(s) not written."
    channel.setStatusToolTip(QStringLiteral("%1 data line(s) not written.").arg(file.linesNotWritten));
}

// The status line goes back to what it showed before the lines began to fail, unless something
// else has written it since.
void OutputFiles::EndWriteFailure(SensorChannel& channel)
{
    DataFileState& file = channel.dataFile();
    if (channel.status() == QLatin1String(kWriteFailedStatus)) {
        channel.setStatus(file.statusBefore);
        channel.setStatusToolTip(file.toolTipBefore);
    }
    // The count is reset even when the status is left alone, so the next failure saves the status
    // afresh.
    file.linesNotWritten = 0;
}

} // namespace station
