// The pre-profile stage's conversion of a 1024 x 1024 8-bit RGB tile into a CMYK
// coloration's profile: the stage in a chain behind an RGB stage fills the converter's
// block from the coloration, and the converter runs over the tile on one band, beside a
// bare LittleCMS transform between the same profiles over the same pixels (the copies in
// and out and the lock show as the gap). Items processed are pixels.
#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/filters/CImageFilter.h"
#include "framework/filters/StripRunners.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColoration.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/cmm/tests/LcmsProfile.h"
#include "plugins/colorations/core/CPILayerNColorationPreProfile.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSide = 1024;

// Gives the pre-profile stage something to stand behind: it overrides just the two questions about
// its output, the colour type and the profile name.
class RGBStage : public CPILayerFilterItem
{
public:
    explicit RGBStage(CNewDataController* controller) : CPILayerFilterItem(nullptr, controller, nullptr) {}
    int16_t GetOutputColorType() const override { return 0; }
    bool GetOutputProfileName(char* text, int32_t capacity) const override
    {
        static constexpr char kName[] = "Generic sRGB Profile";
        // sizeof counts the terminating null, so the name takes 21 bytes, and a capacity of 22 or
        // more is accepted. A smaller one returns false with the buffer untouched.
        if (capacity <= int32_t(sizeof kName))
            return false;
        std::memcpy(text, kName, sizeof kName);
        return true;
    }
};

// Describes an interleaved buffer with steps in bytes: for 3 planes a pixel is 3 bytes, a row 3 *
// 1024 = 3072, and the next channel 1 byte on. The result borrows the vector's memory, so the
// vector must outlive it and must not be resized.
TImageRect Describe(std::vector<uint8_t>& bytes, int16_t planes)
{
    TImageRect r{};
    r.Kind = 3;
    r.Bounds = VRect{0, 0, kSide, kSide};
    r.LastChannel = int16_t(planes - 1);
    r.ColumnStep = planes;
    r.RowStep = planes * kSide;
    r.PlaneStep = 1;
    for (int16_t k = 0; k < planes; ++k)
        r.ChannelTable[k] = k;
    r.Data = bytes.data();
    r.Depth = 8;
    return r;
}

void BM_PreProfileRGBToCMYKBesideLittleCMS(benchmark::State& state)
{
    InitColorSettingsDefaults();
    CStPrefColorSettings settings;
    CStProfileList lists{false};
    CPSCMMConvertColor converter{nullptr};
    CNewDataController controller;
    ChannelSelection defaults = EmptyChannelSelection();
    CPILayerFilterCTNR chain(nullptr, &controller, &defaults);
    RGBStage source(&controller);
    CPILayerNColorationPreProfile stage(nullptr, &controller);
    chain.AddStage(&source);
    chain.AddStage(&stage);
    NColoration coloration(kSpaceCMYK, NString("Generic CMYK Profile"), kSpaceCMYK, nullptr);
    coloration.SetCString("CopySource", "Y");
    coloration.GetProfile().SetCString("Intent", "Perceptual");
    stage.ListenToMessage(coloration_messages::kSelectColoration, &coloration);
    if (!stage.IsActive() || stage.ApplyParameters(defaults, 0) != 0) {
        state.SkipWithError("the pre-profile stage did not take the coloration");
        return;
    }
    std::vector<uint8_t> rgb(size_t(kSide) * kSide * 3), cmyk(size_t(kSide) * kSide * 4);
    // A fixed pattern, the same in each run: the product wraps modulo 256, and i / 1021 shifts it
    // by one every 1021 bytes. Byte 7 is 259 - 256 = 3, and byte 1021 is 146 where the product
    // alone gives 145.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<uint8_t>(i * 37 + i / 1021);
    const TImageRect from = Describe(rgb, 3), to = Describe(cmyk, 4);
    const VRect area{0, 0, kSide, kSide};
    CImageFilter& filter = *stage.GetImageFilter();
    SetStripWorkerCountForTesting(1);
    cmsHPROFILE s = cmmtest::LcmsProfile("@sRGB"), c = cmmtest::LcmsProfile("@EuroscaleCoated");
    // The 8-bit formats are interleaved like the two Describe results, and the intent matches the
    // coloration's "Intent", so that the two sides are comparable.
    cmsHTRANSFORM t = cmsCreateTransform(s, TYPE_RGB_8, c, TYPE_CMYK_8, INTENT_PERCEPTUAL, 0);
    std::vector<uint8_t> bare(cmyk.size());
    tvrk::bench::SideBySide(
        state,
        [&] {
            if (RunFilterInStrips(filter, &from, &to, &area, &area) != 0)
                state.SkipWithError("the conversion failed");
            benchmark::DoNotOptimize(cmyk.data());
        },
        [&] {
            cmsDoTransform(t, rgb.data(), bare.data(), kSide * kSide);
            benchmark::DoNotOptimize(bare.data());
        });
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
    SetStripWorkerCountForTesting(0);
    cmsDeleteTransform(t);
    cmsCloseProfile(s);
    cmsCloseProfile(c);
    // The stages are locals declared after the chain and so are destroyed before it; they are
    // taken out first. Index 1 goes before 0 so that no index shifts in between.
    chain.RemoveStage(1);
    chain.RemoveStage(0);
}
// With manual time the library reports what SetIterationTime was given; nothing here calls it, so
// that is left to SideBySide.
BENCHMARK(BM_PreProfileRGBToCMYKBesideLittleCMS)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
