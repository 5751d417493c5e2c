// Job packages: NZipFile adding a 64 MiB job folder (a motif of 56 MiB, a preview of
// 8 MiB of noise, small XML files) stored and deflated, beside POCO's Zip::Compress
// adding the same folder (deflated at its normal level; for the stored package at its
// fastest, as POCO's folder walk always deflates). x_anchor is NZipFile's time over POCO's.
#include "platform/base/bench/SideBySide.h"
#include "plugins/colorations/base/NZipFile.h"

#include <Poco/Path.h>
#include <Poco/Zip/Compress.h>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct JobFolder
{
    std::string root = "/tmp/tvrk-zipbench-" + std::to_string(::getpid());
    JobFolder()
    {
        fs::create_directories(root + "/J1/xml");
        std::mt19937 random(3);
        // The motif: rows of a repeat with some noise, as a layered document compresses.
        std::vector<char> motif(56u << 20);
        for (size_t i = 0; i < motif.size(); ++i)
            motif[i] = static_cast<char>((i % 4096) / 16 + (random() % 4));
        std::ofstream(root + "/J1/motif.psd", std::ios::binary)
            .write(motif.data(), static_cast<std::streamsize>(motif.size()));
        std::vector<char> preview(8u << 20);
        for (char& c : preview)
            c = static_cast<char>(random());
        std::ofstream(root + "/J1/preview.png", std::ios::binary)
            .write(preview.data(), static_cast<std::streamsize>(preview.size()));
        for (int i = 0; i < 20; ++i)
            std::ofstream(root + "/J1/xml/part" + std::to_string(i) + ".xml")
                << "<job><colour name=\"c" << i << "\" r=\"12\" g=\"200\" b=\"40\"/></job>\n";
    }
    ~JobFolder()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void Run(benchmark::State& state, int level)
{
    const JobFolder job;
    const std::string ours = job.root + "/ours.xjb", theirs = job.root + "/poco.zip";
    tvrk::bench::SideBySide(
        state,
        [&] {
            NZipFile zip(ours, false);
            if (zip.Add(job.root + "/J1", level) != 0)
                state.SkipWithError("NZipFile failed");
        },
        [&] {
            std::ofstream out(theirs, std::ios::binary);
            Poco::Zip::Compress compress(out, true);
            compress.addRecursive(Poco::Path(job.root + "/J1/"),
                                  level == 0 ? Poco::Zip::ZipCommon::CL_SUPERFAST
                                             : Poco::Zip::ZipCommon::CL_NORMAL,
                                  false, Poco::Path("J1/"));
            compress.close();
        });
    state.SetBytesProcessed(state.iterations() * (64 << 20));
}

void BM_AddJobFolderDeflated(benchmark::State& state)
{
    Run(state, -1);
}
BENCHMARK(BM_AddJobFolderDeflated)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AddJobFolderStored(benchmark::State& state)
{
    Run(state, 0);
}
BENCHMARK(BM_AddJobFolderStored)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
