// The whole engine beside LittleCMS splitting the same colours into CMYK (sRGB into
// the colour-management library's CMYK stand-in, 8 bits), the tool a user would
// otherwise pick: the manager without cache on a built-in set and on a recipe with
// substitution formulas, the cached lookup, the full cache build, and the separation
// face on 4096-pixel rows. Each benchmark times both sides on the same colours in one
// run; the counter x_anchor is the engine's time over LittleCMS's.
#include "framework/recipe/CChromuxManager.h"

#include "platform/base/bench/SideBySide.h"
#include "platform/cmm/jovCMM.h"
#include "platform/colorengine/Chromux.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

constexpr uint32_t kColours = 1000000;
// 256 * 256 * 256, one for each 8-bit RGB colour.
constexpr uint32_t kAllColours = 16777216;
constexpr int kRow = 4096;
constexpr int kRows = 64;

// Built on the first call from a fixed seed, so the benchmarks that call it read the same
// 3,000,000 bytes in each run. Each byte keeps the low 8 bits of one draw.
const std::vector<uint8_t>& RandomColours()
{
    static const std::vector<uint8_t> colours = [] {
        std::vector<uint8_t> rgb(size_t(kColours) * 3);
        std::mt19937 random(84);
        for (auto& v : rgb)
            v = static_cast<uint8_t>(random());
        return rgb;
    }();
    return colours;
}

// A private folder for the cache files of this run, removed at exit.
class BenchFolder
{
public:
    BenchFolder()
    {
        // mkdtemp replaces the X characters inside this string, so it has to be writable. The
        // closing slash is added because LoadCached appends the bare file name to the path. If no
        // folder can be made, the path stays empty and LoadCached returns false.
        std::string pattern = (std::filesystem::temp_directory_path() / "recipe-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern + "/";
    }
    ~BenchFolder()
    {
        // The error_code overload reports a failure without throwing, which a destructor must not
        // do.
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// The folder is made on the first call and lives until the program ends, so a table written by
// BM_EngineBuildCache is still there for BM_EngineCachedLookup.
const BenchFolder& Folder()
{
    static const BenchFolder folder;
    return folder;
}

// LittleCMS from sRGB into the CMYK stand-in, at 8 or 16 bits.
class LcmsCmyk
{
public:
    // A failure on the way leaves m_transform null, which Ready() reports. The flag fixes the
    // sample type of both buffers later handed to Run: uint16_t when set, uint8_t when not.
    explicit LcmsCmyk(bool sixteen)
    {
        jovCMMProfile handle = jovCMM_LoadStandardProfile(5);
        uint32_t size = 0;
        const void* data = nullptr;
        cmsHPROFILE cmyk = nullptr;
        if (handle != nullptr &&
            jovCMM_GetProfileInformation(handle, kJovCMMInfoDataSize, &size, sizeof size) == 0 &&
            jovCMM_GetProfileInformation(handle, kJovCMMInfoDataPointer, &data, sizeof data) == 0)
            cmyk = cmsOpenProfileFromMem(data, size);
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        if (cmyk != nullptr)
            m_transform = cmsCreateTransform(srgb, sixteen ? TYPE_RGB_16 : TYPE_RGB_8, cmyk,
                                             sixteen ? TYPE_CMYK_16 : TYPE_CMYK_8, INTENT_PERCEPTUAL, 0);
        // A LittleCMS transform does not need its profiles once it is created, so they are closed
        // here. The library handle goes last, because the CMYK profile was opened from data it
        // pointed to.
        cmsCloseProfile(srgb);
        if (cmyk != nullptr)
            cmsCloseProfile(cmyk);
        jovCMM_CloseProfile(&handle);
    }
    ~LcmsCmyk()
    {
        if (m_transform != nullptr)
            cmsDeleteTransform(m_transform);
    }
    // The count is in pixels, not samples: one pixel reads three values and writes four. The
    // transform is passed on unchecked, so ask Ready() first.
    void Run(const void* in, void* out, uint32_t count) const { cmsDoTransform(m_transform, in, out, count); }
    bool Ready() const { return m_transform != nullptr; }

private:
    cmsHTRANSFORM m_transform = nullptr;
};

// The manager's 8-bit entry over the random colours beside LittleCMS on them.
void SeparateBeside(benchmark::State& state, CChromuxManager& manager)
{
    LcmsCmyk lcms(false);
    if (!lcms.Ready()) {
        state.SkipWithError("no CMYK stand-in profile");
        return;
    }
    const std::vector<uint8_t>& in = RandomColours();
    // The manager must have its recipe loaded by now, since the channel count sizes this buffer.
    // Four channels give 4,000,000 bytes.
    std::vector<uint8_t> out(size_t(kColours) * size_t(manager.GetChannels()));
    std::vector<uint8_t> cmyk(size_t(kColours) * 4);
    tvrk::bench::SideBySide(
        state,
        [&] {
            if (manager.SeparateRGB8(in.data(), out.data(), kColours) != 0)
                state.SkipWithError("the engine failed");
            benchmark::ClobberMemory();
        },
        [&] {
            lcms.Run(in.data(), cmyk.data(), kColours);
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(state.iterations() * kColours);
}

void BM_EngineBuiltinCmyk(benchmark::State& state)
{
    CChromuxManager manager;
    if (manager.Load("HUE_PARAM_CMYK", "MAXINK=300;", nullptr, nullptr) != 0) {
        state.SkipWithError("no recipe");
        return;
    }
    SeparateBeside(state, manager);
}
// One iteration runs both sides, so the loop's own clock would add them together. With manual time
// the library reports only the time set explicitly on the state.
BENCHMARK(BM_EngineBuiltinCmyk)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EngineSubstitutionFormulas(benchmark::State& state)
{
    CChromuxManager manager;
    // The substitution entries end in formulas over _MAXIMUMINK, which this string uses but does
    // not define. With a value of 300 they would come to 30, 40, 50 and 50.
    const char* extra = "GRAY_SUBST=30,50,40,40,Y,_MAXIMUMINK/10;COLOR_SUBST00=20,0,30,30,Y,2*_MAXIMUMINK/15;"
                        "COLOR_SUBST01=20,30,0,30,Y,_MAXIMUMINK-250;COLOR_SUBST02=20,30,30,0,Y,_MAXIMUMINK/6;"
                        "BLACK_ADD=80,20,20,20,0,Y;";
    if (manager.Load("HUE_PARAM_CMYK", extra, nullptr, nullptr) != 0) {
        state.SkipWithError("no recipe");
        return;
    }
    SeparateBeside(state, manager);
}
BENCHMARK(BM_EngineSubstitutionFormulas)->UseManualTime()->Unit(benchmark::kMillisecond);

// Builds the cache of "HUE_PARAM_CMYK" in the run's folder, anew each time it is asked.
bool LoadCached(CChromuxManager& manager, bool fresh)
{
    char name[32];
    // The name is asked for with the same base and null extra parameters as the Load below. They
    // must stay alike, or the file removed here would not be the one Load uses.
    if (Folder().Path().empty() || !manager.GetCacheFileName("HUE_PARAM_CMYK", nullptr, name, sizeof name))
        return false;
    // Removing the old file makes Load build the table again instead of reading it. A file that
    // does not exist is no error here.
    if (fresh)
        std::filesystem::remove(Folder().Path() + name);
    manager.SetCacheFolder(Folder().Path().c_str());
    manager.SetFlags(CChromuxManager::kUseCache);
    // A successful Load is not enough: without a cache the lookup benchmark would time the
    // uncached path under the wrong name.
    return manager.Load("HUE_PARAM_CMYK", nullptr, nullptr, nullptr) == 0 &&
           manager.GetSeparator()->GetCache() != nullptr;
}

void BM_EngineBuildCache(benchmark::State& state)
{
    LcmsCmyk lcms(false);
    if (!lcms.Ready()) {
        state.SkipWithError("no CMYK stand-in profile");
        return;
    }
    // LittleCMS on every colour, in the cache's entry order.
    std::vector<uint8_t> all(size_t(kAllColours) * 3);
    // The low byte of k is red, bits 12 to 19 are green, and blue takes its low half from bits 8
    // to 11 and its high half from bits 20 to 23. For k = 0x123456 that gives red 0x56, green 0x23
    // and blue 0x14. The 24 bits are each used once, so no colour repeats.
    for (uint32_t k = 0; k < kAllColours; ++k) {
        all[3 * size_t(k)] = static_cast<uint8_t>(k & 255u);
        all[3 * size_t(k) + 1] = static_cast<uint8_t>((k >> 12) & 255u);
        all[3 * size_t(k) + 2] = static_cast<uint8_t>(((k >> 8) & 15u) + 16u * (k >> 20));
    }
    std::vector<uint8_t> cmyk(size_t(kAllColours) * 4);
    tvrk::bench::SideBySide(
        state,
        [&] {
            // A new manager for each pass, so that its construction and destruction are timed
            // along with the build.
            CChromuxManager manager;
            if (!LoadCached(manager, true))
                state.SkipWithError("the cache was not built");
        },
        [&] {
            lcms.Run(all.data(), cmyk.data(), kAllColours);
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(state.iterations() * kAllColours);
}
// A single iteration, as one pass already covers 16,777,216 colours on both sides.
BENCHMARK(BM_EngineBuildCache)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_EngineCachedLookup(benchmark::State& state)
{
    // The table the build left, else a new one.
    CChromuxManager manager;
    // Loading, or building the table when this benchmark runs alone, happens before SideBySide
    // starts and is not part of the measured lookup.
    if (!LoadCached(manager, false)) {
        state.SkipWithError("no cache");
        return;
    }
    SeparateBeside(state, manager);
}
BENCHMARK(BM_EngineCachedLookup)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FaceRows(benchmark::State& state)
{
    // 16 bits here, to match the uint16_t pixels that the separation face takes.
    LcmsCmyk lcms(true);
    jovChromux engine = jov_InitChromuxWithConfig("HUE_PARAM_CMYK", "MAXINK=300;");
    if (!lcms.Ready() || engine == nullptr) {
        state.SkipWithError(engine == nullptr ? jov_GetLastError() : "no CMYK stand-in profile");
        jov_EndChromux(engine);
        return;
    }
    std::vector<uint16_t> in(size_t(kRow) * kRows * 3);
    std::mt19937 random(26);
    for (auto& v : in)
        v = static_cast<uint16_t>(random());
    const int channels = jov_GetChannels(engine);
    std::vector<uint16_t> out(size_t(kRow) * kRows * size_t(channels));
    std::vector<uint16_t> cmyk(size_t(kRow) * kRows * 4);
    tvrk::bench::SideBySide(
        state,
        [&] {
            // Offsets count samples, not pixels: row 2 starts at 2 * 4096 * 3 = 24576 in the input
            // and, with four channels, at 32768 in the output.
            for (int y = 0; y < kRows; ++y)
                jov_RGB2Multichannel(engine, &in[size_t(y) * kRow * 3],
                                     &out[size_t(y) * kRow * size_t(channels)], kRow);
            benchmark::ClobberMemory();
        },
        [&] {
            // LittleCMS also gets one call per row, so both sides carry the same number of calls.
            for (int y = 0; y < kRows; ++y)
                lcms.Run(&in[size_t(y) * kRow * 3], &cmyk[size_t(y) * kRow * 4], kRow);
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(state.iterations() * kRow * kRows);
    jov_EndChromux(engine);
}
BENCHMARK(BM_FaceRows)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
