#pragma once
// Two sides of a comparison timed in one benchmark, so that their ratio comes
// from one run on one machine load: each iteration runs this side, then the
// anchor (what a user would pick instead), each timed alone. The benchmark's
// time is this side's; the counter "x_anchor" is this side's time over the
// anchor's (below 1: this side is faster). Work of well under a microsecond
// belongs in batches inside the two callables, so the clock reads do not count.
#include <benchmark/benchmark.h>

#include <chrono>

namespace tvrk::bench {

// The same, with before() run ahead of each side and left out of both times, so that
// both start from the same state of the process.
template <class Ours, class Anchor, class Before>
void SideBySide(benchmark::State& state, Ours ours, Anchor anchor, Before before)
{
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0;
    double anchorSeconds = 0;
    for (auto _ : state) {
        before();
        const auto start = Clock::now();
        ours();
        const auto middle = Clock::now();
        before();
        const auto anchorStart = Clock::now();
        anchor();
        const auto end = Clock::now();
        const double own = std::chrono::duration<double>(middle - start).count();
        oursSeconds += own;
        anchorSeconds += std::chrono::duration<double>(end - anchorStart).count();
        state.SetIterationTime(own);
    }
    state.counters["x_anchor"] = anchorSeconds > 0 ? oursSeconds / anchorSeconds : 0;
}

template <class Ours, class Anchor> void SideBySide(benchmark::State& state, Ours ours, Anchor anchor)
{
    SideBySide(state, ours, anchor, [] {});
}

} // namespace tvrk::bench
