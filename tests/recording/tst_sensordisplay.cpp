// A sensor's displays: written from the evaluation state at most once per refresh, always ending
// on the last reading; the band read from the sensor's fields; the reset button.
#include "platform/StripChart.h"
#include "recording/SensorDisplay.h"

#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace recording;

namespace {

// One sensor's elements on a plain widget, as the sensor page and the main window hold them.
struct Panel {
    QWidget page;
    SensorWidgets w;
    GfHistory history;
    SensorDisplay display;
    static constexpr int kSensor = 3;

    Panel()
    {
        auto* layout = new QVBoxLayout(&page);
        auto spin = [&] {
            auto* s = new QDoubleSpinBox(&page);
            s->setRange(0.0, 10000.0);
            s->setDecimals(3);
            layout->addWidget(s);
            return s;
        };
        auto edit = [&] {
            auto* e = new QLineEdit(&page);
            e->setReadOnly(true);
            layout->addWidget(e);
            return e;
        };
        w.setValue = spin();
        w.tolerance = spin();
        w.gf = edit();
        w.pp = edit();
        w.mean = edit();
        w.sd = edit();
        w.outTol = edit();
        w.chart = new platform::StripChart(&page);
        layout->addWidget(w.chart);
        w.mainGf = edit();
        w.mainVector = edit();
        w.setValue->setValue(100.0);
        w.tolerance->setValue(5.0);
        display.Attach(kSensor, w, &history);
    }
    const Evaluation& Reading(double gf, double pp = 0.0, uint16_t vector = 0)
    {
        return display.SetDataSensor(kSensor, gf, pp, vector);
    }
};

QColor Base(const QLineEdit* e)
{
    return e->palette().color(QPalette::Base);
}

const QColor kGreen(0x00FF00);
const QColor kRed(0xFF0000);
const QColor kGrey(0xE0E0E0);

} // namespace

class TstSensorDisplay : public QObject {
    Q_OBJECT
private slots:
    void showsTheLastReadingAtMostOncePerRefresh();
    void bandIsReadFromTheFieldsAtEachReading();
    void resetButtonClearsAsDocumented();
    void clearingAtStartKeepsValuesAndColours();
};

void TstSensorDisplay::showsTheLastReadingAtMostOncePerRefresh()
{
    Panel p;
    p.page.resize(400, 600);
    p.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p.page));
    QSignalSpy gfWrites(p.w.gf, &QLineEdit::textChanged);

    const int readings = 400;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < readings - 1; ++i) {
        p.Reading(99.0 + (i % 20) / 10.0, 1.5, uint16_t(i));
        QCoreApplication::processEvents();
    }
    const Evaluation last = p.Reading(110.0, 12.3, 4321); // outside the band 95..105
    QTRY_COMPARE(p.w.gf->text(), QStringLiteral("110.0"));
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(gfWrites.count() <= elapsed / SensorDisplay::kMinRefreshIntervalMs + 2,
             qPrintable(QStringLiteral("%1 writes in %2 ms").arg(gfWrites.count()).arg(elapsed)));
    QCOMPARE(p.w.pp->text(), QStringLiteral("12.3"));
    QCOMPARE(p.w.mainGf->text(), QStringLiteral("110.0"));
    QCOMPARE(p.w.mainVector->text(), QStringLiteral("4321"));
    QCOMPARE(p.w.mean->text(), FormatMean(last.mean));
    QCOMPARE(p.w.sd->text(), FormatSd(last.standardDeviation));
    QCOMPARE(p.w.outTol->text(), FormatPercent(last.outOfTolPercent));
    QCOMPARE(Base(p.w.gf), kRed);
    QCOMPARE(Base(p.w.mainGf), kRed);
    QCOMPARE(Base(p.w.mean), kGreen); // the mean stays near 100
    QCOMPARE(p.w.chart->plotAreaColor(), kGrey);
    QCOMPARE(p.w.chart->yMin(), last.yMin);
    QCOMPARE(p.w.chart->yMax(), last.yMax);
    QCOMPARE(p.w.chart->pointsPerScreen(), 1001);
    QCOMPARE(p.w.chart->trace(0).size(), size_t(1000));
    QCOMPARE(p.w.chart->trace(0).back(), 110.0);
    QCOMPARE(p.w.chart->trace(1).back(), 105.0);
    QCOMPARE(p.w.chart->trace(2).back(), 95.0);
    QCOMPARE(p.w.chart->trace(0)[1000 - readings], 99.0);
    QCOMPARE(p.w.chart->trace(0)[999 - readings], 0.0); // not filled yet

    // The colour is what the operator sees, not only a palette entry.
    const QImage img = p.w.gf->grab().toImage();
    QCOMPARE(img.pixelColor(img.width() - 5, img.height() / 2), kRed);
}

void TstSensorDisplay::bandIsReadFromTheFieldsAtEachReading()
{
    Panel p;
    p.Reading(100.0);
    p.Reading(101.0);
    p.display.Flush();
    QCOMPARE(Base(p.w.gf), kGreen);
    QCOMPARE(p.w.outTol->text(), QStringLiteral("0.0"));

    p.w.setValue->setValue(120.0); // band 115..125: the whole window is now outside
    p.Reading(100.0);
    p.display.Flush();
    QCOMPARE(Base(p.w.gf), kRed);
    QCOMPARE(Base(p.w.mean), kRed);
    QCOMPARE(p.w.chart->plotAreaColor(), kRed);
    QCOMPARE(p.w.outTol->text(), QStringLiteral("100.0"));
    QCOMPARE(p.w.chart->trace(1)[997], 105.0); // earlier readings keep their limits
    QCOMPARE(p.w.chart->trace(1)[999], 125.0);
}

void TstSensorDisplay::resetButtonClearsAsDocumented()
{
    Panel p;
    for (int i = 0; i < 50; ++i)
        p.Reading(130.0 + i % 5, 7.0, 999); // all outside: red everywhere
    p.display.Flush();
    QCOMPARE(p.w.chart->plotAreaColor(), kRed);

    // A reading not yet shown when the button is pressed counts as shown: its main window values
    // and its Y range stay visible.
    const Evaluation last = p.Reading(140.0, 8.0, 1234);
    p.display.ResetSensor(Panel::kSensor);
    QTest::qWait(3 * SensorDisplay::kMinRefreshIntervalMs); // no stale refresh may follow

    QCOMPARE(p.w.gf->text(), FormatGf(0.0));
    QCOMPARE(p.w.pp->text(), FormatGf(0.0));
    QCOMPARE(p.w.mean->text(), FormatMean(0.0));
    QCOMPARE(p.w.sd->text(), FormatSd(0.0));
    QCOMPARE(p.w.outTol->text(), FormatPercent(0.0));
    QCOMPARE(p.w.gf->text().toDouble(), 0.0);
    QCOMPARE(Base(p.w.gf), kGreen);
    QCOMPARE(Base(p.w.mean), kGreen);
    QCOMPARE(Base(p.w.mainGf), kGreen);
    QCOMPARE(p.w.chart->plotAreaColor(), kGrey);
    QCOMPARE(p.w.mainGf->text(), QStringLiteral("140.0")); // values on the main window stay
    QCOMPARE(p.w.mainVector->text(), QStringLiteral("1234"));
    QCOMPARE(p.w.chart->yMin(), last.yMin); // the Y range stays
    QCOMPARE(p.w.chart->yMax(), last.yMax);
    for (int t = 0; t < platform::StripChart::kTraceCount; ++t)
        for (const double v : p.w.chart->trace(t))
            QCOMPARE(v, 0.0);
    QCOMPARE(p.history.anzData(), 0.0);

    // The next reading starts a new window.
    const Evaluation e = p.Reading(100.0);
    QCOMPARE(e.n, 1);
    QCOMPARE(e.mean, 100.0);
}

void TstSensorDisplay::clearingAtStartKeepsValuesAndColours()
{
    Panel p;
    for (int i = 0; i < 10; ++i)
        p.Reading(130.0, 7.0, 5);
    p.display.ClearDataSensor(Panel::kSensor);
    // The last reading was shown before the clearing; the clearing itself changes no value.
    QCOMPARE(p.w.gf->text(), QStringLiteral("130.0"));
    QCOMPARE(p.w.mean->text(), FormatMean(130.0));
    QCOMPARE(Base(p.w.gf), kRed);
    QCOMPARE(p.w.chart->plotAreaColor(), kRed);
    for (const double v : p.w.chart->trace(0))
        QCOMPARE(v, 0.0);
    QCOMPARE(p.history.anzData(), 0.0);
    QVERIFY(!p.display.Pending(Panel::kSensor));
}

QTEST_MAIN(TstSensorDisplay)
#include "tst_sensordisplay.moc"
