/*
 * Keeps a table model of each sensor's link counters, and a window that shows it.
 * SensorHealthModel::refresh pulls every sensor's LinkHealth from the Source callback, keeps
 * time-stamped frame counts per row to work out frames per second, and tells attached views that
 * every cell changed. The window refreshes the model when shown, then every kRefreshMs until
 * hidden. Its Copy action turns the selected rows into tab-separated text through rowsAsText.
 */
#include "ui/SensorHealth.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace ui {

namespace {
// Milliseconds since the first call: the static timer is started once, on first use, and shared by
// every model built without a clock of its own.
qint64 MonotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

QString Rate(double framesPerSecond)
{
    return QLocale::c().toString(framesPerSecond, 'f', 1);
}
} // namespace

QString HealthSummary(const LinkHealth& h, double framesPerSecond)
{
    QString text =
        QStringLiteral("Frames: %1 (%2/s), replies missed: %3, bytes discarded: %4, link losses: %5")
            .arg(h.framesReceived)
            .arg(Rate(framesPerSecond))
            .arg(h.repliesMissed)
            .arg(h.bytesDiscarded)
            .arg(h.linkLosses);
    // The error goes on a line of its own, and only when there is one.
    if (!h.lastError.isEmpty())
        text += QStringLiteral("\nLast error: ") + h.lastError;
    return text;
}

// An empty clock is replaced by MonotonicMs; the Source is called with each channel 0..7 at every
// refresh.
SensorHealthModel::SensorHealthModel(Source source, Clock clock, QObject* parent)
    : QAbstractTableModel(parent), m_source(std::move(source)),
      m_clock(clock ? std::move(clock) : Clock(MonotonicMs))
{
}

void SensorHealthModel::refresh()
{
    const qint64 now = m_clock();
    for (int i = 0; i < kSensors; ++i) {
        Row& row = m_rows[size_t(i)];
        row.health = m_source(i);
        // A counter that went down belongs to a new link: its rate starts afresh.
        if (!row.samples.empty() && row.health.framesReceived < row.samples.back().frames)
            row.samples.clear();
        row.samples.push_back({now, row.health.framesReceived});
        // Drops the oldest sample while the next one is still at least kRateWindowMs old, so that
        // the front is the newest sample at least five seconds back, and two samples always stay.
        // With refreshes every 250 ms, at now = 5250 the sample at 0 goes because the one at 250
        // is 5000 ms old; the front is then 250.
        while (row.samples.size() > 2 && now - row.samples[1].atMs >= kRateWindowMs)
            row.samples.pop_front();
        const Sample& first = row.samples.front();
        const qint64 span = now - first.atMs;
        // Frames gained since the front sample, over the time since it: 500 more frames over 5000
        // ms give 100.0/s. On the first refresh, or right after a counter drop cleared the
        // samples, the only sample is now, the span is 0 and the rate is 0.0.
        row.rate = span > 0 ? double(row.health.framesReceived - first.frames) * 1000.0 / double(span) : 0.0;
    }
    emit dataChanged(index(0, 0), index(kSensors - 1, Columns - 1), {Qt::DisplayRole});
}

int SensorHealthModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kSensors;
}

int SensorHealthModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Columns;
}

// row must be 0..7; data and rowsAsText check it before calling.
QString SensorHealthModel::cellText(int row, int column) const
{
    const Row& r = m_rows[size_t(row)];
    switch (column) {
    case Sensor:
        return QStringLiteral("Sensor %1").arg(row + 1);
    case Frames:
        return QString::number(r.health.framesReceived);
    case FramesPerSecond:
        return Rate(r.rate);
    case RepliesMissed:
        return QString::number(r.health.repliesMissed);
    case BytesDiscarded:
        return QString::number(r.health.bytesDiscarded);
    case LinkLosses:
        return QString::number(r.health.linkLosses);
    case LastError:
        return r.health.lastError;
    default:
        return {};
    }
}

QVariant SensorHealthModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= kSensors || index.column() >= Columns)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return cellText(index.row(), index.column());
    // Counts are right-aligned; the sensor name and the error text keep the default alignment.
    if (role == Qt::TextAlignmentRole && index.column() != LastError && index.column() != Sensor)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // Rows of a link that is not enabled are drawn in the palette's disabled text colour.
    if (role == Qt::ForegroundRole && !m_rows[size_t(index.row())].health.enabled)
        return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
    return {};
}

QVariant SensorHealthModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The titles are indexed by the Column enum, so they must stay in its order.
    static const char* const titles[Columns] = {
        "Sensor", "Frames", "Frames/s", "Replies missed", "Bytes discarded", "Link losses", "Last error"};
    return section >= 0 && section < Columns ? QString::fromLatin1(titles[section]) : QVariant();
}

QString SensorHealthModel::rowsAsText(const QList<int>& rows) const
{
    QList<int> wanted = rows;
    if (wanted.isEmpty())
        for (int i = 0; i < kSensors; ++i)
            wanted << i;
    // Sorted so that rows come out in table order whatever order they were selected in; duplicates
    // are kept, and rows out of range are skipped below.
    std::sort(wanted.begin(), wanted.end());
    QStringList lines;
    QStringList titles;
    for (int c = 0; c < Columns; ++c)
        titles << headerData(c, Qt::Horizontal).toString();
    lines << titles.join(QLatin1Char('\t'));
    for (int row : wanted) {
        if (row < 0 || row >= kSensors)
            continue;
        QStringList cells;
        for (int c = 0; c < Columns; ++c)
            cells << cellText(row, c)
                         .replace(QLatin1Char('\t'), QLatin1Char(' '))
                         .replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Qt::Window makes the widget a separate top-level window while it keeps its parent.
SensorHealthWindow::SensorHealthWindow(SensorHealthModel* model, QWidget* parent)
    : QWidget(parent, Qt::Window), m_model(model), m_table(new QTableView(this)),
      m_outputState(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Sensor health"));
    setAccessibleName(QStringLiteral("Sensor health"));
    m_table->setModel(model);
    m_table->setAccessibleName(QStringLiteral("Sensor health table"));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // The table's actions form its right-click menu, so Copy appears there; the shortcut works
    // only while the table or one of its children has focus.
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copy = new QAction(QStringLiteral("Copy"), m_table);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &SensorHealthWindow::copyRows);
    m_table->addAction(copy);

    m_outputState->setTextFormat(Qt::PlainText);
    m_outputState->setAccessibleName(QStringLiteral("Publishing state"));
    m_outputState->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(m_outputState);
    resize(760, 300);

    m_refresh.setInterval(kRefreshMs);
    // The timer is only set up here; showEvent starts it and hideEvent stops it.
    connect(&m_refresh, &QTimer::timeout, m_model, &SensorHealthModel::refresh);
}

void SensorHealthWindow::setOutputState(const QString& text)
{
    m_outputState->setText(text);
    m_outputState->setVisible(!text.isEmpty());
}

QString SensorHealthWindow::outputState() const
{
    return m_outputState->text();
}

void SensorHealthWindow::copyRows()
{
    QList<int> rows;
    // With no selection, rows stays empty, which rowsAsText takes as every row.
    if (QItemSelectionModel* selection = m_table->selectionModel())
        for (const QModelIndex& index : selection->selectedRows())
            rows << index.row();
    QApplication::clipboard()->setText(m_model->rowsAsText(rows));
}

void SensorHealthWindow::showEvent(QShowEvent* event)
{
    // Refreshes at once, so the table is current when it appears rather than one interval later.
    m_model->refresh();
    m_refresh.start();
    QWidget::showEvent(event);
}

void SensorHealthWindow::hideEvent(QHideEvent* event)
{
    m_refresh.stop();
    QWidget::hideEvent(event);
}

} // namespace ui
