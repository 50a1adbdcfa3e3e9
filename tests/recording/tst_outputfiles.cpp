// The data files of a recording on a real file system: paths and the overwrite question at Start,
// the headers, the lines, and what happens when a line cannot be written.
#include "app/ControlNames.h"
#include "app/Station.h"
#include "platform/Panels.h"
#include "recording/OutputFiles.h"
#include "support/DialogDriver.h"
#include "support/StationFixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

namespace {

// Every refusal message below ends with kNotDone, except the refusal for a parameter value. kSigns
// is the common opening of the refusals for forbidden signs in a name, the extension or a
// parameter value.
const QString kNotDone = "\nRecording will not be done.";
const QString kSigns = "Don't use the signs / \\ : . * ? \" < > |";

// Returns a marker instead of empty bytes when the path cannot be opened, for example when it is a
// folder. A missing or blocked file therefore never matches expected content.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Succeeds only if the open worked and every byte was written. Truncate replaces any earlier
// content, which lets a test plant a known "old" file before a start.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A station ready to record into its own temporary folder "out" with automatic names.
struct Recording {
    StationFixture f;
    QString out;

    // Fails at once if the fixture does not start. Otherwise it sets extension "dat", selects no
    // product parameter for the name, turns saving on and disables all eight sensors, so each test
    // records only with the sensors it enables through Sensor. Returns whether the folder was
    // created.
    bool Start()
    {
        if (!f.Start())
            return false;
        out = f.Path("out");
        auto& o = st().config.output;
        o.outputDirectory = out;
        o.fileExtension = "dat";
        o.filenameManually = 0;
        o.filenameAutomatically = 1;
        o.enableProductParameter = {};
        st().rec.saveData = 1;
        // Sensors are numbered 1 to 8 here, so the arrays are indexed from 1.
        for (int n = 1; n <= 8; ++n)
            st().links.sensor[n].enableSensor = 0;
        return QDir().mkpath(out);
    }
    app::Station& st() { return f.st(); }
    // Finds the line edit on sensor n's page whose object name is built from base and n. It is
    // used for the name field and the status field.
    QLineEdit* Field(const char* base, int n)
    {
        return platform::Ctrl<QLineEdit>(st().SensorPage(n), names::N(base, n));
    }
    // Enables the sensor, then writes the name into its field; InitOutputPath reads the name from
    // that field and copies it into rec.sensorName.
    void Sensor(int n, const QString& name)
    {
        st().links.sensor[n].enableSensor = 1;
        Field(names::nameSens, n)->setText(name);
    }
    // Builds the expected path the way InitOutputPath joins a directory without a trailing
    // separator and a file name: one '/'.
    QString InOut(const QString& file) const { return out + '/' + file; }
};

} // namespace

class TestOutputFiles : public QObject {
    Q_OBJECT
private slots:
    void savingDisabled();
    void automaticPaths();
    void manualPath();
    void manualPathCancelled();
    void manualPickOfAnExistingFile();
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

// With saveData off, nothing is checked, asked or written. Forbidden names on two sensors and
// manual naming still give 1, every sensor's path becomes a fixed notice text, headers report
// success and a data line creates no file.
void TestOutputFiles::savingDisabled()
{
    Recording r;
    QVERIFY(r.Start());
    // Set after Start, because Start turns saving on.
    r.st().rec.saveData = 0;
    r.Sensor(1, "bad/name");
    r.Sensor(2, "bad/name");
    r.st().config.output.filenameManually = 1;
    QCOMPARE(recording::InitOutputPath(r.st()), 1);
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(r.st().rec.recordFileNameSens[n], QString("Data saving is disabled"));
    QCOMPARE(recording::WriteFileHeaders(r.st()), 1);
    recording::WriteDataToFile(r.st(), 1);
    QVERIFY(r.f.popups.shown().isEmpty());
    QVERIFY(QDir(r.out).isEmpty());
}

// The automatic base is the directory, then each selected, non-empty parameter value followed by
// "_". Each enabled sensor's path is base + name + "." + extension: parameters 1 and 3 give
// "A12_X_" and "A12_X_SENSOR 1.dat". Sensor 2 is not enabled, so its stored path is left as it
// was.
void TestOutputFiles::automaticPaths()
{
    Recording r;
    QVERIFY(r.Start());
    app::Station& st = r.st();
    // Flag i of enableProductParameter selects prodParaBuf[i + 1], so {1, 1, 1} covers parameters
    // 1 to 3 and the value in slot 4 is never read.
    st.config.output.enableProductParameter = {1, 1, 1};
    st.rec.prodParaBuf[1] = "A12";
    st.rec.prodParaBuf[2] = ""; // selected but empty: left out
    st.rec.prodParaBuf[3] = "X";
    st.rec.prodParaBuf[4] = "unselected";
    r.Sensor(1, "SENSOR 1");
    // Non-ASCII letters pass the name check and go into the path unchanged.
    r.Sensor(3, "Ünï 3");
    st.rec.recordFileNameSens[2] = "previous path";
    QCOMPARE(recording::InitOutputPath(st), 1);
    QCOMPARE(st.file_name, r.out + "/A12_X_");
    QCOMPARE(st.rec.recordFileNameSens[1], r.InOut("A12_X_SENSOR 1.dat"));
    QCOMPARE(st.rec.recordFileNameSens[3], r.InOut("A12_X_Ünï 3.dat"));
    QCOMPARE(st.rec.recordFileNameSens[2], QString("previous path"));
    QCOMPARE(st.rec.sensorName[3], QString("Ünï 3"));
    QVERIFY(r.f.popups.shown().isEmpty());

    // No parameter in the name; a directory ending with its separator gets no second one.
    st.config.output.enableProductParameter = {};
    // Without parameters the base is the directory plus a single "_", so every file name starts
    // with "_".
    st.config.output.outputDirectory = r.out + '/';
    QCOMPARE(recording::InitOutputPath(st), 1);
    QCOMPARE(st.rec.recordFileNameSens[1], r.InOut("_SENSOR 1.dat"));
}

// The chosen path loses its extension at the first dot of the file name, not at a dot in a
// directory. It then gets "_", the sensor name and the configured extension, so "run.csv" becomes
// "run_SENSOR 2.txt". Only one popup, the file dialog, is shown, because no sensor file exists
// yet.
void TestOutputFiles::manualPath()
{
    Recording r;
    QVERIFY(r.Start());
    app::Station& st = r.st();
    st.config.output.filenameManually = 1;
    st.config.output.fileExtension = "txt";
    r.Sensor(2, "SENSOR 2");
    // Queues the path the next file dialog returns, so no real dialog opens.
    r.f.popups.AnswerFile(r.out + "/j.doe/run.csv");
    QCOMPARE(recording::InitOutputPath(st), 1);
    QCOMPARE(r.f.popups.shown().size(), 1);
    QCOMPARE(r.f.popups.shown()[0].kind, QString("file"));
    QCOMPARE(r.f.popups.shown()[0].title, QString("OUTPUT FILE NAME"));
    QCOMPARE(r.f.popups.shown()[0].text, st.proj_dir); // the dialog opens in the program's folder
    QCOMPARE(st.rec.recordFileNameSens[2], r.out + "/j.doe/run_SENSOR 2.txt");
}

// A cancelled file dialog makes the start fail with 0, leaves the stored path as it was, and does
// not count as a refusal message.
void TestOutputFiles::manualPathCancelled()
{
    Recording r;
    QVERIFY(r.Start());
    app::Station& st = r.st();
    st.config.output.filenameManually = 1;
    r.Sensor(1, "SENSOR 1");
    st.rec.recordFileNameSens[1] = "previous path";
    r.f.popups.CancelNext("file");
    QCOMPARE(recording::InitOutputPath(st), 0);
    QCOMPARE(st.rec.recordFileNameSens[1], QString("previous path"));
    QVERIFY(!recording::OutputPathRefusalShown(st));
}

// The real file dialog: picking a file that exists brings no question of the toolkit's own; the only
// question is the station's, about the sensors' files.
void TestOutputFiles::manualPickOfAnExistingFile()
{
    // realDialogs makes the station use the toolkit's own dialogs. DialogDriver answers them in
    // order: the first handler types the name into the file dialog, the second presses Yes in the
    // box. seen() records class, title and text of each dialog, which is why the file dialog's
    // entry ends with an empty text.
    Recording r;
    r.f.realDialogs = true;
    QVERIFY(r.Start());
    app::Station& st = r.st();
    st.config.output.filenameManually = 1;
    st.config.output.fileExtension = "txt";
    r.Sensor(2, "S2");
    // The picked file exists too but is not listed, and its content stays as it was; only the
    // sensor's file derived from it, run_S2.txt, is in the question.
    QVERIFY(WriteFile(r.InOut("run.txt"), "picked"));
    QVERIFY(WriteFile(r.InOut("run_S2.txt"), "last run"));

    DialogDriver driver;
    const QString picked = r.InOut("run.txt");
    driver.Then([picked](QWidget* dialog) { TypeFileName(dialog, picked); });
    driver.Then([](QWidget* box) { PressButton(box, QMessageBox::Yes); });
    // Blocks while the driver acts on both dialogs, so the result and the recorded dialogs are
    // checked only after it returns.
    const int result = recording::InitOutputPath(st);
    QCOMPARE(driver.seen().join("//"),
             "QFileDialog|OUTPUT FILE NAME|//QMessageBox|ATTENTION!|"
             "Attention! The following file(s) already exist(s):\r\n" +
                 r.InOut("run_S2.txt") +
                 "\r\n\r\nDo you want to delete the existing file(s) and run the data recording?");
    QCOMPARE(result, 1);
    QCOMPARE(st.rec.recordFileNameSens[2], r.InOut("run_S2.txt"));
    QCOMPARE(ReadAll(r.InOut("run.txt")), QByteArray("picked"));
}

void TestOutputFiles::existingFiles_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

// Only enabled sensors' existing files are listed, one per line in sensor order with CRLF. Sensor
// 2 has no file and sensor 3 does not record, so only _S1 and _S4 appear. No returns 0 without
// marking a refusal; Yes returns 1.
void TestOutputFiles::existingFiles()
{
    QFETCH(bool, yes);
    Recording r;
    QVERIFY(r.Start());
    app::Station& st = r.st();
    r.Sensor(1, "S1");
    r.Sensor(2, "S2");
    r.Sensor(4, "S4");
    QVERIFY(WriteFile(r.InOut("_S1.dat"), "old one"));
    QVERIFY(WriteFile(r.InOut("_S4.dat"), "old four"));
    QVERIFY(WriteFile(r.InOut("_S3.dat"), "sensor 3 does not record"));
    r.f.popups.AnswerConfirm(yes);
    QCOMPARE(recording::InitOutputPath(st), yes ? 1 : 0);
    QVERIFY(!recording::OutputPathRefusalShown(st));
    QCOMPARE(r.f.popups.shown().size(), 1);
    QCOMPARE(r.f.popups.shown()[0].kind, QString("confirm"));
    QCOMPARE(r.f.popups.shown()[0].title, QString("ATTENTION!"));
    QCOMPARE(r.f.popups.shown()[0].text,
             "Attention! The following file(s) already exist(s):\r\n" + r.InOut("_S1.dat") + "\r\n" +
                 r.InOut("_S4.dat") +
                 "\r\n\r\nDo you want to delete the existing file(s) and run the data "
                 "recording?");
    // The paths are formed either way; with Yes the files start afresh.
    QCOMPARE(st.rec.recordFileNameSens[4], r.InOut("_S4.dat"));
    if (yes) {
        // The header replaces the old content, so "old four" is gone and the file begins with the
        // header.
        QCOMPARE(recording::WriteFileHeaders(st), 1);
        QVERIFY(
            ReadAll(r.InOut("_S4.dat")).startsWith("\t\tData Monitoring Results \r\n\r\nSensor:\tS4\r\n"));
    }
}

void TestOutputFiles::refusedStarts_data()
{
    // Each row gives one cause; the test expects exactly one ATTENTION! message with that text and
    // no change to any stored path.
    QTest::addColumn<QStringList>("sensors"); // names of sensors 1.. ("-": not recording)
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("directory"); // relative to "out"
    QTest::addColumn<int>("nameParameter"); // parameter in the name holding "a/b" (0: none)
    QTest::addColumn<QString>("message");   // with OUT for the output folder

    // Sensors 3 and 4 are both bad, but only Sensor 3 is named: the check stops at the first fault
    // in sensor order. Sensor 2 is "-", so it stays disabled.
    QTest::newRow("sign in a name") << QStringList{"ok", "-", "x*y", "a?b"} << "dat"
                                    << "" << 0 << kSigns + " in the name of Sensor 3." + kNotDone;
    QTest::newRow("control character in a name")
        << QStringList{QString("tab") + QChar(9)} << "dat"
        << "" << 0 << kSigns + " in the name of Sensor 1." + kNotDone;
    QTest::newRow("sign in the extension") << QStringList{"x*y"} << "d.t"
                                           << "" << 0 << kSigns + " in the file extension." + kNotDone;
    QTest::newRow("two sensors, one file")
        << QStringList{"A", "B", "-", "B"} << "dat"
        << "" << 0 << "Sensors 2 and 4 would write into the same file:\nOUT/_B.dat" + kNotDone;
    // 250 characters plus the temporary folder and "/_B.dat" exceed the 259-byte limit tested in
    // tst_outputnaming.
    const QString deep = QString(250, 'd');
    QTest::newRow("path too long") << QStringList{"-", "B"} << "dat" << deep << 0
                                   << "The data file name is too long:\nOUT/" + deep + "/_B.dat" + kNotDone;
    // This refusal has no "Recording will not be done." suffix.
    QTest::newRow("parameter value with a sign") << QStringList{"A"} << "dat"
                                                 << "" << 2 << kSigns + " for Parameter 2";
}

void TestOutputFiles::refusedStarts()
{
    QFETCH(QStringList, sensors);
    QFETCH(QString, extension);
    QFETCH(QString, directory);
    QFETCH(int, nameParameter);
    QFETCH(QString, message);

    Recording r;
    QVERIFY(r.Start());
    app::Station& st = r.st();
    for (int i = 0; i < sensors.size(); ++i) {
        // The name is written even for "-" so that a disabled sensor's name is present but never
        // checked. In "path too long", sensor 1 is disabled and only sensor 2's path counts.
        r.Field(names::nameSens, i + 1)->setText(sensors[i]); // named like this even if not recording
        if (sensors[i] != "-")
            r.Sensor(i + 1, sensors[i]);
    }
    st.config.output.fileExtension = extension;
    if (!directory.isEmpty())
        st.config.output.outputDirectory = r.InOut(directory);
    if (nameParameter) {
        // The flag array is zero-based while prodParaBuf is one-based, so parameter 2 is flag 1
        // and buffer slot 2.
        st.config.output.enableProductParameter[nameParameter - 1] = 1;
        st.rec.prodParaBuf[nameParameter] = "a/b";
    }
    // Sentinel values: a refused start must store no path for any sensor.
    for (int n = 1; n <= 8; ++n)
        st.rec.recordFileNameSens[n] = "previous";

    QCOMPARE(recording::InitOutputPath(st), 0);
    // Replaces the OUT placeholder with the real temporary folder before comparing.
    message.replace("OUT", r.out);
    QCOMPARE(r.f.popups.messages(), QStringList{"ATTENTION!|" + message});
    QCOMPARE(r.f.popups.shown().size(), 1);         // no question, no dialog
    QVERIFY(recording::OutputPathRefusalShown(st)); // the Start command adds no message of its own
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(st.rec.recordFileNameSens[n], QString("previous"));

    // With manual names the names are refused before the file dialog is shown.
    if (nameParameter == 0 && directory.isEmpty() && !message.startsWith("Sensors")) {
        r.f.popups.clear();
        st.config.output.filenameManually = 1;
        r.f.popups.AnswerFile(r.InOut("run.txt"));
        QCOMPARE(recording::InitOutputPath(st), 0);
        QCOMPARE(r.f.popups.shown().size(), 1);
        QCOMPARE(r.f.popups.shown()[0].kind, QString("message"));
    }
}

// Stop pressed (or the main window closed) while the start runs: no question, no dialog.
void TestOutputFiles::stoppedStartAsksNothing()
{
    // startRunning true with recordPoll 0 makes both the automatic and the manual start return 0.
    // The planted file would otherwise raise the overwrite question, and its unchanged content
    // shows it was not truncated.
    Recording r;
    QVERIFY(r.Start());
    app::Station& st = r.st();
    r.Sensor(1, "S1");
    QVERIFY(WriteFile(r.InOut("_S1.dat"), "old"));
    st.rec.startRunning = true;
    st.rec.recordPoll = 0;
    QCOMPARE(recording::InitOutputPath(st), 0);
    st.config.output.filenameManually = 1;
    QCOMPARE(recording::InitOutputPath(st), 0);
    QVERIFY(r.f.popups.shown().isEmpty());
    QCOMPARE(ReadAll(r.InOut("_S1.dat")), QByteArray("old"));
}

// A directory taken from a Windows configuration ("D:") would be relative to wherever the program
// was started: the start fails instead of writing there.
void TestOutputFiles::relativeOutputDirectoryRefused()
{
    // A real folder named "D:" is made in out, and out becomes the current directory, so a
    // relative write would land inside it. Naming still succeeds and forms "D:/_SENSOR 1.dat", but
    // header creation returns 0 and the folder stays empty.
    Recording r;
    QVERIFY(r.Start());
    app::Station& st = r.st();
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir(r.out).mkdir("D:"));
    QVERIFY(QDir::setCurrent(r.out));
    st.config.output.outputDirectory = "D:";
    r.Sensor(1, "SENSOR 1");
    const int named = recording::InitOutputPath(st);
    const int created = recording::WriteFileHeaders(st);
    // Restored before any check, because a failing QCOMPARE returns from the test at once and
    // would leave the working directory changed for the tests after it.
    QVERIFY(QDir::setCurrent(cwd));
    QCOMPARE(named, 1);
    QCOMPARE(st.rec.recordFileNameSens[1], QString("D:/_SENSOR 1.dat"));
    QCOMPARE(created, 0);
    QVERIFY(QDir(r.InOut("D:")).isEmpty());
}

void TestOutputFiles::headerFailures_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("folder in the way") << "folder";
    QTest::newRow("device full") << "full";
}

// Sensor 2's file cannot be created or written: sensor 1's file stays with its header, sensor 3's
// is not created, and the start fails.
void TestOutputFiles::headerFailures()
{
    QFETCH(QString, obstacle);
    Recording r;
    QVERIFY(r.Start());
    app::Station& st = r.st();
    r.Sensor(1, "S1");
    r.Sensor(2, "S2");
    r.Sensor(3, "S3");
    // The obstacle is placed only after the paths are formed, so no existing file is there when
    // InitOutputPath runs.
    QCOMPARE(recording::InitOutputPath(st), 1);
    // A folder makes opening the file fail. A link to /dev/full opens but every write fails
    // because the device reports no space.
    if (obstacle == "folder")
        QVERIFY(QDir(r.out).mkdir("_S2.dat"));
    else
        QVERIFY(QFile::link("/dev/full", r.InOut("_S2.dat")));
    QCOMPARE(recording::WriteFileHeaders(st), 0);
    // Headers are written in sensor order and the run stops at the first failure: sensor 1's file
    // is complete, and it ends with only the Date and Time columns because no channel is selected.
    QVERIFY(ReadAll(r.InOut("_S1.dat")).endsWith("Date\tTime\t\r\n"));
    QVERIFY(!QFile::exists(r.InOut("_S3.dat")));
}

void TestOutputFiles::wholeFilesByteForByte()
{
    Recording r;
    QVERIFY(r.Start());
    app::Station& st = r.st();
    // parameters[i] is Parameter i + 1 in the header. Parameter 1's name equals its value and
    // shows once; parameter 6 shows as name = value.
    st.config.parameters[0] = {1, "A12"};
    st.config.parameters[5] = {1, "Batch"};
    st.rec.prodParaBuf[1] = "A12";
    st.rec.prodParaBuf[6] = "7";
    // Entries 0, 5 and 8 are set, giving the CH_REF, GF and TEMP columns, in that order, in both
    // the header and the lines.
    st.rec.saveDataChannel = {1, 0, 0, 0, 0, 1, 0, 0, 1};
    r.Sensor(1, "SENSOR 1");
    r.Sensor(2, "SENSOR 2");
    QCOMPARE(recording::InitOutputPath(st), 1);
    QCOMPARE(recording::WriteFileHeaders(st), 1);

    // The lambda captures clock by reference, so reassigning clock changes the time the next line
    // gets. Dates come out month-day-year, times in 24 hours.
    QDateTime clock(QDate(2026, 12, 5), QTime(11, 48, 50));
    st.now = [&clock] { return clock; };
    comm::SensorReading& reading = st.proto.reading;
    reading = {};
    reading.dataChRef = 1234;
    reading.dataGfDouble = 123.4;
    reading.dataTemp = 301;
    // GF is printed with six decimals, 123.4 as 123.400000 and 0.1 as 0.100000; integer channels
    // are printed plainly and each line ends with CRLF.
    recording::WriteDataToFile(st, 1);
    clock = QDateTime(QDate(2026, 12, 6), QTime(0, 0, 1));
    reading.dataChRef = 7;
    reading.dataGfDouble = 0.1;
    reading.dataTemp = 0;
    recording::WriteDataToFile(st, 1);
    // Sensor 2 gets only this line. The reading is shared, so its values repeat the second line
    // written for sensor 1.
    recording::WriteDataToFile(st, 2);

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
    QVERIFY(r.f.popups.shown().isEmpty());
}

void TestOutputFiles::lineSkippedAndStatusShown_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("file cannot be opened") << "folder";
    QTest::newRow("write error") << "full";
}

// A failed line leaves the file alone, sets the sensor's status text to the failure text and puts
// a count of lost lines in the tooltip. The next successful write restores the earlier text and
// tooltip. Neither a modal box nor the other sensor's status is involved.
void TestOutputFiles::lineSkippedAndStatusShown()
{
    QFETCH(QString, obstacle);
    Recording r;
    QVERIFY(r.Start());
    app::Station& st = r.st();
    // Only CH_REF is selected, so each line is date, time and that value.
    st.rec.saveDataChannel = {1};
    r.Sensor(1, "S1");
    r.Sensor(2, "S2");
    QCOMPARE(recording::InitOutputPath(st), 1);
    QCOMPARE(recording::WriteFileHeaders(st), 1);
    const QString path = r.InOut("_S1.dat");
    QLineEdit* status = r.Field(names::statusSens, 1);
    status->setText("Sensor is connected.");
    status->setToolTip("link tip");
    st.now = [] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); };

    // The file with the header is removed first, so the obstacle takes its place.
    QVERIFY(QFile::remove(path));
    if (obstacle == "folder")
        QVERIFY(QDir(r.out).mkdir("_S1.dat"));
    else
        QVERIFY(QFile::link("/dev/full", path));
    st.proto.reading.dataChRef = 1;
    recording::WriteDataToFile(st, 1);
    QCOMPARE(status->text(), QString("Data file write failed."));
    QCOMPARE(status->toolTip(), QString("1 data line(s) not written."));
    st.proto.reading.dataChRef = 2;
    recording::WriteDataToFile(st, 1);
    // A successful write for sensor 2 between failures does not reset sensor 1's count, which goes
    // from 1 to 2.
    recording::WriteDataToFile(st, 2); // the other sensor's file is not concerned
    QCOMPARE(status->toolTip(), QString("2 data line(s) not written."));
    QCOMPARE(r.Field(names::statusSens, 2)->text(), QString());

    QVERIFY(obstacle == "folder" ? QDir(r.out).rmdir("_S1.dat") : QFile::remove(path));
    st.proto.reading.dataChRef = 3;
    recording::WriteDataToFile(st, 1);
    // The file is created again holding only the third line: no header is rewritten and the two
    // failed lines are lost.
    QCOMPARE(ReadAll(path), QByteArray("01-02-2026\t03:04:05\t3\t\r\n"));
    QCOMPARE(status->text(), QString("Sensor is connected."));
    QCOMPARE(status->toolTip(), QString("link tip"));
    QVERIFY(ReadAll(r.InOut("_S2.dat")).endsWith("Date\tTime\tCH_REF\t\r\n01-02-2026\t03:04:05\t2\t\r\n"));
    QVERIFY(r.f.popups.shown().isEmpty()); // the recording goes on without a modal box
}

// A link message written to the status line while lines were failing is not replaced later.
void TestOutputFiles::statusWrittenByOthersIsKept()
{
    // The earlier text is restored only while the status still shows the failure text. Here
    // another text replaced it, so the successful write leaves that text as it is.
    Recording r;
    QVERIFY(r.Start());
    app::Station& st = r.st();
    r.Sensor(1, "S1");
    QCOMPARE(recording::InitOutputPath(st), 1);
    QCOMPARE(recording::WriteFileHeaders(st), 1);
    QLineEdit* status = r.Field(names::statusSens, 1);
    status->setText("before");
    QVERIFY(QFile::remove(r.InOut("_S1.dat")));
    QVERIFY(QDir(r.out).mkdir("_S1.dat"));
    recording::WriteDataToFile(st, 1);
    QCOMPARE(status->text(), QString("Data file write failed."));
    status->setText("Sensor is Disconnected.");
    QVERIFY(QDir(r.out).rmdir("_S1.dat"));
    recording::WriteDataToFile(st, 1);
    QCOMPARE(status->text(), QString("Sensor is Disconnected."));
}

// QTEST_MAIN creates a full application object, which the widget pages and dialogs used here need.
QTEST_MAIN(TestOutputFiles)
#include "tst_outputfiles.moc"
