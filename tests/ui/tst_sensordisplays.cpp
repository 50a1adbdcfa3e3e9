// The sensors' displays on their sensor pages and the main window: written from the newest
// reading at most once per refresh and always ending on the last one, the chart of the last 1000
// readings with the band each was judged against, the band the page fields give, the reset button,
// the status line and the no-data indicators.
#include "core/Popups.h"
#include "ui/ExactDoubleSpinBox.h"
#include "ui/Forms.h"
#include "ui/MainPanel.h"
#include "ui/SensorDisplays.h"
#include "ui/SensorPage.h"
#include "ui/StripChart.h"

#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using recording::Evaluation;
using ui::SensorDisplays;

namespace {

const QColor kGreen(0x00FF00);
const QColor kRed(0xFF0000);
const QColor kGrey(0xE0E0E0);
const QColor kYellow(0xFFFF00);

// The main window with both sensor pages and their displays; sensor 3 (index 2) judged against
// 100 +- 5, its evaluation history kept as the station keeps it, cleared when the reset button
// asks for it.
struct Displays {
    static constexpr int kIndex = 2;
    core::ScriptedPopups popups;
    std::unique_ptr<SensorDisplays> displays;
    std::unique_ptr<QMainWindow> window;
    ui::MainPanel* main = nullptr;
    ui::SensorPage* first = nullptr;
    ui::SensorPage* second = nullptr;
    recording::GfHistory history;

    bool Start()
    {
        if (!ui::RegisterResourceFiles(QStringLiteral(STATION_RESOURCE_DIR)) ||
            !(main = ui::MainPanel::load()))
            return false;
        window.reset(main->window());
        first = ui::SensorPage::load(window.get(), 0);
        second = ui::SensorPage::load(window.get(), 4);
        if (!first || !second)
            return false;
        displays = std::make_unique<SensorDisplays>(*first, *second, *main, popups);
        displays->showSetValue(kIndex, 100.0);
        displays->showTolerance(kIndex, 5.0);
        QObject::connect(displays.get(), &SensorDisplays::resetRequested, displays.get(), [this](int index) {
            if (index == kIndex)
                history.Clear();
        });
        return true;
    }
    ui::SensorBlock& block() const { return first->block(kIndex); }
    ui::SensorOverview& overview() const { return main->overview(kIndex); }

    // A reading as the station takes it: evaluated against the band the displays report.
    Evaluation Reading(double gf, double pp = 0.0, uint16_t vector = 0)
    {
        comm::SensorReading r;
        r.dataGfDouble = gf;
        r.dataPPDouble = pp;
        r.dataVec = vector;
        const ui::Band band = displays->band(kIndex);
        const Evaluation e = recording::EvaluateReading(history, gf, band.setValue, band.tolerance);
        displays->showReading(kIndex, r, e);
        return e;
    }
};

QColor Base(const QLineEdit* e)
{
    return e->palette().color(QPalette::Base);
}

} // namespace

class TestSensorDisplays : public QObject {
    Q_OBJECT
private slots:
    void showsTheLastReadingAtMostOncePerRefresh();
    void bandFollowsThePageFieldsAtEachReading();
    void capabilityOfTheWindow_data();
    void capabilityOfTheWindow();
    void resetButtonClearsAsDocumented();
    void clearingAtStartKeepsValuesAndColours();
    void statusLineAndIndicators();
};

void TestSensorDisplays::showsTheLastReadingAtMostOncePerRefresh()
{
    Displays p;
    QVERIFY(p.Start());
    p.window->show();
    p.first->widget()->show();
    QVERIFY(QTest::qWaitForWindowExposed(p.window.get()));
    const ui::SensorBlock& b = p.block();
    QSignalSpy gfWrites(b.gf, &QLineEdit::textChanged);

    const int readings = 400;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < readings - 1; ++i) {
        p.Reading(99.0 + (i % 20) / 10.0, 1.5, uint16_t(i));
        QCoreApplication::processEvents();
    }
    const Evaluation last = p.Reading(110.0, 12.3, 4321); // outside the band 95..105
    QTRY_COMPARE(b.gf->text(), QStringLiteral("110.0"));
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(gfWrites.count() <= elapsed / SensorDisplays::kMinRefreshIntervalMs + 2,
             qPrintable(QStringLiteral("%1 writes in %2 ms").arg(gfWrites.count()).arg(elapsed)));
    QCOMPARE(b.pp->text(), QStringLiteral("12.3"));
    QCOMPARE(p.overview().gf->text(), QStringLiteral("110.0"));
    QCOMPARE(p.overview().vector->text(), QStringLiteral("4321"));
    QCOMPARE(b.mean->text(), ui::FormatMean(last.mean));
    QCOMPARE(b.standardDeviation->text(), ui::FormatSd(last.standardDeviation));
    QCOMPARE(b.outOfTolerance->text(), ui::FormatPercent(last.outOfTolPercent));
    QCOMPARE(Base(b.gf), kRed);
    QCOMPARE(Base(p.overview().gf), kRed);
    QCOMPARE(Base(b.mean), kGreen); // the mean stays near 100
    QCOMPARE(b.chart->plotAreaColor(), kGrey);
    QCOMPARE(b.chart->yMin(), last.yMin);
    QCOMPARE(b.chart->yMax(), last.yMax);
    QCOMPARE(b.chart->pointsPerScreen(), 1001);
    QCOMPARE(b.chart->trace(0).size(), size_t(1000));
    QCOMPARE(b.chart->trace(0).back(), 110.0);
    QCOMPARE(b.chart->trace(1).back(), 105.0);
    QCOMPARE(b.chart->trace(2).back(), 95.0);
    QCOMPARE(b.chart->trace(0)[1000 - readings], 99.0);
    QCOMPARE(b.chart->trace(0)[999 - readings], 0.0); // not filled yet
    // The chart shows exactly the window the evaluation holds.
    const std::array<double, recording::kChartBufferSize> buffer = p.history.gfTolBuf();
    for (int k = 0; k < recording::kWindowSize; ++k)
        for (int t = 0; t < 3; ++t)
            QCOMPARE(b.chart->trace(t)[size_t(k)], buffer[size_t(3 * k + t)]);
    // The other sensors' displays were not written.
    QCOMPARE(p.first->block(0).gf->text(), QString());
    QCOMPARE(p.main->overview(0).gf->text(), QString());

    // The colour is what the operator sees, not only a palette entry.
    const QImage img = b.gf->grab().toImage();
    QCOMPARE(img.pixelColor(img.width() - 5, img.height() / 2), kRed);
}

// The band is what the sensor's page fields show: the configured values, or what the operator
// typed there since. A changed band recounts the whole window; the limits already drawn stay.
void TestSensorDisplays::bandFollowsThePageFieldsAtEachReading()
{
    Displays p;
    QVERIFY(p.Start());
    const ui::SensorBlock& b = p.block();
    QCOMPARE(b.setValue->value(), 100.0);
    QCOMPARE(b.tolerance->value(), 5.0);
    p.Reading(100.0);
    p.Reading(101.0);
    p.displays->flush();
    QCOMPARE(Base(b.gf), kGreen);
    QCOMPARE(b.outOfTolerance->text(), QStringLiteral("0.0"));

    QSignalSpy bands(p.displays.get(), &SensorDisplays::bandChanged);
    b.setValue->selectAll();
    QTest::keyClicks(b.setValue, "120");
    QTest::keyClick(b.setValue, Qt::Key_Return); // band 115..125: the whole window is now outside
    QCOMPARE(bands.count(), 1);
    QCOMPARE(bands.at(0), (QVariantList{Displays::kIndex, 120.0, 5.0}));
    QCOMPARE(p.displays->band(Displays::kIndex).setValue, 120.0);
    // Leaving the field without a change is no new band.
    emit b.setValue->editingFinished();
    QCOMPARE(bands.count(), 1);

    p.Reading(100.0);
    p.displays->flush();
    QCOMPARE(Base(b.gf), kRed);
    QCOMPARE(Base(b.mean), kRed);
    QCOMPARE(b.chart->plotAreaColor(), kRed);
    QCOMPARE(b.outOfTolerance->text(), QStringLiteral("100.0"));
    QCOMPARE(b.chart->trace(1)[997], 105.0); // earlier readings keep their limits
    QCOMPARE(b.chart->trace(1)[999], 125.0);

    // A configured value put into a field that rounds it stays exact in the band.
    p.displays->showTolerance(Displays::kIndex, 0.0004);
    QVERIFY(p.displays->band(Displays::kIndex).tolerance == 0.0004);
    emit b.tolerance->editingFinished();
    QVERIFY(p.displays->band(Displays::kIndex).tolerance == 0.0004);
}

void TestSensorDisplays::capabilityOfTheWindow_data()
{
    QTest::addColumn<double>("setValue");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<QList<double>>("readings");
    QTest::addColumn<QString>("cp");
    QTest::addColumn<QColor>("cpBase"); // invalid: the normal background
    QTest::addColumn<QString>("cpk");
    QTest::addColumn<QColor>("cpkBase");
    const QColor normal;

    QTest::newRow("one reading") << 100.0 << 5.0 << QList<double>{101.0} << "" << normal << "" << normal;
    QTest::newRow("equal readings: SD 0")
        << 100.0 << 5.0 << QList<double>{101.0, 101.0, 101.0} << "" << normal << "" << normal;
    QTest::newRow("zero tolerance: no band width")
        << 100.0 << 0.0 << QList<double>{99.0, 101.0} << "" << normal << "" << normal;
    // SD of two readings d apart is d / sqrt(2).
    QTest::newRow("not capable") << 100.0 << 5.0 << QList<double>{95.0, 105.0} << "0.24" << kRed << "0.24"
                                 << kRed; // 10 / (6 * 7.071), 5 / (3 * 7.071)
    QTest::newRow("marginal") << 100.0 << 5.0 << QList<double>{99.0, 101.0} << "1.18" << kYellow << "1.18"
                              << kYellow; // 10 / (6 * 1.414)
    QTest::newRow("capable") << 100.0 << 5.0 << QList<double>{99.5, 100.5} << "2.36" << kGreen << "2.36"
                             << kGreen; // 10 / (6 * 0.707)
    QTest::newRow("narrow but off centre: Cpk alone red")
        << 100.0 << 5.0 << QList<double>{104.0, 105.0} << "2.36" << kGreen << "0.24" << kRed; // 0.5 / 2.121
    QTest::newRow("mean outside the band: negative Cpk")
        << 100.0 << 5.0 << QList<double>{110.0, 111.0} << "2.36" << kGreen << "-2.59" << kRed; // -5.5 / 2.121
    QTest::newRow("lower limit held at 0.0")
        << 2.0 << 5.0 << QList<double>{3.0, 4.0} << "1.65" << kGreen << "1.65" << kGreen; // band 0..7
    // 500 wide readings, then 1000 narrow ones: only the narrow ones are in the window.
    QList<double> window;
    for (int i = 0; i < 500; ++i)
        window << (i % 2 ? 90.0 : 110.0);
    for (int i = 0; i < 1000; ++i)
        window << (i % 2 ? 99.5 : 100.5);
    QTest::newRow("last 1000 readings only")
        << 100.0 << 5.0 << window << "3.33" << kGreen << "3.33" << kGreen; // 10 / (6 * 0.50025)
}

// Cp and Cpk of the window against the band the readings are judged by, written with the other
// statistics: two decimals, coloured by how capable the process is, empty on the normal
// background where there is no index.
void TestSensorDisplays::capabilityOfTheWindow()
{
    QFETCH(double, setValue);
    QFETCH(double, tolerance);
    QFETCH(QList<double>, readings);
    QFETCH(QString, cp);
    QFETCH(QColor, cpBase);
    QFETCH(QString, cpk);
    QFETCH(QColor, cpkBase);
    Displays p;
    QVERIFY(p.Start());
    const ui::SensorBlock& b = p.block();
    p.displays->showSetValue(Displays::kIndex, setValue);
    p.displays->showTolerance(Displays::kIndex, tolerance);
    for (const double gf : readings)
        p.Reading(gf);
    QVERIFY(b.cp->text().isEmpty() && b.mean->text().isEmpty()); // written at the refresh
    QTRY_VERIFY(!p.displays->pending(Displays::kIndex));

    const QColor normal = Base(b.standardDeviation); // a display that is never coloured
    QCOMPARE(b.cp->text(), cp);
    QCOMPARE(b.cpk->text(), cpk);
    QCOMPARE(Base(b.cp), cpBase.isValid() ? cpBase : normal);
    QCOMPARE(Base(b.cpk), cpkBase.isValid() ? cpkBase : normal);
    // The other sensors' displays stay empty.
    QCOMPARE(p.first->block(0).cp->text(), QString());

    // A band without width takes the indices away again, and their colours with them.
    p.displays->showTolerance(Displays::kIndex, 0.0);
    p.Reading(readings.back());
    p.displays->flush();
    QCOMPARE(b.cp->text(), QString());
    QCOMPARE(b.cpk->text(), QString());
    QCOMPARE(Base(b.cp), normal);
    QCOMPARE(Base(b.cpk), normal);
}

void TestSensorDisplays::resetButtonClearsAsDocumented()
{
    Displays p;
    QVERIFY(p.Start());
    const ui::SensorBlock& b = p.block();
    p.displays->setResetUsable(Displays::kIndex, true);
    for (int i = 0; i < 50; ++i)
        p.Reading(130.0 + i % 5, 7.0, 999); // all outside: red everywhere
    p.displays->flush();
    QCOMPARE(b.chart->plotAreaColor(), kRed);
    QCOMPARE(b.cp->text(), QStringLiteral("1.17")); // 10 / (6 * 1.429)
    QCOMPARE(Base(b.cp), kYellow);
    QCOMPARE(b.cpk->text(), QStringLiteral("-6.30")); // (105 - 132) / (3 * 1.429)
    QCOMPARE(Base(b.cpk), kRed);

    // A reading not yet shown when the button is pressed counts as shown: its main window values
    // and its Y range stay visible.
    const Evaluation last = p.Reading(140.0, 8.0, 1234);
    QSignalSpy resets(p.displays.get(), &SensorDisplays::resetRequested);
    b.reset->click();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(resets.at(0).at(0).toInt(), Displays::kIndex);
    QTest::qWait(3 * SensorDisplays::kMinRefreshIntervalMs); // no stale refresh may follow

    QCOMPARE(b.gf->text(), ui::FormatGf(0.0));
    QCOMPARE(b.pp->text(), ui::FormatGf(0.0));
    QCOMPARE(b.mean->text(), ui::FormatMean(0.0));
    QCOMPARE(b.standardDeviation->text(), ui::FormatSd(0.0));
    QCOMPARE(b.outOfTolerance->text(), ui::FormatPercent(0.0));
    QCOMPARE(b.gf->text().toDouble(), 0.0);
    QCOMPARE(Base(b.gf), kGreen);
    QCOMPARE(Base(b.mean), kGreen);
    QCOMPARE(Base(p.overview().gf), kGreen);
    QCOMPARE(b.chart->plotAreaColor(), kGrey);
    const QColor normal = Base(b.standardDeviation); // a display that is never coloured
    for (const QLineEdit* index : {b.cp, b.cpk}) {
        QCOMPARE(index->text(), QString());
        QCOMPARE(Base(index), normal);
    }
    QCOMPARE(p.overview().gf->text(), QStringLiteral("140.0")); // values on the main window stay
    QCOMPARE(p.overview().vector->text(), QStringLiteral("1234"));
    QCOMPARE(b.chart->yMin(), last.yMin); // the Y range stays
    QCOMPARE(b.chart->yMax(), last.yMax);
    for (int t = 0; t < ui::StripChart::kTraceCount; ++t)
        for (const double v : b.chart->trace(t))
            QCOMPARE(v, 0.0);
    QCOMPARE(p.history.anzData(), 0.0);

    // The next reading starts a new window, in the chart too.
    const Evaluation e = p.Reading(100.0);
    QCOMPARE(e.n, 1);
    QCOMPARE(e.mean, 100.0);
    p.displays->flush();
    QCOMPARE(b.chart->trace(0)[999], 100.0);
    QCOMPARE(b.chart->trace(0)[998], 0.0);
    QCOMPARE(b.cp->text(), QString()); // one reading has no spread
}

void TestSensorDisplays::clearingAtStartKeepsValuesAndColours()
{
    Displays p;
    QVERIFY(p.Start());
    const ui::SensorBlock& b = p.block();
    for (int i = 0; i < 10; ++i)
        p.Reading(130.0, 7.0, 5);
    // One sensor's history cleared: only its chart starts afresh.
    comm::SensorReading other;
    other.dataGfDouble = 50.0;
    recording::GfHistory otherHistory;
    p.displays->showReading(0, other, recording::EvaluateReading(otherHistory, 50.0, 50.0, 1.0));
    // Sensor 2 capable against 100 +- 5: its Cp and Cpk outlive the clearing like its mean.
    const ui::SensorBlock& capable = p.first->block(1);
    recording::GfHistory capableHistory;
    for (const double gf : {99.5, 100.5}) {
        comm::SensorReading r;
        r.dataGfDouble = gf;
        p.displays->showReading(1, r, recording::EvaluateReading(capableHistory, gf, 100.0, 5.0));
    }
    p.displays->clearChart(Displays::kIndex);
    QCOMPARE(b.chart->trace(0)[999], 0.0);
    QVERIFY(p.first->block(0).chart->trace(0).empty()); // not shown yet: the refresh is due
    p.displays->flush();
    QCOMPARE(p.first->block(0).chart->trace(0)[999], 50.0);
    QCOMPARE(b.chart->trace(0)[999], 0.0);
    p.displays->clearCharts();
    // The last reading was shown before the clearing; the clearing itself changes no value.
    QCOMPARE(b.gf->text(), QStringLiteral("130.0"));
    QCOMPARE(b.mean->text(), ui::FormatMean(130.0));
    QCOMPARE(Base(b.gf), kRed);
    QCOMPARE(b.chart->plotAreaColor(), kRed);
    for (int i = 0; i < 8; ++i)
        for (const double v : (i < 4 ? *p.first : *p.second).block(i).chart->trace(0))
            QCOMPARE(v, 0.0);
    QCOMPARE(b.chart->pointsPerScreen(), 1001);
    QVERIFY(!p.displays->pending(Displays::kIndex));
    QCOMPARE(capable.cp->text(), QStringLiteral("2.36"));
    QCOMPARE(capable.cpk->text(), QStringLiteral("2.36"));
    QCOMPARE(Base(capable.cp), kGreen);
    QCOMPARE(Base(capable.cpk), kGreen);
}

void TestSensorDisplays::statusLineAndIndicators()
{
    Displays p;
    QVERIFY(p.Start());
    const ui::SensorBlock& b = p.block();
    QVERIFY(b.noData->isHidden());
    QVERIFY(p.overview().noData->isHidden());
    p.displays->setNoData(Displays::kIndex, true);
    QVERIFY(!b.noData->isHidden());
    QVERIFY(!p.overview().noData->isHidden());
    QVERIFY(p.first->block(0).noData->isHidden());
    p.displays->setNoData(Displays::kIndex, false);
    QVERIFY(b.noData->isHidden() && p.overview().noData->isHidden());

    p.displays->setStatus(Displays::kIndex, QStringLiteral("CONNECTION FAILURE"));
    p.displays->setStatusToolTip(Displays::kIndex, QStringLiteral("COM3: no such device"));
    QCOMPARE(b.status->text(), QStringLiteral("CONNECTION FAILURE"));
    QCOMPARE(p.displays->status(Displays::kIndex), QStringLiteral("CONNECTION FAILURE"));
    QCOMPARE(b.status->toolTip(), QStringLiteral("COM3: no such device"));

    // A right click on the status line explains it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), b.status->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(b.status, &event);
    QCOMPARE(p.popups.messages(),
             QStringList{QStringLiteral("INFO!| Displays serial interface status messages.")});
}

QTEST_MAIN(TestSensorDisplays)
#include "tst_sensordisplays.moc"
