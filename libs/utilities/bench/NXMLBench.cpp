#include "libs/utilities/NXML.h"
#include "libs/utilities/NXMLFile.h"

#include "platform/base/bench/SideBySide.h"

#include <Poco/AutoPtr.h>
#include <Poco/Util/XMLConfiguration.h>
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// <Content><Group0><Item0>0</Item0>...</Group0>...</Content> with `elements` items.
std::string Document(int elements)
{
    std::string text = "<Content>";
    const int groups = elements / 100;
    for (int g = 0; g < groups; ++g) {
        text += "<Group" + std::to_string(g) + ">";
        for (int i = 0; i < 100; ++i)
            text += "<Item" + std::to_string(i) + ">" + std::to_string(g * 100 + i) + "</Item" +
                    std::to_string(i) + ">";
        text += "</Group" + std::to_string(g) + ">";
    }
    return text + "</Content>";
}

} // namespace

// The cost of one keyed read must not grow with the size of the document.
static void BM_XMLFileGetValue(benchmark::State& state)
{
    NXMLFile file;
    file.GetDocument().FromString(Document(static_cast<int>(state.range(0))));
    const int groups = static_cast<int>(state.range(0)) / 100;
    const std::string key = "Group" + std::to_string(groups - 1) + ".Item99";
    int32_t value = 0;
    for (auto _ : state) {
        file.GetValue(key, &value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_XMLFileGetValue)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A key read on a settings file of range(0) elements beside POCO's
// XMLConfiguration::getInt on the same text (the anchor); 64 reads a side, of keys
// spread over the file.
static void BM_XMLFileGetIntVsPocoConfiguration(benchmark::State& state)
{
    const std::string text = Document(static_cast<int>(state.range(0)));
    NXMLFile file;
    file.GetDocument().FromString(text);
    std::istringstream stream(text);
    Poco::AutoPtr<Poco::Util::XMLConfiguration> configuration = new Poco::Util::XMLConfiguration(stream);
    const int groups = static_cast<int>(state.range(0)) / 100;
    std::vector<std::string> keys;
    for (int k = 0; k < 64; ++k)
        keys.push_back("Group" + std::to_string((k * 37) % groups) + ".Item" +
                       std::to_string((k * 53) % 100));
    int64_t sum = 0, anchorSum = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            for (const std::string& key : keys) {
                int32_t value = 0;
                file.GetValue(key, &value);
                sum += value;
            }
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            for (const std::string& key : keys)
                anchorSum += configuration->getInt(key);
            benchmark::DoNotOptimize(anchorSum);
        });
    if (sum != anchorSum)
        state.SkipWithError("the two sides read different values");
    state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}
BENCHMARK(BM_XMLFileGetIntVsPocoConfiguration)->Arg(1000)->Arg(10000)->UseManualTime();

static void BM_XMLLoadStream1MiB(benchmark::State& state)
{
    int elements = 100;
    std::string text = Document(elements);
    while (text.size() < (1u << 20))
        text = Document(elements += 1000);
    for (auto _ : state) {
        NXML xml;
        std::istringstream stream(text);
        benchmark::DoNotOptimize(xml.LoadStream(stream));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_XMLLoadStream1MiB)->Unit(benchmark::kMillisecond);
