#include "platform/Timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace platform {

namespace {
const QElapsedTimer& Origin()
{
    static const QElapsedTimer origin = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return origin;
}
}  // namespace

double Timer() { return double(Origin().nsecsElapsed()) / 1e9; }

void ProcessSystemEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void WaitForEventsUntil(double deadline)
{
    const double left = deadline - Timer();
    if (left <= 0.0) {
        ProcessSystemEvents();
        return;
    }
    // processEvents(flags, ms) drops WaitForMoreEvents and would spin; a precise single-shot timer
    // armed for the deadline is the event that ends the sleep when nothing else arrives.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(int(left * 1000.0) + 1);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace platform
