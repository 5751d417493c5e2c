// The whole colorations command as a user runs it without a window, through the tvrk
// program of the build, on a generated 4096 x 4096 RGB document with nine spot channels
// (twelve channels) and 50 embedded colorations: read, merged with an empty local folder,
// the preview chains built and everything written back into the document. Beside it, what
// a user would run instead to learn the same document: `tvrk info` reads it whole, the
// floor of any run on it. In process, the three parts of the run that grow with the
// colorations: their reading from the document's 'XCM ' text (beside expat, the parser
// under the project's XML, going over the same bytes without building anything), their
// merge by name (each one a namesake of a stored one, both kept under a suffixed name)
// and their writing back as that text; the chains' part is ColorationsChainsBench.cpp.
#include "plugins/colorations/bench/run/RunBenchWorkspace.h"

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

using namespace colorationsbench;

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
