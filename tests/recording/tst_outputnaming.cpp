// Data file paths: base paths, the sensor's part and the checks that refuse unsafe paths.
#include "core/OutputNaming.h"

#include <QtTest>

using recording::SensorFlags;
using recording::SensorTexts;

using Selection = std::array<int32_t, 10>;
using Values = std::array<QString, 11>;

class TestOutputNaming : public QObject {
    Q_OBJECT
private slots:
    void automaticPath_data();
    void automaticPath();
    void manualPath_data();
    void manualPath();
    void sensorNameCheck_data();
    void sensorNameCheck();
    void extensionCheck();
    void samePathRefused();
    void overlongPathRefused_data();
    void overlongPathRefused();
    void firstFaultInSensorOrder();
};

// Selection holds flags for parameters 1 to 10 at indexes 0 to 9. Values has 11 slots with slot 0
// unused, so selected[i] pairs with values[i + 1]. {1, 0, 1} picks "A12" and "X", not
// "unselected".
void TestOutputNaming::automaticPath_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<Selection>("selected");
    QTest::addColumn<Values>("values");
    QTest::addColumn<QString>("path");

    Values v;
    v[1] = "A12";
    v[2] = "unselected";
    v[3] = "X";
    QTest::newRow("parameters 1 and 3") << "/data" << Selection{1, 0, 1} << v << "/data/A12_X_SENSOR 1.dat";
    QTest::newRow("directory ending with a separator")
        << "/data/" << Selection{1, 0, 1} << v << "/data/A12_X_SENSOR 1.dat";
    QTest::newRow("no parameter") << "/data" << Selection{} << v << "/data/_SENSOR 1.dat";
    // Parameters 4 and 10 are selected but their values are empty, so the base is only the
    // directory and "_".
    QTest::newRow("selected ones empty")
        << "/data" << Selection{0, 0, 0, 1, 0, 0, 0, 0, 0, 1} << v << "/data/_SENSOR 1.dat";
    Values ten;
    ten[10] = "last one";
    ten[6] = "asked";
    // Flags at indexes 5 and 9 select parameters 6 and 10; values join in parameter order with "_"
    // after each.
    QTest::newRow("asked parameters too, in order")
        << "/d" << Selection{0, 0, 0, 0, 0, 1, 0, 0, 0, 1} << ten << "/d/asked_last one_SENSOR 1.dat";
}

void TestOutputNaming::automaticPath()
{
    QFETCH(QString, directory);
    QFETCH(Selection, selected);
    QFETCH(Values, values);
    QFETCH(QString, path);
    // SensorFilePath adds the sensor name, a dot and the extension to the base, which already ends
    // with "_".
    const QString base = recording::AutomaticBasePath(directory, selected, values);
    QCOMPARE(recording::SensorFilePath(base, "SENSOR 1", "dat"), path);
}

// ManualBasePath cuts the chosen path at the first dot of the file name part, so "a.b.c" keeps
// only "a". Without a dot the whole path is kept, and an underscore already present is not doubled
// by SensorFilePath.
void TestOutputNaming::manualPath_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("path");
    QTest::newRow("extension cut") << "/data/run.txt"
                                   << "/data/run"
                                   << "/data/run_SENSOR 1.dat";
    QTest::newRow("dot in a directory name stays") << "/home/j.doe/run.txt"
                                                   << "/home/j.doe/run"
                                                   << "/home/j.doe/run_SENSOR 1.dat";
    QTest::newRow("no dot: used whole") << "/home/j.doe/run"
                                        << "/home/j.doe/run"
                                        << "/home/j.doe/run_SENSOR 1.dat";
    QTest::newRow("cut at the first dot") << "/data/a.b.c"
                                          << "/data/a"
                                          << "/data/a_SENSOR 1.dat";
    QTest::newRow("ends with an underscore") << "/data/run_.txt"
                                             << "/data/run_"
                                             << "/data/run_SENSOR 1.dat";
    // Everything from the dot is cut, leaving an empty file name, so the base ends with the
    // separator and the file name starts with "_".
    QTest::newRow("name starting with a dot") << "/data/.txt"
                                              << "/data/"
                                              << "/data/_SENSOR 1.dat";
}

void TestOutputNaming::manualPath()
{
    QFETCH(QString, chosen);
    QFETCH(QString, base);
    QFETCH(QString, path);
    QCOMPARE(recording::ManualBasePath(chosen), base);
    QCOMPARE(recording::SensorFilePath(recording::ManualBasePath(chosen), "SENSOR 1", "dat"), path);
}

// Refused are the ten listed signs and the control codes tried here (1, tab, line feed, 31, 127).
// Blanks, other punctuation, non-ASCII letters and the empty name pass.
void TestOutputNaming::sensorNameCheck_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("plain") << "SENSOR 1" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks and other signs") << " a-b_c (1) #2 ;,'é " << false;
    for (const char* sign : {"/", "\\", ":", ".", "*", "?", "\"", "<", ">", "|"})
        QTest::addRow("sign %s", sign) << QString("ab%1cd").arg(QLatin1String(sign)) << true;
    QTest::newRow("tab") << "a\tb" << true;
    QTest::newRow("line feed") << "a\n" << true;
    QTest::newRow("code 1") << QString(QChar(1)) << true;
    QTest::newRow("code 31") << QString("x") + QChar(31) << true;
    QTest::newRow("code 127") << QString("x") + QChar(127) << true;
}

void TestOutputNaming::sensorNameCheck()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    // The sensor number given, 7, is the one named in the message; an accepted name gives an empty
    // message.
    const QString message = recording::CheckSensorName(7, name);
    QCOMPARE(!message.isEmpty(), refused);
    if (refused)
        QCOMPARE(message, QString("Don't use the signs / \\ : . * ? \" < > | in the name of Sensor 7.\n"
                                  "Recording will not be done."));
}

void TestOutputNaming::extensionCheck()
{
    QVERIFY(recording::CheckFileExtension("dat").isEmpty());
    QVERIFY(recording::CheckFileExtension("").isEmpty());
    const QString expected = "Don't use the signs / \\ : . * ? \" < > | in the file extension.\n"
                             "Recording will not be done.";
    QCOMPARE(recording::CheckFileExtension("d.t"), expected);
    QCOMPARE(recording::CheckFileExtension("a/"), expected);
    // A NUL character is refused like the signs, while an empty extension passes.
    QCOMPARE(recording::CheckFileExtension(QString("a") + QChar(0)), expected);
}

// Only enabled sensors' paths are compared; sensors 2 and 5 share a path and the message names
// both in ascending order, followed by the path.
void TestOutputNaming::samePathRefused()
{
    SensorTexts paths;
    SensorFlags enabled{};
    paths[2] = "/data/_SENSOR.dat";
    paths[4] = "/data/_OTHER.dat";
    paths[5] = "/data/_SENSOR.dat";
    enabled[2] = enabled[4] = enabled[5] = true;
    QCOMPARE(recording::CheckDataFilePaths(paths, enabled),
             QString("Sensors 2 and 5 would write into the same file:\n/data/_SENSOR.dat\nRecording will not "
                     "be done."));

    enabled[2] = false; // a sensor that does not record writes no file
    QCOMPARE(recording::CheckDataFilePaths(paths, enabled), QString());
}

void TestOutputNaming::overlongPathRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("refused");
    const QString dir = "/data/";
    // "/data/" is 6 bytes, so 253 more make 259 bytes, which is accepted, and one more makes 260,
    // which is refused.
    QTest::newRow("259 bytes") << dir + QString(259 - 6, 'a') << false;
    QTest::newRow("260 bytes") << dir + QString(260 - 6, 'a') << true;
    // Bytes count, not characters: 127 two-byte characters make 254 bytes + 6 = 260.
    QTest::newRow("multi-byte characters") << dir + QString(127, QChar(0xe9)) << true;
    // 126 two-byte characters plus one byte plus 6 make 259 bytes, which is still accepted.
    QTest::newRow("multi-byte within the limit") << dir + QString(126, QChar(0xe9)) + "a" << false;
}

void TestOutputNaming::overlongPathRefused()
{
    QFETCH(QString, path);
    QFETCH(bool, refused);
    SensorTexts paths;
    SensorFlags enabled{};
    paths[3] = path;
    enabled[3] = true;
    const QString message = recording::CheckDataFilePaths(paths, enabled);
    if (refused)
        QCOMPARE(message, "The data file name is too long:\n" + path + "\nRecording will not be done.");
    else
        QCOMPARE(message, QString());
}

// Sensor 2's length fault is reported before the duplicate of sensors 1 and 3. With sensor 2
// disabled, the duplicate is the first fault and is reported instead.
void TestOutputNaming::firstFaultInSensorOrder()
{
    SensorTexts paths;
    SensorFlags enabled{};
    paths[1] = "/d/_A.dat";
    paths[2] = "/d/" + QString(300, 'x');
    paths[3] = "/d/_A.dat";
    enabled[1] = enabled[2] = enabled[3] = true;
    QVERIFY(
        recording::CheckDataFilePaths(paths, enabled).startsWith("The data file name is too long:\n/d/xxx"));
    enabled[2] = false;
    QVERIFY(recording::CheckDataFilePaths(paths, enabled).startsWith("Sensors 1 and 3 "));
}

// QTEST_GUILESS_MAIN is enough because these naming functions are called on plain strings and
// arrays, with no widgets.
QTEST_GUILESS_MAIN(TestOutputNaming)
#include "tst_outputnaming.moc"
