#include "ui/Report.h"

#include "core/ConfigModel.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLayout>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QWidget>
#include <vector>

namespace ui {

namespace {
// Reports ask for "Arial"; on Linux its metric twin from fonts-liberation2 stands in.
constexpr const char* kDefaultFamily = "Arial";
constexpr const char* kArialTwin = "Liberation Sans";
constexpr double kDefaultPointSize = 12.0;
constexpr double kFooterPointSize = 9.0;
constexpr double kMarginMm = 15.0;
// An image takes at most the body width and this share of the body height, so a page image
// leaves room for its heading and the file names below it.
constexpr double kImageMaxHeightShare = 0.55;

void InstallFontSubstitutions()
{
    static const bool done = [] {
        QFont::insertSubstitution(QString::fromLatin1(kDefaultFamily), QString::fromLatin1(kArialTwin));
        return true;
    }();
    (void)done;
}

QString ExpandFooter(const QString& text, const QDate& date, int page, int pages)
{
    QString out = text;
    out.replace(QLatin1String("<shortdate>"), QLocale::system().toString(date, QLocale::ShortFormat));
    out.replace(QLatin1String("<pagenofm>"), QStringLiteral("page %1 of %2").arg(page).arg(pages));
    return out;
}
} // namespace

class Report {
public:
    Report() : cursor(&doc)
    {
        QFont font(QString::fromLatin1(kDefaultFamily));
        font.setPointSizeF(kDefaultPointSize);
        doc.setDefaultFont(font);
        doc.setDocumentMargin(0);
        format.setFontFamilies({QString::fromLatin1(kDefaultFamily)});
        format.setFontPointSize(kDefaultPointSize);
        format.setForeground(QColor(Qt::black));
        cursor.setBlockCharFormat(format);
    }

    // Starts a new paragraph; the empty ones keep the height of the current font.
    void Break() { cursor.insertBlock(QTextBlockFormat(), format); }

    // A page break asked for applies to the paragraph the next text goes into.
    void MarkPageBreak()
    {
        QTextBlockFormat block = cursor.blockFormat();
        block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        cursor.setBlockFormat(block);
    }

    QTextDocument doc;
    QTextCursor cursor;
    QTextCharFormat format;
    QString footerLeft;
    QString footerRight;
    QDate date = QDate::currentDate();
};

void ReportDeleter::operator()(Report* report) const
{
    delete report;
}

int Report_New(ReportHandle& report)
{
    InstallFontSubstitutions();
    report.reset(new Report);
    return 0;
}

void Report_SetDate(Report& report, const QDate& date)
{
    report.date = date;
}

void Report_SetReportAttribute(Report& report, FooterPosition position, const QString& text)
{
    (position == FooterPosition::Left ? report.footerLeft : report.footerRight) = text;
}

int Report_SetTextAttribute(Report& report, TextAttribute attribute, int value)
{
    switch (attribute) {
    case TextAttribute::FontSize:
        if (value <= 0)
            return -1;
        report.format.setFontPointSize(value);
        break;
    case TextAttribute::Bold:
        report.format.setFontWeight(value ? QFont::Bold : QFont::Normal);
        break;
    case TextAttribute::TextColor:
        report.format.setForeground(QColor(QRgb(value & 0xFFFFFF)));
        break;
    case TextAttribute::FontName:
        return -1;
    }
    return 0;
}

int Report_SetTextAttribute(Report& report, TextAttribute attribute, const QString& value)
{
    if (attribute != TextAttribute::FontName || value.isEmpty())
        return -1;
    report.format.setFontFamilies({value});
    return 0;
}

void Report_AppendText(Report& report, const QString& text)
{
    // Line breaks inside the text start paragraphs of their own.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            report.Break();
        report.cursor.insertText(lines[i], report.format);
    }
}

void Report_AppendLine(Report& report, const QString& text)
{
    Report_AppendText(report, text);
    report.Break();
}

void Report_NewLine(Report& report)
{
    report.Break();
}

void Report_NewPage(Report& report)
{
    // Text already in the current paragraph stays on this page; what follows goes to the next.
    if (!report.cursor.block().text().isEmpty())
        report.Break();
    report.MarkPageBreak();
}

int Report_AppendFile(Report& report, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return -1;
    QString text = config::DecodeText(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (!text.isEmpty() || !bytes.isEmpty())
        Report_AppendLine(report, text);
    return 0;
}

int Report_AppendImageFile(Report& report, const QString& path, const QString& name)
{
    QImage image;
    if (!image.load(path))
        return -1;
    report.doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(image.width());
    format.setHeight(image.height());
    report.cursor.insertImage(format);
    return 0;
}

namespace {
// Images are sized in the units of the screen; on the printer they must fit the body. The scale
// between the two is read from the layout itself, so it holds whatever resolution it assumes.
void FitImages(QTextDocument& doc, const QSizeF& body, double deviceDpi)
{
    QTextObjectInterface* handler = doc.documentLayout()->handlerForObject(QTextFormat::ImageObject);
    if (!handler)
        return;
    struct Found {
        int position;
        QTextImageFormat format;
    };
    std::vector<Found> found;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                found.push_back({it.fragment().position(), it.fragment().charFormat().toImageFormat()});

    for (Found& f : found) {
        const QImage image =
            doc.resource(QTextDocument::ImageResource, QUrl(f.format.name())).value<QImage>();
        if (image.isNull())
            continue;
        // Natural size: the image's pixels at 96 per inch, on the device.
        QSizeF wanted = QSizeF(image.size()) * (deviceDpi / 96.0);
        wanted = wanted.boundedTo(QSizeF(body.width(), body.height() * kImageMaxHeightShare));
        wanted = QSizeF(image.size()).scaled(wanted, Qt::KeepAspectRatio);

        QTextImageFormat probe = f.format;
        probe.setWidth(1000.0);
        probe.setHeight(1000.0);
        const QSizeF laid = handler->intrinsicSize(&doc, f.position, probe);
        if (laid.width() <= 0 || laid.height() <= 0)
            continue;
        f.format.setWidth(wanted.width() * 1000.0 / laid.width());
        f.format.setHeight(wanted.height() * 1000.0 / laid.height());
        QTextCursor cursor(&doc);
        cursor.setPosition(f.position);
        cursor.setPosition(f.position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(f.format);
    }
}

// Paints the lines of page p, each line on the one page that holds its middle. The layout's own
// draw() paints every paragraph that reaches into the page, clipped: the line the pagination moved
// on to the next sheet would be invisible on paper, yet sit in this sheet's PDF text layer too
// (found by search and copy).
void PaintPage(QPainter& painter, QTextDocument& doc, int page, const QSizeF& body)
{
    const double top = page * body.height();
    const double bottom = top + body.height();
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    painter.save();
    painter.translate(0, -top);
    painter.setClipRect(QRectF(0, top, body.width(), body.height()));
    painter.setPen(Qt::black);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QRectF area = layout->blockBoundingRect(block);
        if (area.bottom() < top || area.top() >= bottom)
            continue;
        const QTextLayout* lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const double middle = area.top() + line.y() + line.height() / 2.0;
            if (middle >= top && middle < bottom)
                line.draw(&painter, area.topLeft());
        }
    }
    painter.restore();
}

bool PreparePrinter(QPrinter& printer, const core::PrinterChoice& choice)
{
    if (!choice.pdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(choice.pdfFile);
    } else {
        // An unknown name would silently fall back to some other output: refuse it.
        if (choice.printerName.isEmpty() ||
            !QPrinterInfo::availablePrinterNames().contains(choice.printerName))
            return false;
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(choice.printerName);
        if (!printer.isValid())
            return false;
    }
    printer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
    return true;
}
} // namespace

int Report_Print(Report& report, const core::PrinterChoice& choice)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!PreparePrinter(printer, choice))
        return -1;
    QPainter painter;
    if (!painter.begin(&printer))
        return -2;

    QTextDocument& doc = report.doc;
    // Without this the layout measures in screen pixels and the text comes out tiny. The printer
    // lives only during this call: the layout must not keep pointing at it.
    doc.documentLayout()->setPaintDevice(&printer);
    struct Detach {
        QTextDocument& doc;
        ~Detach() { doc.documentLayout()->setPaintDevice(nullptr); }
    } detach{doc};
    const double dpi = printer.resolution();
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());

    QFont footerFont(QString::fromLatin1(kDefaultFamily));
    footerFont.setPointSizeF(kFooterPointSize);
    const QFontMetricsF metrics(footerFont, &printer);
    const double footerHeight = metrics.height() * 2.0;
    const QSizeF body(page.width(), page.height() - footerHeight);

    doc.setPageSize(body);
    FitImages(doc, body, dpi);

    const int pages = doc.pageCount();
    for (int p = 0; p < pages; ++p) {
        if (p > 0 && !printer.newPage()) {
            painter.end();
            return -3;
        }
        PaintPage(painter, doc, p, body);

        painter.setFont(footerFont);
        painter.setPen(Qt::black);
        const QRectF footer(0, page.height() - metrics.height(), page.width(), metrics.height());
        painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter,
                         ExpandFooter(report.footerLeft, report.date, p + 1, pages));
        painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter,
                         ExpandFooter(report.footerRight, report.date, p + 1, pages));
    }
    return painter.end() ? 0 : -4;
}

void Report_Discard(ReportHandle& report)
{
    report.reset();
}

int SavePanelDisplayToFile(QWidget* panel, const QString& path)
{
    if (!panel)
        return -1;
    // A page that was never shown has had no layout pass: give it its size before the capture.
    panel->ensurePolished();
    if (QLayout* layout = panel->layout())
        layout->activate();
    if (panel->size().isEmpty())
        panel->resize(panel->sizeHint().expandedTo(panel->minimumSizeHint()));
    const QPixmap image = panel->grab();
    if (image.isNull())
        return -1;
    return image.save(path) ? 0 : -1;
}

} // namespace ui
