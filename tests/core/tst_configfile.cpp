// Configuration files: the exact text saved, what loading makes of odd files, and failed saves.
#include "core/ConfigFile.h"
#include "core/IniStore.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace config;

namespace {

// Returns a marker instead of empty bytes when the file cannot be opened, so an unreadable file
// never compares equal to empty text.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// True only if the file opened and every byte was written; Truncate replaces earlier contents, so
// the same path can be rewritten.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every field away from its missing-key value, with texts that need escapes, pieces and UTF-8.
ConfigModel NonDefaultModel()
{
    ConfigModel m;
    for (int i = 0; i < kSensors; ++i) {
        SensorSettings& s = m.sensors[i];
        // Each name holds a two-byte UTF-8 character, quotes, a backslash and a tab. It differs
        // per sensor through %1, so a mix-up between sections shows.
        s.sensorName = QString::fromUtf8("Gauge %1 \xC2\xB5m \"left\" \\ tab\there").arg(i + 1);
        s.enableSensor = 1;
        s.enableFixedSetValue = i % 2;
        s.enableFixedTol = 1 - i % 2;
        s.enableReset = 1;
        s.sensSetValue = -12.345678901234 * (i + 1);
        // 1e-300 for sensor 1 checks that a tiny double survives the text round trip instead of
        // rounding to 0.
        s.sensTol = i == 0 ? 1e-300 : 0.125 * i;
        // Sensor 2 gets a negative protocol and sensor 3 the largest 16-bit port, testing both
        // ends of the integer ranges.
        s.comProtocol = int16_t(i == 1 ? -1 : 1);
        s.comPort = uint16_t(i == 2 ? 65535 : 3 + i);
        s.baudRate = int16_t(i == 3 ? 9 : 4);
        // Sensor 5's address is 200 + 8 = 208 characters, long enough to be written in pieces yet
        // under the 255-byte cut applied on loading.
        s.ipAddress = i == 4 ? QString(200, 'h') + ".example" : QStringLiteral("192.168.10.%1").arg(20 + i);
        // Sensor 6's port number is not numeric and must come back unchanged as text.
        s.portNumber = i == 5 ? QStringLiteral("10001x") : QStringLiteral("5%1").arg(i);
    }
    for (int n = 0; n < kParameters; ++n) {
        m.parameters[n].enableParameter = n % 3 == 0 ? 0 : 1;
        // The prefix is 6 + 3 + 1 + 1 = 11 bytes, since one character takes three bytes in UTF-8.
        // With the 80 letters that makes 91 bytes, under the 99-byte cut shown in readRules.
        m.parameters[n].parameter = QString::fromUtf8("Batch \xE2\x82\xAC%1 ").arg(n) + QString(80, 'p');
    }
    m.output.saveData = 1;
    // 15 + 120 + 4 = 139 characters, with backslashes that must be escaped, long enough to be
    // split into pieces.
    m.output.outputDirectory =
        QStringLiteral("C:\\data\\line 7\\") + QString(120, 'd') + QStringLiteral("\\end");
    m.output.fileExtension = QStringLiteral("txt");
    m.output.filenameManually = 1;
    m.output.filenameAutomatically = 1;
    for (int n = 0; n < kParameters; ++n)
        m.output.enableProductParameter[n] = n % 2;
    for (int n = 0; n < kChannels; ++n)
        m.output.saveDataChannel[n] = n % 3 == 1 ? 0 : 1;
    // recordValues 0 differs from the missing-key value 1000 seen in exampleFile, so a skipped key
    // would show.
    m.record.recordMode = 2;
    m.record.recordInterval = 65535;
    m.record.recordValues = 0;
    return m;
}

// Compares every field; QCOMPARE reports the first difference.
void CompareModels(const ConfigModel& got, const ConfigModel& expected)
{
    // A failing QCOMPARE returns only from this helper, not from the calling test, so a caller
    // that goes on afterwards must check QTest::currentTestFailed.
    for (int i = 0; i < kSensors; ++i) {
        const SensorSettings& g = got.sensors[i];
        const SensorSettings& e = expected.sensors[i];
        QCOMPARE(g.sensorName, e.sensorName);
        QCOMPARE(g.enableSensor, e.enableSensor);
        QCOMPARE(g.enableFixedSetValue, e.enableFixedSetValue);
        QCOMPARE(g.enableFixedTol, e.enableFixedTol);
        QCOMPARE(g.enableReset, e.enableReset);
        QCOMPARE(g.sensSetValue, e.sensSetValue);
        QCOMPARE(g.sensTol, e.sensTol);
        QCOMPARE(g.comProtocol, e.comProtocol);
        QCOMPARE(g.comPort, e.comPort);
        QCOMPARE(g.baudRate, e.baudRate);
        QCOMPARE(g.ipAddress, e.ipAddress);
        QCOMPARE(g.portNumber, e.portNumber);
    }
    for (int n = 0; n < kParameters; ++n) {
        QCOMPARE(got.parameters[n].enableParameter, expected.parameters[n].enableParameter);
        QCOMPARE(got.parameters[n].parameter, expected.parameters[n].parameter);
    }
    QCOMPARE(got.output.saveData, expected.output.saveData);
    QCOMPARE(got.output.outputDirectory, expected.output.outputDirectory);
    QCOMPARE(got.output.fileExtension, expected.output.fileExtension);
    QCOMPARE(got.output.filenameManually, expected.output.filenameManually);
    QCOMPARE(got.output.filenameAutomatically, expected.output.filenameAutomatically);
    QCOMPARE(got.output.enableProductParameter, expected.output.enableProductParameter);
    QCOMPARE(got.output.saveDataChannel, expected.output.saveDataChannel);
    QCOMPARE(got.record.recordMode, expected.record.recordMode);
    QCOMPARE(got.record.recordInterval, expected.record.recordInterval);
    QCOMPARE(got.record.recordValues, expected.record.recordValues);
}

// One field of the model as text, for the tables.
QString Field(const ConfigModel& m, const QString& name)
{
    const SensorSettings& s1 = m.sensors[0];
    // Numbers become text through QString::number, which uses 'g' with six significant digits, so
    // the table can expect "12.5".
    if (name == "sensor 1 name")
        return s1.sensorName;
    if (name == "sensor 3 name")
        return m.sensors[2].sensorName;
    if (name == "sensor 1 enable")
        return QString::number(s1.enableSensor);
    if (name == "sensor 2 enable")
        return QString::number(m.sensors[1].enableSensor);
    if (name == "sensor 1 reset")
        return QString::number(s1.enableReset);
    if (name == "sensor 1 set value")
        return QString::number(s1.sensSetValue);
    if (name == "sensor 1 tolerance")
        return QString::number(s1.sensTol);
    if (name == "sensor 1 protocol")
        return QString::number(s1.comProtocol);
    if (name == "sensor 1 port")
        return QString::number(s1.comPort);
    if (name == "sensor 1 baud rate")
        return QString::number(s1.baudRate);
    if (name == "sensor 1 address")
        return s1.ipAddress;
    if (name == "sensor 1 port number")
        return s1.portNumber;
    if (name == "parameter 1")
        return m.parameters[0].parameter;
    if (name == "parameter 10 enable")
        return QString::number(m.parameters[9].enableParameter);
    if (name == "directory")
        return m.output.outputDirectory;
    if (name == "extension")
        return m.output.fileExtension;
    if (name == "DATA9")
        return QString::number(m.output.saveDataChannel[8]);
    if (name == "record mode")
        return QString::number(m.record.recordMode);
    if (name == "interval")
        return QString::number(m.record.recordInterval);
    if (name == "values")
        return QString::number(m.record.recordValues);
    // qFatal ends the run, so a misspelt field name in a table cannot pass silently.
    qFatal("unknown field %s", qPrintable(name));
}

// Lowers the file-size limit for as long as it lives, so writes fail part way.
struct FileSizeLimit {
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process. Only the soft limit rlim_cur is lowered, and the destructor puts back the limit
    // saved here, so it holds only for the object's scope.
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit lower = saved;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved); }
    rlimit saved{};
};

} // namespace

class TestConfigFile : public QObject {
    Q_OBJECT

private slots:
    void exampleFile();
    void roundTrip();
    void readRules_data();
    void readRules();
    void badFiles_data();
    void badFiles();
    void failedSave_data();
    void failedSave();
};

// Sensor 1 enabled, everything else at its missing-key value.
void TestConfigFile::exampleFile()
{
    // A fixed directory keeps the expected text independent of DefaultOutputDirectory(), which a
    // default model holds.
    ConfigModel model;
    model.sensors[0].enableSensor = 1;
    model.output.outputDirectory = QStringLiteral("D:");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("StartupFile.cfg");
    // 0 means the save succeeded.
    QCOMPARE(SaveConfigurationFile(model, path), 0);
    const QByteArray text = ReadAll(path);

    // The format uses bracketed headers and "Key = value" with blanks around '='. Strings are
    // quoted, lines end in CRLF and each section ends with a blank line.
    const QByteArray example = "[Sensor 1]\r\n"
                               "Sensorname = \"Sensor 1\"\r\n"
                               "Sensor Enable = 1\r\n"
                               "Enable Fixed Setvalue = 0\r\n"
                               "Enable Fixed Tolerance = 0\r\n"
                               "Enable Reset = 0\r\n"
                               "Sensor Setvalue = 0\r\n"
                               "Sensor Tolerance = 0\r\n"
                               "Communication Protocol = 0\r\n"
                               "Communication Port = 1\r\n"
                               "Baudrate = 1\r\n"
                               "IP Address = \"\"\r\n"
                               "Port Number = \"10001\"\r\n"
                               "\r\n"
                               "[Sensor 2]\r\n";
    QCOMPARE(text.left(example.size()), example);

    // The whole file: the remaining sections in the same form, keys in table order.
    QByteArray expected = example.left(example.size() - 12);
    // Sensors 2 to 8 reuse the sensor 1 block with its number and enable flag changed. Both
    // replacements keep the length, since n is one digit and 1 becomes 0. Cutting 12 bytes
    // therefore still drops exactly the trailing [Sensor 2] header line and keeps the blank line.
    for (int n = 2; n <= 8; ++n) {
        expected += QByteArray(example)
                        .replace("Sensor 1", "Sensor " + QByteArray::number(n))
                        .replace("Sensor Enable = 1", "Sensor Enable = 0")
                        .left(example.size() - 12);
    }
    // Parameter pairs follow one another with no blank line; the section's blank line starts the
    // next string.
    expected += "[Product Parameters]\r\n";
    for (int n = 1; n <= 10; ++n)
        expected += "Enable Parameter " + QByteArray::number(n) + " = 0\r\nParameter " +
                    QByteArray::number(n) + " = \"\"\r\n";
    expected += "\r\n[Output File Configuration]\r\n"
                "Save data to file = 0\r\n"
                "Output Directory = \"D:\"\r\n"
                "File Extension = \"dat\"\r\n"
                "Filename Manually = 0\r\n"
                "Filename Automatically = 0\r\n";
    for (int n = 1; n <= 10; ++n)
        expected += "Enable Product Parameter " + QByteArray::number(n) + " = 0\r\n";
    for (int n = 1; n <= 9; ++n)
        expected += "Save DATA" + QByteArray::number(n) + " to file = 0\r\n";
    // The record section's missing-key values are mode 0, interval 1 and 1000 values; the file
    // ends with a blank line.
    expected += "\r\n[Record Mode Configuration]\r\n"
                "Select data recording mode = 0\r\n"
                "Select record time interval = 1\r\n"
                "Select values to be recorded = 1000\r\n"
                "\r\n";
    QCOMPARE(text, expected);
    QVERIFY(text.endsWith("\r\n\r\n"));
    // Every LF belongs to a CRLF and, by the next check, every CR too, so no bare line end is
    // written.
    QCOMPARE(text.count('\n'), text.count("\r\n"));
    QCOMPARE(text.count('\r'), text.count("\r\n"));
}

// The model must survive loading field by field, and saving the loaded model must reproduce the
// first file byte for byte.
void TestConfigFile::roundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("full.cfg");
    const ConfigModel saved = NonDefaultModel();
    QCOMPARE(SaveConfigurationFile(saved, path), 0);
    const QByteArray text = ReadAll(path);
    QVERIFY(text.contains("Output Directory Line0002 = ")); // long enough to be written in pieces

    ConfigModel loaded;
    LoadConfigurationFile(path, loaded);
    CompareModels(loaded, saved);
    // Skips the second save when CompareModels failed, since its QCOMPARE only left the helper.
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(SaveConfigurationFile(loaded, path), 0);
    QCOMPARE(ReadAll(path), text);
}

// Each row is raw file text, a field name understood by Field and the text that field must hold
// after loading. Integers wrap to 16 bits: 65537 − 65536 = 1 and 70000 − 65536 = 4464. −1 becomes
// 65535, and for the signed protocol 65535 becomes −1.
void TestConfigFile::readRules_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");

    const QByteArray s1 = "[Sensor 1]\r\n";
    const QByteArray pp = "[Product Parameters]\r\n";
    const QByteArray out = "[Output File Configuration]\r\n";
    const QByteArray rec = "[Record Mode Configuration]\r\n";
    auto row = [](const char* name, const QByteArray& text, const QString& field, const QString& value) {
        QTest::newRow(name) << text << field << value;
    };
    // A section without a name key takes the header's text as its name.
    row("name missing: the section's name", "[Sensor 3]\r\nSensor Enable = 1\r\n", "sensor 3 name",
        "Sensor 3");
    row("empty name", s1 + "Sensorname = \"\"\r\n", "sensor 1 name", "");
    // Strings are cut by bytes: names and parameters to 99, addresses to 255, port numbers to 31.
    row("name cut to 99 bytes", s1 + "Sensorname = \"" + QByteArray(120, 'n') + "\"\r\n", "sensor 1 name",
        QString(99, 'n'));
    row("port number missing", s1 + "IP Address = \"10.0.0.5\"\r\n", "sensor 1 port number", "10001");
    row("address read when port number missing", s1 + "IP Address = \"10.0.0.5\"\r\n", "sensor 1 address",
        "10.0.0.5");
    // Pieces Line0001 to Line0004 are joined in order, 4 × 80 = 320 bytes, and then cut to 255.
    row("address cut to 255 bytes",
        s1 + "IP Address Line0001 = \"" + QByteArray(80, 'h') + "\"\r\nIP Address Line0002 = \"" +
            QByteArray(80, 'h') + "\"\r\nIP Address Line0003 = \"" + QByteArray(80, 'h') +
            "\"\r\nIP Address Line0004 = \"" + QByteArray(80, 'h') + "\"\r\n",
        "sensor 1 address", QString(255, 'h'));
    row("port number cut to 31 bytes", s1 + "Port Number = \"" + QByteArray(40, '7') + "\"\r\n",
        "sensor 1 port number", QString(31, '7'));
    // A flag takes any non-zero number as 1 and non-numeric text as missing, which is 0.
    row("letters for a flag: missing", s1 + "Sensor Enable = yes\r\n", "sensor 1 enable", "0");
    row("flag 5 is set", s1 + "Sensor Enable = 5\r\n", "sensor 1 enable", "1");
    row("flag -1 is set", s1 + "Enable Reset = -1\r\n", "sensor 1 reset", "1");
    row("flag 0 is clear", s1 + "Enable Reset = 0\r\n", "sensor 1 reset", "0");
    row("port 65537 is 1", s1 + "Communication Port = 65537\r\n", "sensor 1 port", "1");
    row("port 70000 is 4464", s1 + "Communication Port = 70000\r\n", "sensor 1 port", "4464");
    row("port -1 is 65535", s1 + "Communication Port = -1\r\n", "sensor 1 port", "65535");
    row("port missing is 1", s1, "sensor 1 port", "1");
    row("protocol 65535 is -1", s1 + "Communication Protocol = 65535\r\n", "sensor 1 protocol", "-1");
    row("protocol 2 kept", s1 + "Communication Protocol = 2\r\n", "sensor 1 protocol", "2");
    row("baud rate code 9 kept", s1 + "Baudrate = 9\r\n", "sensor 1 baud rate", "9");
    // Text after the number, such as a remark, makes the whole value unreadable, so the
    // missing-key code 1 is used.
    row("baud rate with a remark: missing", s1 + "Baudrate = 3 ; 57600\r\n", "sensor 1 baud rate", "1");
    row("set value", s1 + "Sensor Setvalue = 12.5\r\n", "sensor 1 set value", "12.5");
    // Infinite, overflowing, remark-bearing or blank-prefixed numbers all load as 0 instead of
    // being partly parsed.
    row("set value Inf: 0", s1 + "Sensor Setvalue = Inf\r\n", "sensor 1 set value", "0");
    row("tolerance -inf: 0", s1 + "Sensor Tolerance = -inf\r\n", "sensor 1 tolerance", "0");
    row("set value overflowing: 0", s1 + "Sensor Setvalue = 1e999\r\n", "sensor 1 set value", "0");
    row("set value with a remark: 0", s1 + "Sensor Setvalue = 5 ; mm\r\n", "sensor 1 set value", "0");
    row("set value with a blank before it: 0", s1 + "Sensor Setvalue = \" 12\"\r\n", "sensor 1 set value",
        "0");
    row("names in any letter case", "[SENSOR 1]\r\nsensorname = \"Left\"\r\n", "sensor 1 name", "Left");
    // Only the first Sensor 1 section counts; the second one's enable flag is not read.
    row("second Sensor 1 section ignored",
        s1 + "Sensorname = \"first\"\r\n" + s1 + "Sensorname = \"second\"\r\nSensor Enable = 1\r\n",
        "sensor 1 enable", "0");
    // A byte-order mark sticks to the first header, which then matches no section, so only that
    // section is lost.
    row("byte-order mark loses the first section",
        "\xEF\xBB\xBF" + s1 + "Sensor Enable = 1\r\n[Sensor 2]\r\nSensor Enable = 1\r\n", "sensor 1 enable",
        "0");
    row("byte-order mark: later sections read",
        "\xEF\xBB\xBF" + s1 + "Sensor Enable = 1\r\n[Sensor 2]\r\nSensor Enable = 1\r\n", "sensor 2 enable",
        "1");
    row("parameter cut to 99 bytes", pp + "Parameter 1 = \"" + QByteArray(150, 'p') + "\"\r\n", "parameter 1",
        QString(99, 'p'));
    // 98 bytes plus a two-byte character make 100. Cutting at 99 would split that character, so it
    // is dropped whole, leaving 98.
    row("parameter cut before a character", pp + "Parameter 1 = \"" + QByteArray(98, 'p') + "\xC3\xA9\"\r\n",
        "parameter 1", QString(98, 'p'));
    // Bytes that are not valid UTF-8 are taken as Latin-1 and converted.
    row("parameter in Latin-1",
        pp + "Parameter 1 = \"Gr\xF6\xDF"
             "e\"\r\n",
        "parameter 1",
        QString::fromUtf8("Gr\xC3\xB6\xC3\x9F"
                          "e"));
    row("parameter 10 enable", pp + "Enable Parameter 10 = 1\r\n", "parameter 10 enable", "1");
    row("extension \"data\" is \"dat\"", out + "File Extension = \"data\"\r\n", "extension", "dat");
    row("directory missing", out, "directory", DefaultOutputDirectory());
    // In file text a backslash escapes the next character, so C:\data loads as C:data, while a
    // doubled backslash stands for one.
    row("directory by hand", out + "Output Directory = \"C:\\data\"\r\n", "directory", "C:data");
    row("directory in pieces",
        out + "Output Directory Line0001 = \"D:\\\\" + QByteArray(78, 'd') +
            "\"\r\nOutput Directory Line0002 = \"\\\\x\"\r\n",
        "directory", "D:\\" + QString(78, 'd') + "\\x");
    row("DATA9", out + "Save DATA9 to file = 1\r\n", "DATA9", "1");
    row("record mode 2", rec + "Select data recording mode = 2\r\n", "record mode", "2");
    row("interval 65535", rec + "Select record time interval = 65535\r\n", "interval", "65535");
    row("values 70000", rec + "Select values to be recorded = 70000\r\n", "values", "4464");
    row("values missing", rec, "values", "1000");
}

void TestConfigFile::readRules()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, field);
    QFETCH(QString, value);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("rules.cfg");
    QVERIFY(WriteAll(path, text));
    ConfigModel model = NonDefaultModel(); // every field the file lacks must be reset
    LoadConfigurationFile(path, model);
    QCOMPARE(Field(model, field), value);
}

// Kind "missing" leaves the path empty, "folder" puts a directory there and "file" writes the
// bytes.
void TestConfigFile::badFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");

    QByteArray binary(256 * 1024, '\0');
    // A fixed seed gives the same 256 KiB of noise each run, filled as 65536 32-bit words.
    QRandomGenerator random(20240611);
    random.fillRange(reinterpret_cast<quint32*>(binary.data()), binary.size() / 4);
    QByteArray manyLines;
    for (int i = 0; i < 200000; ++i)
        manyLines += "Sensor Enable = 1\r\n"; // before any header: ignored

    QTest::newRow("missing") << "missing" << QByteArray();
    QTest::newRow("folder") << "folder" << QByteArray();
    QTest::newRow("empty") << "file" << QByteArray();
    QTest::newRow("binary") << "file" << binary;
    // 32 MiB of '[' with no line end, a header line that never closes.
    QTest::newRow("one huge line") << "file" << QByteArray(32 * 1024 * 1024, '[');
    // 200000 × 19 bytes = 3.8 MB of lines outside any section.
    QTest::newRow("many lines before a header") << "file" << manyLines;
    QTest::newRow("byte-order mark") << "file"
                                     << QByteArray("\xEF\xBB\xBF[Sensor 1]\r\nSensor Enable = 1\r\n");
    QTest::newRow("NUL bytes only") << "file" << QByteArray(4096, '\0');
    QTest::newRow("unterminated quote and lone backslash")
        << "file" << QByteArray("[Nothing]\r\nSensorname = \"abc\\");
}

// Odd files load without a crash as every missing-key value.
void TestConfigFile::badFiles()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("bad.cfg");
    if (kind == "folder")
        QVERIFY(QDir(dir.path()).mkdir("bad.cfg"));
    else if (kind == "file")
        QVERIFY(WriteAll(path, bytes));

    ConfigModel model = NonDefaultModel();
    LoadConfigurationFile(path, model);
    // A default ConfigModel holds the missing-key values, so every field NonDefaultModel set must
    // have been reset.
    CompareModels(model, ConfigModel());
}

void TestConfigFile::failedSave_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder where the file should be") << "folder";
    QTest::newRow("missing parent folder") << "missing parent";
    QTest::newRow("disk full while writing") << "size limit";
}

// A save that cannot be done returns -95, keeps the old file and leaves no temporary file.
void TestConfigFile::failedSave()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath("StartupFile.cfg");
    const QByteArray old = "[Sensor 1]\r\nSensorname = \"old\"\r\n\r\n";
    if (kind == "folder")
        QVERIFY(QDir(dir.path()).mkdir("StartupFile.cfg"));
    else if (kind == "missing parent")
        path = dir.filePath("gone/StartupFile.cfg");
    else
        QVERIFY(WriteAll(path, old));
    // The listing after the save must equal this one, so no temporary file is left and, for a
    // missing parent, no folder is made.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    int result = 0;
    if (kind == "size limit") {
        // The limit lasts only for this block. 100 bytes is far less than the text NonDefaultModel
        // produces, so the write stops part way.
        FileSizeLimit limit(100);
        result = SaveConfigurationFile(NonDefaultModel(), path);
    } else {
        result = SaveConfigurationFile(NonDefaultModel(), path);
    }
    QCOMPARE(result, -95);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // The old file must survive where one existed, and a folder in its place must still be a
    // folder.
    if (kind == "size limit")
        QCOMPARE(ReadAll(path), old);
    else if (kind == "folder")
        QVERIFY(QFileInfo(path).isDir());
}

// Builds main on QCoreApplication without a GUI, running the private slots as tests.
QTEST_GUILESS_MAIN(TestConfigFile)
#include "tst_configfile.moc"
