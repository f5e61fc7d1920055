// Wall-clock timing of a piece of work for the benchmarks: once, or the best of
// several runs, which is the figure least disturbed by the rest of the machine.
#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <ctime>
#include <functional>

namespace kvl::bench {

inline double onceSeconds(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e9;
}

inline double bestSeconds(const std::function<void()> &work, int runs)
{
    double best = onceSeconds(work);
    for (int i = 1; i < runs; ++i)
        best = std::min(best, onceSeconds(work));
    return best;
}

// The processor time this thread spent on the work: on a machine shared with other
// builds the wall clock mostly measures the wait for a processor.
inline double onceCpuSeconds(const std::function<void()> &work)
{
    timespec a{}, b{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    work();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    return double(b.tv_sec - a.tv_sec) + double(b.tv_nsec - a.tv_nsec) / 1e9;
}

inline double bestCpuSeconds(const std::function<void()> &work, int runs)
{
    double best = onceCpuSeconds(work);
    for (int i = 1; i < runs; ++i)
        best = std::min(best, onceCpuSeconds(work));
    return best;
}

} // namespace kvl::bench
