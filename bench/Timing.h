// Wall-clock timing of a piece of work for the benchmarks: once, or the best of
// several runs, which is the figure least disturbed by the rest of the machine.
#pragma once

#include <QElapsedTimer>

#include <algorithm>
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

} // namespace kvl::bench
