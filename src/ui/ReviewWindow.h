// The window that reviews a recorded data file: one column over the reading number, the tolerance
// band, and the statistics of the whole file or of a range the operator selects in the chart.
//
// The window reads files and shows them; it asks nothing on its own. Whoever opens it hands in how
// to find a sensor's band in the current settings and where to export to, and shows the messages
// it reports (`openFailed`, `exportFailed`) through the program's popups.
#pragma once

#include "core/Capability.h"
#include "core/DataFileReader.h"

#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPainter;
class QPushButton;

namespace ui {

class ReviewChart;

class ReviewWindow : public QWidget {
    Q_OBJECT
public:
    // The band of the sensor of this name in the current settings, if there is one.
    using BandLookup = std::function<std::optional<recording::Band>(const QString& sensorName)>;
    // Where to export to, given a suggested path and a file filter ("PNG image (*.png)"); an empty
    // path cancels.
    using ExportPathProvider = std::function<QString(const QString& suggestedPath, const QString& filter)>;

    explicit ReviewWindow(BandLookup bandLookup = {}, QWidget* parent = nullptr);
    ~ReviewWindow() override;

    void setExportPathProvider(ExportPathProvider provider);

    // Loads and shows the file. A file that cannot be reviewed leaves the window as it was, emits
    // openFailed with the reason and returns false.
    bool open(const QString& path);

    // Statistics over readings [first, first + count) of the file (count 0: the whole file), as a
    // selection in the chart gives them.
    void selectReadings(std::size_t first, std::size_t count);

    // The column shown (0 to 8, see recording::DataColumnTitle); false if the file has no such column.
    bool showColumn(int column);
    int column() const { return m_column; }

    // The band typed or looked up; absent when either field is empty.
    std::optional<recording::Band> band() const { return m_band; }
    void setBand(const std::optional<recording::Band>& band);

    // Writes the view (chart, band, statistics) as a PNG image or a PDF page, chosen by the suffix.
    bool exportView(const QString& path);

    QString lastError() const { return m_lastError; }
    ReviewChart* chart() const { return m_chart; }
    const std::optional<recording::RecordedFile>& file() const { return m_file; }

signals:
    void openFailed(const QString& message);
    void exportFailed(const QString& message);

private:
    void BuildControls();
    void OnColumnActivated(int index);
    void OnBandEdited();
    void OnExport(const QString& suffix, const QString& filter);
    void ShowBandFields();
    void RefreshStatistics();
    std::span<const double> ShownValues() const;
    QStringList ReportLines() const;
    void PaintReport(QPainter& p, const QRect& page, const QSize& chartSize) const;
    bool Fail(const QString& message, bool exporting);

    BandLookup m_bandLookup;
    ExportPathProvider m_exportPathProvider;

    std::optional<recording::RecordedFile> m_file;
    QString m_path;
    int m_column = -1;
    std::optional<recording::Band> m_band;
    std::size_t m_rangeFirst = 0;
    std::size_t m_rangeCount = 0; // 0: the whole file
    recording::RunStatistics m_statistics;
    QString m_lastError;

    ReviewChart* m_chart = nullptr;
    QLineEdit* m_fileField = nullptr;
    QLineEdit* m_sensorField = nullptr;
    QLineEdit* m_parametersField = nullptr;
    QLineEdit* m_notesField = nullptr;
    QComboBox* m_columnChooser = nullptr;
    QLineEdit* m_setValueField = nullptr;
    QLineEdit* m_toleranceField = nullptr;
    QPushButton* m_wholeFileButton = nullptr;
    QPushButton* m_exportPngButton = nullptr;
    QPushButton* m_exportPdfButton = nullptr;
    QLineEdit* m_rangeField = nullptr;
    QLineEdit* m_countField = nullptr;
    QLineEdit* m_meanField = nullptr;
    QLineEdit* m_sdField = nullptr;
    QLineEdit* m_minField = nullptr;
    QLineEdit* m_maxField = nullptr;
    QLineEdit* m_outOfTolField = nullptr;
    QLineEdit* m_cpField = nullptr;
    QLineEdit* m_cpkField = nullptr;
};

} // namespace ui
