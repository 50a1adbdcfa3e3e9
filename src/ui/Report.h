// Reports: text and images composed in one go, printed on a printer or into a PDF file, then
// discarded. A thin layer over QTextDocument and QPrinter that paints the pages itself, so every
// page carries its footer.
//
// Text attributes apply to what is appended after them. Footer texts may hold "<shortdate>" (the
// report's date in the system's short form) and "<pagenofm>" ("page n of m"), expanded per page.
#pragma once

#include "core/Popups.h"

#include <QDate>
#include <QString>
#include <memory>

class QWidget;

namespace ui {

class Report;
struct ReportDeleter {
    void operator()(Report* report) const;
};
using ReportHandle = std::unique_ptr<Report, ReportDeleter>;

enum class FooterPosition { Left, Right };
enum class TextAttribute { FontName, FontSize, Bold, TextColor };

// 0: created into `report`; negative: failure.
int Report_New(ReportHandle& report);
// The date "<shortdate>" stands for; today unless set.
void Report_SetDate(Report& report, const QDate& date);
void Report_SetReportAttribute(Report& report, FooterPosition position, const QString& text);
// FontName takes the text form; FontSize (points), Bold (0 off, else on) and TextColor (0xRRGGBB,
// 0 = black) the numeric one. Negative when the attribute does not take that kind of value.
int Report_SetTextAttribute(Report& report, TextAttribute attribute, int value);
int Report_SetTextAttribute(Report& report, TextAttribute attribute, const QString& value);
void Report_AppendLine(Report& report, const QString& text); // the text and a line break
void Report_AppendText(Report& report, const QString& text); // the text alone
void Report_NewLine(Report& report);
void Report_NewPage(Report& report);
// The file's text (UTF-8, or Latin-1 when it is not valid UTF-8), line by line. Negative when the
// file cannot be read; nothing is appended then.
int Report_AppendFile(Report& report, const QString& path);
// The image, scaled down to fit the page, under `name`. Negative when it cannot be read.
int Report_AppendImageFile(Report& report, const QString& path, const QString& name);
// Prints on the chosen printer, or into the chosen PDF file. 0: printed; other: error (a printer
// that is not installed, a PDF file that cannot be written, an empty choice).
int Report_Print(Report& report, const core::PrinterChoice& printer);
void Report_Discard(ReportHandle& report);

// Writes an image of the whole panel, as currently drawn, to `path` (format from the extension).
// Works for a hidden panel too. 0: written; negative: failure.
int SavePanelDisplayToFile(QWidget* panel, const QString& path);

} // namespace ui
