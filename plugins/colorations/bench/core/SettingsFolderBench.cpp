// A rescan of the settings folder walks it, sorts the names and loads every preset. Beside
// it the same files read and parsed by a bare DOM parser (no walk, no records), so that
// the walk's and the records' own cost shows: x_anchor is the rescan's time over the
// parser's.
#include "platform/base/PrivateTemp.h"
#include "platform/base/bench/SideBySide.h"
#include "plugins/colorations/core/NColorationSettingsFolder.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kPresets = 1000;

// 1000 small presets, a tenth of them in subfolders, removed when the program ends.
struct PresetFolder
{
    std::string path;
    explicit PresetFolder(std::string root) : path(std::move(root)) {}
    ~PresetFolder() { tvrk::base::PrivateTemp::RemoveTree(path); }
};

const std::string& Folder()
{
    static const PresetFolder folder([] {
        const std::string root = tvrk::base::PrivateTemp::MakeUniqueFolder("presets-bench-");
        for (int i = 0; i < kPresets; ++i) {
            const std::string sub = i % 10 == 0 ? "/sub" + std::to_string(i % 7) : "";
            std::filesystem::create_directories(root + sub);
            std::ofstream(root + sub + "/Preset " + std::to_string(i) + ".xml")
                << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ColorationSettings Name=\"Preset " << i
                << "\" ForePredominance=\"200\" BackPredominance=\"255\" DarkPredominance=\"102\" "
                   "DarkMode=\"0\" "
                   "MaxInk=\""
                << 1500 + i
                << "\" SupportDensity=\"255\" SimulationType=\"Methods\" Location=\"Embeded\">\n"
                   "  <InkSettings Name=\"Reactive 8\" Enable=\"Y\"/>\n</ColorationSettings>\n";
        }
        return root;
    }());
    return folder.path;
}

std::vector<std::string> PresetPaths()
{
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder()))
        if (entry.is_regular_file())
            paths.push_back(entry.path().string());
    return paths;
}

void BM_SettingsFolderRescanBesideDOMParser(benchmark::State& state)
{
    NColorationSettingsFolder folder;
    const NPath path(Folder());
    const std::vector<std::string> paths = PresetPaths();
    tvrk::bench::SideBySide(
        state,
        [&] {
            folder.Rescan(path);
            if (folder.GetCount() != kPresets)
                state.SkipWithError("presets missing");
        },
        [&] {
            for (const std::string& file : paths) {
                std::ifstream in(file, std::ios::binary);
                const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
                Poco::XML::DOMParser parser;
                Poco::AutoPtr<Poco::XML::Document> document = parser.parseString(text);
                benchmark::DoNotOptimize(document.get());
            }
        });
    state.SetItemsProcessed(state.iterations() * kPresets);
}
BENCHMARK(BM_SettingsFolderRescanBesideDOMParser)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
