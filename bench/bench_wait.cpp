// CPU cost of waiting: the station's wait primitive against a loop that only pumps events, as a
// recording waits for its record interval or a reply.
//
// Prints:
//   wait_cpu_percent <median> %                  a 5 s wait through WaitForEventsUntil
//   naive_process_events_cpu_percent <median> %  a 1 s loop calling ProcessSystemEvents()
#include "platform/Timer.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using platform::Timer;

namespace {

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Run {
    double cpuPercent;
    long passes;
};

template <class Wait> Run Measure(double seconds, Wait wait)
{
    const double cpu0 = ProcessCpuSeconds();
    const double start = Timer();
    const double end = start + seconds;
    long passes = 0;
    while (Timer() < end) {
        wait(end);
        ++passes;
    }
    const double wall = Timer() - start;
    return {100.0 * (ProcessCpuSeconds() - cpu0) / wall, passes};
}

Run Median(std::vector<Run> runs)
{
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.cpuPercent < b.cpuPercent; });
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    constexpr int kRepetitions = 3;
    std::vector<Run> waits, naive;
    for (int i = 0; i < kRepetitions; ++i) {
        waits.push_back(Measure(5.0, [](double end) { platform::WaitForEventsUntil(end); }));
        naive.push_back(Measure(1.0, [](double) { platform::ProcessSystemEvents(); }));
    }
    const Run wait = Median(waits);
    const Run busy = Median(naive);
    std::printf("wait_cpu_percent %.3f %%\n", wait.cpuPercent);
    std::printf("naive_process_events_cpu_percent %.1f %%\n", busy.cpuPercent);
    std::printf("# medians of %d runs; passes of the loop: wait %ld in 5 s, naive %ld in 1 s\n", kRepetitions,
                wait.passes, busy.passes);
    return 0;
}
