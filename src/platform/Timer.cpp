#include "platform/Timer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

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

// Longest single sleep; a caller waiting longer simply loops (keeps the milliseconds in an int).
constexpr double kLongestSleepSeconds = 3600.0;
} // namespace

double Timer()
{
    return double(Origin().nsecsElapsed()) / 1e9;
}

void ProcessSystemEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitForEventsUntil(double deadline)
{
    const double left = deadline - Timer();
    if (!(left > 0.0)) { // also a deadline that is not a number
        ProcessSystemEvents();
        return;
    }
    const double sleep = std::min(left, kLongestSleepSeconds);
    if (!QThread::currentThread()->eventDispatcher()) {
        // No event loop on this thread (a tool without an application object): nothing can
        // arrive, so sleeping is the only way not to spin.
        std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
        return;
    }
    // processEvents(flags, ms) drops WaitForMoreEvents and would spin; a precise single-shot timer
    // armed for the deadline is the event that ends the sleep when nothing else arrives. Rounding
    // up means the timer never fires before the deadline, so a caller's loop ends in one more pass.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(int(std::ceil(sleep * 1000.0)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace platform
