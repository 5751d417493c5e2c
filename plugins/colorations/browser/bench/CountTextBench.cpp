// The count text's recount of the selected swatches a view shows, which runs on every new
// library and every new visible set: the marked records of a 10,000-record library
// (2,000 of them) among the 5,000 a search shows, beside std::set_intersection over the
// same ids as sorted vectors, which is what one would write without the kit's sets.
#include "platform/base/bench/SideBySide.h"
#include "platform/dbkit/Sets.h"
#include "plugins/colorations/browser/ColorLibraryCountSTextPane.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

namespace {

void BM_CountMarkedAmongFound(benchmark::State& state)
{
    constexpr fbl::REC_ID kRecords = 10000;
    std::vector<fbl::REC_ID> ids(kRecords);
    for (fbl::REC_ID i = 0; i < kRecords; ++i)
        ids[i] = i + 1;
    std::mt19937 random(7);
    std::shuffle(ids.begin(), ids.end(), random);
    // A search result in view order, and a selection that half lies outside it.
    fbl::ArraySet found, marked;
    for (size_t i = 0; i < 5000; ++i)
        found.Append(ids[i]);
    for (size_t i = 4000; i < 6000; ++i)
        marked.Append(ids[i]);
    std::vector<fbl::REC_ID> sortedFound(ids.begin(), ids.begin() + 5000);
    std::vector<fbl::REC_ID> sortedMarked(ids.begin() + 4000, ids.begin() + 6000);
    std::sort(sortedFound.begin(), sortedFound.end());
    std::sort(sortedMarked.begin(), sortedMarked.end());
    int32_t ours = 0;
    size_t anchor = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            // The result goes through DoNotOptimize as a value, then is stored: GCC can
            // drop the store of an assignment written inside DoNotOptimize's read-write
            // operand, which left the count at 0.
            const int32_t count = CountMarkedAmongFound(&marked, &found);
            benchmark::DoNotOptimize(count);
            ours = count;
        },
        [&] {
            std::vector<fbl::REC_ID> both;
            std::set_intersection(sortedMarked.begin(), sortedMarked.end(), sortedFound.begin(),
                                  sortedFound.end(), std::back_inserter(both));
            benchmark::DoNotOptimize(both.data());
            anchor = both.size();
        });
    if (ours != 1000 || anchor != 1000)
        state.SkipWithError("the two counts differ from the 1,000 expected");
}
BENCHMARK(BM_CountMarkedAmongFound)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
