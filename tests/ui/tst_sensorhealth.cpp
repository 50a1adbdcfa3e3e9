// The sensor health table: what each link counted, its frame rate over the last seconds, rows
// copied as text, and refreshing only while the window is shown.
#include "ui/SensorHealth.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>

class TestSensorHealth : public QObject {
    Q_OBJECT

    struct Links {
        std::array<ui::LinkHealth, 8> health;
        int reads = 0;
        ui::LinkHealth operator()(int i)
        {
            ++reads;
            return health[size_t(i)];
        }
    };

private slots:
    void framesPerSecondOverTheLastSeconds()
    {
        Links links;
        qint64 now = 0;
        ui::SensorHealthModel model([&](int i) { return links(i); }, [&] { return now; });
        // 100 frames every 250 ms for 8 s: 400 frames per second.
        for (int step = 0; step <= 32; ++step) {
            links.health[2].framesReceived = quint64(step) * 100;
            model.refresh();
            now += 250;
        }
        QCOMPARE(model.framesPerSecond(2), 400.0);
        QCOMPARE(model.framesPerSecond(0), 0.0);
        // The sensor stops sending: after the window has passed the rate is 0 again.
        for (int step = 0; step < 24; ++step) {
            model.refresh();
            now += 250;
        }
        QCOMPARE(model.framesPerSecond(2), 0.0);
        // A new link counts from 0: no negative rate, and the rate follows the new counter.
        links.health[2].framesReceived = 0;
        model.refresh();
        now += 1000;
        links.health[2].framesReceived = 50;
        model.refresh();
        QCOMPARE(model.framesPerSecond(2), 50.0);
    }

    void cellsAndCopiedRows()
    {
        Links links;
        links.health[0] = {true, 1234, 3, 72, 1, QStringLiteral("The sensor closed the connection.")};
        links.health[7] = {true, 5, 0, 0, 0, QStringLiteral("line one\tand\ttabs\nline two")};
        ui::SensorHealthModel model([&](int i) { return links(i); }, [] { return qint64(0); });
        model.refresh();
        QCOMPARE(model.rowCount(), 8);
        QCOMPARE(model.data(model.index(0, ui::SensorHealthModel::Sensor)).toString(),
                 QStringLiteral("Sensor 1"));
        QCOMPARE(model.data(model.index(0, ui::SensorHealthModel::Frames)).toString(),
                 QStringLiteral("1234"));
        QCOMPARE(model.data(model.index(0, ui::SensorHealthModel::RepliesMissed)).toString(),
                 QStringLiteral("3"));
        QCOMPARE(model.data(model.index(0, ui::SensorHealthModel::BytesDiscarded)).toString(),
                 QStringLiteral("72"));
        QCOMPARE(model.data(model.index(0, ui::SensorHealthModel::LinkLosses)).toString(),
                 QStringLiteral("1"));

        const QStringList lines = model.rowsAsText({7, 0}).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 4); // title, two rows, the final line end
        QCOMPARE(lines[0],
                 QStringLiteral(
                     "Sensor\tFrames\tFrames/s\tReplies missed\tBytes discarded\tLink losses\tLast error"));
        QCOMPARE(lines[1],
                 QStringLiteral("Sensor 1\t1234\t0.0\t3\t72\t1\tThe sensor closed the connection."));
        // Tabs and line ends inside a text cannot break the table apart.
        QCOMPARE(lines[2], QStringLiteral("Sensor 8\t5\t0.0\t0\t0\t0\tline one and tabs line two"));
        QCOMPARE(model.rowsAsText().count(QLatin1Char('\n')), 9);

        QCOMPARE(
            ui::HealthSummary(links.health[0], 12.5),
            QStringLiteral("Frames: 1234 (12.5/s), replies missed: 3, bytes discarded: 72, link losses: 1\n"
                           "Last error: The sensor closed the connection."));
    }

    void windowCopiesTheSelectedRows()
    {
        Links links;
        links.health[4].framesReceived = 99;
        ui::SensorHealthModel model([&](int i) { return links(i); });
        ui::SensorHealthWindow window(&model);
        QCOMPARE(window.accessibleName(), QStringLiteral("Sensor health"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.table()->selectRow(4);
        window.table()->setFocus();
        QTest::keySequence(window.table(), QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), model.rowsAsText({4}));
        QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("Sensor 5\t99\t")));
    }

    // Reading the counters is the window's cost: it reads them only while it is shown, and at
    // most four times a second.
    void refreshesOnlyWhileShown()
    {
        Links links;
        ui::SensorHealthModel model([&](int i) { return links(i); });
        ui::SensorHealthWindow window(&model);
        QTest::qWait(600);
        QCOMPARE(links.reads, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int atShow = links.reads;
        QVERIFY(atShow >= 8);
        QTest::qWait(1100);
        const int refreshes = (links.reads - atShow) / 8;
        QVERIFY2(refreshes >= 1 && refreshes <= 5, qPrintable(QString::number(refreshes)));
        window.hide();
        const int atHide = links.reads;
        QTest::qWait(600);
        QCOMPARE(links.reads, atHide);
    }

    void outputStateLine()
    {
        ui::SensorHealthModel model([](int) { return ui::LinkHealth{}; });
        ui::SensorHealthWindow window(&model);
        window.setOutputState(QStringLiteral("Publishing: connected, 0 dropped"));
        QCOMPARE(window.outputState(), QStringLiteral("Publishing: connected, 0 dropped"));
    }
};

QTEST_MAIN(TestSensorHealth)
#include "tst_sensorhealth.moc"
