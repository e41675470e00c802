#pragma once
// Timing shared by the benchmarks: processor time of this thread, each figure beside the raw scan
// of the word list's buffer measured in the same iterations.

#include "RawScan.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <string_view>

// Seconds of processor time this thread spent in work(): the machine is shared, and time the
// thread was not running is no cost of the work.
template <typename Work> double ThreadSeconds(Work&& work)
{
    timespec start {};
    timespec end {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    work();
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return static_cast<double>(end.tv_sec - start.tv_sec)
        + 1e-9 * static_cast<double>(end.tv_nsec - start.tv_nsec);
}

// Times work and, in the same iteration, the raw scan of buffer for unit, alternating which goes
// first: the ratio of the two is taken at the same moment, under the same load and cache.
// prepare runs untimed before each iteration. The benchmark must use manual time.
template <typename Prepare, typename Work>
void TimeBesideRawScan(
    benchmark::State& state, std::u16string_view buffer, char16_t unit, Prepare&& prepare, Work&& work)
{
    double raw = 0;
    bool rawFirst = true;
    const auto scan = [&] { benchmark::DoNotOptimize(CountUnit(buffer, unit)); };
    for (auto _ : state) {
        prepare();
        double seconds = 0;
        if (rawFirst) {
            raw += ThreadSeconds(scan);
            seconds = ThreadSeconds(work);
        } else {
            seconds = ThreadSeconds(work);
            raw += ThreadSeconds(scan);
        }
        rawFirst = !rawFirst;
        state.SetIterationTime(seconds);
    }
    state.counters["raw_ms"] = benchmark::Counter(raw * 1e3, benchmark::Counter::kAvgIterations);
}

template <typename Work>
void TimeBesideRawScan(benchmark::State& state, std::u16string_view buffer, char16_t unit, Work&& work)
{
    TimeBesideRawScan(
        state, buffer, unit, [] {}, work);
}
