#include "framework/filters/StripRunners.h"

#include "framework/filters/CImageComposition.h"
#include "framework/filters/CImageFilter.h"
#include "libs/utilities/Boundary.h"
#include "platform/base/ParallelFor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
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

// Set on a thread while it runs one of RunTasksAtOnce's tasks: its strip runners then
// make one call, since the tasks already keep the workers busy.
thread_local bool t_inTask = false;

struct InTask
{
    bool was = t_inTask;
    explicit InTask(bool on) { t_inTask = was || on; }
    ~InTask() { t_inTask = was; }
    InTask(const InTask&) = delete;
    InTask& operator=(const InTask&) = delete;
};

// One call's pieces: piece(i) for i in [0, count), each result or exception kept by
// index. left is guarded by the pool's lock.
struct Batch
{
    const std::function<int16_t(int32_t)>* piece = nullptr;
    bool tasks = false;
    std::vector<int16_t> results;
    std::vector<std::exception_ptr> errors;
    int32_t left = 0;
    std::condition_variable done;

    void Run(int32_t i)
    {
        const InTask mark(tasks);
        try {
            results[static_cast<size_t>(i)] = (*piece)(i);
        } catch (...) { // kept, and rethrown to the caller once the batch is done
            errors[static_cast<size_t>(i)] = std::current_exception();
        }
    }
};

// The threads that carry the pieces, kept from one call to the next: starting a thread
// per band costs more than a band of a small tile. A call hands all its pieces over
// under one lock and wakes as many idle threads as it has pieces; when fewer are idle
// (pieces that run a runner of their own, or runners called from several threads at
// once) the pool starts more rather than queue pieces behind busy ones, so runners never
// wait on each other. One pool per module; its destruction (at unload or exit) stops
// and joins its idle threads.
class BandPool
{
public:
    static BandPool& Instance()
    {
        static BandPool pool;
        return pool;
    }

    // Queues pieces [first, batch.results.size()) of the batch. When a needed thread
    // cannot be started, false is answered; a batch of bands takes back the pieces no
    // thread has taken, a batch of tasks leaves them for its caller's Help.
    bool Submit(Batch& batch, int32_t first)
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        const int32_t count = static_cast<int32_t>(batch.results.size());
        for (int32_t i = first; i < count; ++i)
            m_jobs.push_back(Job{&batch, i});
        batch.left += count - first;
        bool started = true;
        try {
            for (size_t threads = m_idle; threads < m_jobs.size(); ++threads)
                m_threads.emplace_back([this] { Work(); });
        } catch (...) { // no thread to run on: the caller takes the pieces back and runs them itself
            started = false;
            if (!batch.tasks)
                TakeBack(batch);
        }
        if (m_jobs.size() >= m_idle)
            m_wake.notify_all();
        else
            for (int32_t i = first; i < count; ++i)
                m_wake.notify_one();
        return started;
    }

    // Runs, on the calling thread, the batch's pieces that no thread has taken yet.
    void Help(Batch& batch)
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        for (;;) {
            const auto it = std::find_if(m_jobs.begin(), m_jobs.end(),
                                         [&batch](const Job& job) { return job.batch == &batch; });
            if (it == m_jobs.end())
                return;
            const int32_t index = it->index;
            m_jobs.erase(it);
            hold.unlock();
            batch.Run(index);
            hold.lock();
            --batch.left;
        }
    }

    void Wait(Batch& batch)
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        batch.done.wait(hold, [&batch] { return batch.left == 0; });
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
    struct Job
    {
        Batch* batch;
        int32_t index;
    };

    BandPool() = default;

    // Under the lock: drops the batch's queued pieces, which then never ran.
    void TakeBack(Batch& batch)
    {
        const auto before = m_jobs.size();
        m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(),
                                    [&batch](const Job& job) { return job.batch == &batch; }),
                     m_jobs.end());
        batch.left -= static_cast<int32_t>(before - m_jobs.size());
    }

    void Work()
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        for (;;) {
            ++m_idle;
            m_wake.wait(hold, [this] { return m_stopping || !m_jobs.empty(); });
            --m_idle;
            if (m_jobs.empty())
                return;
            const Job job = m_jobs.front();
            m_jobs.pop_front();
            hold.unlock();
            job.batch->Run(job.index);
            hold.lock();
            if (--job.batch->left == 0)
                job.batch->done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::vector<std::thread> m_threads;
    size_t m_idle = 0;
    bool m_stopping = false;
};

// Runs piece(i) for i in 0..count-1 and gathers the first non-zero result in index
// order, or throws the exception of the lowest index that threw. Bands all go to the
// pool's threads; tasks start with the first on the calling thread, which then runs
// whatever pieces no thread has taken yet. Every piece refers to the caller's frame, so
// each one started is waited for before this returns or throws.
int16_t RunPieces(int32_t count, bool tasks, const std::function<int16_t(int32_t)>& piece)
{
    Batch batch;
    batch.piece = &piece;
    batch.tasks = tasks;
    batch.results.assign(static_cast<size_t>(count), 0);
    batch.errors.resize(static_cast<size_t>(count));
    BandPool& pool = BandPool::Instance();
    const int32_t first = tasks ? 1 : 0;
    const bool handed = pool.Submit(batch, first);
    if (tasks)
        batch.Run(0);
    if (tasks || !handed)
        pool.Help(batch);
    pool.Wait(batch);
    if (!handed && !tasks)
        throw std::runtime_error("no thread for a band");
    for (size_t i = 0; i < batch.results.size(); ++i) {
        if (batch.errors[i])
            std::rethrow_exception(batch.errors[i]);
        if (batch.results[i] != 0)
            return batch.results[i];
    }
    return 0;
}

template <class Band> int16_t RunBands(int32_t count, const Band& band)
{
    const std::function<int16_t(int32_t)> piece = [&band](int32_t i) { return band(i); };
    return RunPieces(count, false, piece);
}

// The shape of all three runners: one call, or bands on the workers.
template <class Single, class Band>
int16_t RunStrips(bool allowed, std::initializer_list<const VRect*> areas, const Single& single,
                  const Band& band)
{
    return tvrk::AtBoundary("strip runner", -1, [&]() -> int16_t {
        const int32_t workers = std::min(StripWorkerCount(), kMaxStripWorkers);
        const bool anchored = std::all_of(areas.begin(), areas.end(), Anchored);
        if (!allowed || workers <= 1 || !anchored || t_inTask)
            return single();
        return RunBands(workers, [&band, workers](int32_t i) { return band(i, workers); });
    });
}

} // namespace

int32_t StripWorkerCount()
{
    const int32_t forced = g_workerOverride.load();
    if (forced > 0)
        return forced;
    // Bands beyond the cores the process may run on only take turns on them.
    return std::min(g_machineWorkers, static_cast<int32_t>(tvrk::base::UsableCoreCount()));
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

int16_t RunTasksAtOnce(int32_t count, const std::function<int16_t(int32_t)>& task)
{
    if (count <= 0 || !task)
        return 0;
    return tvrk::AtBoundary("task runner", -1, [&]() -> int16_t {
        if (count == 1) {
            const InTask mark(true);
            return task(0);
        }
        return RunPieces(count, true, task);
    });
}

int16_t RunEachOnWorkers(int32_t count, const std::function<int16_t(int32_t)>& task)
{
    if (count <= 0 || !task)
        return 0;
    const int32_t lanes = std::min(StripWorkerCount(), count);
    return tvrk::AtBoundary("task runner", -1, [&]() -> int16_t {
        if (lanes <= 1) {
            int16_t first = 0;
            for (int32_t i = 0; i < count; ++i) {
                const int16_t result = tvrk::AtBoundary("task runner", -1, [&] { return task(i); });
                if (first == 0)
                    first = result;
            }
            return first;
        }
        std::vector<int16_t> results(static_cast<size_t>(count), 0);
        std::atomic<int32_t> next{0};
        RunTasksAtOnce(lanes, [&](int32_t) -> int16_t {
            for (int32_t i = next.fetch_add(1); i < count; i = next.fetch_add(1))
                results[static_cast<size_t>(i)] =
                    tvrk::AtBoundary("task runner", -1, [&] { return task(i); });
            return 0;
        });
        for (const int16_t result : results)
            if (result != 0)
                return result;
        return 0;
    });
}
