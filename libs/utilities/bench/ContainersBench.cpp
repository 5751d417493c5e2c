/*
 * Times filling, walking, searching and sorting of list and record containers under Google
 * Benchmark. Each benchmark reads its element count from range(0) and declares its
 * CNewDataController ahead of the containers that are given its address, so the containers are
 * destroyed first. Setup stays out of the measurement by sitting before the loop or between
 * PauseTiming and ResumeTiming, and results go through DoNotOptimize so that the compiler keeps
 * the work.
 */
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/CListIterator.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/CSortableList.h"
#include "platform/base/bench/SideBySide.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
class Int64List : public CSortableList
{
public:
    explicit Int64List(CMemoryController* controller) : CSortableList(controller, 8) {}
    int32_t Compare(int32_t i, int32_t j) override
    {
        const auto* a = static_cast<const int64_t*>(GetItemPtr(i));
        const auto* b = static_cast<const int64_t*>(GetItemPtr(j));
        // A 64-bit difference could overflow and would not fit the int32_t result, so only the
        // sign is returned: 5 against 9 gives -1.
        return *a > *b ? 1 : *a < *b ? -1 : 0;
    }
};

void BM_CListAppend(benchmark::State& state)
{
    CNewDataController controller;
    const int32_t count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        CList list(65536, &controller, 8);
        // The counter is an int64_t so that its address supplies the 8 bytes given as the item
        // size.
        for (int64_t i = 0; i < count; ++i)
            list.AddItems(&i, 1);
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CListAppend)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_CListIteratorWalk(benchmark::State& state)
{
    CNewDataController controller;
    const int32_t count = static_cast<int32_t>(state.range(0));
    CList list(count, &controller, 8);
    for (int64_t i = 0; i < count; ++i)
        list.AddItems(&i, 1);
    for (auto _ : state) {
        // The values 0 to 999999 add up to 499999500000, which needs a 64-bit sum.
        int64_t sum = 0;
        CListIterator iterator(list, -1);
        // The lock spans the whole walk because each pointer from NextPtr is dereferenced; a null
        // pointer ends the loop.
        list.Lock();
        while (void* p = iterator.NextPtr())
            sum += *static_cast<int64_t*>(p);
        list.Unlock();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CListIteratorWalk)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_CListIndexOfWorstCase(benchmark::State& state)
{
    CNewDataController controller;
    const int32_t count = static_cast<int32_t>(state.range(0));
    CList list(count, &controller, 8);
    for (int64_t i = 0; i < count; ++i)
        list.AddItems(&i, 1);
    // The list holds 0 to count - 1, so -1 matches nothing and no search can stop early at a hit.
    const int64_t missing = -1;
    for (auto _ : state)
        benchmark::DoNotOptimize(list.IndexOf(&missing));
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CListIndexOfWorstCase)->Arg(100000);

void BM_CSortableListSort(benchmark::State& state)
{
    CNewDataController controller;
    const int32_t count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Int64List list(&controller);
        for (int64_t i = 0; i < count; ++i) {
            // Gives a repeatable unsorted order: 0, 7919, 5831, 3743 and so on. The two factors
            // share no divisor, so values stay distinct for any count up to 10007.
            const int64_t value = (i * 7919) % 10007;
            list.AddItems(&value, 1);
        }
        list.Lock(); // the comparison reads item pointers
        state.ResumeTiming();
        benchmark::DoNotOptimize(list.Sort());
        list.Unlock();
    }
}
BENCHMARK(BM_CSortableListSort)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_CDataContainerFind(benchmark::State& state)
{
    CNewDataController controller;
    CDataContainer container(&controller);
    const int32_t count = static_cast<int32_t>(state.range(0));
    for (int32_t i = 0; i < count; ++i) {
        const std::string name = "record" + std::to_string(i);
        container.AddRecord(0x54455354, static_cast<int16_t>(i % 7), name.c_str(), &i, sizeof i);
    }
    const int16_t lastId = static_cast<int16_t>((count - 1) % 7);
    // The number of records with this id serves as the ordinal of the last one. With 1000 records
    // lastId is 999 % 7 = 5, and records 5, 12, ... 999 make 143.
    const int32_t lastOrdinal = container.CountRecords(0x54455354, lastId);
    for (auto _ : state) {
        benchmark::DoNotOptimize(container.FindRecordOffset(0x54455354, lastId, lastOrdinal));
        // This name belongs to the last record only when the count is 1000, so it has to change
        // together with the Arg below.
        benchmark::DoNotOptimize(container.FindRecordByName(0x54455354, lastId, "record999"));
    }
}
BENCHMARK(BM_CDataContainerFind)->Arg(1000);

void BM_CDataContainerAppend(benchmark::State& state)
{
    CNewDataController controller;
    const int32_t count = static_cast<int32_t>(state.range(0));
    const char data[16] = "0123456789abcde";
    for (auto _ : state) {
        CDataContainer container(&controller);
        for (int32_t i = 0; i < count; ++i)
            container.AddRecord(0x54455354, 1, "name", data, sizeof data);
        benchmark::DoNotOptimize(container.GetUsedBytes());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CDataContainerAppend)->Arg(10000)->Unit(benchmark::kMillisecond);

// Filling a container of n records, against copying the same record bytes into
// a vector (the anchor): an append costs the same at any fill, so the ratio
// stays flat as n grows.
void BM_CDataContainerFillVsVector(benchmark::State& state)
{
    CNewDataController controller;
    const auto count = static_cast<int32_t>(state.range(0));
    const char data[16] = "0123456789abcde";
    CDataContainer probe(&controller);
    probe.AddRecord(0x54455354, 1, "name", data, sizeof data);
    std::vector<unsigned char> record(probe.GetUsedBytes());
    // Two Lock calls are paired with two Unlock calls; the copy reads through the second call's
    // pointer while the lock is still held.
    probe.Lock();
    std::memcpy(record.data(), probe.Lock(), record.size());
    probe.Unlock();
    probe.Unlock();
    tvrk::bench::SideBySide(
        state,
        [&] {
            CDataContainer container(&controller);
            for (int32_t i = 0; i < count; ++i)
                container.AddRecord(0x54455354, static_cast<int16_t>(i % 3), "name", data, sizeof data);
            benchmark::DoNotOptimize(container.GetUsedBytes());
        },
        [&] {
            // Nothing is reserved, so the vector's own reallocations are part of the anchor's
            // cost.
            std::vector<unsigned char> bytes;
            for (int32_t i = 0; i < count; ++i)
                bytes.insert(bytes.end(), record.begin(), record.end());
            benchmark::DoNotOptimize(bytes.data());
        });
    state.SetItemsProcessed(state.iterations() * count);
}
// Manual time is needed because two workloads share one state; neither lambda reports a time
// itself, which leaves that to SideBySide.
BENCHMARK(BM_CDataContainerFillVsVector)
    ->Arg(2500)
    ->Arg(20000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
} // namespace
