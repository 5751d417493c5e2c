// Job packages: SaveCard of an 8-cell card whose document copy is a 200 MB PSD (the copy
// made by a stand-in of the host's save that copies a file of that size), zipped as the
// built-in schemes do, beside minizip alone zipping the same files (the document copy,
// the layout and a small job document) into one archive. x_anchor is SaveCard's time
// over minizip's; peak_rss_mb is the process's peak resident memory after both, which
// stays far below the document's size because every copy and the zip stream.
#include "platform/base/bench/SideBySide.h"

#include "framework/cms/CStRipSettings.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/color/NInkScheme.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/cards/CCard.h"
#include "plugins/colorations/jobs/UXmlCardJob.h"

#include <benchmark/benchmark.h>
#include <minizip/zip.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kDocumentBytes = 200u << 20;

class CopyingHost : public JobHost
{
public:
    explicit CopyingHost(std::string source) : m_source(std::move(source)) {}
    int16_t SaveDocumentCopy(const std::string& path, const JobDocumentInfo&) override
    {
        std::error_code ec;
        // The error_code overload lets a failed copy come back as -1 instead of an exception, and
        // overwrite_existing lets a second save to the same path succeed.
        fs::copy_file(m_source, path, fs::copy_options::overwrite_existing, ec);
        return ec ? -1 : 0;
    }

private:
    std::string m_source;
};

struct Workspace
{
    // root must stay the first member: members are initialised in declaration order, and document
    // and layout are built from it. The process id keeps two runs at the same time apart.
    std::string root = "/tmp/tvrk-jobbench-" + std::to_string(::getpid());
    std::string document = root + "/Design.psd";
    std::string layout = root + "/Sobre.lyt";
    Workspace()
    {
        fs::create_directories(root + "/schemes");
        fs::create_directories(root + "/tmp");
        fs::create_directories(root + "/out");
        ::setenv("TMPDIR", (root + "/tmp").c_str(), 1);
        std::mt19937 random(5);
        std::vector<char> block(1u << 20);
        std::ofstream out(document, std::ios::binary);
        for (size_t written = 0; written < kDocumentBytes; written += block.size()) {
            // A ramp of 0 to 255, each value held for 16 bytes, plus noise of 0 to 3 from a fixed
            // seed: byte 100 gets 100 / 16 = 6 plus noise, so 6 to 9. The noise breaks up the runs
            // and leaves deflate real work, and the seed gives the same file in each run.
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = static_cast<char>((i % 4096) / 16 + (random() % 4));
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        std::ofstream(layout)
            << "<TITLE STRING=\"Sobre\">\n<BODY WIDTH=\"120\" HEIGHT=\"30\"\n"
               "  <FIELD NAME=\"Name\" TYPE=\"19\" TOP=\"8\" LEFT=\"30\" WIDTH=\"86\" HEIGHT=\"14\">\n>\n";
    }
    ~Workspace()
    {
        // A destructor is noexcept by default, so an exception from remove_all would end the
        // program; with ec a failed removal is ignored.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// The same files as one archive through minizip's own calls, each streamed in blocks.
bool ZipWithMinizip(const std::string& archive, const std::vector<std::pair<std::string, std::string>>& files)
{
    zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr)
        return false;
    std::vector<char> buffer(1u << 16);
    bool ok = true;
    for (const auto& [path, name] : files) {
        zip_fileinfo info{};
        // Once ok is false no further entry is opened or read. Negative window bits make raw
        // deflate, the form a zip entry holds.
        ok = ok && zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                           Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                           Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0x0800, 1) == ZIP_OK;
        std::ifstream in(path, std::ios::binary);
        while (ok && in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            // A read that comes up short at the end of the file puts the stream in a failed state,
            // yet gcount still gives the bytes it got; they are written before the loop tests the
            // stream again.
            if (in.gcount() > 0)
                ok = zipWriteInFileInZip(zip, buffer.data(), static_cast<unsigned>(in.gcount())) == ZIP_OK;
        }
        // The close comes before && ok so that it is called after a failed write too; the other
        // way round it would be skipped. zipClose below follows the same order.
        ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

void BM_SaveCardOfEightCellsOverALargeDocument(benchmark::State& state)
{
    const Workspace space;
    CStRipSettings list;
    if (CStRipSettings::LoadLocalHostSchemes(NString(space.root + "/schemes")) != 0) {
        state.SkipWithError("no host schemes");
        return;
    }
    NInkScheme* scheme = CStRipSettings::FindHostScheme(NString("Presvia settings")); // copies the document
    CopyingHost host(space.document);
    SetJobHost(&host);
    NColorations set(kSpaceRGB);
    for (int i = 0; i < 8; ++i) {
        auto* coloration = new NColoration(kSpaceRGB, &set);
        coloration->SetCString("Name", ("Colorway " + std::to_string(i)).c_str());
        set.AddColoration(coloration, false);
    }
    CNewDataController memory;
    CCard card(&memory, nullptr);
    std::string text;
    for (int i = 0; i < 8; ++i) {
        // Two cells to a row: for i = 5, top is 10 + 160 * 2 = 330 and left 10 + 340 = 350. The
        // filter box is 200 wide and ends at 550, and the layout box begins at 220 + 340 = 560.
        const std::string top = std::to_string(10 + 160 * (i / 2)), left = std::to_string(10 + 340 * (i % 2));
        text += "<FILTER TOP=\"" + top + "\" LEFT=\"" + left + "\" WIDTH=\"200\" HEIGHT=\"150\" INDEX=\"" +
                std::to_string(i) + "\">";
        text += "<LFILE TOP=\"" + top + "\" LEFT=\"" + std::to_string(220 + 340 * (i % 2)) + "\" PATH=\"" +
                space.layout + "\" INDEX=\"" + std::to_string(i) + "\">";
    }
    card.LoadTemplateText(text);
    const JobDocumentInfo info{12000, 9000, 300.0};
    const std::string theirs = space.root + "/out/minizip.zip";
    const std::string jobXml = space.root + "/job.xml";
    std::ofstream(jobXml) << "<Job/>\n";
    tvrk::bench::SideBySide(
        state,
        [&] {
            std::string path = space.root + "/out/Cards.xjb";
            if (UXmlCardJob::SaveCard(path, scheme, card, 0, "", 300.0, 8, info, "/designs/Design.psd", "",
                                      "", set) != 0)
                state.SkipWithError("SaveCard failed");
        },
        [&] {
            if (!ZipWithMinizip(theirs, {{space.document, "Cards/Cards Data/Design.psd"},
                                         {space.layout, "Cards/Cards Data/Sobre.lyt"},
                                         {jobXml, "Cards/Cards.xml"}}))
                state.SkipWithError("minizip failed");
        });
    // host is a local of this function, so the registered pointer is cleared before it goes out of
    // scope.
    SetJobHost(nullptr);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB, so 51200 shows as 50. It is the highest value since the
    // process began, set-up included, and cannot be split between the two sides.
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kDocumentBytes));
}
// A fixed count of one keeps the library from calling the function again with growing counts; each
// such call would write the 200 MB document anew.
BENCHMARK(BM_SaveCardOfEightCellsOverALargeDocument)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
