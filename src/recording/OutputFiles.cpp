/*
 * Works out each enabled sensor's data file path when a recording starts, creates each file with
 * its header, and appends one line per reading. InitOutputPath reads the sensor names from the
 * sensor pages and checks names and parameters before any dialog. It then forms a base path, from
 * the file dialog or from the output directory and product parameters, and asks before overwriting
 * existing files. It stores the names and paths in st.rec, where WriteFileHeaders, WriteHeader and
 * WriteDataToFile read them. Each sensor's DataFileSink caches the path, its encoded form, the
 * status line, the count of failed lines and the status text those failures replaced.
 */
#include "recording/OutputFiles.h"

#include "app/ControlNames.h"
#include "core/ProductParameterRules.h"
#include "app/Station.h"
#include "core/ConfigModel.h"
#include "platform/Panels.h"
#include "core/DataFile.h"
#include "core/OutputNaming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

namespace recording {

namespace {

// Title of both the refusal messages and the overwrite question.
const QString kAttention = QStringLiteral("ATTENTION!");

// A Start is running but a Stop or window close has already cleared recordPoll. Dialogs and
// messages are then skipped, so the stopped start ends quietly.
bool StartStopped(const app::Station& st)
{
    return st.rec.startRunning && st.rec.recordPoll == 0;
}

SensorFlags EnabledSensors(const app::Station& st)
{
    SensorFlags enabled{};
    for (int n = 1; n <= config::kSensors; ++n)
        enabled[n] = st.links.sensor[n].enableSensor != 0;
    return enabled;
}

// The name comes from the sensor page's name field and is cut by config::CutUtf8 to
// config::kNameBytes before any check or path uses it.
QString SensorPageName(const app::Station& st, int n)
{
    const auto* field = platform::Ctrl<QLineEdit>(st.SensorPage(n), names::N(names::nameSens, n));
    return config::CutUtf8(field->text(), config::kNameBytes);
}

// The first reason to refuse the start before any dialog: the extension, then the sensors' names
// in sensor order, then (automatic names) a parameter value that would reach the path.
QString CheckNames(const app::Station& st, const SensorFlags& enabled, const SensorTexts& names)
{
    // Each later check runs only while the refusal is still empty. Example: a bad extension
    // together with a bad name for sensor 2 yields only the extension message.
    QString refusal = CheckFileExtension(st.config.output.fileExtension);
    for (int n = 1; refusal.isEmpty() && n <= config::kSensors; ++n)
        if (enabled[n])
            refusal = CheckSensorName(n, names[n]);
    // Parameter values are checked only with automatic names, the only case in which they form
    // part of the path. prodParaBuf counts from 1, while enableProductParameter counts from 0,
    // hence p - 1.
    if (st.config.output.filenameManually != 1)
        for (int p = 1; refusal.isEmpty() && p <= config::kParameters; ++p)
            if (st.config.output.enableProductParameter[p - 1] != 0 &&
                app::HasRefusedCharacter(st.rec.prodParaBuf[p]))
                refusal = app::ParameterRefusedMessage(p);
    return refusal;
}

// The status line is looked up by object name once, then cached in the sink.
QLineEdit* StatusLine(app::Station& st, int n)
{
    DataFileSink& sink = st.dataFiles[n];
    if (!sink.statusLine)
        sink.statusLine = platform::Ctrl<QLineEdit>(st.SensorPage(n), names::N(names::statusSens, n));
    return sink.statusLine;
}

// The status line goes back to what it showed before the lines began to fail, unless something
// else has written it since.
void EndWriteFailure(app::Station& st, int n)
{
    DataFileSink& sink = st.dataFiles[n];
    QLineEdit* status = StatusLine(st, n);
    if (status->text() == QLatin1String(kWriteFailedStatus)) {
        status->setText(sink.statusBefore);
        status->setToolTip(sink.toolTipBefore);
    }
    // The count is reset even when the status text is not restored, so the next failure starts a
    // new episode.
    sink.linesNotWritten = 0;
}

void CountLineNotWritten(app::Station& st, int n)
{
    DataFileSink& sink = st.dataFiles[n];
    QLineEdit* status = StatusLine(st, n);
    // The text to restore is saved only at the first failure, or when something else has
    // overwritten the failure text since. Otherwise a later failure would save the failure text
    // itself. After three failures in a row the text is unchanged and the tooltip reads "3 data
    // line(s) not written.".
    if (sink.linesNotWritten == 0 || status->text() != QLatin1String(kWriteFailedStatus)) {
        sink.statusBefore = status->text();
        sink.toolTipBefore = status->toolTip();
        status->setText(QLatin1String(kWriteFailedStatus));
    }
    ++sink.linesNotWritten;
    status->setToolTip(QStringLiteral("%1 data line(s) not written.").arg(sink.linesNotWritten));
}

void Refuse(app::Station& st, const QString& message)
{
    if (StartStopped(st))
        return;
    st.popups.MessagePopup(kAttention, message);
    // Set only when the message was actually shown, so the caller can skip its own general
    // message.
    st.dataFiles.refusalShown = true;
}

} // namespace

bool OutputPathRefusalShown(const app::Station& st)
{
    return st.dataFiles.refusalShown;
}

int InitOutputPath(app::Station& st)
{
    auto& rec = st.rec;
    const config::OutputFileSettings& out = st.config.output;
    // Cleared on every call, so a refusal from an earlier start cannot silence this start's
    // messages.
    st.dataFiles.refusalShown = false;
    if (rec.saveData == 0) {
        for (int n = 1; n <= config::kSensors; ++n)
            rec.recordFileNameSens[n] = QStringLiteral("Data saving is disabled");
        return 1;
    }

    const SensorFlags enabled = EnabledSensors(st);
    SensorTexts names;
    for (int n = 1; n <= config::kSensors; ++n)
        if (enabled[n])
            names[n] = SensorPageName(st, n);
    // The checks run before the file dialog, so the operator is not asked for a name that would
    // then be refused.
    if (const QString refusal = CheckNames(st, enabled, names); !refusal.isEmpty()) {
        Refuse(st, refusal);
        return 0;
    }

    if (out.filenameManually == 1) {
        if (StartStopped(st))
            return 0;
        core::FileSelectRequest request;
        request.startDirectory = st.proj_dir;
        request.title = QStringLiteral("OUTPUT FILE NAME");
        // The operator may type a new name or pick a file; the only question about existing files
        // is ours, about the sensors' files.
        request.newName = true;
        QString chosen;
        // Cancel (a result of 0 or less) or an empty choice returns 0 without setting
        // refusalShown, so the caller explains it.
        if (st.popups.FileSelectPopup(request, chosen) <= 0 || chosen.isEmpty())
            return 0;
        st.file_name = ManualBasePath(chosen);
    } else {
        st.file_name = AutomaticBasePath(out.outputDirectory, out.enableProductParameter, rec.prodParaBuf);
    }

    SensorTexts paths;
    for (int n = 1; n <= config::kSensors; ++n)
        if (enabled[n])
            paths[n] = SensorFilePath(st.file_name, names[n], out.fileExtension);
    // Checks the formed paths of the enabled sensors together. A refusal here is shown the same
    // way as a name refusal.
    if (const QString refusal = CheckDataFilePaths(paths, enabled); !refusal.isEmpty()) {
        Refuse(st, refusal);
        return 0;
    }

    QString question = QStringLiteral("Attention! The following file(s) already exist(s):\r\n");
    bool exists = false;
    // Names and paths are stored only for enabled sensors; disabled sensors keep whatever they
    // held before.
    for (int n = 1; n <= config::kSensors; ++n) {
        if (!enabled[n])
            continue;
        rec.sensorName[n] = names[n];
        rec.recordFileNameSens[n] = paths[n];
        if (QFileInfo::exists(paths[n])) {
            question += paths[n] + QStringLiteral("\r\n");
            exists = true;
        }
    }
    if (!exists)
        return 1;
    if (StartStopped(st))
        return 0;
    question += QStringLiteral("\r\nDo you want to delete the existing file(s) and run the data recording?");
    // The files are not deleted here. A Yes only lets WriteFileHeaders recreate each file.
    return st.popups.ConfirmPopup(kAttention, question) != 0 ? 1 : 0;
}

int WriteFileHeaders(app::Station& st)
{
    if (st.rec.saveData == 0)
        return 1;
    // A directory such as "D:" from another platform's configuration would put the files wherever
    // the program was started.
    if (st.config.output.filenameManually != 1 && !QDir::isAbsolutePath(st.config.output.outputDirectory))
        return 0;
    IgnoreFileSizeLimitSignal();
    for (int n = 1; n <= config::kSensors; ++n) {
        if (st.links.sensor[n].enableSensor == 0)
            continue;
        // Stops at the first relative path or failed header. Files created before that point stay
        // as written.
        if (!QDir::isAbsolutePath(st.rec.recordFileNameSens[n]) || !WriteHeader(st, n))
            return 0;
    }
    return 1;
}

bool WriteHeader(app::Station& st, int n)
{
    DataFileSink& sink = st.dataFiles[n];
    // A freshly created file ends any failure state left from earlier lines, restoring the status
    // line.
    if (sink.linesNotWritten != 0)
        EndWriteFailure(st, n);
    sink.path = st.rec.recordFileNameSens[n];
    sink.encodedPath = QFile::encodeName(sink.path);
    const QByteArray header =
        HeaderText(st.rec.sensorName[n], st.config.parameters, st.rec.prodParaBuf, st.rec.saveDataChannel);
    // Passes true where WriteDataToFile passes false. Succeeds only when WriteFileBytes reports
    // Ok.
    return WriteFileBytes(sink.encodedPath, header.constData(), header.size(), true) == FileWrite::Ok;
}

void WriteDataToFile(app::Station& st, int n)
{
    // Only saveData 1 writes lines.
    if (st.rec.saveData != 1)
        return;
    DataFileSink& sink = st.dataFiles[n];
    const QString& path = st.rec.recordFileNameSens[n];
    // The path is re-encoded only when it changed, so each line reuses the cached encoding.
    if (sink.path != path) {
        sink.path = path;
        sink.encodedPath = QFile::encodeName(path);
    }
    char line[kLineCapacity];
    // A negative size means the line could not be formatted, and it is counted like a failed
    // write.
    const int size = FormatDataLine(line, st.now(), st.proto.reading, st.rec.saveDataChannel);
    const bool written = size >= 0 && WriteFileBytes(sink.encodedPath, line, size, false) == FileWrite::Ok;
    if (!written)
        CountLineNotWritten(st, n);
    else if (sink.linesNotWritten != 0)
        EndWriteFailure(st, n);
}

} // namespace recording
