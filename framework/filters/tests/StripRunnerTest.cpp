/*
 * Tests how image work is shared out over threads: an area is cut into bands of whole rows, each
 * band goes to a filter or a kernel, and the band results are folded into one status.
 * RecordingFilter notes which areas arrive on which thread, while counting kernels and filters
 * check that no row is lost or done twice. The later tests run tasks side by side, alone and
 * nested with bands. The worker count is shared by the whole process, so the tests set it through
 * the Workers guard.
 */
#include "framework/filters/CImageFilter.h"
#include "framework/filters/PSChannelInfo.h"
#include "framework/filters/StripRunners.h"

#include "framework/filters/tests/TestImages.h"
#include "platform/base/tests/BoundCores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Fixes the worker count for one test and restores the machine's afterwards.
struct Workers
{
    explicit Workers(int32_t n) { SetStripWorkerCountForTesting(n); }
    // Guards don't nest: this goes back to 0, not to the count set before, so an inner guard would
    // also end the outer one's override.
    ~Workers() { SetStripWorkerCountForTesting(0); }
};

struct Call
{
    // Says whether the area pointer was given at all; the rects below are zero for a null pointer,
    // which a real empty area could be too.
    bool hasSource, hasDestination;
    VRect source, destination;
    std::thread::id thread;
};

// Records every band it is given and answers a scripted result per band.
class RecordingFilter : public CImageFilter
{
public:
    // A band past the end of this list answers 0, so an empty list means that all bands succeed.
    std::vector<int16_t> results; // by band index
    bool bands = true;
    bool throwOnBand = false;

    int16_t FilterTile(const TImageRect*, const TImageRect*, const VRect* s, const VRect* d) override
    {
        // Bands arrive on several threads at once, so the list is guarded. The lock is held to the
        // end of the call and is released when the scripted exception leaves it too.
        std::lock_guard<std::mutex> hold(m_mutex);
        // Recorded before the throw below, so a band that throws still counts as called. The areas
        // are copied so that a test can read them after the run.
        m_calls.push_back(
            {s != nullptr, d != nullptr, s ? *s : VRect{}, d ? *d : VRect{}, std::this_thread::get_id()});
        // A null destination counts as band 0.
        const size_t band = BandIndex(d ? *d : VRect{});
        if (throwOnBand && band == 1)
            throw std::runtime_error("band fault");
        return band < results.size() ? results[band] : 0;
    }
    bool CanFilterInBands() override { return bands; }

    // Hands out a copy made under the lock, so the caller can walk it without holding anything.
    std::vector<Call> Calls()
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_calls;
    }
    // Bands of the test areas are 10 rows each, so the top row names the band.
    static size_t BandIndex(const VRect& d) { return static_cast<size_t>(d.top / 10); }

private:
    std::mutex m_mutex;
    std::vector<Call> m_calls;
};

bool Same(const VRect& a, const VRect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST(SplitRectIntoStrips, WholeRowsRemainderToTheLast)
{
    // Each strip gets rows / count, rounded down, and the last one takes the rest as well: 100
    // rows in 3 give 33, 33 and 34, while 3 rows in 8 give seven empty strips and one of 3. The
    // rect from 5 to 12 shows that strips start at its top, not at 0.
    const struct
    {
        VRect rect;
        uint32_t count;
        std::vector<int32_t> heights;
    } cases[] = {
        {{0, 0, 128, 9}, 8, {16, 16, 16, 16, 16, 16, 16, 16}},
        {{0, 0, 100, 9}, 3, {33, 33, 34}},
        {{0, 0, 3, 9}, 8, {0, 0, 0, 0, 0, 0, 0, 3}},
        {{5, 2, 12, 9}, 2, {3, 4}},
        {{0, 0, 0, 9}, 4, {0, 0, 0, 0}},
        {{0, 0, 7, 9}, 1, {7}},
    };
    for (const auto& c : cases) {
        std::vector<VRect> strips(c.count);
        SplitRectIntoStrips(c.rect, strips.data(), c.count);
        // Follows the end of the previous strip, so a gap or an overlap between neighbours fails,
        // and the last strip has to end at the rect's bottom.
        int32_t top = c.rect.top;
        for (uint32_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(strips[i].top, top) << "strip " << i;
            EXPECT_EQ(strips[i].bottom - strips[i].top, c.heights[i]) << "strip " << i;
            EXPECT_EQ(strips[i].left, c.rect.left);
            EXPECT_EQ(strips[i].right, c.rect.right);
            top = strips[i].bottom;
        }
        EXPECT_EQ(top, c.rect.bottom);
    }
}

TEST(SplitRectIntoStrips, AnInvertedRectGivesEmptyStrips)
{
    // An inverted area holds no rows: its strips hold none either, instead of a
    // height that wrapped around to billions of rows.
    const VRect cases[] = {{0, 0, -4, 9}, {7, 2, 6, 9}, {0, 0, INT32_MIN, 9}, {INT32_MAX, 0, INT32_MIN, 9}};
    for (const VRect& rect : cases) {
        std::vector<VRect> strips(4);
        SplitRectIntoStrips(rect, strips.data(), 4);
        for (const VRect& strip : strips) {
            EXPECT_EQ(strip.top, rect.top) << rect.top << ".." << rect.bottom;
            EXPECT_EQ(strip.bottom, rect.top) << rect.top << ".." << rect.bottom;
        }
    }
    Workers fixed(4);
    RecordingFilter filter;
    const VRect inverted{0, 0, -4, 6};
    EXPECT_EQ(RunFilterInStrips(filter, nullptr, nullptr, &inverted, &inverted), 0);
    // Passing the area on uncut would show up here as a bottom of -4. The number of calls is left
    // open.
    for (const auto& c : filter.Calls()) {
        EXPECT_EQ(c.source.bottom, 0);
        EXPECT_EQ(c.destination.bottom, 0);
    }
}

TEST(RunFilterInStrips, CutsAnchoredAreasIntoOneBandPerWorker)
{
    // 12 asks for more workers than kMaxStripWorkers, which caps the number of bands.
    for (int32_t workers : {2, 4, 8, 12}) {
        Workers fixed(workers);
        const int32_t used = std::min(workers, kMaxStripWorkers);
        RecordingFilter filter;
        // Ten rows for each band, so that the division leaves no remainder and BandIndex can name
        // the bands.
        const VRect s{0, 0, 10 * used, 7}, d{0, 0, 10 * used, 7};
        EXPECT_EQ(RunFilterInStrips(filter, nullptr, nullptr, &s, &d), 0);
        const auto calls = filter.Calls();
        ASSERT_EQ(calls.size(), static_cast<size_t>(used)) << workers << " workers";
        std::vector<bool> seen(static_cast<size_t>(used));
        // Bands may be recorded in any order, so each is identified by its top row and not by its
        // place in the list.
        for (const auto& c : calls) {
            const size_t band = RecordingFilter::BandIndex(c.destination);
            ASSERT_LT(band, seen.size());
            seen[band] = true;
            EXPECT_TRUE(Same(c.source, c.destination));
            EXPECT_EQ(c.destination.bottom - c.destination.top, 10);
            EXPECT_EQ(c.destination.right, 7);
            // When an area is cut, the calling thread filters none of the bands itself; it does so
            // only in the uncut case, tested next.
            EXPECT_NE(c.thread, std::this_thread::get_id());
        }
    }
}

TEST(RunFilterInStrips, OneCallWhenBandsAreNotAllowed)
{
    // Cutting needs both areas to start at row 0 and column 0. The other two rects each break this
    // in one coordinate, one used as the source and one as the destination.
    const VRect anchored{0, 0, 40, 5};
    const VRect lowered{3, 0, 40, 5};
    const VRect shifted{0, 5, 40, 9};
    const struct
    {
        const char* name;
        int32_t workers;
        bool bands;
        const VRect* source;
        const VRect* destination;
        bool callingThread;
    } cases[] = {
        {"no bands", 4, false, &anchored, &anchored, true},
        {"one worker", 1, true, &anchored, &anchored, true},
        {"top of the source", 4, true, &lowered, &anchored, true},
        {"left of the destination", 4, true, &anchored, &shifted, true},
    };
    for (const auto& c : cases) {
        Workers fixed(c.workers);
        RecordingFilter filter;
        filter.bands = c.bands;
        EXPECT_EQ(RunFilterInStrips(filter, nullptr, nullptr, c.source, c.destination), 0) << c.name;
        const auto calls = filter.Calls();
        ASSERT_EQ(calls.size(), 1u) << c.name;
        // The single call gets the areas as they were passed, offsets included.
        EXPECT_TRUE(Same(calls[0].source, *c.source)) << c.name;
        EXPECT_TRUE(Same(calls[0].destination, *c.destination)) << c.name;
        EXPECT_EQ(calls[0].thread, std::this_thread::get_id()) << c.name;
    }
}

TEST(RunFilterInStrips, FewerRowsThanWorkersLeavesTheRowsToTheLastBand)
{
    Workers fixed(4);
    RecordingFilter filter;
    const VRect area{0, 0, 3, 6};
    EXPECT_EQ(RunFilterInStrips(filter, nullptr, nullptr, &area, &area), 0);
    const auto calls = filter.Calls();
    // 3 / 4 is 0 rows for each of the first three bands, and the filter is still called for them.
    // A filter must therefore accept an empty band.
    ASSERT_EQ(calls.size(), 4u);
    int32_t rows = 0, empty = 0;
    for (const auto& c : calls) {
        rows += c.destination.bottom - c.destination.top;
        empty += c.destination.bottom == c.destination.top ? 1 : 0;
    }
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(empty, 3);
}

TEST(RunFilterInStrips, AbsentAreaIsNullInEveryBand)
{
    Workers fixed(4);
    RecordingFilter filter;
    // The destination alone is enough to cut by: 40 rows over four workers, with the source
    // staying null in each call.
    const VRect d{0, 0, 40, 6};
    EXPECT_EQ(RunFilterInStrips(filter, nullptr, nullptr, nullptr, &d), 0);
    const auto calls = filter.Calls();
    ASSERT_EQ(calls.size(), 4u);
    for (const auto& c : calls) {
        EXPECT_FALSE(c.hasSource);
        EXPECT_TRUE(c.hasDestination);
    }
}

TEST(RunFilterInStrips, FirstNonZeroBandResultAfterEveryBand)
{
    // First means lowest in the image, not first to finish or largest: with 7 from band 2 and 9
    // from band 5 the answer is 7. The one-worker case sends its result through the uncut call.
    const struct
    {
        int32_t workers;
        std::vector<int16_t> results;
        int16_t expected;
    } cases[] = {
        {3, {0, -1, -108}, -1}, {3, {0, 0, -108}, -108}, {8, {0, 0, 7, 0, 0, 9, 0, 0}, 7},
        {4, {0, 0, 0, 0}, 0},   {1, {-50}, -50},
    };
    for (const auto& c : cases) {
        Workers fixed(c.workers);
        RecordingFilter filter;
        filter.results = c.results;
        const VRect area{0, 0, 10 * c.workers, 4};
        EXPECT_EQ(RunFilterInStrips(filter, nullptr, nullptr, &area, &area), c.expected);
        // A failure doesn't stop the others: the call count is still one per worker.
        EXPECT_EQ(filter.Calls().size(), static_cast<size_t>(c.workers));
    }
}

TEST(RunFilterInStrips, ThrowingBandGivesMinusOneAfterEveryBand)
{
    for (int32_t workers : {1, 4}) {
        Workers fixed(workers);
        RecordingFilter filter;
        filter.throwOnBand = true;
        const VRect area{0, 0, 40, 4};
        // With one worker there is no second band, so the area itself starts at row 10, and 10 /
        // 10 = 1 makes the filter throw.
        const VRect second{10, 0, 20, 4}; // the single call gets the throwing band
        const VRect* use = workers == 1 ? &second : &area;
        // The exception must not leave the runner, on the calling thread or on a band thread; it
        // turns into -1.
        EXPECT_EQ(RunFilterInStrips(filter, nullptr, nullptr, use, use), -1) << workers;
        EXPECT_EQ(filter.Calls().size(), workers == 1 ? 1u : 4u);
    }
}

int32_t CountingKernel(const TImageRect*, const TImageRect*, const VRect*, const VRect* d, void* user)
{
    // All bands get the same user pointer, so the sum has to be atomic.
    auto* rows = static_cast<std::atomic<int32_t>*>(user);
    rows->fetch_add(d->bottom - d->top);
    // Has a bit set above the low sixteen: cut to 16 bits, 0x10005 is 5.
    return 0x10005;
}

TEST(RunKernelInStrips, LowSixteenBitsAreTheResult)
{
    for (bool parallel : {false, true}) {
        Workers fixed(4);
        std::atomic<int32_t> rows{0};
        // 37 rows don't divide by four: bands of 9, 9, 9 and 10 must still add up to 37, as must
        // the run with parallel off.
        const VRect area{0, 0, 37, 3};
        EXPECT_EQ(RunKernelInStrips(CountingKernel, nullptr, nullptr, &area, &area, &rows, parallel), 5);
        EXPECT_EQ(rows.load(), 37);
    }
    const VRect area{0, 0, 1, 1};
    // A missing kernel is answered with -1 and not called.
    EXPECT_EQ(RunKernelInStrips(nullptr, nullptr, nullptr, &area, &area, nullptr, true), -1);
}

// A filter that holds its lock around a shared, unguarded counter.
class LockingFilter : public CImageFilter
{
public:
    int64_t counter = 0;
    int16_t FilterTile(const TImageRect*, const TImageRect*, const VRect*, const VRect* d) override
    {
        for (int32_t r = d->top; r < d->bottom; ++r) {
            Lock();
            ++counter;
            Unlock();
        }
        return 0;
    }
};

TEST(CImageFilter, LockKeepsEveryBandsUpdate)
{
    Workers fixed(8);
    LockingFilter filter;
    // Eight bands of 10000 rows compete for the lock. If it didn't exclude the other bands,
    // increments of the plain counter could get lost and the total would fall short of 80000.
    const VRect area{0, 0, 80000, 1};
    EXPECT_EQ(RunFilterInStrips(filter, nullptr, nullptr, &area, &area), 0);
    EXPECT_EQ(filter.counter, 80000);
}

TEST(CImageFilter, DefaultRequestCopiesWhatIsAsked)
{
    CImageFilter filter;
    VRect bounds{};
    ChannelSelection channels{};
    int32_t mode = 0;
    ChannelSelection asked = EmptyChannelSelection();
    // Values unlike those of the empty selection, so that a result left at its defaults is
    // noticed.
    asked.mask[kChannelListAlpha] = 6;
    asked.map[3] = 2;
    EXPECT_EQ(filter.GetSourceRequest(bounds, channels, mode, VRect{1, 2, 3, 4}, asked, 9), 0);
    EXPECT_TRUE(Same(bounds, VRect{1, 2, 3, 4}));
    EXPECT_EQ(channels.mask[kChannelListAlpha], 6u);
    EXPECT_EQ(channels.map[3], 2);
    EXPECT_EQ(mode, 9);
    EXPECT_EQ(filter.GetParameters(), nullptr);
    EXPECT_EQ(filter.End(), 0);
    // The base class allows bands, so a filter that keeps state between rows has to override this
    // or guard that state.
    EXPECT_TRUE(filter.CanFilterInBands());
}

TEST(CImageFilter, DefaultTileCopiesEightBitPixels)
{
    TestImage source(9, 7, 3, 5), destination(9, 7, 3, 2);
    source.Fill(1);
    // Both areas are 5 rows by 6 columns but start at different places: destination pixel (0, 1)
    // comes from source pixel (1, 2).
    const VRect s{1, 2, 6, 8}, d{0, 1, 5, 7};
    CImageFilter filter;
    EXPECT_EQ(filter.FilterTile(&source.rect, &destination.rect, &s, &d), 0);
    for (int32_t r = 0; r < 7; ++r)
        for (int32_t c = 0; c < 9; ++c)
            for (int32_t k = 0; k < 3; ++k) {
                // Pixels around the destination area must keep their 0, so a copy that runs one
                // row or column too far fails.
                const bool inside = r < 5 && c >= 1 && c < 7;
                const uint8_t expected = inside ? source.At(r + 1, c + 1, k) : 0;
                ASSERT_EQ(destination.At(r, c, k), expected) << r << "," << c << "," << k;
            }
}

TEST(CImageFilter, DefaultTileRefusesWhatItCannotCopy)
{
    // Differing plane counts are refused in both directions, and so are a 16-bit image on either
    // side, a missing image and a missing area.
    TestImage three(4, 4, 3), four(4, 4, 4), wide(4, 4, 3);
    wide.rect.Depth = 16;
    // Rects whose ends coincide, in rows or in columns. These are no error: the copy answers 0.
    const VRect area{0, 0, 4, 4}, noRows{2, 0, 2, 4}, noColumns{0, 3, 4, 3};
    CImageFilter filter;
    EXPECT_EQ(filter.FilterTile(&three.rect, &four.rect, &area, &area), -1);
    EXPECT_EQ(filter.FilterTile(&four.rect, &three.rect, &area, &area), -1);
    EXPECT_EQ(filter.FilterTile(&wide.rect, &three.rect, &area, &area), -1);
    EXPECT_EQ(filter.FilterTile(&three.rect, &wide.rect, &area, &area), -1);
    EXPECT_EQ(filter.FilterTile(nullptr, &three.rect, &area, &area), -1);
    EXPECT_EQ(filter.FilterTile(&three.rect, &three.rect, nullptr, &area), -1);
    // Below kind 3 the depth field is not read: 8-bit.
    wide.rect.Kind = 2;
    three.Fill(3);
    EXPECT_EQ(filter.FilterTile(&three.rect, &wide.rect, &area, &area), 0);
    EXPECT_EQ(wide.pixels, three.pixels);
    // Empty areas write nothing.
    TestImage untouched(4, 4, 3);
    EXPECT_EQ(filter.FilterTile(&three.rect, &untouched.rect, &noRows, &noRows), 0);
    EXPECT_EQ(filter.FilterTile(&three.rect, &untouched.rect, &noColumns, &noColumns), 0);
    EXPECT_EQ(untouched.pixels, std::vector<uint8_t>(untouched.pixels.size(), 0));
}

TEST(RunFilterInStrips, BandedCopyEqualsTheSingleCall)
{
    // 61 rows leave a remainder for each worker count below: 30 and 31 for two, three of 15 and
    // one of 16 for four, seven of 7 and one of 12 for eight.
    TestImage source(33, 61, 4, 3);
    source.Fill(7);
    const VRect area{0, 0, 61, 33};
    TestImage single(33, 61, 4, 3);
    CImageFilter filter;
    {
        Workers fixed(1);
        ASSERT_EQ(RunFilterInStrips(filter, &source.rect, &single.rect, &area, &area), 0);
    }
    for (int32_t workers : {2, 4, 8}) {
        Workers fixed(workers);
        TestImage banded(33, 61, 4, 3);
        ASSERT_EQ(RunFilterInStrips(filter, &source.rect, &banded.rect, &area, &area), 0);
        // Compares the whole buffers, so a byte written outside a band's own rows would show as
        // well.
        EXPECT_EQ(banded.pixels, single.pixels) << workers << " workers";
    }
}

// A band that runs bands of its own, from several threads at once: the band threads
// are shared, and no runner may wait for a band queued behind a busy one.
int32_t CountRows(const TImageRect*, const TImageRect*, const VRect*, const VRect* area, void* counter)
{
    static_cast<std::atomic<int32_t>*>(counter)->fetch_add(area->bottom - area->top);
    return 0;
}

class NestingFilter : public CImageFilter
{
public:
    std::atomic<int32_t> rows{0};
    int16_t FilterTile(const TImageRect*, const TImageRect*, const VRect*, const VRect* d) override
    {
        // Eight inner rows for each outer row, so a 2-row band asks for 16 rows and has enough to
        // be cut again.
        const VRect inner{0, 0, 8 * (d->bottom - d->top), 3};
        // The inner status becomes the outer band's result, so an inner failure reaches the thread
        // that started the run.
        return RunKernelInStrips(CountRows, nullptr, nullptr, nullptr, &inner, &rows, true);
    }
};

TEST(RunFilterInStrips, BandsThatRunBandsShareThePool)
{
    Workers fixed(8);
    std::vector<std::thread> callers;
    // -7 is a value no successful run gives: a caller that never stored its status would be
    // noticed.
    std::vector<int16_t> results(3, -7);
    // Held by pointer because the atomic member makes the filter impossible to copy or move, which
    // push_back on a vector of filters would need.
    std::vector<std::unique_ptr<NestingFilter>> filters;
    for (int i = 0; i < 3; ++i)
        filters.push_back(std::make_unique<NestingFilter>());
    for (size_t i = 0; i < 3; ++i)
        callers.emplace_back([&, i] {
            const VRect area{0, 0, 16, 4};
            int16_t first = 0;
            // The runner is called in each round, even after a failure; only the storing of the
            // status depends on first. The row total therefore covers all 20 rounds.
            for (int round = 0; round < 20; ++round)
                if (const int16_t status = RunFilterInStrips(*filters[i], nullptr, nullptr, &area, &area);
                    !first)
                    first = status;
            results[i] = first;
        });
    // Joining comes before the checks, since the callers write results and count rows until they
    // end.
    for (std::thread& t : callers)
        t.join();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(results[i], 0);
        // 20 rounds of 8 bands of 2 rows, each counting 8 x 2 rows in inner bands.
        EXPECT_EQ(filters[i]->rows.load(), 20 * 8 * 16);
    }
}

TEST(RunTasksAtOnce, EveryTaskOnceAndTheFirstFailureInOrder)
{
    // The answer is the failure with the lowest task index, whichever finishes first, and a throw
    // counts as -1 at its own index: {-5, throw} gives -5, {throw, -5} gives -1.
    const struct
    {
        const char* name;
        std::vector<int16_t> results; // 99: the task throws
        int16_t expected;
    } cases[] = {
        {"all well", {0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"one task", {-7}, -7},
        {"the first of two failures", {0, 0, -3, 0, -9, 0}, -3},
        {"a failure before a throw", {0, -5, 99, 0}, -5},
        {"a throw before a failure", {0, 99, -5, 0}, -1},
        {"the last task", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -2}, -2},
    };
    for (const auto& c : cases) {
        std::vector<std::atomic<int32_t>> runs(c.results.size());
        std::vector<std::thread::id> threads(c.results.size());
        const int16_t result =
            RunTasksAtOnce(static_cast<int32_t>(c.results.size()), [&](int32_t i) -> int16_t {
                ++runs[static_cast<size_t>(i)];
                // Each task writes only the slot of its own index, so the vector needs no lock.
                threads[static_cast<size_t>(i)] = std::this_thread::get_id();
                const int16_t r = c.results[static_cast<size_t>(i)];
                if (r == 99)
                    throw std::runtime_error("task fault");
                return r;
            });
        // Compared after all tasks are done: the counts below show that a failure or a throw keeps
        // no later task from running.
        EXPECT_EQ(result, c.expected) << c.name;
        for (size_t i = 0; i < runs.size(); ++i)
            EXPECT_EQ(runs[i].load(), 1) << c.name << ", task " << i;
        // The first task is the caller's own.
        EXPECT_EQ(threads[0], std::this_thread::get_id()) << c.name;
    }
    // With no tasks the function isn't called, or its -1 would come back.
    EXPECT_EQ(RunTasksAtOnce(0, [](int32_t) -> int16_t { return -1; }), 0);
}

TEST(RunTasksAtOnce, TasksRunTogetherAndCutNoBands)
{
    Workers fixed(8);
    // Four tasks that each wait for all four to have started: they finish only when
    // they run at the same time.
    std::atomic<int32_t> started{0};
    // Built in place by count, since the mutex inside makes a filter impossible to move.
    std::vector<RecordingFilter> filters(4);
    const int16_t result = RunTasksAtOnce(4, [&](int32_t i) -> int16_t {
        // Counted before the wait. Running the tasks one after another would hang here, as this
        // loop has no time limit.
        ++started;
        while (started.load() < 4)
            std::this_thread::yield();
        const VRect area{0, 0, 80, 7};
        // Within a task the runner must not cut: the filter gets one call with all 80 rows,
        // although eight workers are set.
        return RunFilterInStrips(filters[static_cast<size_t>(i)], nullptr, nullptr, &area, &area);
    });
    EXPECT_EQ(result, 0);
    for (RecordingFilter& filter : filters) {
        const auto calls = filter.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].destination.bottom, 80);
    }
    // Outside a task the runner cuts bands again.
    RecordingFilter after;
    const VRect area{0, 0, 80, 7};
    EXPECT_EQ(RunFilterInStrips(after, nullptr, nullptr, &area, &area), 0);
    EXPECT_EQ(after.Calls().size(), 8u);
}

TEST(RunTasksAtOnce, CallersOnSeveralThreadsAndBandsAroundTasks)
{
    Workers fixed(8);
    std::vector<std::thread> callers;
    // One slot for each calling thread, written once at its end and read after the joins.
    std::vector<int32_t> rows(3, 0);
    for (size_t c = 0; c < 3; ++c)
        callers.emplace_back([&, c] {
            std::atomic<int32_t> counted{0};
            for (int round = 0; round < 10; ++round) {
                // Bands whose every band runs tasks.
                const VRect outer{0, 0, 16, 2};
                // The lambda captures nothing, so it can be passed as a plain kernel; the counter
                // travels through the user pointer instead.
                RunKernelInStrips(
                    [](const TImageRect*, const TImageRect*, const VRect*, const VRect* band, void* user) {
                        auto* total = static_cast<std::atomic<int32_t>*>(user);
                        // One task for each row of the band. The 16 rows make eight bands of 2,
                        // and each band runs two tasks that add 1, so a round adds 16.
                        return int32_t{RunTasksAtOnce(band->bottom - band->top, [total](int32_t) -> int16_t {
                            ++*total;
                            return 0;
                        })};
                    },
                    nullptr, nullptr, nullptr, &outer, &counted, true);
            }
            rows[c] = counted.load();
        });
    for (std::thread& t : callers)
        t.join();
    for (int32_t counted : rows)
        EXPECT_EQ(counted, 10 * 16);
}

// Tasks take as many workers as there are, past the strip runners' 8 bands, and no more:
// each task waits (five seconds at most in all) until as many as the workers run at once.
TEST(RunEachOnWorkers, AsManyTasksAtOnceAsWorkersEachOnceFirstFailureInOrder)
{
    struct Case
    {
        int32_t workers, tasks;
        std::vector<int32_t> failing; // task indexes that answer -(index + 1)
        int16_t expected;
    };
    // The failing indexes are listed out of order on purpose: of 31 and 7 the lower one decides,
    // giving -(7 + 1) = -8.
    const Case cases[] = {
        {12, 12, {}, 0},
        {16, 40, {31, 7}, -8},
        {3, 20, {19}, -20},
        {1, 5, {2, 4}, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.tasks << " tasks");
        Workers fixed(c.workers);
        // With fewer tasks than workers only that many can run at once; 16 workers and 40 tasks
        // give 16 lanes.
        const int32_t lanes = std::min(c.workers, c.tasks);
        // One deadline for the whole case, so too little parallelism ends in a failed check and
        // not in a hang.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The wait below looks at most and not at running: most never falls, so a task that leaves
        // early can't strand those still waiting for the peak.
        std::atomic<int32_t> running{0}, most{0}, started{0};
        std::vector<std::atomic<int32_t>> runs(size_t(c.tasks));
        const int16_t result = RunEachOnWorkers(c.tasks, [&](int32_t i) -> int16_t {
            ++runs[size_t(i)];
            const int32_t now = ++running;
            // Raises most to now unless another task has already stored a higher value. A failed
            // exchange reloads seen, and the loop tries again or stops.
            for (int32_t seen = most.load(); seen < now && !most.compare_exchange_weak(seen, now);)
                ;
            // The first tasks of each lane wait for every lane to be busy.
            if (++started <= lanes)
                while (most.load() < lanes && std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
            // Leaves the count only after the wait, so overlapping tasks are all counted in the
            // peak.
            --running;
            for (const int32_t failing : c.failing)
                if (failing == i)
                    return int16_t(-(i + 1));
            return 0;
        });
        EXPECT_EQ(result, c.expected);
        // Checks both directions: too few tasks at once stay below lanes, and more tasks than
        // workers would push the peak above it.
        EXPECT_EQ(most.load(), lanes);
        for (size_t i = 0; i < runs.size(); ++i)
            EXPECT_EQ(runs[i].load(), 1) << "task " << i;
    }
}

TEST(StripWorkerCount, HalfTheHardwareThreadsOrTheBoundCoresUnlessOverridden)
{
    const auto half = static_cast<int32_t>(std::thread::hardware_concurrency() / 2);
    // Holds only with no override in place, which is why the Workers guard goes back to 0 at the
    // end of each test.
    EXPECT_EQ(StripWorkerCount(), std::min(half, tvrk::base::CoresNow()));
    {
        Workers fixed(3);
        EXPECT_EQ(StripWorkerCount(), 3);
    }
    int32_t bound = 0;
    {
        const tvrk::base::BoundToOneCore one;
        // Without a successful binding the count says nothing about bound cores, so the test stops
        // here.
        ASSERT_TRUE(one.Bound());
        bound = StripWorkerCount();
    }
    // With eight hardware threads half is 4 and one bound core brings it down to 1. Where half is
    // 0, the expected count stays 0.
    EXPECT_EQ(bound, std::min(half, 1));
}

} // namespace
