// The colorations file and the ink-scheme folder, each beside plain XML work on the same
// files (what a caller would otherwise do): a generated set of 200 colorations x 12
// items with 256-level ramps and no embedded profiles loaded and saved, beside the
// DOM parse and the save of the same document; and a folder of 100 print schemes
// loaded, beside parsing its 100 files.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "libs/color/NColorations.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/utilities/NXML.h"
#include "platform/base/bench/SideBySide.h"

namespace {

namespace fs = std::filesystem;

// The generated files live in a folder of this process, removed at exit.
struct BenchFolder
{
    // The process id in the name keeps two runs at the same time from writing into, or removing,
    // each other's files.
    BenchFolder() : path(fs::temp_directory_path() / ("tvrk-colorations-bench-" + std::to_string(getpid())))
    {
        fs::create_directories(path);
    }
    ~BenchFolder()
    {
        // The overload with an error code reports a failed removal instead of throwing, which a
        // destructor must not do; the result is dropped because nothing can be done about it at
        // exit.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

const fs::path& Folder()
{
    // Made on the first call and destroyed at normal exit, which removes the files. SetFile and
    // SchemeFolder call this while they build their data, so the folder exists before anything is
    // written to it.
    static const BenchFolder folder;
    return folder.path;
}

std::string Ramp(int colorations, int item)
{
    std::string text;
    for (int stop = 0; stop < 8; ++stop) {
        // Eight stops spread over 0 to 255 by integer division: 0, 36, 72 and so on up to 7 * 255
        // / 7 = 255, so the last one lands on the MaxIndex written in SetFile.
        const int level = stop * 255 / 7;
        const int value = (colorations * 31 + item * 17 + stop * 29) % 256;
        text += (stop != 0 ? ";" : "") + std::to_string(value) + "," + std::to_string(255 - value) + "," +
                std::to_string(level) + "@" + std::to_string(level) + ".00";
    }
    return text;
}

const std::string& SetFile()
{
    // The lambda runs once, on the first call; later calls return the same path, so the load and
    // save benchmarks share one file.
    static const std::string path = [] {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Rodovarerov Name=\"Bench\">\n"
                           "<WorkingProfiles><Profile Space=\"RGB\" Alias=\"@sRGB\"/></WorkingProfiles>\n";
        for (int c = 0; c < 200; ++c) {
            text += "<Coloration Name=\"Colorway " + std::to_string(c) + "\">";
            for (int i = 0; i < 12; ++i)
                text += "<ColorationItem ChannelName=\"Channel " + std::to_string(i) + "\" ChannelNo=\"" +
                        std::to_string(i) + "\"><Gradient MaxIndex=\"255\" Space=\"RGB\" UseProfile=\"N\">" +
                        Ramp(c, i) + "</Gradient><InkLevels><Head ID=\"1\" Level=\"" +
                        std::to_string(i * 20) + "\"/></InkLevels></ColorationItem>";
            text += "<IData>[Season|19|Spring]</IData></Coloration>\n";
        }
        text += "</Rodovarerov>\n";
        const std::string file = (Folder() / "set.xml").string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }();
    return path;
}

const std::string& SchemeFolder()
{
    static const std::string path = [] {
        const fs::path folder = Folder() / "schemes";
        for (int s = 0; s < 100; ++s) {
            // Spreads the schemes over five subfolders of twenty, so a reader has to descend to
            // find them all.
            const fs::path sub = folder / ("group" + std::to_string(s % 5));
            fs::create_directories(sub);
            std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PrintScheme Name=\"Scheme " +
                               std::to_string(s) + "\" Description=\"generated\"><InkSet>";
            // The ink number keeps the values in range: ink 8 gets red 240 and position 7, ink 1
            // gets red 30 and position 0.
            for (int ink = 1; ink <= 8; ++ink)
                text += "<Ink ID=\"" + std::to_string(ink) + "\" ShortName=\"I" + std::to_string(ink) +
                        "\" LongName=\"Ink " + std::to_string(ink) + "\" RGB=\"" + std::to_string(ink * 30) +
                        ",0,0\" ChromuxPosition=\"" + std::to_string(ink - 1) + "\"/>";
            text += "</InkSet></PrintScheme>\n";
            std::ofstream(sub / ("scheme" + std::to_string(s) + ".xml"), std::ios::binary) << text;
        }
        return folder.string();
    }();
    return path;
}

void BM_ColorationsLoad_vs_XMLParse(benchmark::State& state)
{
    // Fetched before the measurement, so generating the file is not part of either side.
    const std::string& file = SetFile();
    tvrk::bench::SideBySide(
        state,
        [&] {
            // A new set for each run, as the other side uses a new document: neither finds content
            // from the run before, and construction and destruction count on both.
            NColorations set(1);
            benchmark::DoNotOptimize(set.LoadFile(NPath(file), -1, nullptr, nullptr, 1));
        },
        [&] {
            NXML document;
            benchmark::DoNotOptimize(document.LoadFile(file, true));
        });
    state.SetLabel("200 colorations x 12 items; anchor: the DOM parse of the same file");
}
// UseManualTime makes the benchmark library report the times set on the state by hand instead of
// its own clock; the body hands the state to SideBySide for that.
BENCHMARK(BM_ColorationsLoad_vs_XMLParse)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ColorationsSave_vs_XMLSave(benchmark::State& state)
{
    NColorations set(1);
    // Loaded once outside the measured calls, so only saving is timed.
    set.LoadFile(NPath(SetFile()), -1, nullptr, nullptr, 1);
    // Separate targets, so neither side overwrites the file of the other.
    const std::string ours = (Folder() / "saved.xml").string();
    const std::string plain = (Folder() / "plain.xml").string();
    // Built in advance, so the anchor measures the writing of a finished document, while the other
    // side starts from the set.
    const NXML document = set.GetXMLDocument(-1, 0);
    tvrk::bench::SideBySide(
        state, [&] { benchmark::DoNotOptimize(set.SaveFile(NPath(ours), -1, 0)); },
        [&] { benchmark::DoNotOptimize(document.SaveFile(plain)); });
    state.SetLabel("200 colorations x 12 items; anchor: saving the built document");
}
BENCHMARK(BM_ColorationsSave_vs_XMLSave)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_InkSchemeFolderLoad_vs_XMLParse(benchmark::State& state)
{
    const std::string& folder = SchemeFolder();
    std::vector<std::string> files;
    // Only the anchor needs this list, and it is collected before timing. The folder class gets
    // just the folder's name, so finding the files is part of its measured work.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    tvrk::bench::SideBySide(
        state,
        [&] {
            // The braces matter: with round brackets the line would declare a function taking an
            // NString named folder, not create an object.
            NInkSchemeFolder schemes{NString(folder)};
            benchmark::DoNotOptimize(schemes.GetCount());
        },
        [&] {
            for (const std::string& file : files) {
                // A fresh document for each file, so no parse builds on the content of the one
                // before.
                NXML document;
                benchmark::DoNotOptimize(document.LoadFile(file, true));
            }
        });
    state.SetLabel("100 schemes of 8 inks; anchor: parsing the same files");
}
BENCHMARK(BM_InkSchemeFolderLoad_vs_XMLParse)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
