#include "framework/filters/StripRunners.h"

#include "framework/filters/CImageComposition.h"
#include "framework/filters/CImageFilter.h"
#include "libs/utilities/Boundary.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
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

// The threads that carry the bands, kept from one call to the next: starting a thread
// per band costs more than a band of a small tile. A band never runs on the waiting
// thread; when no thread is idle for a new band (bands that run a runner of their own,
// or runners called from several threads at once) the pool starts one more rather than
// queue the band behind busy ones, so runners never wait on each other. One pool per
// module; its destruction (at unload or exit) stops and joins its idle threads.
class BandPool
{
public:
    static BandPool& Instance()
    {
        static BandPool pool;
        return pool;
    }

    // Throws when a needed thread cannot be started; the job is then not queued.
    void Submit(std::function<void()> job)
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_jobs.push_back(std::move(job));
        if (m_idle >= m_jobs.size()) {
            m_wake.notify_one();
            return;
        }
        try {
            m_threads.emplace_back([this] { Work(); });
        } catch (...) {
            m_jobs.pop_back();
            throw;
        }
    }

    ~BandPool()
    {
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }

private:
    BandPool() = default;

    void Work()
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        for (;;) {
            ++m_idle;
            m_wake.wait(hold, [this] { return m_stopping || !m_jobs.empty(); });
            --m_idle;
            if (m_jobs.empty())
                return;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            hold.unlock();
            job();
            hold.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    size_t m_idle = 0;
    bool m_stopping = false;
};

// Runs band(i) for i in 0..count-1 on the band pool and gathers the first non-zero
// result in band order. Every band refers to the caller's frame, so each one started
// is waited for before this returns or throws.
template <class Band> int16_t RunBands(int32_t count, const Band& band)
{
    std::vector<std::future<int16_t>> tasks;
    tasks.reserve(static_cast<size_t>(count));
    struct WaitForAll
    {
        std::vector<std::future<int16_t>>& tasks;
        ~WaitForAll()
        {
            for (auto& task : tasks)
                if (task.valid())
                    task.wait();
        }
    } waitForAll{tasks};
    for (int32_t i = 0; i < count; ++i) {
        auto task = std::make_shared<std::packaged_task<int16_t()>>([&band, i] { return band(i); });
        std::future<int16_t> result = task->get_future();
        BandPool::Instance().Submit([task] { (*task)(); });
        tasks.push_back(std::move(result));
    }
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
    return tvrk::AtBoundary("strip runner", -1, [&]() -> int16_t {
        const int32_t workers = std::min(StripWorkerCount(), kMaxStripWorkers);
        const bool anchored = std::all_of(areas.begin(), areas.end(), Anchored);
        if (!allowed || workers <= 1 || !anchored)
            return single();
        return RunBands(workers, [&band, workers](int32_t i) { return band(i, workers); });
    });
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
    // An inverted rectangle holds no rows; its difference taken as unsigned would.
    const int64_t span = int64_t{rect.bottom} - rect.top;
    const uint32_t height = span > 0 ? static_cast<uint32_t>(span) : 0;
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
    if (const int16_t status = tvrk::AtBoundary("strip runner", -1, [&]() -> int16_t {
            allowed = filter.CanFilterInBands();
            return 0;
        }))
        return status;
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
    if (const int16_t status = tvrk::AtBoundary("strip runner", -1, [&]() -> int16_t {
            allowed = composition.CanComposeInBands();
            return 0;
        }))
        return status;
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
