// Profile-list lookups over lists holding 100 scanned profiles, and one full scan of
// such a folder.

#include "framework/cms/CStProfileList.h"

#include "platform/cmm/tests/TestFolders.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kProfiles = 100;

// 100 distinct RGB profiles in the process's profile folder, written once.
struct Folder
{
    // Element i belongs to "Bench profile i"; FindByChecksum relies on this order.
    std::vector<uint32_t> m_checksums;
    Folder()
    {
        for (int i = 0; i < kProfiles; ++i) {
            const auto bytes = cmmtest::ProfileBytes("srgb", ("Bench profile " + std::to_string(i)).c_str());
            cmmtest::WriteFile(cmmtest::IccFolder() + "/bench" + std::to_string(i) + ".icc", bytes);
            // Opened just to take the checksum, and closed again in the same round.
            jovCMMProfile p = jovCMM_LoadProfileFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
            m_checksums.push_back(jovCMM_ChecksumProfile(p));
            jovCMM_CloseProfile(&p);
        }
    }
};

const Folder& TheFolder()
{
    // Built on the first call, so whichever benchmark runs first writes the files and the later
    // ones reuse them.
    static const Folder folder;
    return folder;
}

void FindByName(benchmark::State& state)
{
    // Must come before the list is constructed, because the scan can find only files that already
    // exist. Both steps stay outside the timed loop.
    TheFolder();
    CStProfileList lists(true);
    TProfileEntry e;
    int i = 0;
    for (auto _ : state) {
        // The index wraps from 99 back to 0, so lookups are spread evenly over the profiles
        // instead of repeating one position. Building the name string is part of the measured
        // time.
        const NString name(("Bench profile " + std::to_string(i++ % kProfiles)).c_str());
        benchmark::DoNotOptimize(FindProfileInfo(name, e, false, kProfileListAll));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FindByName);

void FindByFileName(benchmark::State& state)
{
    TheFolder();
    CStProfileList lists(true);
    TProfileEntry e;
    int i = 0;
    for (auto _ : state) {
        const NString name(("bench" + std::to_string(i++ % kProfiles) + ".icc").c_str());
        benchmark::DoNotOptimize(FindProfileInfoByFileName(name, e, false, kProfileListAll));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FindByFileName);

// No string is built per lookup here, so the figure holds less overhead than the two name
// benchmarks and is not directly comparable with them.
void FindByChecksum(benchmark::State& state)
{
    const Folder& folder = TheFolder();
    CStProfileList lists(true);
    TProfileEntry e;
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            FindProfileInfoByChecksum(folder.m_checksums[i++ % kProfiles], e, false, kProfileListAll));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FindByChecksum);

void FullScan(benchmark::State& state)
{
    TheFolder();
    for (auto _ : state) {
        // Constructed and destroyed in every iteration, so the time covers the teardown as well as
        // the scan. The files are written before the loop and do not count.
        CStProfileList lists(true);
        benchmark::DoNotOptimize(CStProfileList::GetList(kProfileListRGB).size());
    }
}
BENCHMARK(FullScan)->Unit(benchmark::kMillisecond);

} // namespace
