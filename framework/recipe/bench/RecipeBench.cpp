// Reading a recipe and its per-pixel steps, each beside what a caller would use
// instead for the same work: LittleCMS building an sRGB to CMYK transform (what a
// colour picker would build per pick), and LittleCMS transforming the same
// pixels. The hue-mask and contact steps are timed through their per-pixel entries and
// as the engine runs them, prepared once for a run of pixels. The ratios are printed
// after the runs.
#include "framework/recipe/CChromux.h"

#include "platform/cmm/jovCMM.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kPixels = 4096;
// Must equal CHANNELS in kEightChannels: it is both the stride between pixels in the value buffers
// and the count given to the steps.
constexpr int kChannels = 8;

// Sixteen entries of each table-heavy section: about 10 MiB of tables.
std::string HeavyRecipe()
{
    // The first entry defines _MAXIMUMINK and MAXINK then refers to it, so the read also covers
    // resolving a variable.
    std::string text = "#_MAXIMUMINK=280;CHANNELS=16;COLORWITHBLACK=Y;MAXINK=_MAXIMUMINK;BLACKMASK=3;";
    char entry[128];
    for (int nn = 0; nn < 16; ++nn) {
        // Start angles are 22 degrees apart. Entry 0 is 0,30,90,120, while entry 15 is
        // 330,360,420,450; from entry 11 on, the last angle is past 360.
        const int h = nn * 22;
        std::snprintf(entry, sizeof entry, "HUEMASK%02d=%d,%d,%d,%d;\r\n", nn, h, h + 30, h + 90, h + 120);
        text += entry;
        // The remainder keeps the second channel number within 0 to 15: entry 15 wraps round and
        // becomes HUEMASK_LIGHT15=0,40,55,Y.
        std::snprintf(entry, sizeof entry, "HUEMASK_LIGHT%02d=%d,%d,%d,Y;\r\n", nn, (nn + 1) % 16,
                      10 + nn * 2, 40 + nn);
        text += entry;
        // Here the wrap starts at entry 11, and entry 15 reads SECOND_COLOR15=4,45,60,Y.
        std::snprintf(entry, sizeof entry, "SECOND_COLOR%02d=%d,%d,%d,Y;\r\n", nn, (nn + 5) % 16, nn * 3,
                      30 + nn * 2);
        text += entry;
    }
    return text;
}

// Eight channels as a CMYK set with four extra inks.
const char* const kEightChannels =
    "CHANNELS=8;COLORWITHBLACK=Y;MAXINK=260;BLACKMASK=3;"
    "HUEMASK00=120,150,200,220;CHANNEL_CONTACT00=5,7;HUEMASK01=260,280,330,0;CHANNEL_CONTACT01=4,6;"
    "HUEMASK02=0,30,90,120;CHANNEL_CONTACT02=4,7;HUEMASK04=300,330,30,60;CHANNEL_CONTACT04=1,2;"
    "HUEMASK05=180,200,240,260;CHANNEL_CONTACT05=0,6;HUEMASK06=220,240,280,300;CHANNEL_CONTACT06=1,5;"
    "HUEMASK07=60,90,150,180;CHANNEL_CONTACT07=0,2;"
    "HUEMASK_LIGHT00=4,30,50,Y;HUEMASK_LIGHT01=5,30,50,Y;SECOND_COLOR02=6,20,50,Y;SECOND_COLOR00=7,0,0,Y;";

// Inputs for the per-pixel steps, held as separate arrays: hue from 0 up to 360, lightness from 0
// up to 1, eight 16-bit ink values a pixel, and three RGB bytes a pixel for LittleCMS.
struct Pixels
{
    std::vector<double> hue, lightness;
    std::vector<uint16_t> values;
    std::vector<uint8_t> rgb;
    Pixels() : hue(kPixels), lightness(kPixels), values(size_t(kPixels) * kChannels), rgb(size_t(kPixels) * 3)
    {
        // One generator with a fixed seed feeds the four arrays in turn, so changing the order or
        // number of draws changes the data that follows.
        std::mt19937 random(7);
        std::uniform_real_distribution<double> h(0, 360), l(0, 1);
        // The standard distribution is not defined for 8-bit types, so both ranges are drawn as
        // int and narrowed afterwards without loss.
        std::uniform_int_distribution<int> v(0, 65535), b(0, 255);
        for (int i = 0; i < kPixels; ++i) {
            hue[size_t(i)] = h(random);
            lightness[size_t(i)] = l(random);
        }
        for (auto& x : values)
            x = static_cast<uint16_t>(v(random));
        for (auto& x : rgb)
            x = static_cast<uint8_t>(b(random));
    }
};

// Shared and read-only. A benchmark whose step changes pixels must work on its own copy of the
// values.
const Pixels& Input()
{
    static const Pixels pixels;
    return pixels;
}

// The static flag's initialiser parses the text once, on the first call, and later calls return
// the same object. The reference is not const because BM_HueMaskStep needs a mutable masks
// container.
CChromux& EightChannelRecipe()
{
    static CChromux recipe;
    static const bool read =
        recipe.Parse(kEightChannels, static_cast<int32_t>(std::string(kEightChannels).size())) == 0;
    (void)read;
    return recipe;
}

void BM_ParseHeavyRecipe(benchmark::State& state)
{
    const std::string text = HeavyRecipe();
    for (auto _ : state) {
        // A new recipe on each pass, so its construction, the read and the release of its tables
        // are all timed; only the text is prepared beforehand.
        CChromux recipe;
        if (recipe.Parse(text.c_str(), static_cast<int32_t>(text.size())) != 0)
            state.SkipWithError("the recipe did not read");
        benchmark::DoNotOptimize(recipe.GetSecondColors());
    }
}
BENCHMARK(BM_ParseHeavyRecipe)->Unit(benchmark::kMicrosecond);

// The colour-management library's CMYK stand-in, opened by LittleCMS itself.
struct CmykProfile
{
    jovCMMProfile handle = jovCMM_LoadStandardProfile(5);
    cmsHPROFILE cmyk = nullptr;
    // The member initialisers run before the constructor body, so the handle is already loaded
    // when the body queries it. If a query or the opening fails, cmyk stays null and the
    // benchmarks skip themselves.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    CmykProfile()
    {
        uint32_t size = 0;
        const void* data = nullptr;
        if (jovCMM_GetProfileInformation(handle, kJovCMMInfoDataSize, &size, sizeof size) == 0 &&
            jovCMM_GetProfileInformation(handle, kJovCMMInfoDataPointer, &data, sizeof data) == 0)
            cmyk = cmsOpenProfileFromMem(data, size);
    }
    ~CmykProfile()
    {
        // The CMYK profile is closed before the handle that supplied its data.
        if (cmyk != nullptr)
            cmsCloseProfile(cmyk);
        cmsCloseProfile(srgb);
        jovCMM_CloseProfile(&handle);
    }
};

void BM_LcmsCreateTransform(benchmark::State& state)
{
    CmykProfile profiles;
    if (profiles.cmyk == nullptr) {
        state.SkipWithError("no CMYK stand-in profile");
        return;
    }
    // Both profiles are already open, so the loop times only the building and deleting of a
    // transform.
    for (auto _ : state) {
        // Deleting the transform keeps it from being optimised away.
        cmsHTRANSFORM t =
            cmsCreateTransform(profiles.srgb, TYPE_RGB_8, profiles.cmyk, TYPE_CMYK_16, INTENT_PERCEPTUAL, 0);
        if (t == nullptr) {
            state.SkipWithError("no transform");
            break;
        }
        cmsDeleteTransform(t);
    }
}
BENCHMARK(BM_LcmsCreateTransform)->Unit(benchmark::kMicrosecond);

void BM_LcmsTransformPixels(benchmark::State& state)
{
    CmykProfile profiles;
    if (profiles.cmyk == nullptr) {
        state.SkipWithError("no CMYK stand-in profile");
        return;
    }
    // LittleCMS normally remembers the last pixel and reuses its result for an equal neighbour.
    // The flag turns that off, so the conversion is worked out for each pixel.
    cmsHTRANSFORM t = cmsCreateTransform(profiles.srgb, TYPE_RGB_8, profiles.cmyk, TYPE_CMYK_16,
                                         INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    std::vector<uint16_t> out(size_t(kPixels) * 4);
    for (auto _ : state) {
        cmsDoTransform(t, Input().rgb.data(), out.data(), kPixels);
        benchmark::DoNotOptimize(out.data());
    }
    cmsDeleteTransform(t);
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_LcmsTransformPixels);

// Runs a step in place over the 4096 pixels, passing the pixel's index and its first value; pixel
// 3 starts at value 24. The values are copied once before timing, so Input() stays unchanged and
// each pass continues from the results of the one before. The step is a template parameter, which
// lets the compiler inline the call.
template <typename Step> void RunStep(benchmark::State& state, Step step)
{
    std::vector<uint16_t> values = Input().values;
    for (auto _ : state) {
        for (int i = 0; i < kPixels; ++i)
            step(i, values.data() + size_t(i) * kChannels);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_HueMaskStep(benchmark::State& state)
{
    CChromuxMasksContainer& masks = *EightChannelRecipe().GetMasks();
    RunStep(state, [&](int i, uint16_t* pixel) {
        masks.ApplyStep(Input().hue[size_t(i)], Input().lightness[size_t(i)], pixel, kChannels);
    });
}
BENCHMARK(BM_HueMaskStep);

void BM_ChannelContactStep(benchmark::State& state)
{
    const CChromux& recipe = EightChannelRecipe();
    const CChromuxChannelsContactContainer& contacts = *recipe.GetChannelsContact();
    const int weight = recipe.GetInkLimitWeight();
    RunStep(state, [&](int, uint16_t* pixel) {
        uint16_t snapshot[kChannels];
        // The step reads the pixel's values from before the change while it writes to the pixel
        // itself, hence the copy. The last argument is the inverse of channel 3: a value of 15535
        // there gives 50000.
        std::copy(pixel, pixel + kChannels, snapshot);
        contacts.ApplyStep(snapshot, pixel, kChannels, weight, 65535 - pixel[3]);
    });
}
BENCHMARK(BM_ChannelContactStep);

// The same two steps as the engine runs them: the items prepared once for a run of
// pixels, then each pixel from the flat records.
void BM_HueMaskRow(benchmark::State& state)
{
    const CChromuxMasksContainer& masks = *EightChannelRecipe().GetMasks();
    std::vector<CChromuxMasksContainer::PreparedMask> prepared;
    std::vector<uint16_t> values = Input().values;
    for (auto _ : state) {
        // Prepared inside the timed loop, so its cost is counted once per 4096 pixels. The vector
        // is declared outside so that its storage can be reused.
        masks.Prepare(kChannels, prepared);
        for (int i = 0; i < kPixels; ++i)
            CChromuxMasksContainer::ApplyPrepared(prepared.data(), prepared.size(), Input().hue[size_t(i)],
                                                  Input().lightness[size_t(i)],
                                                  values.data() + size_t(i) * kChannels);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_HueMaskRow);

void BM_ChannelContactRow(benchmark::State& state)
{
    const CChromux& recipe = EightChannelRecipe();
    const CChromuxChannelsContactContainer& contacts = *recipe.GetChannelsContact();
    // Worked out once before the loop, because ApplyPrepared takes this held form where ApplyStep
    // is given the recipe's weight directly.
    const int64_t weight = CChromuxChannelsContactContainer::HeldInkLimitWeight(recipe.GetInkLimitWeight());
    std::vector<CChromuxChannelsContactContainer::PreparedContact> prepared;
    std::vector<uint16_t> values = Input().values;
    for (auto _ : state) {
        contacts.Prepare(kChannels, prepared);
        for (int i = 0; i < kPixels; ++i) {
            uint16_t* pixel = values.data() + size_t(i) * kChannels;
            // Sized by the container's own constant instead of kChannels, since the prepared
            // records also refer to the slot for no ink.
            uint16_t snapshot[CChromuxChannelsContactContainer::kSnapshotSlots];
            std::copy(pixel, pixel + kChannels, snapshot);
            // The array is a new, uninitialised local for each pixel, so this slot must be filled
            // again each time before ApplyPrepared reads the snapshot.
            snapshot[CChromuxChannelsContactContainer::kNoInkSlot] = 65535;
            CChromuxChannelsContactContainer::ApplyPrepared(prepared.data(), prepared.size(), snapshot, pixel,
                                                            weight, 65535 - pixel[3]);
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_ChannelContactRow);

void BM_SecondColorStep(benchmark::State& state)
{
    const CChromuxSecondColorsContainer& second = *EightChannelRecipe().GetSecondColors();
    // This step depends on the ink values alone, so the pixel index goes unused.
    RunStep(state, [&](int, uint16_t* pixel) { second.ApplyStep(pixel, kChannels); });
}
BENCHMARK(BM_SecondColorStep);

void BM_LightMaskStep(benchmark::State& state)
{
    const CChromuxMasksLightContainer& light = *EightChannelRecipe().GetMasksLight();
    RunStep(state, [&](int, uint16_t* pixel) { light.ApplyStep(pixel, kChannels); });
}
BENCHMARK(BM_LightMaskStep);

// Prints, after the table, each measurement against the one it stands beside.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // A measurement's time per iteration, as the table shows it: from its runs, or
        // from the median over repetitions when only aggregates are reported.
        for (const Run& run : runs) {
            // A failed or empty run has no usable time; leaving it out makes Ratio print nothing
            // for that name.
            if (run.error_occurred || run.iterations <= 0)
                continue;
            // The bare function name, without suffixes such as the repetition count, so that it
            // matches the names listed in Finalize.
            const std::string& name = run.run_name.function_name;
            // The adjusted time is per iteration in the run's own unit. Dividing by the units in a
            // second puts microsecond and nanosecond benchmarks on one scale: 250 us becomes 250 /
            // 1000000 = 0.00025 s.
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            // A median replaces the time of a single run, and the set stops later single runs from
            // overwriting it. Repetitions of 3, 4 and 9 first leave 9, then the median makes it 4.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_seconds[name] = seconds;
                m_fromMedian.insert(name);
            } else if (run.run_type == Run::RT_Iteration && m_fromMedian.count(name) == 0) {
                m_seconds[name] = seconds;
            }
        }
    }
    // The ratios wait until here because the two sides of a pair are reported separately. Each
    // pixel benchmark handles 4096 pixels an iteration, so the ratio of iteration times is also
    // the ratio per pixel.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        Ratio("BM_ParseHeavyRecipe", "BM_LcmsCreateTransform", "recipe read / transform built");
        for (const char* step : {"BM_HueMaskStep", "BM_ChannelContactStep", "BM_HueMaskRow",
                                 "BM_ChannelContactRow", "BM_SecondColorStep", "BM_LightMaskStep"})
            Ratio(step, "BM_LcmsTransformPixels", "step per pixel / LittleCMS per pixel");
    }

private:
    void Ratio(const std::string& a, const std::string& b, const char* what)
    {
        // Either side may be absent, for example when a filter selected only some benchmarks; the
        // line is then left out. The last test avoids dividing by zero.
        if (m_seconds.count(a) == 0 || m_seconds.count(b) == 0 || m_seconds[b] <= 0)
            return;
        std::printf("%-24s %s: %.3f\n", a.c_str(), what, m_seconds[a] / m_seconds[b]);
    }

    std::map<std::string, double> m_seconds;
    std::set<std::string> m_fromMedian;
};

} // namespace

// Written out instead of using the library's main macro, so that RatioReporter can be passed to
// the run.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv, so whatever remains is a mistyped option
    // and ends the program with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
