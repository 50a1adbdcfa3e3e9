// The "Sensor health" window: per sensor, what its link has counted (frames, frames per second,
// replies missed, bytes discarded, link losses, the last error in words), as a table the operator
// can copy rows from. The counters are read when the window refreshes (at most four times a
// second, only while it is shown), so counting costs the recording nothing beyond the increments.
#pragma once

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <deque>
#include <functional>

class QLabel;
class QTableView;

namespace ui {

// What one sensor's link has counted since the program started.
struct LinkHealth {
    bool enabled = false;
    quint64 framesReceived = 0;
    quint64 repliesMissed = 0;  // interval passes without a complete reply
    quint64 bytesDiscarded = 0; // partial frames, flushed input, junk
    quint64 linkLosses = 0;
    QString lastError;
};

// The one-line summary a sensor's status field shows as its tool tip.
QString HealthSummary(const LinkHealth& health, double framesPerSecond);

class SensorHealthModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Sensor,
        Frames,
        FramesPerSecond,
        RepliesMissed,
        BytesDiscarded,
        LinkLosses,
        LastError,
        Columns
    };
    static constexpr int kSensors = 8;
    static constexpr qint64 kRateWindowMs = 5000; // frames per second over the last five seconds

    using Source = std::function<LinkHealth(int channel)>;
    using Clock = std::function<qint64()>; // monotonic milliseconds

    explicit SensorHealthModel(Source source, Clock clock = {}, QObject* parent = nullptr);

    // Reads every sensor's counters anew.
    void refresh();

    double framesPerSecond(int channel) const { return m_rows[size_t(channel)].rate; }
    const LinkHealth& health(int channel) const { return m_rows[size_t(channel)].health; }

    // The given rows (all when empty) as tab-separated text with a title line.
    QString rowsAsText(const QList<int>& rows = {}) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Sample {
        qint64 atMs;
        quint64 frames;
    };
    struct Row {
        LinkHealth health;
        std::deque<Sample> samples;
        double rate = 0.0;
    };
    QString cellText(int row, int column) const;

    Source m_source;
    Clock m_clock;
    std::array<Row, kSensors> m_rows;
};

class SensorHealthWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 250;

    explicit SensorHealthWindow(SensorHealthModel* model, QWidget* parent = nullptr);

    QTableView* table() const { return m_table; }
    // A line under the table for other outputs' state (publishing), empty hides it.
    void setOutputState(const QString& text);
    QString outputState() const;

    // Copies the selected rows (all rows when none is selected) to the clipboard.
    void copyRows();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    SensorHealthModel* m_model;
    QTableView* m_table;
    QLabel* m_outputState;
    QTimer m_refresh;
};

} // namespace ui
