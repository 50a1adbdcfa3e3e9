// The wait primitive every polling loop of the station goes through.
#include "platform/Timer.h"

#include <QTest>
#include <QTimer>
#include <cmath>
#include <limits>

using namespace platform;

class TestTimer : public QObject {
    Q_OBJECT

private slots:
    // A loop waiting for a deadline sleeps: it takes a handful of passes, not thousands, and
    // never ends early.
    void waitSleepsUntilTheDeadline()
    {
        const double end = Timer() + 0.3;
        int passes = 0;
        while (Timer() < end) {
            WaitForEventsUntil(end);
            ++passes;
        }
        QVERIFY(Timer() >= end);
        QVERIFY2(passes <= 10, qPrintable(QString::number(passes)));
    }

    // An event ends the wait: a handler's change is seen long before the deadline.
    void eventEndsTheWait()
    {
        bool fired = false;
        QTimer::singleShot(50, this, [&] { fired = true; });
        const double start = Timer();
        const double end = start + 30.0;
        while (!fired && Timer() < end)
            WaitForEventsUntil(end);
        QVERIFY(fired);
        QVERIFY(Timer() - start < 20.0);
    }

    // A deadline that has passed (or is not a number) runs what is pending and returns.
    void pastDeadlineRunsPendingEvents_data()
    {
        QTest::addColumn<double>("deadline");
        QTest::newRow("past") << Timer() - 1.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    }
    void pastDeadlineRunsPendingEvents()
    {
        QFETCH(double, deadline);
        bool ran = false;
        QMetaObject::invokeMethod(
            this, [&] { ran = true; }, Qt::QueuedConnection);
        WaitForEventsUntil(deadline);
        QVERIFY(ran);
    }

    void timerIsMonotonicSeconds()
    {
        const double a = Timer();
        QTest::qSleep(20);
        const double b = Timer();
        QVERIFY(b - a >= 0.019 && b - a < 5.0);
    }
};

QTEST_GUILESS_MAIN(TestTimer)
#include "tst_timer.moc"
