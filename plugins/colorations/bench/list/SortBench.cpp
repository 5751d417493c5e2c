// The list's Sort key beside a plain sort: 5 000 colorations with numbered names
// ("Colorido-1" ... in shuffled order) sorted with CompareColorationNames (the text
// before the first '-', then the number after it), beside std::sort with strcmp over the
// same names as plain strings, so that the cost of reading the key out of each name
// shows. Comparisons per second are the counter "comparisons".
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "platform/base/bench/SideBySide.h"
#include "plugins/colorations/dialogs/ColorationNames.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kColorations = 5000;

std::vector<std::string> ShuffledNames()
{
    std::vector<std::string> names;
    for (int i = 1; i <= kColorations; ++i)
        names.push_back((i % 3 == 0 ? "Verano-" : "Colorido-") + std::to_string(i));
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
    return names;
}

void BM_SortColorationsByName(benchmark::State& state)
{
    const std::vector<std::string> names = ShuffledNames();
    NColorations set;
    for (const std::string& name : names) {
        auto* coloration = new NColoration(0, nullptr);
        coloration->SetString("Name", NString(name, NString::kEncodingUTF8));
        set.AddColoration(coloration, false);
    }
    std::vector<NColoration*> order, fresh;
    for (auto it = set.ColorationsBegin(); it != set.ColorationsEnd(); ++it)
        fresh.push_back(it->get());
    std::vector<const char*> plain, plainFresh;
    for (const std::string& name : names)
        plainFresh.push_back(name.c_str());
    int64_t compared = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            std::sort(order.begin(), order.end(), [&](const NColoration* a, const NColoration* b) {
                ++compared;
                return CompareColorationNames(a, b);
            });
            benchmark::DoNotOptimize(order.data());
        },
        [&] {
            std::sort(plain.begin(), plain.end(),
                      [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
            benchmark::DoNotOptimize(plain.data());
        },
        [&] {
            order = fresh;
            plain = plainFresh;
        });
    state.counters["comparisons"] = benchmark::Counter(double(compared), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SortColorationsByName)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
