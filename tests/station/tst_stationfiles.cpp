// The data files of a recording on a real file system: paths and the overwrite question at Start,
// the headers, the lines, and what happens when a line cannot be written. The output files work
// over the eight sensor channels, as the recorder's start does.
#include "core/ConfigModel.h"
#include "core/Popups.h"
#include "io/SerialPortMap.h"
#include "station/OutputFiles.h"
#include "station/ProductParameters.h"
#include "station/SensorChannel.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <array>

using station::OutputFiles;
using station::SensorChannel;

namespace {

// Suffix that closes most refusal messages below; the message for a parameter value with a sign is
// expected without it.
const QString kNotDone = "\nRecording will not be done.";
// The refusal text for a forbidden character; the "control character in a name" row expects this
// same text for a tab, so control characters get this message too.
const QString kSigns = "Don't use the signs / \\ : . * ? \" < > |";

// Gives "<unreadable>" rather than an empty array when the file cannot be opened, so a missing
// file or a folder in its place never compares equal to an empty or expected file.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// True only when the file opened and every byte was written; Truncate makes shorter content fully
// replace what was there.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Eight channels ready to record into the temporary folder "out" with automatic names.
struct Recording {
    // Declared first because members initialize in declaration order and ports and files take
    // dir.path() in their initializers.
    QTemporaryDir dir;
    config::ConfigModel settings;
    core::ScriptedPopups popups;
    io::SerialPortMap ports{dir.path()};
    // Raw pointers in the fixed-size array of eight that OutputFiles takes; filled by Start from
    // owned.
    std::array<SensorChannel*, 8> channels{};
    // Owns the channels; each sits behind a unique_ptr, so the pointers in channels stay valid
    // while the vector grows.
    std::vector<std::unique_ptr<SensorChannel>> owned;
    // Built after settings and popups, which it takes; moving it above them would hand it
    // unconstructed members.
    station::ProductParameters parameters{settings.parameters, popups};
    OutputFiles files{settings, popups, dir.path()};
    QString out;

    // Settings are copied into files by TakeSaveFlags and into channels by TakeRunSettings, so a
    // later change to settings has no effect until it is taken again, as Sensor and savingDisabled
    // do. False when the temporary folder is invalid or "out" cannot be made.
    bool Start()
    {
        for (int i = 0; i < 8; ++i) {
            owned.push_back(std::make_unique<SensorChannel>(i, settings.sensors[size_t(i)], ports));
            channels[size_t(i)] = owned.back().get();
        }
        out = dir.filePath("out");
        auto& o = settings.output;
        o.saveData = 1;
        o.outputDirectory = out;
        o.fileExtension = "dat";
        o.filenameManually = 0;
        o.filenameAutomatically = 1;
        // No parameter selected, so an automatic name is "_" plus the sensor name, e.g. "_S1.dat".
        o.enableProductParameter = {};
        files.TakeSaveFlags();
        TakeRunSettings();
        return dir.isValid() && QDir().mkpath(out);
    }
    // As the start takes them.
    void TakeRunSettings()
    {
        for (SensorChannel* c : channels)
            c->TakeRunSettings();
    }
    // One-based like the sensor numbers in the messages: Channel(1) is channels[0]; n outside 1..8
    // indexes past the array.
    SensorChannel& Channel(int n) { return *channels[size_t(n - 1)]; }
    // Enables and names the sensor, then retakes run settings for this channel only so the change
    // is seen by the next InitOutputPath.
    void Sensor(int n, const QString& name)
    {
        settings.sensors[size_t(n - 1)].enableSensor = 1;
        settings.sensors[size_t(n - 1)].sensorName = name;
        Channel(n).TakeRunSettings();
    }
    // Chooses the value columns: in wholeFilesByteForByte the flags {1,0,0,0,0,1,0,0,1} give
    // CH_REF, GF and TEMP, and {1} gives only CH_REF; without a call the header has no value
    // column ("Date\tTime\t").
    void SetChannels(const recording::ChannelFlags& flags) { files.setSaving(true, flags); }
    // An empty function means the start was not stopped; tests pass one returning true to act as
    // Stop pressed.
    bool InitOutputPath(std::function<bool()> stopped = {})
    {
        return files.InitOutputPath(channels, parameters, stopped);
    }
    bool WriteFileHeaders() { return files.WriteFileHeaders(channels, parameters); }
    // Plain '/' join, used both for expected paths and for placing files or obstacles in "out".
    QString InOut(const QString& file) const { return out + '/' + file; }
};

} // namespace

class TestStationFiles : public QObject {
    Q_OBJECT
private slots:
    void savingDisabled();
    void automaticPaths();
    void manualPath();
    void manualPathCancelled();
    void existingFiles_data();
    void existingFiles();
    void refusedStarts_data();
    void refusedStarts();
    void stoppedStartAsksNothing();
    void relativeOutputDirectoryRefused();
    void headerFailures_data();
    void headerFailures();
    void wholeFilesByteForByte();
    void lineSkippedAndStatusShown_data();
    void lineSkippedAndStatusShown();
    void statusWrittenByOthersIsKept();
};

void TestStationFiles::savingDisabled()
{
    Recording r;
    QVERIFY(r.Start());
    // saveData 0 only counts after TakeSaveFlags; the bad names and the manual naming below would
    // otherwise be refused or open a dialog.
    r.settings.output.saveData = 0;
    r.files.TakeSaveFlags();
    r.Sensor(1, "bad/name");
    r.Sensor(2, "bad/name");
    r.settings.output.filenameManually = 1;
    QVERIFY(r.InitOutputPath());
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(r.Channel(n).dataFile().path, QString("Data saving is disabled"));
    QVERIFY(r.WriteFileHeaders());
    // A default reading on a channel whose saving is off must not create a file, which the empty
    // "out" below checks.
    r.files.WriteDataToFile(r.Channel(1), {}, QDateTime::currentDateTime());
    QVERIFY(r.popups.shown().isEmpty());
    QVERIFY(QDir(r.out).isEmpty());
}

void TestStationFiles::automaticPaths()
{
    Recording r;
    QVERIFY(r.Start());
    // Only parameters 1 to 3 are selected; their non-empty values are joined with '_' before the
    // sensor name: "A12", "X", "SENSOR 1" give "A12_X_SENSOR 1.dat".
    r.settings.output.enableProductParameter = {1, 1, 1};
    r.parameters.setValue(1, "A12");
    r.parameters.setValue(2, ""); // selected but empty: left out
    r.parameters.setValue(3, "X");
    r.parameters.setValue(4, "unselected");
    r.Sensor(1, "SENSOR 1");
    r.Sensor(3, "Ünï 3");
    // Sensor 2 is not enabled, so its path must come through untouched.
    r.Channel(2).dataFile().path = "previous path";
    QVERIFY(r.InitOutputPath());
    QCOMPARE(r.Channel(1).dataFile().path, r.InOut("A12_X_SENSOR 1.dat"));
    // Non-ASCII letters are not among the refused signs and stay in the path and sensor name.
    QCOMPARE(r.Channel(3).dataFile().path, r.InOut("A12_X_Ünï 3.dat"));
    QCOMPARE(r.Channel(2).dataFile().path, QString("previous path"));
    QCOMPARE(r.Channel(3).dataFile().sensorName, QString("Ünï 3"));
    QVERIFY(r.popups.shown().isEmpty());

    // No parameter in the name; a directory ending with its separator gets no second one.
    r.settings.output.enableProductParameter = {};
    // Expected path "_SENSOR 1.dat" directly under "out", not "out//".
    r.settings.output.outputDirectory = r.out + '/';
    QVERIFY(r.InitOutputPath());
    QCOMPARE(r.Channel(1).dataFile().path, r.InOut("_SENSOR 1.dat"));
}

void TestStationFiles::manualPath()
{
    Recording r;
    QVERIFY(r.Start());
    r.settings.output.filenameManually = 1;
    r.settings.output.fileExtension = "txt";
    r.Sensor(2, "SENSOR 2");
    // The chosen file's name loses its suffix and gets "_" plus the sensor name and the configured
    // extension: "run.csv" becomes "run_SENSOR 2.txt"; the dot in the folder "j.doe" is kept.
    r.popups.AnswerFile(r.out + "/j.doe/run.csv");
    QVERIFY(r.InitOutputPath());
    QCOMPARE(r.popups.shown().size(), 1);
    QCOMPARE(r.popups.shown()[0].kind, QString("file"));
    QCOMPARE(r.popups.shown()[0].title, QString("OUTPUT FILE NAME"));
    QCOMPARE(r.popups.shown()[0].text, r.dir.path()); // the dialog opens in the program's folder
    QCOMPARE(r.Channel(2).dataFile().path, r.out + "/j.doe/run_SENSOR 2.txt");
}

void TestStationFiles::manualPathCancelled()
{
    Recording r;
    QVERIFY(r.Start());
    r.settings.output.filenameManually = 1;
    r.Sensor(1, "SENSOR 1");
    r.Channel(1).dataFile().path = "previous path";
    r.popups.CancelNext("file");
    // Cancel fails the start without changing paths, and refusalShown stays false since no refusal
    // message was shown.
    QVERIFY(!r.InitOutputPath());
    QCOMPARE(r.Channel(1).dataFile().path, QString("previous path"));
    QVERIFY(!r.files.refusalShown());
}

void TestStationFiles::existingFiles_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestStationFiles::existingFiles()
{
    QFETCH(bool, yes);
    Recording r;
    QVERIFY(r.Start());
    r.Sensor(1, "S1");
    r.Sensor(2, "S2");
    r.Sensor(4, "S4");
    // Only recording sensors with an existing file are listed, in channel order: _S3.dat exists
    // but sensor 3 is not enabled, and sensor 2 has no file yet.
    QVERIFY(WriteFile(r.InOut("_S1.dat"), "old one"));
    QVERIFY(WriteFile(r.InOut("_S4.dat"), "old four"));
    QVERIFY(WriteFile(r.InOut("_S3.dat"), "sensor 3 does not record"));
    r.popups.AnswerConfirm(yes);
    // The single confirm's answer becomes the result of InitOutputPath.
    QCOMPARE(r.InitOutputPath(), yes);
    QVERIFY(!r.files.refusalShown());
    QCOMPARE(r.popups.shown().size(), 1);
    QCOMPARE(r.popups.shown()[0].kind, QString("confirm"));
    QCOMPARE(r.popups.shown()[0].title, QString("ATTENTION!"));
    QCOMPARE(r.popups.shown()[0].text,
             "Attention! The following file(s) already exist(s):\r\n" + r.InOut("_S1.dat") + "\r\n" +
                 r.InOut("_S4.dat") +
                 "\r\n\r\nDo you want to delete the existing file(s) and run the data "
                 "recording?");
    // The paths are formed either way; with Yes the files start afresh.
    QCOMPARE(r.Channel(4).dataFile().path, r.InOut("_S4.dat"));
    // Writing the headers starts the file afresh: it begins with the header, not "old four".
    if (yes) {
        QVERIFY(r.WriteFileHeaders());
        QVERIFY(
            ReadAll(r.InOut("_S4.dat")).startsWith("\t\tData Monitoring Results \r\n\r\nSensor:\tS4\r\n"));
    }
}

void TestStationFiles::refusedStarts_data()
{
    // "-" leaves the sensor named but not recording, so only enabled sensors can cause the
    // refusal.
    QTest::addColumn<QStringList>("sensors"); // names of sensors 1.. ("-": not recording)
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("directory"); // relative to "out"
    QTest::addColumn<int>("nameParameter"); // parameter in the name holding "a/b" (0: none)
    QTest::addColumn<QString>("message");   // with OUT for the output folder

    // Sensor 4's "a?b" is also bad, yet only Sensor 3 is named: the first bad name in channel
    // order is reported.
    QTest::newRow("sign in a name") << QStringList{"ok", "-", "x*y", "a?b"} << "dat"
                                    << "" << 0 << kSigns + " in the name of Sensor 3." + kNotDone;
    QTest::newRow("control character in a name")
        << QStringList{QString("tab") + QChar(9)} << "dat"
        << "" << 0 << kSigns + " in the name of Sensor 1." + kNotDone;
    // The sensor name is bad as well, but the extension message is expected, so the extension is
    // checked before the names.
    QTest::newRow("sign in the extension") << QStringList{"x*y"} << "d.t"
                                           << "" << 0 << kSigns + " in the file extension." + kNotDone;
    // Sensors 2 and 4 both form "_B.dat"; sensor 3 is named "-" but not recording and is left out.
    QTest::newRow("two sensors, one file")
        << QStringList{"A", "B", "-", "B"} << "dat"
        << "" << 0 << "Sensors 2 and 4 would write into the same file:\nOUT/_B.dat" + kNotDone;
    // A 250-character folder under "out" makes the path too long; sensor 1 does not record, so
    // only sensor 2's file is named.
    const QString deep = QString(250, 'd');
    QTest::newRow("path too long") << QStringList{"-", "B"} << "dat" << deep << 0
                                   << "The data file name is too long:\nOUT/" + deep + "/_B.dat" + kNotDone;
    QTest::newRow("parameter value with a sign") << QStringList{"A"} << "dat"
                                                 << "" << 2 << kSigns + " for Parameter 2";
}

void TestStationFiles::refusedStarts()
{
    QFETCH(QStringList, sensors);
    QFETCH(QString, extension);
    QFETCH(QString, directory);
    QFETCH(int, nameParameter);
    QFETCH(QString, message);

    Recording r;
    QVERIFY(r.Start());
    for (int i = 0; i < sensors.size(); ++i) {
        // Run settings are taken even for sensors that do not record.
        r.settings.sensors[size_t(i)].sensorName = sensors[i]; // named like this even if not recording
        r.Channel(i + 1).TakeRunSettings();
        if (sensors[i] != "-")
            r.Sensor(i + 1, sensors[i]);
    }
    r.settings.output.fileExtension = extension;
    if (!directory.isEmpty())
        r.settings.output.outputDirectory = r.InOut(directory);
    if (nameParameter) {
        r.settings.output.enableProductParameter[size_t(nameParameter - 1)] = 1;
        r.parameters.setValue(nameParameter, "a/b");
    }
    // Any path change on a refused start, even for a valid name like "ok", would show in the check
    // below.
    for (int n = 1; n <= 8; ++n)
        r.Channel(n).dataFile().path = "previous";

    QVERIFY(!r.InitOutputPath());
    // Puts the real output folder where the message holds OUT.
    message.replace("OUT", r.out);
    // Each entry of messages() holds the title and the text joined by '|'.
    QCOMPARE(r.popups.messages(), QStringList{"ATTENTION!|" + message});
    QCOMPARE(r.popups.shown().size(), 1); // no question, no dialog
    QVERIFY(r.files.refusalShown());      // the recorder adds no message of its own
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(r.Channel(n).dataFile().path, QString("previous"));

    // With manual names the names are refused before the file dialog is shown.
    if (nameParameter == 0 && directory.isEmpty() && !message.startsWith("Sensors")) {
        r.popups.clear();
        r.settings.output.filenameManually = 1;
        r.popups.AnswerFile(r.InOut("run.txt"));
        QVERIFY(!r.InitOutputPath());
        QCOMPARE(r.popups.shown().size(), 1);
        QCOMPARE(r.popups.shown()[0].kind, QString("message"));
    }
}

// Stop pressed (or the main window closed) while the start runs: no question, no dialog.
void TestStationFiles::stoppedStartAsksNothing()
{
    Recording r;
    QVERIFY(r.Start());
    r.Sensor(1, "S1");
    QVERIFY(WriteFile(r.InOut("_S1.dat"), "old"));
    // Every call below sees the start as stopped: no overwrite question for _S1.dat, no file
    // dialog, and the bad name "x*y" gives no refusal message.
    const auto stopped = [] { return true; };
    QVERIFY(!r.InitOutputPath(stopped));
    r.settings.output.filenameManually = 1;
    QVERIFY(!r.InitOutputPath(stopped));
    // A refusal is not shown either.
    r.Sensor(2, "x*y");
    QVERIFY(!r.InitOutputPath(stopped));
    QVERIFY(!r.files.refusalShown());
    QVERIFY(r.popups.shown().isEmpty());
    QCOMPARE(ReadAll(r.InOut("_S1.dat")), QByteArray("old"));
}

// A directory taken from a Windows configuration ("D:") would be relative to wherever the program
// was started: the start fails instead of writing there.
void TestStationFiles::relativeOutputDirectoryRefused()
{
    Recording r;
    QVERIFY(r.Start());
    const QString cwd = QDir::currentPath();
    // A real folder named "D:" inside "out", with the working directory set to "out", so a write
    // relative to it would land there and show up in the emptiness check.
    QVERIFY(QDir(r.out).mkdir("D:"));
    QVERIFY(QDir::setCurrent(r.out));
    r.settings.output.outputDirectory = "D:";
    r.Sensor(1, "SENSOR 1");
    // Both results are taken before the working directory is restored, so a failing QVERIFY cannot
    // leave the process in "out".
    const bool named = r.InitOutputPath();
    const bool created = r.WriteFileHeaders();
    QVERIFY(QDir::setCurrent(cwd));
    QVERIFY(named);
    // The path is formed as given, yet writing the headers fails and "D:" stays empty.
    QCOMPARE(r.Channel(1).dataFile().path, QString("D:/_SENSOR 1.dat"));
    QVERIFY(!created);
    QVERIFY(QDir(r.InOut("D:")).isEmpty());
}

void TestStationFiles::headerFailures_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("folder in the way") << "folder";
    QTest::newRow("device full") << "full";
}

// Sensor 2's file cannot be created or written: sensor 1's file stays with its header, sensor 3's
// is not created, and the start fails.
void TestStationFiles::headerFailures()
{
    QFETCH(QString, obstacle);
    Recording r;
    QVERIFY(r.Start());
    r.Sensor(1, "S1");
    r.Sensor(2, "S2");
    r.Sensor(3, "S3");
    QVERIFY(r.InitOutputPath());
    // A folder named like the data file makes opening it fail; a link to /dev/full lets it open
    // but every write fails for lack of space.
    if (obstacle == "folder")
        QVERIFY(QDir(r.out).mkdir("_S2.dat"));
    else
        QVERIFY(QFile::link("/dev/full", r.InOut("_S2.dat")));
    QVERIFY(!r.WriteFileHeaders());
    // Sensor 1's file was written before sensor 2's failed; its header ends with no value columns
    // because SetChannels was not called.
    QVERIFY(ReadAll(r.InOut("_S1.dat")).endsWith("Date\tTime\t\r\n"));
    // Headers go in channel order and stop at the first failure, so sensor 3's file is never
    // created.
    QVERIFY(!QFile::exists(r.InOut("_S3.dat")));
}

void TestStationFiles::wholeFilesByteForByte()
{
    Recording r;
    QVERIFY(r.Start());
    // Parameter 6 is shown with its value as "Batch = 7", parameter 1 as "A12".
    r.settings.parameters[0] = {1, "A12"};
    r.settings.parameters[5] = {1, "Batch"};
    r.parameters.setValue(1, "A12");
    r.parameters.setValue(6, "7");
    r.SetChannels({1, 0, 0, 0, 0, 1, 0, 0, 1});
    r.Sensor(1, "SENSOR 1");
    r.Sensor(2, "SENSOR 2");
    QVERIFY(r.InitOutputPath());
    QVERIFY(r.WriteFileHeaders());

    comm::SensorReading reading;
    reading.dataChRef = 1234;
    reading.dataGfDouble = 123.4;
    reading.dataTemp = 301;
    // The date is month-day-year, 5 December 2026 giving "12-05-2026"; GF comes from dataGfDouble
    // with six decimals, 123.4 giving "123.400000".
    r.files.WriteDataToFile(r.Channel(1), reading, QDateTime(QDate(2026, 12, 5), QTime(11, 48, 50)));
    const QDateTime midnight(QDate(2026, 12, 6), QTime(0, 0, 1));
    reading.dataChRef = 7;
    reading.dataGfDouble = 0.1;
    reading.dataTemp = 0;
    r.files.WriteDataToFile(r.Channel(1), reading, midnight);
    r.files.WriteDataToFile(r.Channel(2), reading, midnight);

    // '%' stands for the sensor number and is replaced per file below.
    const QByteArray header = "\t\tData Monitoring Results \r\n"
                              "\r\n"
                              "Sensor:\tSENSOR %\r\n"
                              "Parameter 1:\tA12\r\n"
                              "Parameter 6:\tBatch = 7\r\n"
                              "\r\n"
                              "Date\tTime\tCH_REF\tGF\tTEMP\t\r\n";
    QCOMPARE(ReadAll(r.InOut("_SENSOR 1.dat")), QByteArray(header).replace('%', '1') +
                                                    "12-05-2026\t11:48:50\t1234\t123.400000\t301\r\n"
                                                    "12-06-2026\t00:00:01\t7\t0.100000\t0\r\n");
    QCOMPARE(ReadAll(r.InOut("_SENSOR 2.dat")),
             QByteArray(header).replace('%', '2') + "12-06-2026\t00:00:01\t7\t0.100000\t0\r\n");
    QVERIFY(r.popups.shown().isEmpty());
}

void TestStationFiles::lineSkippedAndStatusShown_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("file cannot be opened") << "folder";
    QTest::newRow("write error") << "full";
}

void TestStationFiles::lineSkippedAndStatusShown()
{
    QFETCH(QString, obstacle);
    Recording r;
    QVERIFY(r.Start());
    r.SetChannels({1});
    r.Sensor(1, "S1");
    r.Sensor(2, "S2");
    QVERIFY(r.InitOutputPath());
    QVERIFY(r.WriteFileHeaders());
    const QString path = r.InOut("_S1.dat");
    SensorChannel& one = r.Channel(1);
    one.setStatus("Sensor is connected.");
    one.setStatusToolTip("link tip");
    QSignalSpy statuses(&one, &SensorChannel::statusChanged);
    QSignalSpy tips(&one, &SensorChannel::statusToolTipChanged);
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5));

    // The file is removed after its header was written, so the line written once the obstacle is
    // gone is all it holds.
    QVERIFY(QFile::remove(path));
    if (obstacle == "folder")
        QVERIFY(QDir(r.out).mkdir("_S1.dat"));
    else
        QVERIFY(QFile::link("/dev/full", path));
    comm::SensorReading reading;
    reading.dataChRef = 1;
    r.files.WriteDataToFile(one, reading, when);
    // The failure replaces the status line and the tooltip counts the lines lost so far.
    QCOMPARE(one.status(), QString("Data file write failed."));
    QCOMPARE(one.statusToolTip(), QString("1 data line(s) not written."));
    reading.dataChRef = 2;
    r.files.WriteDataToFile(one, reading, when);
    // Sensor 2's file has no obstacle; its line is written and its status stays empty.
    r.files.WriteDataToFile(r.Channel(2), reading, when); // the other sensor's file is not concerned
    QCOMPARE(one.statusToolTip(), QString("2 data line(s) not written."));
    QCOMPARE(r.Channel(2).status(), QString());

    QVERIFY(obstacle == "folder" ? QDir(r.out).rmdir("_S1.dat") : QFile::remove(path));
    reading.dataChRef = 3;
    r.files.WriteDataToFile(one, reading, when);
    // The file is created anew holding only this line; no header is written again.
    QCOMPARE(ReadAll(path), QByteArray("01-02-2026\t03:04:05\t3\t\r\n"));
    // After a written line the status and tooltip go back to what they held before the failure.
    QCOMPARE(one.status(), QString("Sensor is connected."));
    QCOMPARE(one.statusToolTip(), QString("link tip"));
    QVERIFY(ReadAll(r.InOut("_S2.dat")).endsWith("Date\tTime\tCH_REF\t\r\n01-02-2026\t03:04:05\t2\t\r\n"));
    QVERIFY(r.popups.shown().isEmpty()); // the recording goes on without a modal box
    // What the status line was told, in order.
    QCOMPARE(statuses.size(), 2);
    QCOMPARE(statuses.at(0).at(0).toString(), QString("Data file write failed."));
    QCOMPARE(statuses.at(1).at(0).toString(), QString("Sensor is connected."));
    QCOMPARE(tips.size(), 3);
    QCOMPARE(tips.at(2).at(0).toString(), QString("link tip"));
}

// A link message written to the status line while lines were failing is not replaced later.
void TestStationFiles::statusWrittenByOthersIsKept()
{
    Recording r;
    QVERIFY(r.Start());
    r.Sensor(1, "S1");
    QVERIFY(r.InitOutputPath());
    QVERIFY(r.WriteFileHeaders());
    SensorChannel& one = r.Channel(1);
    one.setStatus("before");
    QVERIFY(QFile::remove(r.InOut("_S1.dat")));
    QVERIFY(QDir(r.out).mkdir("_S1.dat"));
    r.files.WriteDataToFile(one, {}, QDateTime::currentDateTime());
    QCOMPARE(one.status(), QString("Data file write failed."));
    // Set while lines were failing; the written line that follows must leave it, not restore
    // "before".
    one.setStatus("Sensor is Disconnected.");
    QVERIFY(QDir(r.out).rmdir("_S1.dat"));
    r.files.WriteDataToFile(one, {}, QDateTime::currentDateTime());
    QCOMPARE(one.status(), QString("Sensor is Disconnected."));
}

// Runs under a QCoreApplication; no widget is needed, as the popups are scripted.
QTEST_GUILESS_MAIN(TestStationFiles)
#include "tst_stationfiles.moc"
