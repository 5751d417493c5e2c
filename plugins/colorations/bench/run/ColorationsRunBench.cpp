// The whole colorations command as a user runs it without a window, through the tvrk
// program of the build, on a generated 4096 x 4096 RGB document with nine spot channels
// (twelve channels) and 50 embedded colorations: read, merged with an empty local folder,
// the preview chains built and everything written back into the document. Beside it, what
// a user would run instead to learn the same document: `tvrk info` reads it whole, the
// floor of any run on it. In process, the three parts of the run that grow with the
// colorations: their reading from the document's 'XCM ' text (beside expat, the parser
// under the project's XML, going over the same bytes without building anything), their
// merge by name (each one a namesake of a stored one, both kept under a suffixed name)
// and their writing back as that text.
#include "libs/color/NColorBaseXML.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/NXML.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "plugins/colorations/core/ColorationsMerge.h"
#include "plugins/colorations/core/SelectionRectangle.h"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int32_t kSide = 4096;
constexpr int kSpots = 9;
constexpr int kColorations = 50;

std::string ColorationsText(const char* prefix)
{
    std::ostringstream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Rodovarerov>\n";
    for (int c = 0; c < kColorations; ++c) {
        text << "  <Coloration Name=\"" << prefix << ' ' << c << "\" Location=\"Embeded\">\n";
        for (int s = 0; s < kSpots; ++s)
            text << "    <ColorationItem ChannelName=\"Tinta " << s << "\" ChannelNo=\"" << 3 + s
                 << "\" Method=\"Multiply\"><Gradient MaxIndex=\"255\" Space=\"RGB\" UseProfile=\"N\">"
                 << (c * 37 + s * 11) % 256 << ',' << (c * 13 + s * 29) % 256 << ',' << (c * 7 + s * 53) % 256
                 << "@0.00;255,255,255@255.00</Gradient></ColorationItem>\n";
        text << "  </Coloration>\n";
    }
    text << "</Rodovarerov>\n";
    return text.str();
}

uint32_t StoredType(const char (&type)[5])
{
    return __builtin_bswap32(FourCC(type));
}

// The generated document and the run's own configuration, home and temporary folders,
// made once for the program and removed at its end.
class Workspace
{
public:
    Workspace()
    {
        dir = fs::temp_directory_path() / ("tvrk-colorations-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        for (const char* sub : {"config", "home", "tmp"})
            fs::create_directories(dir / sub);
        fs::create_directory_symlink(TVRK_BUILD_DIR, dir / "build");
        std::ofstream(dir / "run.json")
            << "{\"format\": \"tvrk.descriptor\", \"version\": 1, \"keys\": []}\n";

        using tvrk::host::Document;
        tvrk::host::Host host;
        auto doc = std::make_unique<Document>(Document::kRGB, kSide, kSide, 8, 150.0);
        doc->SetTitle("design.psd");
        doc->MakeBackgroundLayer();
        for (int s = 0; s < kSpots; ++s)
            doc->AddChannel(
                "Tinta " + std::to_string(s), FourCC("Spot"),
                tvrk::host::DocColor{0, {uint16_t(s * 7000), uint16_t(60000 - s * 5000), 20000, 0}}, 100,
                255);
        std::vector<uint8_t> row(kSide);
        auto& channels = doc->MutableChannels();
        for (size_t c = 0; c < channels.size(); ++c)
            for (int32_t y = 0; y < kSide; ++y) {
                for (int32_t x = 0; x < kSide; ++x)
                    row[size_t(x)] = uint8_t((x * (c + 1) + y * 3) >> 4);
                channels[c].plane.WriteRow(y, 0, kSide, row.data());
            }
        const std::string text = ColorationsText("Colorido");
        doc->Resources().Add(StoredType("XCM "), std::vector<uint8_t>(text.begin(), text.end()));
        doc->Resources().Add(StoredType("cocf"), WriteSelectionRectangle(DefaultSelectionRectangle()));
        host.SaveDocument(host.AddDocument(std::move(doc)), (dir / "design.psd").string());
    }
    ~Workspace() { fs::remove_all(dir); }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // tvrk of the build without a display, with the workspace's folders; its exit status.
    int Tvrk(const std::string& args) const
    {
        const std::string line = "cd '" + dir.string() + "' && XDG_CONFIG_HOME='" +
                                 (dir / "config").string() + "' HOME='" + (dir / "home").string() +
                                 "' TMPDIR='" + (dir / "tmp").string() +
                                 "' ASAN_OPTIONS=detect_leaks=0 env -u DISPLAY build/bin/tvrk --plugins "
                                 "build/plugins " +
                                 args + " >/dev/null 2>stderr";
        const int raw = std::system(line.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // What the last run wrote to its standard error, for a failure's message.
    std::string Errors() const
    {
        std::ifstream in(dir / "stderr");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str().substr(0, 4000);
    }

    fs::path dir;
};

const Workspace& Shared()
{
    static const Workspace workspace;
    return workspace;
}

void BM_ColorationsRunWithoutWindow(benchmark::State& state)
{
    const Workspace& w = Shared();
    for (auto _ : state)
        if (w.Tvrk("run design.psd --unique 'Tvrk Cv Rodovarerov' --params run.json") != 0) {
            state.SkipWithError(("the run failed: " + w.Errors()).c_str());
            break;
        }
}
BENCHMARK(BM_ColorationsRunWithoutWindow)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

void BM_TvrkInfoOfTheSameDocument(benchmark::State& state)
{
    const Workspace& w = Shared();
    for (auto _ : state)
        if (w.Tvrk("info design.psd") != 0) {
            state.SkipWithError(("info failed: " + w.Errors()).c_str());
            break;
        }
}
BENCHMARK(BM_TvrkInfoOfTheSameDocument)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

NColorations LoadSet(const std::string& text)
{
    NXML parsed;
    NColorBaseXML::ParseText(text.data(), uint32_t(text.size()), parsed);
    NColorations set;
    set.Load(parsed, NColorations::kLoadAll, nullptr, nullptr, 0);
    return set;
}

void BM_ReadFiftyColorations(benchmark::State& state)
{
    const std::string text = ColorationsText("Colorido");
    for (auto _ : state) {
        const NColorations set = LoadSet(text);
        benchmark::DoNotOptimize(set.GetColorationCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadFiftyColorations)->Unit(benchmark::kMillisecond);

void BM_ExpatOverTheSameText(benchmark::State& state)
{
    const std::string text = ColorationsText("Colorido");
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate("UTF-8");
        const XML_Status status = XML_Parse(parser, text.data(), int(text.size()), 1);
        XML_ParserFree(parser);
        if (status != XML_STATUS_OK) {
            state.SkipWithError("expat refused the text");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ExpatOverTheSameText)->Unit(benchmark::kMillisecond);

void BM_MergeFiftyNamesakes(benchmark::State& state)
{
    const NColorations stored = LoadSet(ColorationsText("Colorido"));
    const NColorations incoming = LoadSet(ColorationsText("COLORIDO"));
    KeepBothQuestion keepBoth;
    for (auto _ : state) {
        NColorations merged;
        CopyColorations(merged, stored);
        MergeAnswers answers;
        MergeColorations(merged, incoming, keepBoth, answers);
        benchmark::DoNotOptimize(merged.GetColorationCount());
    }
}
BENCHMARK(BM_MergeFiftyNamesakes)->Unit(benchmark::kMillisecond);

void BM_WriteFiftyColorations(benchmark::State& state)
{
    NColorations set = LoadSet(ColorationsText("Colorido"));
    for (auto _ : state) {
        NXML xml;
        set.WriteXMLDocument(xml, NColorations::kSaveAll, 16);
        std::ostringstream stream;
        xml.SaveStream(stream, uint32_t(-1));
        benchmark::DoNotOptimize(stream.str().size());
    }
}
BENCHMARK(BM_WriteFiftyColorations)->Unit(benchmark::kMillisecond);

} // namespace
