// The printed reports, printed into PDF files and read back with pdftotext, and the page images.
#include "core/ConfigModel.h"
#include "core/Popups.h"
#include "support/DialogDriver.h"
#include "ui/Forms.h"
#include "ui/MainPanel.h"
#include "ui/Printing.h"
#include "ui/QtPopups.h"
#include "ui/SensorDisplays.h"
#include "ui/SensorPage.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {
// The one message a successful print leaves, in the title|text form the scripted popups list
// messages in; tests compare the whole list with it, so any extra message fails.
const QString kPrinted = QStringLiteral("Info!|Print successful!");
const QString kNoFile = QStringLiteral("ATTENTION!|No file was selected. \nprint will not be done!");
// The fixed clock given to Printing, so printed dates are known in advance: 5 March 2026 14:30
// gives the printer title "Monitoring Data 2026-03-05 1430" and the PDF name the real print dialog
// offers.
const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 30, 0));

// The text of a PDF, pages separated by form feeds.
QString PdfText(const QString& pdf)
{
    QProcess process;
    // -layout keeps each page's columns where they are printed, and the output file "-" sends the
    // text to standard output.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A run over 30 seconds or with an error exit yields an empty string and a warning with
    // pdftotext's error output, so the caller's checks fail with a reason in the log.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning("pdftotext failed on %s: %s", qPrintable(pdf), process.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList PdfPages(const QString& pdf)
{
    // pdftotext ends every page with a form feed, so the split leaves an empty last piece:
    // "A\fB\f" gives {A, B, ""} and then {A, B}. Empty text from a failed run becomes an empty
    // list, so page counts fail.
    QStringList pages = PdfText(pdf).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// pdftotext -layout spreads a tab over blanks: compare with runs of blanks made one.
QString Simplified(const QString& text)
{
    // simplified() also turns line breaks into single blanks, so a page becomes one line and a
    // heading spread over lines can be checked with one startsWith.
    return text.simplified();
}

// The main window with both sensor pages and their displays, the settings model and the reports,
// dated by a fixed clock; the program directory is a temporary one.
struct ReportRig {
    QTemporaryDir dir;
    // Answers the report's popups from a script set up beforehand and records each popup shown and
    // each message.
    core::ScriptedPopups popups;
    config::ConfigModel model;
    ui::LastRecording last;
    std::unique_ptr<ui::SensorDisplays> displays;
    std::unique_ptr<ui::Printing> printing;
    // Takes the main panel's top-level window in Start and deletes it with the rig.
    std::unique_ptr<QMainWindow> window;
    ui::MainPanel* main = nullptr;
    ui::SensorPage* first = nullptr;
    ui::SensorPage* second = nullptr;

    // Builds the parts in the order they depend on: resources before the main panel loads, the
    // window before both pages are loaded into it, and both pages before SensorDisplays and
    // Printing, which take references to them. Returns false at the first failing step; main is
    // assigned inside the condition.
    bool Start()
    {
        if (!dir.isValid() || !ui::RegisterResourceFiles(QStringLiteral(STATION_RESOURCE_DIR)) ||
            !(main = ui::MainPanel::load()))
            return false;
        window.reset(main->window());
        first = ui::SensorPage::load(window.get(), 0);
        second = ui::SensorPage::load(window.get(), 4);
        if (!first || !second)
            return false;
        displays = std::make_unique<ui::SensorDisplays>(*first, *second, *main, popups);
        printing =
            std::make_unique<ui::Printing>(popups, model, dir.path(), *first, *second, [] { return kNow; });
        return true;
    }
    // As the program starts: the pages below the menu bar, sensors 1 to 4 shown.
    void ShowMainWindow()
    {
        for (QWidget* page : {first->widget(), second->widget()})
            main->placePage(page);
        // The second page is hidden before the window appears, so only the first is on screen;
        // pageImageOfHiddenPage grabs the first page in this state.
        second->widget()->hide();
        window->show();
        first->widget()->show();
        first->widget()->raise();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
};

// n is the 1-based parameter number: n = 10 writes parameters[9]. The flag is stored as 1 or 0.
void SetParameter(ReportRig& f, int n, bool enabled, const QString& text)
{
    f.model.parameters[size_t(n - 1)].enableParameter = enabled ? 1 : 0;
    f.model.parameters[size_t(n - 1)].parameter = text;
}

// The state a finished recording leaves: its enabled sensors and their data file paths.
void SetLastRecording(ReportRig& f, const QList<int>& sensors)
{
    // All eight sensors are set on each call, so a sensor left out is disabled with an empty path:
    // {1, 3, 6} enables indices 0, 2 and 5 with Pump1_, Pump3_ and Pump6_ names.
    for (int n = 1; n <= 8; ++n) {
        f.last.sensorsEnabled[size_t(n - 1)] = sensors.contains(n);
        f.last.dataFiles[size_t(n - 1)] =
            sensors.contains(n) ? QStringLiteral("/data/line 7/Pump%1_03-05-2026.dat").arg(n) : QString();
    }
}

// Counts distinct pixel values on a grid of every fourth row and column: an image of one colour
// gives 1. A 400 by 300 image is sampled at 100 by 75 points.
int DistinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    return int(colours.size());
}
} // namespace

class TestReports : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void monitoringReport();
    void monitoringReportPages_data();
    void monitoringReportPages();
    void pageImageOfHiddenPage();
    void pageImagesShowCapability();
    void cancelledPrinterPrintsNothing();
    void pdfThroughThePrintDialog();
    void configurationReport();
    void longConfigurationHasFooterOnEveryPage();
    void unreadableConfigurationFile_data();
    void unreadableConfigurationFile();
    void printerThatCannotBeOpened_data();
    void printerThatCannotBeOpened();
};

void TestReports::initTestCase()
{
    // Every report is read back with pdftotext, so its absence fails the run once here instead of
    // each test failing on empty text.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
             "pdftotext (poppler-utils) is needed to read the reports back");
}

void TestReports::monitoringReport()
{
    ReportRig f;
    QVERIFY(f.Start());
    SetParameter(f, 1, true, QStringLiteral("Batch 42"));
    // Disabled parameter 2 must not appear at all, though the recording holds a value for it.
    SetParameter(f, 2, false, QStringLiteral("hidden"));
    SetParameter(f, 6, true, QStringLiteral("Operator"));
    SetParameter(f, 10, true, QStringLiteral("Shift"));
    // Values of the last recording start: parameter 1's value is the one then, not the field now.
    f.last.parameterValues[0] = QStringLiteral("Batch 41");
    f.last.parameterValues[1] = QStringLiteral("never shown");
    // Parameter 6 has a name and a recorded value and is printed as name = value; parameter 1 is
    // printed with its recorded value alone, not its name "Batch 42".
    f.last.parameterValues[5] = QStringLiteral("Anna");
    f.last.parameterValues[9] = QStringLiteral("Night");
    // Sensors 1 and 3 are on the first page and 6 on the second, so the report carries both page
    // images and takes two pages.
    SetLastRecording(f, {1, 3, 6});

    const QString pdf = f.Path("monitoring.pdf");
    f.popups.AnswerPrinterPdf(pdf);
    f.printing->PrintData(f.last);
    QCOMPARE(f.popups.messages(), QStringList{kPrinted});

    const QStringList pages = PdfPages(pdf);
    // The second page image starts a new page; with only one sensor page's sensors, as in
    // monitoringReportPages, the report stays on one page.
    QCOMPARE(pages.size(), 2);
    const QString one = Simplified(pages[0]);
    const QString two = Simplified(pages[1]);
    QVERIFY2(
        one.startsWith(QStringLiteral("Monitoring Data Parameter 1: Batch 41 Parameter 6: Operator = Anna "
                                      "Parameter 10: Shift = Night Screenshot of Page1:")),
        qPrintable(one));
    QVERIFY(!one.contains(QStringLiteral("Parameter 2")));
    // The list under the first page image names only that page's sensors, in order; Pump6 belongs
    // under the second image.
    QVERIFY2(one.contains(QStringLiteral("Corresponding Files are: /data/line 7/Pump1_03-05-2026.dat "
                                         "/data/line 7/Pump3_03-05-2026.dat")),
             qPrintable(one));
    QVERIFY(!one.contains(QStringLiteral("Pump6")));
    // The footer date uses the system locale's short format, so the expected text follows the
    // machine running the test.
    QVERIFY2(one.endsWith(QLocale::system().toString(kNow.date(), QLocale::ShortFormat) +
                          QStringLiteral(" page 1 of 2")),
             qPrintable(one));
    QVERIFY2(two.startsWith(QStringLiteral("Screenshot of Page2:")), qPrintable(two));
    QVERIFY(two.contains(QStringLiteral("Corresponding Files are: /data/line 7/Pump6_03-05-2026.dat")));
    QVERIFY(two.endsWith(QStringLiteral("page 2 of 2")));

    for (const char* name : {"Page1Screenshot.bmp", "Page2Screenshot.bmp"})
        QVERIFY2(!QImage(f.Path(QString::fromLatin1(name))).isNull(), name);
}

void TestReports::monitoringReportPages_data()
{
    QTest::addColumn<QList<int>>("sensors");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("before the first recording")
        << QList<int>{} << 1 << QStringList{QStringLiteral("Monitoring Data"), QStringLiteral("page 1 of 1")}
        << QStringList{QStringLiteral("Screenshot"), QStringLiteral("Corresponding")};
    // Only second-page sensors: that page's image is on page 1 and no break is made.
    QTest::newRow("only sensors 5 to 8: no page break")
        << QList<int>{5, 8} << 1
        << QStringList{QStringLiteral("Screenshot of Page2:"), QStringLiteral("Pump5_"),
                       QStringLiteral("Pump8_"), QStringLiteral("page 1 of 1")}
        << QStringList{QStringLiteral("Screenshot of Page1:")};
    QTest::newRow("only sensors 1 to 4")
        << QList<int>{4} << 1 << QStringList{QStringLiteral("Screenshot of Page1:"), QStringLiteral("Pump4_")}
        << QStringList{QStringLiteral("Screenshot of Page2:")};
}

void TestReports::monitoringReportPages()
{
    QFETCH(QList<int>, sensors);
    QFETCH(int, pages);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    ReportRig f;
    QVERIFY(f.Start());
    SetParameter(f, 3, true, QStringLiteral("ignored"));
    SetLastRecording(f, sensors);
    const QString pdf = f.Path("monitoring.pdf");
    f.popups.AnswerPrinterPdf(pdf);
    f.printing->PrintData(f.last);
    QCOMPARE(f.popups.messages(), QStringList{kPrinted});
    const QStringList text = PdfPages(pdf);
    QCOMPARE(text.size(), pages);
    // Pages are joined with a blank before simplifying, so a text matches on whatever page it
    // lies.
    const QString all = Simplified(text.join(QLatin1Char(' ')));
    // An enabled parameter with the empty value of a recording that never was.
    QVERIFY2(all.contains(QStringLiteral("Monitoring Data Parameter 3:")), qPrintable(all));
    for (const QString& s : present)
        QVERIFY2(all.contains(s), qPrintable(s + QStringLiteral(" missing in: ") + all));
    for (const QString& s : absent)
        QVERIFY2(!all.contains(s), qPrintable(s));
    // The first page's image file is written only when that page is in the report: the row with
    // sensors 5 and 8 leaves no Page1Screenshot.bmp.
    QCOMPARE(QFile::exists(f.Path("Page1Screenshot.bmp")),
             present.contains(QStringLiteral("Screenshot of Page1:")));
}

void TestReports::pageImageOfHiddenPage()
{
    ReportRig f;
    QVERIFY(f.Start());
    f.ShowMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    // The page shown now, as the screen has it.
    const QImage shown = f.first->widget()->grab().toImage();

    // No sensor page on screen: both are hidden when the report is made.
    f.first->widget()->hide();
    f.second->widget()->hide();
    QVERIFY(!f.first->widget()->isVisible());
    QVERIFY(!f.second->widget()->isVisible());
    // Sensor 2 is on the first page and 7 on the second, so both images are made though neither
    // page is visible.
    SetLastRecording(f, {2, 7});
    f.popups.AnswerPrinterPdf(f.Path("report.pdf"));
    f.printing->PrintData(f.last);
    QCOMPARE(f.popups.messages(), QStringList{kPrinted});

    const QImage page1(f.Path("Page1Screenshot.bmp"));
    const QImage page2(f.Path("Page2Screenshot.bmp"));
    QCOMPARE(page1.size(), f.first->widget()->size());
    QCOMPARE(page2.size(), f.second->widget()->size());
    // A page drawn blank would sample as one colour; more than three shows that content was
    // painted.
    QVERIFY2(DistinctColours(page2) > 3, "the hidden page was drawn, not left blank");
    // The image of a hidden page is the page as it would be shown.
    QCOMPARE(page1.convertToFormat(QImage::Format_RGB32), shown.convertToFormat(QImage::Format_RGB32));
}

// The page images show each sensor's Cp and Cpk as its page does: the value and its colour.
void TestReports::pageImagesShowCapability()
{
    ReportRig f;
    QVERIFY(f.Start());
    struct Sensor {
        int index;
        ui::SensorPage* page;
        double spread; // readings 100 - spread and 100 + spread, judged against 100 +- 5
        const char* text;
        QColor colour;
    };
    // Two readings 100 ± s have mean 100 and sample SD s·√2; with band 100 ± 5, Cp = Cpk = 10 /
    // (6·s·√2). For s = 0.5 that is 10 / 4.243 = 2.36, for s = 5 it is 10 / 42.43 = 0.24.
    const Sensor sensors[] = {{1, f.first, 0.5, "2.36", QColor(0x00FF00)},
                              {5, f.second, 5.0, "0.24", QColor(0xFF0000)}};
    for (const Sensor& s : sensors) {
        recording::GfHistory history;
        for (const double gf : {100.0 - s.spread, 100.0 + s.spread}) {
            comm::SensorReading r;
            r.dataGfDouble = gf;
            f.displays->showReading(s.index, r, recording::EvaluateReading(history, gf, 100.0, 5.0));
        }
    }
    f.displays->flush();
    // Sensors 2 and 6 differ from those given readings: one enabled sensor makes its page's whole
    // image, which also shows blocks 1 and 5.
    SetLastRecording(f, {2, 6});
    f.popups.AnswerPrinterPdf(f.Path("report.pdf"));
    f.printing->PrintData(f.last);
    QCOMPARE(f.popups.messages(), QStringList{kPrinted});

    for (const Sensor& s : sensors) {
        const QImage image(f.Path(s.page == f.first ? "Page1Screenshot.bmp" : "Page2Screenshot.bmp"));
        QVERIFY(!image.isNull());
        const ui::SensorBlock& block = s.page->block(s.index);
        for (QLineEdit* field : {block.cp, block.cpk}) {
            QCOMPARE(field->text(), QLatin1String(s.text));
            const QImage shown =
                image.copy(QRect(field->mapTo(s.page->widget(), QPoint(0, 0)), field->size()));
            QCOMPARE(shown.pixelColor(shown.width() - 5, shown.height() / 2), s.colour);
            // The field as it draws itself, its text included.
            QCOMPARE(shown.convertToFormat(QImage::Format_RGB32),
                     field->grab().toImage().convertToFormat(QImage::Format_RGB32));
        }
    }
}

void TestReports::cancelledPrinterPrintsNothing()
{
    ReportRig f;
    QVERIFY(f.Start());
    SetLastRecording(f, {1, 5});
    f.popups.CancelNext(QStringLiteral("printer"));
    f.printing->PrintData(f.last);
    QVERIFY(f.popups.messages().isEmpty());
    // The printer popup was the only popup shown; its title is the report name with the fixed time
    // as yyyy-MM-dd HHmm.
    QCOMPARE(f.popups.shown().size(), 1);
    QCOMPARE(f.popups.shown().constFirst().kind, QStringLiteral("printer"));
    QCOMPARE(f.popups.shown().constFirst().title, QStringLiteral("Monitoring Data 2026-03-05 1430"));
    // No scripted answer is left: the cancel was used by the printer popup.
    QCOMPARE(f.popups.pendingAnswers(), 0);
    // The page images are written all the same; nothing else is.
    QStringList files = QDir(f.dir.path()).entryList(QDir::Files);
    files.sort();
    QCOMPARE(files,
             (QStringList{QStringLiteral("Page1Screenshot.bmp"), QStringLiteral("Page2Screenshot.bmp")}));

    // The configuration report likewise: a cancelled printer, no message, no output.
    const QString cfg = f.Path("a.cfg");
    {
        QFile file(cfg);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Record Mode]\nRecordMode = 0\n");
    }
    // Clearing the record makes the last popup below the configuration report's printer popup.
    f.popups.clear();
    f.popups.AnswerFile(cfg);
    f.popups.CancelNext(QStringLiteral("printer"));
    f.printing->PrintConfFile();
    QVERIFY(f.popups.messages().isEmpty());
    QCOMPARE(f.popups.shown().constLast().title, QStringLiteral("Configuration Data 2026-03-05 1430"));
    // Three files: the two page images and a.cfg; the cancelled configuration report adds none.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files).size(), 3);
}

// The real print dialog, where no printer is installed: "Print to File (PDF)" offers a file in the
// home folder named by the report and its date, and the report goes there.
void TestReports::pdfThroughThePrintDialog()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // HOME is restored when the test function returns, including the early return of a failed
    // check, so later tests see the real home folder.
    struct RestoreHome {
        QByteArray value = qgetenv("HOME");
        ~RestoreHome() { qputenv("HOME", value); }
    } restoreHome;
    qputenv("HOME", QFile::encodeName(home.path()));
    ReportRig f;
    QVERIFY(f.Start());
    ui::QtPopups dialogs;
    // A second Printing on the real Qt dialogs; f.printing stays on the scripted popups and is not
    // used here.
    ui::Printing printing(dialogs, f.model, f.dir.path(), *f.first, *f.second, [] { return kNow; });
    SetLastRecording(f, {2});

    QString offered;
    DialogDriver driver;
    driver.Then([&offered](QWidget* dialog) {
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (!printers || !file || !buttons) {
            PressButton(dialog, QMessageBox::Ok); // not a print dialog: rejected
            return;
        }
        // The last entry prints to a file (on a machine with printers, the default is a printer).
        printers->setCurrentIndex(printers->count() - 1);
        offered = file->text();
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    driver.Then([](QWidget* box) { PressButton(box, QMessageBox::Ok); });
    printing.PrintData(f.last);
    // Each dialog is recorded as class|title|text and joined with //: first the print dialog
    // titled Print, then the success message.
    QCOMPARE(driver.seen().join("//"),
             QStringLiteral("QPrintDialog|Print|//QMessageBox|Info!|Print successful!"));
    // The offered name is the report title with the fixed time, plus .pdf, in the temporary home
    // folder.
    const QString pdf = QDir(home.path()).filePath(QStringLiteral("Monitoring Data 2026-03-05 1430.pdf"));
    QCOMPARE(offered, pdf);
    const QString text = Simplified(PdfText(pdf));
    QVERIFY2(text.startsWith(QStringLiteral("Monitoring Data")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Pump2_")), qPrintable(text));
}

void TestReports::configurationReport()
{
    ReportRig f;
    QVERIFY(f.Start());
    // Written by the station on Windows: CR LF and Latin-1.
    const QString cfg = f.Path("Line7.cfg");
    {
        QFile file(cfg);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The name holds the single byte 0xFC, which the report must print as U+00FC.
        file.write("[Sensor 1]\r\nName = M\xfcller pump\r\nSetValue = 12.5\r\n\r\n[Record "
                   "Mode]\r\nRecordMode = 1\r\n");
    }
    const QString pdf = f.Path("conf.pdf");
    f.popups.AnswerFile(cfg);
    f.popups.AnswerPrinterPdf(pdf);
    f.printing->PrintConfFile();
    QCOMPARE(f.popups.messages(), QStringList{kPrinted});
    QCOMPARE(f.printing->configurationFile(), cfg);

    const core::ScriptedPopups::Shown& dialog = f.popups.shown().constFirst();
    QCOMPARE(dialog.kind, QStringLiteral("file"));
    QCOMPARE(dialog.title, QStringLiteral("StartupFile.cfg"));
    QCOMPARE(dialog.text, f.dir.path()); // the start directory

    const QStringList pages = PdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    const QStringList lines = pages[0].split(QLatin1Char('\n'));
    auto index = [&](const QString& text) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].trimmed() == text)
                return i;
        return -1;
    };
    // Title, the file's name, then its lines in order and unchanged.
    const QStringList expected{QStringLiteral("Configuration Data"),
                               QStringLiteral("Configuration Data of the file:"),
                               cfg,
                               QStringLiteral("[Sensor 1]"),
                               QStringLiteral("Name = M\u00fcller pump"),
                               QStringLiteral("SetValue = 12.5"),
                               QStringLiteral("[Record Mode]"),
                               QStringLiteral("RecordMode = 1")};
    // Each expected line must come after the one before: a missing line gives -1, never greater
    // than last, and swapped lines fail the same way. The blank line between sections is not
    // checked.
    int last = -1;
    for (const QString& text : expected) {
        const int at = index(text);
        QVERIFY2(at > last, qPrintable(text + QStringLiteral(" out of place in:\n") + pages[0]));
        last = at;
    }
    QVERIFY2(Simplified(pages[0]).endsWith(QStringLiteral("page 1 of 1")), qPrintable(pages[0]));
}

void TestReports::longConfigurationHasFooterOnEveryPage()
{
    ReportRig f;
    QVERIFY(f.Start());
    const QString cfg = f.Path("long.cfg");
    {
        QFile file(cfg);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Numbers are padded to three digits, e.g. 7 gives "Item007 = value 007", so no line's
        // text occurs inside another's and each count below must be exactly 1.
        for (int i = 1; i <= 300; ++i)
            file.write(QStringLiteral("Item%1 = value %1\n").arg(i, 3, 10, QLatin1Char('0')).toLatin1());
    }
    const QString pdf = f.Path("long.pdf");
    f.popups.AnswerFile(cfg);
    f.popups.AnswerPrinterPdf(pdf);
    f.printing->PrintConfFile();
    QCOMPARE(f.popups.messages(), QStringList{kPrinted});
    const QStringList pages = PdfPages(pdf);
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    QString all;
    for (int p = 0; p < pages.size(); ++p) {
        // p counts from 0, so with 4 pages the second ends "page 2 of 4".
        QVERIFY2(Simplified(pages[p]).endsWith(QStringLiteral("page %1 of %2").arg(p + 1).arg(pages.size())),
                 qPrintable(pages[p]));
        all += pages[p];
    }
    // No line lost or cut between pages, and none twice: a page's text holds only what is printed
    // on it (a line the page cuts off must not sit clipped in its text layer).
    for (int i = 1; i <= 300; ++i)
        QVERIFY2(all.count(QStringLiteral("Item%1 = value %1").arg(i, 3, 10, QLatin1Char('0'))) == 1,
                 qPrintable(QString::number(i)));
}

void TestReports::unreadableConfigurationFile_data()
{
    QTest::addColumn<QString>("choice"); // empty: the dialog is cancelled
    QTest::newRow("cancelled") << QString();
    QTest::newRow("missing file") << QStringLiteral("gone.cfg");
    // folder.cfg is made below as a directory: it carries the .cfg suffix but cannot be read as a
    // file.
    QTest::newRow("a folder") << QStringLiteral("folder.cfg");
}

void TestReports::unreadableConfigurationFile()
{
    QFETCH(QString, choice);
    ReportRig f;
    QVERIFY(f.Start());
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("folder.cfg")));
    if (choice.isEmpty())
        f.popups.CancelNext(QStringLiteral("file"));
    else
        f.popups.AnswerFile(f.Path(choice));
    // A printer answer is scripted though the report must stop before asking for a printer; it is
    // still pending afterwards.
    f.popups.AnswerPrinterPdf(f.Path("never.pdf"));
    f.printing->PrintConfFile();
    QCOMPARE(f.popups.messages(), QStringList{kNoFile});
    QCOMPARE(f.popups.pendingAnswers(), 1); // no printer was asked for
    QVERIFY(!QFile::exists(f.Path("never.pdf")));
}

void TestReports::printerThatCannotBeOpened_data()
{
    QTest::addColumn<QString>("printerName");
    QTest::addColumn<QString>("pdf");
    QTest::newRow("unknown printer") << QStringLiteral("No such printer 4711") << QString();
    QTest::newRow("PDF in a missing folder") << QString() << QStringLiteral("missing/folder/report.pdf");
    // taken.pdf is made below as a directory, so no PDF can be created there.
    QTest::newRow("PDF where a folder is") << QString() << QStringLiteral("taken.pdf");
}

void TestReports::printerThatCannotBeOpened()
{
    QFETCH(QString, printerName);
    QFETCH(QString, pdf);
    ReportRig f;
    QVERIFY(f.Start());
    QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("taken.pdf")));
    SetLastRecording(f, {1});
    if (pdf.isEmpty())
        f.popups.AnswerPrinterName(printerName);
    else
        f.popups.AnswerPrinterPdf(f.Path(pdf));
    f.printing->PrintData(f.last);
    // The only message is the error one, with its trailing blank; no success message follows.
    QCOMPARE(f.popups.messages(), QStringList{QStringLiteral("Info!|Print error ")});
}

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
