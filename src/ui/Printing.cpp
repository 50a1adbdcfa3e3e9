#include "ui/Printing.h"

#include "core/ConfigModel.h"
#include "core/Popups.h"
#include "ui/Report.h"
#include "ui/SensorPage.h"

#include <QDir>
#include <QFile>
#include <QWidget>

namespace ui {

namespace {

constexpr int kTitlePointSize = 20;
constexpr int kConfBodyPointSize = 10;
constexpr int kDataBodyPointSize = 12;

// The frame both reports share: footer, title, body font, printer choice, print, result message.
void PrintReport(core::Popups& popups, const QDateTime& now, const QString& title, int bodyPointSize,
                 const std::function<void(Report&)>& body)
{
    ReportHandle report;
    if (Report_New(report) < 0 || !report) {
        popups.MessagePopup(QStringLiteral("ERROR"), QLatin1String(kReportsFailed));
        return;
    }
    Report& r = *report;
    Report_SetDate(r, now.date());
    Report_SetReportAttribute(r, FooterPosition::Left, QStringLiteral("<shortdate>"));
    Report_SetReportAttribute(r, FooterPosition::Right, QStringLiteral("<pagenofm>"));

    Report_SetTextAttribute(r, TextAttribute::FontSize, kTitlePointSize);
    Report_SetTextAttribute(r, TextAttribute::Bold, 1);
    Report_SetTextAttribute(r, TextAttribute::TextColor, 0);
    Report_AppendLine(r, title);
    Report_NewLine(r);

    Report_SetTextAttribute(r, TextAttribute::Bold, 0);
    Report_SetTextAttribute(r, TextAttribute::TextColor, 0);
    Report_SetTextAttribute(r, TextAttribute::FontName, QStringLiteral("Arial"));
    Report_SetTextAttribute(r, TextAttribute::FontSize, bodyPointSize);
    body(r);

    // A cancelled selection prints nothing and says nothing. The document is named by what it
    // holds and when ("Monitoring Data 2026-03-05 1430"), which a PDF file takes as its name.
    core::PrinterChoice printer;
    const QString documentName = title + now.toString(QStringLiteral(" yyyy-MM-dd HHmm"));
    if (popups.SelectPrinter(documentName, printer) > 0 && !printer.isEmpty()) {
        const int result = Report_Print(r, printer);
        popups.MessagePopup(QStringLiteral("Info!"),
                            QLatin1String(result == 0 ? kPrintSuccessful : kPrintError));
    }
    Report_Discard(report);
}

bool Readable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool AnyEnabled(const LastRecording& last, int first, int count)
{
    for (int i = first; i < first + count; ++i)
        if (last.sensorsEnabled[size_t(i)])
            return true;
    return false;
}

} // namespace

Printing::Printing(core::Popups& popups, const config::ConfigModel& model, const QString& programDirectory,
                   const SensorPage& first, const SensorPage& second, std::function<QDateTime()> now)
    : m_popups(popups), m_model(model), m_programDirectory(QDir::cleanPath(programDirectory)), m_first(first),
      m_second(second), m_now(std::move(now))
{
}

void Printing::PrintConfFile()
{
    core::FileSelectRequest request;
    request.startDirectory = m_programDirectory;
    request.defaultName = QStringLiteral("StartupFile.cfg");
    request.filter = QStringLiteral("*.cfg");
    request.title = QStringLiteral("StartupFile.cfg");
    QString path;
    // A file that cannot be read is no better than none: never print an empty report.
    if (m_popups.FileSelectPopup(request, path) <= 0 || path.isEmpty() || !Readable(path)) {
        m_popups.MessagePopup(QStringLiteral("ATTENTION!"), QLatin1String(kNoFileSelected));
        return;
    }
    m_configurationFile = path;
    PrintReport(m_popups, m_now(), QStringLiteral("Configuration Data"), kConfBodyPointSize, [&](Report& r) {
        Report_AppendLine(r, QStringLiteral("Configuration Data of the file:"));
        Report_AppendLine(r, path);
        Report_NewLine(r);
        Report_AppendFile(r, path);
    });
}

void Printing::PrintData(const LastRecording& last)
{
    // One sensor page: heading, its image (written to the program directory first), the data files.
    auto appendPage = [&](Report& r, int pageNumber, const SensorPage& page) {
        Report_AppendLine(r, QStringLiteral("Screenshot of Page%1:").arg(pageNumber));
        Report_NewLine(r);
        const QString image =
            QDir(m_programDirectory).filePath(QStringLiteral("Page%1Screenshot.bmp").arg(pageNumber));
        // A page image that cannot be written leaves the report without it; the rest still prints.
        if (SavePanelDisplayToFile(page.widget(), image) == 0)
            Report_AppendImageFile(r, image, QStringLiteral("Page%1").arg(pageNumber));
        Report_NewLine(r);
        Report_AppendLine(r, QStringLiteral("Corresponding Files are:"));
        for (int i = page.firstIndex(); i < page.firstIndex() + SensorPage::kBlocks; ++i)
            if (last.sensorsEnabled[size_t(i)])
                Report_AppendLine(r, last.dataFiles[size_t(i)]);
    };

    PrintReport(m_popups, m_now(), QStringLiteral("Monitoring Data"), kDataBodyPointSize, [&](Report& r) {
        for (int i = 0; i < config::kParameters; ++i) {
            const config::ProductParameter& p = m_model.parameters[size_t(i)];
            if (p.enableParameter == 0)
                continue;
            QString line = QStringLiteral("Parameter %1:\t").arg(i + 1);
            // Parameters 6 to 10 are questions put at each start: the question with the answer.
            if (i >= 5)
                line += p.parameter + QStringLiteral(" = ");
            Report_AppendLine(r, line + last.parameterValues[size_t(i)]);
        }
        Report_NewLine(r);
        Report_NewLine(r);

        const bool page1 = AnyEnabled(last, m_first.firstIndex(), SensorPage::kBlocks);
        if (page1)
            appendPage(r, 1, m_first);
        if (AnyEnabled(last, m_second.firstIndex(), SensorPage::kBlocks)) {
            if (page1)
                Report_NewPage(r);
            appendPage(r, 2, m_second);
        }
    });
}

} // namespace ui
