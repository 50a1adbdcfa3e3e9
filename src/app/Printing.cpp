#include "app/Printing.h"

#include "app/ControlNames.h"
#include "app/Station.h"
#include "platform/Panels.h"
#include "platform/Report.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <functional>

namespace app {

namespace {
using platform::Report;
using platform::TextAttribute;

constexpr int kTitlePointSize = 20;
constexpr int kConfBodyPointSize = 10;
constexpr int kDataBodyPointSize = 12;

// The frame both reports share: footer, title, body font, printer choice, print, result message.
void PrintReport(Station& st, const QString& title, int bodyPointSize,
                 const std::function<void(Report&)>& body)
{
    platform::ReportHandle report;
    if (platform::Report_New(report) < 0 || !report) {
        st.popups.MessagePopup(QStringLiteral("ERROR"), QLatin1String(kReportsFailed));
        return;
    }
    Report& r = *report;
    platform::Report_SetDate(r, st.now().date());
    platform::Report_SetReportAttribute(r, platform::FooterPosition::Left, QStringLiteral("<shortdate>"));
    platform::Report_SetReportAttribute(r, platform::FooterPosition::Right, QStringLiteral("<pagenofm>"));

    platform::Report_SetTextAttribute(r, TextAttribute::FontSize, kTitlePointSize);
    platform::Report_SetTextAttribute(r, TextAttribute::Bold, 1);
    platform::Report_SetTextAttribute(r, TextAttribute::TextColor, 0);
    platform::Report_AppendLine(r, title);
    platform::Report_NewLine(r);

    platform::Report_SetTextAttribute(r, TextAttribute::Bold, 0);
    platform::Report_SetTextAttribute(r, TextAttribute::TextColor, 0);
    platform::Report_SetTextAttribute(r, TextAttribute::FontName, QStringLiteral("Arial"));
    platform::Report_SetTextAttribute(r, TextAttribute::FontSize, bodyPointSize);
    body(r);

    // A cancelled selection prints nothing and says nothing. The document is named by what it
    // holds and when ("Monitoring Data 2026-03-05 1430"), which a PDF file takes as its name.
    core::PrinterChoice printer;
    const QString documentName = title + st.now().toString(QStringLiteral(" yyyy-MM-dd HHmm"));
    if (st.popups.SelectPrinter(documentName, printer) > 0 && !printer.isEmpty()) {
        const int result = platform::Report_Print(r, printer);
        st.popups.MessagePopup(QStringLiteral("Info!"),
                               QLatin1String(result == 0 ? kPrintSuccessful : kPrintError));
    }
    platform::Report_Discard(report);
}

bool Readable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool AnyEnabled(const Station& st, int first, int last)
{
    for (int n = first; n <= last; ++n)
        if (st.links.sensor[n].enableSensor)
            return true;
    return false;
}

// One sensor page: heading, its image (written to the program directory first), the data files.
void AppendPage(Station& st, Report& r, int page, int first, int last)
{
    QWidget* panel = page == 1 ? st.panels.sens1234panel : st.panels.sens5678panel;
    platform::Report_AppendLine(r, QStringLiteral("Screenshot of Page%1:").arg(page));
    platform::Report_NewLine(r);
    st.file_name = st.proj_dir + QStringLiteral("/Page%1Screenshot.bmp").arg(page);
    // A page image that cannot be written leaves the report without it; the rest still prints.
    if (platform::SavePanelDisplayToFile(panel, st.file_name) == 0)
        platform::Report_AppendImageFile(r, st.file_name, QStringLiteral("Page%1").arg(page));
    platform::Report_NewLine(r);
    platform::Report_AppendLine(r, QStringLiteral("Corresponding Files are:"));
    for (int n = first; n <= last; ++n)
        if (st.links.sensor[n].enableSensor)
            platform::Report_AppendLine(r, st.rec.recordFileNameSens[n]);
}

void AppendMonitoringBody(Station& st, Report& r)
{
    QWidget* pp = st.panels.prodparaconfpanel;
    for (int n = 1; n <= 10; ++n) {
        if (!platform::Ctrl<QCheckBox>(pp, names::N(names::ppEnableParam, n))->isChecked())
            continue;
        QString line = QStringLiteral("Parameter %1:\t").arg(n);
        // Parameters 6 to 10 are questions put at each start: print the question with the answer.
        if (n > 5)
            line += platform::Ctrl<QLineEdit>(pp, names::N(names::ppTextParam, n))->text() +
                    QStringLiteral(" = ");
        platform::Report_AppendLine(r, line + st.rec.prodParaBuf[n]);
    }
    platform::Report_NewLine(r);
    platform::Report_NewLine(r);

    const bool page1 = AnyEnabled(st, 1, 4);
    if (page1)
        AppendPage(st, r, 1, 1, 4);
    if (AnyEnabled(st, 5, 8)) {
        if (page1)
            platform::Report_NewPage(r);
        AppendPage(st, r, 2, 5, 8);
    }
}
} // namespace

void PrintConfFile(Station& st)
{
    core::FileSelectRequest request;
    request.startDirectory = st.proj_dir;
    request.defaultName = QStringLiteral("StartupFile.cfg");
    request.filter = QStringLiteral("*.cfg");
    request.title = QStringLiteral("StartupFile.cfg");
    QString path;
    // A file that cannot be read is no better than none: never print an empty report.
    if (st.popups.FileSelectPopup(request, path) <= 0 || path.isEmpty() || !Readable(path)) {
        st.popups.MessagePopup(QStringLiteral("ATTENTION!"), QLatin1String(kNoFileSelected));
        return;
    }
    st.file_name = path;
    PrintReport(st, QStringLiteral("Configuration Data"), kConfBodyPointSize, [&](Report& r) {
        platform::Report_AppendLine(r, QStringLiteral("Configuration Data of the file:"));
        platform::Report_AppendLine(r, path);
        platform::Report_NewLine(r);
        platform::Report_AppendFile(r, path);
    });
}

void PrintData(Station& st)
{
    PrintReport(st, QStringLiteral("Monitoring Data"), kDataBodyPointSize,
                [&](Report& r) { AppendMonitoringBody(st, r); });
}

} // namespace app
