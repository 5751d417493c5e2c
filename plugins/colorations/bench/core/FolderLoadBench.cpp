// Loading a storage folder of small XCM files (the walk, the colorations XML reader and
// the set that takes them) beside what a user would write instead: a plain directory walk
// with a bare DOM parse of every file. x_anchor is the load's time over the walk and
// parse; the two sizes show that the load stays linear in the number of files.
#include "libs/color/NColorations.h"
#include "platform/base/PrivateTemp.h"
#include "platform/base/bench/SideBySide.h"
#include "plugins/colorations/core/NColorationsLoadFromFolder.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

namespace {

// A folder of count small coloration files, a tenth of them in subfolders, removed when
// the program ends.
struct ColorationFolder
{
    std::string path;
    explicit ColorationFolder(int count)
        : path(tvrk::base::PrivateTemp::MakeUniqueFolder("folder-load-bench-"))
    {
        for (int i = 0; i < count; ++i) {
            const std::string sub = i % 10 == 0 ? "/sub" + std::to_string(i % 7) : "";
            std::filesystem::create_directories(path + sub);
            std::ofstream(path + sub + "/Colorido " + std::to_string(i) + ".XCM")
                << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Rodovarerov>\n  <Coloration Name=\"Colorido "
                << i
                << "\" Location=\"Local\" LockEdit=\"N\">\n"
                   "    <ColorationItem ChannelName=\"Oro\" ChannelNo=\"3\" Method=\"Multiply\">\n"
                   "      <Gradient MaxIndex=\"255\" Space=\"RGB\" UseProfile=\"N\">"
                << i % 256 << ",180,40@0.00;255,255,255@255.00</Gradient>\n"
                << "    </ColorationItem>\n  </Coloration>\n</Rodovarerov>\n";
        }
    }
    ~ColorationFolder() { tvrk::base::PrivateTemp::RemoveTree(path); }
};

const std::string& Folder(int count)
{
    static std::map<int, std::unique_ptr<ColorationFolder>> folders;
    auto& folder = folders[count];
    if (!folder)
        folder = std::make_unique<ColorationFolder>(count);
    return folder->path;
}

void BM_FolderLoadBesideWalkAndDOMParse(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::string folder = Folder(count);
    tvrk::bench::SideBySide(
        state,
        [&] {
            NColorations set;
            NColorationsLoadFromFolder loader(set, 1, false, "");
            loader.Load(folder);
            if (int(set.GetColorationCount()) != count || !loader.Failed().empty())
                state.SkipWithError("colorations missing");
        },
        [&] {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
                if (!entry.is_regular_file())
                    continue;
                std::ifstream in(entry.path(), std::ios::binary);
                const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
                Poco::XML::DOMParser parser;
                Poco::AutoPtr<Poco::XML::Document> document = parser.parseString(text);
                benchmark::DoNotOptimize(document.get());
            }
        });
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FolderLoadBesideWalkAndDOMParse)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
