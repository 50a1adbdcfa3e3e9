/*
 * Shows one recorded data file for review: its description, one chosen column in a ReviewChart, an
 * optional set value and tolerance band, and the statistics of all readings or of the range
 * selected on the chart. open loads the file and fills the fields, then showColumn hands the
 * column to the chart. The chart's selectionChanged reaches selectReadings and band edits reach
 * OnBandEdited; these and showColumn end in RefreshStatistics, which also passes the band limits
 * to the chart. exportView renders the same text and the chart into a PNG image or an A4 PDF page,
 * and failures go through Fail, which records the message and emits openFailed or exportFailed.
 */
#include "ui/ReviewWindow.h"

#include "ui/CapabilityDisplay.h"
#include "ui/ReviewChart.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QVBoxLayout>
#include <charconv>

namespace ui {

namespace {

// Dots per inch of the PDF; the page and the line heights are measured in these units.
constexpr int kPdfResolution = 300;
// Used for PNG export when the on-screen chart is smaller than ReviewChart's minimum size hint.
const QSize kFallbackChartSize(1000, 450);
// Pixels, or PDF units, between the header text, the chart and the footer text.
constexpr int kReportGap = 8;

QLineEdit* ReadOnlyField(const QString& accessibleName, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    field->setAccessibleName(accessibleName);
    return field;
}

// The shortest text that reads back as exactly this value, with a '.' whatever the locale.
QString ExactText(double v)
{
    char buf[64];
    // std::to_chars without a format gives the shortest form that reads back exactly and ignores
    // the locale, so 0.1 becomes "0.1" and ParseNumber reads it back unchanged.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, r.ptr - buf);
}

// A finite number typed with a '.', ASCII blanks around it allowed.
std::optional<double> ParseNumber(const QString& text)
{
    const QByteArray bytes = text.toLatin1().trimmed();
    if (bytes.isEmpty())
        return std::nullopt;
    double v = 0.0;
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // A leading '+' is skipped here because std::from_chars does not accept one.
    if (*begin == '+')
        ++begin;
    const auto r = std::from_chars(begin, end, v, std::chars_format::general);
    // Trailing text, a ',' decimal separator, inf and nan are all refused: "12,5" stops at the
    // comma and fails, while " 1e3 " gives 1000.
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString ReadingStamp(const recording::RecordedFile& file, std::size_t index)
{
    // The reading's date and time, month first, for the range line.
    return recording::ReadingDateTime(file.times[index]).toString(QStringLiteral("MM-dd-yyyy HH:mm:ss"));
}

} // namespace

ReviewWindow::ReviewWindow(BandLookup bandLookup, QWidget* parent)
    : QWidget(parent, Qt::Window), m_bandLookup(std::move(bandLookup))
{
    setWindowTitle(QStringLiteral("Review data file"));
    setAccessibleName(QStringLiteral("Review data file"));
    BuildControls();
    // With no file yet, this leaves the statistic and range fields empty and the chart without a
    // band.
    RefreshStatistics();
}

ReviewWindow::~ReviewWindow() = default;

void ReviewWindow::BuildControls()
{
    auto* layout = new QVBoxLayout(this);

    // What the file is.
    auto* info = new QGridLayout;
    // Each caption gets its field as buddy, tying the two together for mnemonics and
    // accessibility.
    const auto addInfo = [&](int row, const QString& caption, QLineEdit* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        info->addWidget(label, row, 0);
        info->addWidget(field, row, 1);
    };
    m_fileField = ReadOnlyField(QStringLiteral("Review file"), this);
    m_sensorField = ReadOnlyField(QStringLiteral("Review sensor"), this);
    m_parametersField = ReadOnlyField(QStringLiteral("Review parameters"), this);
    m_notesField = ReadOnlyField(QStringLiteral("Review notes"), this);
    addInfo(0, QStringLiteral("File:"), m_fileField);
    addInfo(1, QStringLiteral("Sensor:"), m_sensorField);
    addInfo(2, QStringLiteral("Parameters:"), m_parametersField);
    addInfo(3, QStringLiteral("Notes:"), m_notesField);
    layout->addLayout(info);

    // What is shown against which band.
    auto* controls = new QHBoxLayout;
    const auto addControl = [&](const QString& caption, QWidget* control) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(control);
        controls->addWidget(label);
        controls->addWidget(control);
    };
    m_columnChooser = new QComboBox(this);
    m_columnChooser->setAccessibleName(QStringLiteral("Review column"));
    m_columnChooser->setInsertPolicy(QComboBox::NoInsert);
    addControl(QStringLiteral("Column:"), m_columnChooser);
    m_setValueField = new QLineEdit(this);
    m_setValueField->setAccessibleName(QStringLiteral("Review set value"));
    addControl(QStringLiteral("Set value:"), m_setValueField);
    m_toleranceField = new QLineEdit(this);
    m_toleranceField->setAccessibleName(QStringLiteral("Review tolerance"));
    addControl(QStringLiteral("Tolerance:"), m_toleranceField);
    m_wholeFileButton = new QPushButton(QStringLiteral("Whole file"), this);
    m_wholeFileButton->setAccessibleName(QStringLiteral("Review whole file"));
    m_exportPngButton = new QPushButton(QStringLiteral("Export PNG..."), this);
    m_exportPngButton->setAccessibleName(QStringLiteral("Review export PNG"));
    m_exportPdfButton = new QPushButton(QStringLiteral("Export PDF..."), this);
    m_exportPdfButton->setAccessibleName(QStringLiteral("Review export PDF"));
    for (QPushButton* b : {m_wholeFileButton, m_exportPngButton, m_exportPdfButton}) {
        b->setAutoDefault(false); // Enter in a band field commits the field, nothing else
        controls->addWidget(b);
    }
    controls->addStretch(1);
    layout->addLayout(controls);

    m_chart = new ReviewChart(this);
    m_chart->setAccessibleName(QStringLiteral("Review chart"));
    m_chart->setToolTip(
        QStringLiteral("Wheel: zoom. Drag: move. Shift+drag: select readings for the statistics "
                       "(Shift+click: none). Double click: all readings."));
    layout->addWidget(m_chart, 1);

    // The statistics of the whole file or the selected range.
    auto* stats = new QGridLayout;
    m_rangeField = ReadOnlyField(QStringLiteral("Review range"), this);
    auto* rangeLabel = new QLabel(QStringLiteral("Readings:"), this);
    rangeLabel->setBuddy(m_rangeField);
    stats->addWidget(rangeLabel, 0, 0);
    stats->addWidget(m_rangeField, 0, 1, 1, 7);
    // The entries hold references to the member pointers, so the loop below creates and assigns
    // m_countField through m_cpkField.
    const struct {
        QLineEdit*& field;
        const char* caption;
        const char* name;
    } figures[] = {
        {m_countField, "Count:", "Review count"},
        {m_meanField, "Mean:", "Review mean"},
        {m_sdField, "Standard deviation:", "Review standard deviation"},
        {m_minField, "Minimum:", "Review minimum"},
        {m_maxField, "Maximum:", "Review maximum"},
        {m_outOfTolField, "Out of tolerance (%):", "Review out of tolerance"},
        {m_cpField, "Cp:", "Review Cp"},
        {m_cpkField, "Cpk:", "Review Cpk"},
    };
    int i = 0;
    for (const auto& f : figures) {
        f.field = ReadOnlyField(QString::fromLatin1(f.name), this);
        auto* label = new QLabel(QString::fromLatin1(f.caption), this);
        label->setBuddy(f.field);
        // Four figures per row from row 1, label in the even and field in the odd grid column:
        // entry 5 (out of tolerance) lands in row 2, columns 2 and 3. Row 0 holds the range field
        // across seven columns.
        stats->addWidget(label, 1 + i / 4, 2 * (i % 4));
        stats->addWidget(f.field, 1 + i / 4, 2 * (i % 4) + 1);
        ++i;
    }
    layout->addLayout(stats);

    // activated fires only on the operator's choice, not on the programmatic changes in open and
    // showColumn.
    connect(m_columnChooser, &QComboBox::activated, this, &ReviewWindow::OnColumnActivated);
    // editingFinished comes on Enter or when the field loses focus; both fields share one handler
    // that reads both.
    connect(m_setValueField, &QLineEdit::editingFinished, this, &ReviewWindow::OnBandEdited);
    connect(m_toleranceField, &QLineEdit::editingFinished, this, &ReviewWindow::OnBandEdited);
    connect(m_wholeFileButton, &QPushButton::clicked, this, [this] {
        // Clearing the chart's selection emits nothing, so selectReadings(0, 0) resets the
        // window's own range and statistics.
        m_chart->setSelection(std::nullopt);
        m_chart->showAll();
        selectReadings(0, 0);
    });
    connect(m_exportPngButton, &QPushButton::clicked, this,
            [this] { OnExport(QStringLiteral("png"), QStringLiteral("PNG image (*.png)")); });
    connect(m_exportPdfButton, &QPushButton::clicked, this,
            [this] { OnExport(QStringLiteral("pdf"), QStringLiteral("PDF document (*.pdf)")); });
    connect(m_chart, &ReviewChart::selectionChanged, this, &ReviewWindow::selectReadings);

    resize(1100, 700);
}

void ReviewWindow::setExportPathProvider(ExportPathProvider provider)
{
    m_exportPathProvider = std::move(provider);
}

bool ReviewWindow::Fail(const QString& message, bool exporting)
{
    // Always returns false, so callers can return its result directly.
    m_lastError = message;
    if (exporting)
        emit exportFailed(message);
    else
        emit openFailed(message);
    return false;
}

bool ReviewWindow::open(const QString& path)
{
    recording::DataFileReadResult result = recording::LoadDataFile(path);
    // On failure the file shown so far, its fields and m_path stay as they were.
    if (!result.file)
        return Fail(QStringLiteral("The file %1 cannot be reviewed.\n%2")
                        .arg(QDir::toNativeSeparators(path), result.error),
                    false);
    m_lastError.clear();
    m_file = std::move(result.file);
    m_path = path;
    // A new file starts with no selected range.
    m_rangeFirst = m_rangeCount = 0;

    const recording::RecordedFile& file = *m_file;
    m_fileField->setText(QDir::toNativeSeparators(path));
    m_sensorField->setText(file.sensorName);
    QStringList parameters;
    for (const recording::RecordedParameter& p : file.parameters)
        parameters << QStringLiteral("Parameter %1: %2").arg(p.number).arg(p.text);
    m_parametersField->setText(parameters.join(QStringLiteral("; ")));
    m_notesField->setText(file.notes().join(QLatin1Char(' ')));
    m_notesField->setToolTip(file.notes().join(QLatin1Char('\n')));

    {
        // Signals are blocked while the list is rebuilt; each item carries its column number as
        // data for findData and OnColumnActivated.
        const QSignalBlocker block(m_columnChooser);
        m_columnChooser->clear();
        for (const int c : file.columns)
            m_columnChooser->addItem(recording::DataColumnTitle(c), c);
    }
    // A band of the settings fits this file only if it is this sensor's; else the fields start empty.
    m_band = m_bandLookup ? m_bandLookup(file.sensorName) : std::nullopt;
    ShowBandFields();
    // -1 tells showColumn that nothing of this file was shown yet, so it starts with the whole
    // series instead of the previous file's view.
    m_column = -1;
    // kColumnGf is preferred, else the first column; a file without columns leaves an empty chart
    // and statistics over no values, and open still returns true.
    if (!showColumn(file.hasColumn(recording::kColumnGf)
                        ? recording::kColumnGf
                        : (file.columns.empty() ? -1 : file.columns.front()))) {
        m_chart->setValues({});
        RefreshStatistics();
    }
    return true;
}

bool ReviewWindow::showColumn(int column)
{
    // No file, or a column the file lacks, changes nothing.
    if (!m_file || !m_file->hasColumn(column))
        return false;
    const int index = m_columnChooser->findData(column);
    {
        const QSignalBlocker block(m_columnChooser);
        m_columnChooser->setCurrentIndex(index);
    }
    // Another column of the same readings: the view and the selection stay.
    const bool keepView = m_column >= 0;
    // View and selection are read before setValues, which resets both.
    const double start = m_chart->viewStart();
    const double end = m_chart->viewEnd();
    const std::optional<ReviewChart::Range> selection = m_chart->selection();
    m_column = column;
    m_chart->setValues(m_file->values[column], m_file->times);
    if (keepView) {
        m_chart->setView(start, end);
        // setSelection emits nothing and m_rangeFirst and m_rangeCount still name the same
        // readings, so the statistics below cover the same range of the new column.
        m_chart->setSelection(selection);
    }
    RefreshStatistics();
    return true;
}

void ReviewWindow::OnColumnActivated(int index)
{
    showColumn(m_columnChooser->itemData(index).toInt());
}

void ReviewWindow::selectReadings(std::size_t first, std::size_t count)
{
    // Any range is clipped to the file: first past the end clears it, and with 100 readings first
    // 90 and count 20 becomes count 10.
    const std::size_t n = m_file ? m_file->readingCount() : 0;
    if (first >= n)
        count = 0;
    m_rangeFirst = count ? first : 0;
    m_rangeCount = count ? std::min(count, n - first) : 0;
    // The chart is told too, so a call from code and a chart selection end in the same state; the
    // chart emits nothing for this, so no loop arises with selectionChanged.
    if (m_rangeCount == 0)
        m_chart->setSelection(std::nullopt);
    else
        m_chart->setSelection(ReviewChart::Range{m_rangeFirst, m_rangeCount});
    RefreshStatistics();
}

void ReviewWindow::setBand(const std::optional<recording::Band>& band)
{
    // A band from outside replaces both fields' text and the statistics.
    m_band = band;
    ShowBandFields();
    RefreshStatistics();
}

void ReviewWindow::ShowBandFields()
{
    // No band leaves both fields empty.
    m_setValueField->setText(m_band ? ExactText(m_band->setValue) : QString());
    m_toleranceField->setText(m_band ? ExactText(m_band->tolerance) : QString());
}

void ReviewWindow::OnBandEdited()
{
    const QString setText = m_setValueField->text();
    const QString tolText = m_toleranceField->text();
    const std::optional<double> set = ParseNumber(setText);
    const std::optional<double> tol = ParseNumber(tolText);
    // Text that is no number is taken back; an empty field is allowed and means "no band".
    const bool setOk = set || setText.trimmed().isEmpty();
    const bool tolOk = tol || tolText.trimmed().isEmpty();
    if (!setOk)
        m_setValueField->setText(m_band ? ExactText(m_band->setValue) : QString());
    if (!tolOk)
        m_toleranceField->setText(m_band ? ExactText(m_band->tolerance) : QString());
    // With either field refused, the band stays as it was and nothing is recomputed.
    if (!setOk || !tolOk)
        return;
    // Both numbers give a band; one empty field gives none, whatever the other holds.
    std::optional<recording::Band> band;
    if (set && tol)
        band = recording::Band{*set, *tol};
    // An unchanged band, including none to none, skips the recomputation.
    if (band.has_value() == m_band.has_value() &&
        (!band || (band->setValue == m_band->setValue && band->tolerance == m_band->tolerance)))
        return;
    m_band = band;
    RefreshStatistics();
}

std::span<const double> ReviewWindow::ShownValues() const
{
    // No file or no column shown gives no values.
    if (!m_file || m_column < 0)
        return {};
    std::span<const double> all = m_file->values[m_column];
    // A selected range narrows the values to its readings; with none the whole column counts.
    return m_rangeCount ? all.subspan(m_rangeFirst, m_rangeCount) : all;
}

void ReviewWindow::RefreshStatistics()
{
    if (m_band) {
        // The chart draws the band's lower and upper limits as lines, or none without a band.
        const recording::BandLimits limits = recording::LimitsOf(*m_band);
        m_chart->setBand(limits.lower, limits.upper);
    } else {
        m_chart->setBand(std::nullopt, std::nullopt);
    }

    m_statistics = recording::StatisticsOf(ShownValues(), m_band);
    const recording::RunStatistics& s = m_statistics;
    const bool any = s.count > 0;
    // Count is shown, possibly as 0, whenever a column is shown; the other figures only when there
    // are values, and out of tolerance only when the statistics give a percentage.
    m_countField->setText(m_file && m_column >= 0 ? QString::number(s.count) : QString());
    m_meanField->setText(any ? QString::number(s.mean, 'f', 3) : QString());
    m_sdField->setText(any ? QString::number(s.standardDeviation, 'f', 3) : QString());
    m_minField->setText(any ? QString::number(s.minimum, 'g', QLocale::FloatingPointShortest) : QString());
    m_maxField->setText(any ? QString::number(s.maximum, 'g', QLocale::FloatingPointShortest) : QString());
    m_outOfTolField->setText(any && s.outOfTolPercent ? QString::number(*s.outOfTolPercent, 'f', 1)
                                                      : QString());
    ShowCapability(m_cpField, s.capability.cp);
    ShowCapability(m_cpkField, s.capability.cpk);

    QString range;
    if (m_file) {
        // Reading numbers are shown from 1: m_rangeFirst 9 with m_rangeCount 10 reads "10 to 19",
        // with the stamps of readings 9 and 18.
        const std::size_t n = m_file->readingCount();
        if (n == 0)
            range = QStringLiteral("No readings");
        else if (m_rangeCount == 0)
            range = QStringLiteral("All readings: 1 to %1 (%2 to %3)")
                        .arg(n)
                        .arg(ReadingStamp(*m_file, 0), ReadingStamp(*m_file, n - 1));
        else
            range = QStringLiteral("Selected readings: %1 to %2 of %3 (%4 to %5)")
                        .arg(m_rangeFirst + 1)
                        .arg(m_rangeFirst + m_rangeCount)
                        .arg(n)
                        .arg(ReadingStamp(*m_file, m_rangeFirst),
                             ReadingStamp(*m_file, m_rangeFirst + m_rangeCount - 1));
    }
    m_rangeField->setText(range);
}

void ReviewWindow::OnExport(const QString& suffix, const QString& filter)
{
    if (!m_file) {
        // With no file an error is reported instead of asking for a path.
        Fail(QStringLiteral("No data file is open, so there is nothing to export."), true);
        return;
    }
    const QFileInfo source(m_path);
    const QString columnTitle = recording::DataColumnTitle(m_column);
    // The suggested name is the data file's base name, a '-', the column title and the suffix, in
    // the data file's folder.
    const QString suggested = source.dir().filePath(source.completeBaseName() + QLatin1Char('-') +
                                                    columnTitle + QLatin1Char('.') + suffix);
    // A provider, when set, replaces the save dialog.
    QString path = m_exportPathProvider
                       ? m_exportPathProvider(suggested, filter)
                       : QFileDialog::getSaveFileName(this, QStringLiteral("Export view"), suggested, filter);
    // An empty path means the choice was cancelled; no error is raised.
    if (path.isEmpty())
        return;
    // The suffix is added when missing or different, compared without case: "report" becomes
    // "report.png" while "A.PNG" is kept.
    if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + suffix;
    exportView(path);
}

QStringList ReviewWindow::ReportLines() const
{
    // The line count varies, since the parameters line is left out when empty; PaintReport puts
    // the last two lines below the chart, so they must stay the two statistics lines.
    QStringList lines;
    lines << QStringLiteral("Data file: %1").arg(m_fileField->text());
    lines << QStringLiteral("Sensor: %1").arg(m_sensorField->text());
    if (!m_parametersField->text().isEmpty())
        lines << m_parametersField->text();
    lines << QStringLiteral("Column: %1    Set value: %2    Tolerance: %3")
                 .arg(recording::DataColumnTitle(m_column), m_setValueField->text(),
                      m_toleranceField->text());
    lines << m_rangeField->text();
    lines << QStringLiteral("Count: %1    Mean: %2    Standard deviation: %3    Minimum: %4    Maximum: %5")
                 .arg(m_countField->text(), m_meanField->text(), m_sdField->text(), m_minField->text(),
                      m_maxField->text());
    lines << QStringLiteral("Out of tolerance (%): %1    Cp: %2    Cpk: %3")
                 .arg(m_outOfTolField->text(), m_cpField->text(), m_cpkField->text());
    return lines;
}

void ReviewWindow::PaintReport(QPainter& p, const QRect& page, const QSize& chartSize) const
{
    const QStringList lines = ReportLines();
    p.setFont(font());
    const QFontMetrics fm = p.fontMetrics();
    const int lineHeight = fm.lineSpacing();
    // All lines but the last two go above the chart.
    const int headerLines = int(lines.size()) - 2;
    p.setPen(palette().color(QPalette::WindowText));
    int y = page.top();
    for (int i = 0; i < headerLines; ++i, y += lineHeight)
        p.drawText(QRect(page.left(), y, page.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   lines[i]);
    y += kReportGap;
    const QRect chartRect(QPoint(page.left(), y), chartSize);
    p.save();
    // render paints from (0, 0), so the painter is moved to the chart's place and restored
    // afterwards.
    p.translate(chartRect.topLeft());
    m_chart->render(p, chartRect.size());
    p.restore();
    y = chartRect.bottom() + 1 + kReportGap;
    p.setPen(palette().color(QPalette::WindowText));
    for (int i = headerLines; i < lines.size(); ++i, y += lineHeight)
        p.drawText(QRect(page.left(), y, page.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   lines[i]);
}

bool ReviewWindow::exportView(const QString& path)
{
    if (!m_file)
        return Fail(QStringLiteral("No data file is open, so there is nothing to export."), true);
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The text line count sizes the image and decides how much of the PDF page the chart gets.
    const int textLines = int(ReportLines().size());

    if (suffix == QLatin1String("png")) {
        QSize chartSize = m_chart->size();
        // A chart smaller than ReviewChart's minimum size hint is exported at the fallback size
        // instead.
        if (chartSize.width() < 200 || chartSize.height() < 120)
            chartSize = kFallbackChartSize;
        const int lineHeight = QFontMetrics(font()).lineSpacing();
        const int margin = 10;
        // Height: the chart, every text line, the gap on each side of the chart, and a margin
        // above and below.
        QImage image(chartSize.width() + 2 * margin,
                     chartSize.height() + textLines * lineHeight + 2 * kReportGap + 2 * margin,
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(palette().color(QPalette::Window));
        {
            // The painter ends on leaving this block, before the image is saved.
            QPainter p(&image);
            PaintReport(p, image.rect().adjusted(margin, margin, -margin, -margin), chartSize);
        }
        if (!image.save(path, "PNG"))
            return Fail(
                QStringLiteral("The view could not be saved as %1.").arg(QDir::toNativeSeparators(path)),
                true);
        return true;
    }
    if (suffix == QLatin1String("pdf")) {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.setResolution(kPdfResolution);
        writer.setTitle(QStringLiteral("Review of %1").arg(QFileInfo(m_path).fileName()));
        writer.setCreator(QStringLiteral("Station"));
        QPainter p;
        if (!p.begin(&writer))
            return Fail(
                QStringLiteral("The view could not be saved as %1.").arg(QDir::toNativeSeparators(path)),
                true);
        // The page in device units at kPdfResolution.
        const QRect page(0, 0, writer.width(), writer.height());
        p.setFont(font());
        // Line height is measured on the PDF painter, whose resolution differs from the screen's,
        // so text and chart heights add up to the page.
        const int lineHeight = p.fontMetrics().lineSpacing();
        // The chart gets the full width and all the height the text lines and the two gaps leave
        // over.
        const QSize chartSize(page.width(), page.height() - textLines * lineHeight - 2 * kReportGap);
        PaintReport(p, page, chartSize);
        // Ending the painter completes the file, so a failure there is reported too.
        if (!p.end())
            return Fail(
                QStringLiteral("The view could not be saved as %1.").arg(QDir::toNativeSeparators(path)),
                true);
        return true;
    }
    // Any other suffix, which a direct call to exportView may pass, is refused.
    return Fail(QStringLiteral("The view can be exported as a .png image or a .pdf document, not as \"%1\".")
                    .arg(QDir::toNativeSeparators(path)),
                true);
}

} // namespace ui
