#include "framework/filters/StripRunners.h"

#include "framework/filters/CImageComposition.h"
#include "framework/filters/CImageFilter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

const int32_t g_machineWorkers = static_cast<int32_t>(std::thread::hardware_concurrency() / 2);
std::atomic<int32_t> g_workerOverride{0};

bool Anchored(const VRect* area)
{
    return !area || (area->top == 0 && area->left == 0);
}

// The bands of one area, or nulls for an absent one.
struct Bands
{
    std::array<VRect, kMaxStripWorkers> rects;
    const VRect* source;

    Bands(const VRect* area, int32_t count) : source(area)
    {
        if (area)
            SplitRectIntoStrips(*area, rects.data(), static_cast<uint32_t>(count));
    }
    const VRect* operator[](int32_t i) const { return source ? &rects[static_cast<size_t>(i)] : nullptr; }
};

// Runs band(i) for i in 0..count-1 as asynchronous tasks and gathers the first
// non-zero result in band order. The futures of std::async wait in their
// destructors, so every band has finished when this returns or throws.
template <class Band> int16_t RunBands(int32_t count, const Band& band)
{
    std::vector<std::future<int16_t>> tasks;
    tasks.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        tasks.push_back(std::async(std::launch::async, band, i));
    int16_t result = 0;
    for (auto& task : tasks) {
        result = task.get();
        if (result != 0)
            break;
    }
    return result;
}

// The shape of all three runners: one call, or bands on the workers.
template <class Single, class Band>
int16_t RunStrips(bool allowed, std::initializer_list<const VRect*> areas, const Single& single,
                  const Band& band)
{
    try {
        const int32_t workers = std::min(StripWorkerCount(), kMaxStripWorkers);
        const bool anchored = std::all_of(areas.begin(), areas.end(), Anchored);
        if (!allowed || workers <= 1 || !anchored)
            return single();
        return RunBands(workers, [&band, workers](int32_t i) { return band(i, workers); });
    } catch (...) {
        return -1;
    }
}

} // namespace

int32_t StripWorkerCount()
{
    const int32_t forced = g_workerOverride.load();
    return forced > 0 ? forced : g_machineWorkers;
}

void SetStripWorkerCountForTesting(int32_t count)
{
    g_workerOverride.store(count);
}

void SplitRectIntoStrips(const VRect& rect, VRect* strips, uint32_t count)
{
    if (count == 0)
        return;
    const uint32_t height = static_cast<uint32_t>(rect.bottom - rect.top);
    const uint32_t step = height / count;
    const uint32_t rest = height % count;
    int32_t top = rect.top;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t rows = step + (i + 1 == count ? rest : 0);
        strips[i] =
            VRect{top, rect.left, static_cast<int32_t>(static_cast<uint32_t>(top) + rows), rect.right};
        top = strips[i].bottom;
    }
}

int16_t RunFilterInStrips(CImageFilter& filter, const TImageRect* source, const TImageRect* destination,
                          const VRect* sourceArea, const VRect* destinationArea)
{
    bool allowed = false;
    try {
        allowed = filter.CanFilterInBands();
    } catch (...) {
        return -1;
    }
    return RunStrips(
        allowed, {sourceArea, destinationArea},
        [&] { return filter.FilterTile(source, destination, sourceArea, destinationArea); },
        [&](int32_t i, int32_t count) {
            const Bands s(sourceArea, count), d(destinationArea, count);
            return filter.FilterTile(source, destination, s[i], d[i]);
        });
}

int16_t RunCompositionInStrips(CImageComposition& composition, const TImageRect* sourceA,
                               const TImageRect* sourceB, const TImageRect* destination, const VRect* areaA,
                               const VRect* areaB, const VRect* destinationArea)
{
    bool allowed = false;
    try {
        allowed = composition.CanComposeInBands();
    } catch (...) {
        return -1;
    }
    return RunStrips(
        allowed, {areaA, areaB, destinationArea},
        [&] { return composition.ComposeTile(sourceA, sourceB, destination, areaA, areaB, destinationArea); },
        [&](int32_t i, int32_t count) {
            const Bands a(areaA, count), b(areaB, count), d(destinationArea, count);
            return composition.ComposeTile(sourceA, sourceB, destination, a[i], b[i], d[i]);
        });
}

int16_t RunKernelInStrips(StripKernel kernel, const TImageRect* source, const TImageRect* destination,
                          const VRect* sourceArea, const VRect* destinationArea, void* userData,
                          bool parallel)
{
    if (!kernel)
        return -1;
    return RunStrips(
        parallel, {sourceArea, destinationArea},
        [&] {
            return static_cast<int16_t>(kernel(source, destination, sourceArea, destinationArea, userData));
        },
        [&](int32_t i, int32_t count) {
            const Bands s(sourceArea, count), d(destinationArea, count);
            return static_cast<int16_t>(kernel(source, destination, s[i], d[i], userData));
        });
}
