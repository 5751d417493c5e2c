// The colour sampler: golden pixels of the RGB, Lab, CMYK and legacy mixes (methods, ink limit,
// background, production darkest colour, textures), refusals, clamps, the source request,
// and bands against one call.

#include "framework/cms/CStConvertColor.h"
#include "framework/cms/ColorConversionArgs.h"
#include "framework/colorfilters/CColorSamplerIF.h"
#include "framework/colorfilters/tests/FilterImages.h"
#include "libs/utilities/Boundary.h"

#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Pixel = std::array<uint8_t, 4>;

// A ramp whose every entry is white except entry 0, which is `full`.
std::vector<uint8_t> InkRamp(Pixel full)
{
    // 256 entries of 4 bytes, entry after entry. Sample 0 means full ink and reads entry 0, while
    // sample 255 means no ink and reads a white entry.
    std::vector<uint8_t> ramp(1024, 255);
    for (size_t k = 0; k < 4; ++k)
        ramp[k] = full[k];
    return ramp;
}

// A ramp whose every entry is c.
std::vector<uint8_t> FlatRamp(Pixel c)
{
    // With the same colour in every entry, the expected value depends on the mix alone and not on
    // which entry is looked up.
    std::vector<uint8_t> ramp(1024);
    for (size_t i = 0; i < 1024; ++i)
        ramp[i] = c[i % 4];
    return ramp;
}

// One channel as a test writes it down. The ramp and the texture are borrowed pointers and must
// live until the filter has run.
struct Channel
{
    int32_t method;
    int32_t plane; // -2 no plane; otherwise the sample's index
    const std::vector<uint8_t>* ramp;
    const TImageRect* texture = nullptr;
};

// Builds a block in which nothing but the listed channels has an effect: full opacity, full
// predominance, no curve and no texture alpha. Tests then change single fields. The channel count
// is not checked against the arrays of the block, so callers pass at most 57.
TColorSamplerParams Params(int16_t colorSpace, int32_t productionMode, const std::vector<Channel>& channels)
{
    // Value initialisation leaves curves, RGB ramps and interaction tables null and convertToLab
    // 0, which the tests rely on where they don't set them.
    TColorSamplerParams p{};
    p.version = 2;
    p.colorSpace = colorSpace;
    p.productionMode = productionMode;
    p.channelCount = static_cast<int32_t>(channels.size());
    p.backPredominance = 255;
    p.forePredominance = 255;
    p.supportDensity = 255;
    // Equals nine times 255, far more ink than the small cases lay down, so the limit stays out of
    // play unless a test lowers it.
    p.maxInk = 2295;
    for (size_t i = 0; i < channels.size(); ++i) {
        p.methods[i] = channels[i].method;
        p.planes[i] = channels[i].plane;
        p.opacities[i] = 255;
        p.ramps[i] = channels[i].ramp != nullptr ? channels[i].ramp->data() : nullptr;
        p.textureImages[i] = channels[i].texture;
        p.textureAlphaPlanes[i] = -1;
    }
    return p;
}

// One pixel through FilterTile: the source samples, a destination of 4 planes starting
// at (9, 8, 7, 6), the result's 4 planes.
Pixel RunPixel(const TColorSamplerParams& params, const std::vector<uint8_t>& samples,
               int16_t* result = nullptr)
{
    // Cases without channels pass no samples, but the source image still needs one plane.
    FilterImage source(1, 1, static_cast<int32_t>(std::max<size_t>(samples.size(), 1)));
    for (size_t i = 0; i < samples.size(); ++i)
        source.At(0, 0, static_cast<int32_t>(i)) = samples[i];
    // The start values 9, 8, 7, 6 make unwritten planes visible: a fourth byte of 6 means that
    // three planes were written, and all four together mean that the call was refused.
    FilterImage destination(1, 1, 4);
    for (int32_t k = 0; k < 4; ++k)
        destination.At(0, 0, k) = static_cast<uint8_t>(9 - k);
    CColorSamplerIF filter;
    filter.SetParameters(&params);
    const VRect area = source.Area();
    const int16_t code = filter.FilterTile(&source.m_rect, &destination.m_rect, &area, &area);
    if (result != nullptr)
        *result = code;
    return {destination.At(0, 0, 0), destination.At(0, 0, 1), destination.At(0, 0, 2),
            destination.At(0, 0, 3)};
}

// A converter whose pixel conversion inverts planes 0..2 of every pixel of the record and
// keeps the arguments of its last call; installed for its lifetime.
class InvertingConverter : public CStConvertColor
{
public:
    // The former converter is saved by the member initialiser, before the body replaces it.
    // Objects of this class must be destroyed in reverse order of creation, or the wrong converter
    // stays current.
    InvertingConverter() : m_previous(GetCurrent()) { SetCurrent(this); }
    ~InvertingConverter() override { SetCurrent(m_previous); }
    bool ConvertPixels(TImageRect* pixels, const ColorConversionArgs& args) override
    {
        // The address is built from the record's own row, column and plane steps, so the loop
        // works for any memory layout. Inverting twice restores a byte, which lets a test notice a
        // pixel converted twice.
        for (int32_t y = 0; y < pixels->Bounds.bottom - pixels->Bounds.top; ++y)
            for (int32_t x = 0; x < pixels->Bounds.right - pixels->Bounds.left; ++x)
                for (int32_t k = 0; k < 3; ++k) {
                    uint8_t& byte =
                        pixels->Data[y * pixels->RowStep + x * pixels->ColumnStep + k * pixels->PlaneStep];
                    byte = static_cast<uint8_t>(255 - byte);
                }
        // Bands may call this from several threads at once. The lock covers the stored arguments,
        // which all calls share; the pixel loop works on the record passed to the call and runs
        // outside it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_source = args.m_sourceType;
        m_destination = args.m_destinationType;
        m_intent = args.m_intent;
        // A std::string must not be built from a null pointer, hence the empty text. The copy also
        // stays valid if the caller's buffer does not.
        m_profile = args.m_sourceProfile != nullptr ? args.m_sourceProfile : "";
        // Kept as a bare pointer because the test compares it with null and never reads the text.
        m_destinationProfile = args.m_destinationProfile;
        return true;
    }

    CStConvertColor* m_previous;
    std::mutex m_mutex;
    // Values that no expected argument has, so a converter that was never called fails the checks.
    int16_t m_source = -1, m_destination = -1, m_intent = -1;
    std::string m_profile;
    // Starts non-null, since null is the value expected after a call.
    const char* m_destinationProfile = "unset";
};

} // namespace

TEST(CColorSamplerIF, GoldenPixels)
{
    const std::vector<uint8_t> ink = InkRamp({200, 100, 50, 20});
    const std::vector<uint8_t> dark = InkRamp({10, 20, 30, 40});
    const std::vector<uint8_t> black = InkRamp({0, 0, 0, 0});
    // Add gives p + q - 255, floored at 0. With the next ramp, 100 + 155 gives 0, 200 + 56 gives
    // 1, and 100 + 100 falls below zero and gives 0.
    const std::vector<uint8_t> a = FlatRamp({100, 200, 100, 0});
    const std::vector<uint8_t> b = FlatRamp({155, 56, 100, 0});
    // Multiplied with the next ramp, the goldens fit (p * q + 255) >> 8: 100 * 200 gives 79 and 50
    // * 150 gives 30.
    const std::vector<uint8_t> left = InkRamp({100, 200, 50, 0});
    const std::vector<uint8_t> right = InkRamp({200, 100, 150, 0});
    FilterImage texture(1, 1, 3);
    texture.SetRgb(0, 0, 128, 64, 32);

    // The first channel at sample 0 uses up the whole limit of 255. Black would turn the pixel to
    // 0, 0, 0 if it were mixed as well.
    TColorSamplerParams limited = Params(0, 0, {{3, 0, &ink}, {3, 1, &black}});
    limited.maxInk = 255;
    // The texture comes first and the limit leaves room for one full ink, so the dark ink is mixed
    // only because the texture counts none. The product 128 * 10 gives 5 and 32 * 30 gives 4.
    TColorSamplerParams textured = Params(0, 0, {{6, -2, nullptr, &texture.m_rect}, {3, 0, &dark}});
    textured.maxInk = 255;
    // An offset of 5 in mode 2 points outside the 1 x 1 texture. The channel then adds no colour
    // but uses up the ink, so the dark channel behind it is left out and the pixel stays white.
    TColorSamplerParams missed = textured;
    missed.textureModes[0] = 2;
    missed.textureOffsetsX[0] = 5;
    missed.textureOffsetsY[0] = 5;
    // Constant curves: whatever the sample is, the first one leads to entry 255 and the second to
    // entry 128.
    std::vector<uint8_t> none(256, 255), half(256, 128);
    TColorSamplerParams curved = Params(0, 0, {{3, 0, &ink}});
    curved.curves[0] = none.data();
    // The copy keeps the channel's own curve, which alone would give white. The result 1, 2, 3 can
    // therefore come only from the global curve.
    TColorSamplerParams globalCurve = curved;
    globalCurve.globalCurve = half.data();
    // White everywhere except at entry 128, the entry that the half curve leads to, so a lookup
    // one entry off shows as white.
    const std::vector<uint8_t> ramp128 = [] {
        std::vector<uint8_t> r(1024, 255);
        r[4 * 128] = 1, r[4 * 128 + 1] = 2, r[4 * 128 + 2] = 3;
        return r;
    }();
    globalCurve.ramps[0] = ramp128.data();
    // Production with full dark predominance takes the smaller value per plane: 100 of 100 and
    // 200, 100 of 200 and 100, 50 of 50 and 150. At 0 the plain product 79, 79, 30 is left.
    TColorSamplerParams darkest = Params(0, 1, {{3, 0, &left}, {3, 1, &right}});
    darkest.darkPredominance = 255;
    TColorSamplerParams lightest = darkest;
    lightest.darkPredominance = 0;
    TColorSamplerParams weighted = Params(0, 0, {{3, 0, &left}, {3, 1, &right}});
    // Back predominance 128 lands about halfway between the product and the second ink's own
    // colour: 79 and 200 give 139, 79 and 100 give 89, 30 and 150 give 90.
    weighted.backPredominance = 128;
    // In Lab the first plane adds like an RGB plane, and 100 + 150 falls below 255 and gives 0.
    // The other two planes are neutral at 128 and must stay there.
    const std::vector<uint8_t> greyA = InkRamp({100, 128, 128, 0});
    const std::vector<uint8_t> greyB = InkRamp({150, 128, 128, 0});
    // The second plane is already at its maximum of 255, so the next ink's 200 cannot push it
    // further. Lightness is 200 + 200 - 255 = 145.
    const std::vector<uint8_t> saturated = InkRamp({200, 255, 128, 0});
    const std::vector<uint8_t> reddish = InkRamp({200, 200, 128, 0});
    // The second ink's distance from 128 is scaled by the room the first one leaves. Plane 1 is
    // 100 + 32 * 100 / 128 = 125 and plane 2 is 160 - 32 * 96 / 128 = 136. The rule is not
    // symmetric, so the channel order matters.
    const std::vector<uint8_t> labA = InkRamp({100, 100, 160, 0});
    const std::vector<uint8_t> labB = InkRamp({200, 160, 96, 0});
    // The ordinary ramp is null, so the ink colour in the result can come only from the RGB ramp.
    TColorSamplerParams labProduction = Params(3, 1, {{3, 0, nullptr}});
    labProduction.rgbRamps[0] = ink.data();
    TColorSamplerParams legacy = Params(0, 0, {{3, 0, &left}, {3, 1, &right}});
    legacy.version = 1;
    std::vector<double> interaction(255, 0.0);
    // One entry of one table is set. The factor 0.5 moves the product halfway to white: (79 + 255)
    // / 2 = 167 and (30 + 255) / 2 = 142.
    interaction[136] = 0.5;
    TColorSamplerParams interacting = legacy;
    interacting.interactionTables[153] = interaction.data();
    // Version 7 takes the same path as version 1. Colour space 1 is refused under version 2, so
    // the result 0 shows that this path does not look at it. Half opacity turns full ink into 255
    // - 128 = 127, a white entry, and entry 0 is not reached.
    TColorSamplerParams legacyHalf = Params(0, 0, {{3, 0, &ink}});
    legacyHalf.version = 7;
    legacyHalf.colorSpace = 1;
    legacyHalf.opacities[0] = 128;

    // The blocks are copied into the table, but their pointers still lead to the vectors and
    // images above, so every variant must be complete by here. The backgrounds of corrosion and
    // pigment appear in pairs, once bare and once with full ink in another channel, because the
    // ink decides how much of them remains. Expected fourth bytes are 6 except in CMYK, which
    // writes four planes.
    struct Case
    {
        const char* name;
        TColorSamplerParams params;
        std::vector<uint8_t> samples;
        Pixel expected;
    } cases[] = {
        {"no channel, RGB methods", Params(0, 0, {}), {}, {255, 255, 255, 6}},
        {"no channel, RGB production", Params(0, 1, {}), {}, {255, 255, 255, 6}},
        {"no channel, CMYK methods", Params(2, 0, {}), {}, {255, 255, 255, 255}},
        {"no channel, CMYK production", Params(2, 1, {}), {}, {255, 255, 255, 255}},
        {"multiply at 0 takes entry 0", Params(0, 0, {{3, 0, &ink}}), {0}, {200, 100, 50, 6}},
        {"multiply at 255 stays white", Params(0, 0, {{3, 0, &ink}}), {255}, {255, 255, 255, 6}},
        {"CMYK multiply at 0 takes entry 0", Params(2, 0, {{3, 0, &ink}}), {0}, {200, 100, 50, 20}},
        {"add sums of 255 and less give 0", Params(0, 0, {{2, 0, &a}, {2, 1, &b}}), {0, 0}, {0, 1, 0, 6}},
        {"the ink limit leaves the second channel unmixed", limited, {0, 0}, {200, 100, 50, 6}},
        {"the second channel mixes without the limit",
         Params(0, 0, {{3, 0, &ink}, {3, 1, &black}}),
         {0, 0},
         {0, 0, 0, 6}},
        {"corrosion background without ink gives entry 0",
         Params(0, 0, {{5, -2, &ink}}),
         {},
         {200, 100, 50, 6}},
        {"corrosion after an inked channel has no effect",
         Params(0, 0, {{3, 0, &dark}, {5, -2, &ink}}),
         {0},
         {10, 20, 30, 6}},
        {"pigment background without ink gives entry 0",
         Params(0, 0, {{4, -2, &ink}}),
         {},
         {200, 100, 50, 6}},
        {"pigment background under full coverage is white",
         Params(0, 0, {{4, -2, &ink}, {3, 0, &dark}}),
         {0},
         {10, 20, 30, 6}},
        {"pigment with full ink takes entry 0",
         Params(0, 0, {{3, 0, &dark}, {4, 1, &ink}}),
         {0, 0},
         {200, 100, 50, 6}},
        {"dark predominance 255 gives the darkest colour", darkest, {0, 0}, {100, 100, 50, 6}},
        {"dark predominance 0 equals the methods", lightest, {0, 0}, {79, 79, 30, 6}},
        {"methods multiply", Params(0, 0, {{3, 0, &left}, {3, 1, &right}}), {0, 0}, {79, 79, 30, 6}},
        {"weighted multiply", weighted, {0, 0}, {139, 89, 90, 6}},
        {"a texture channel counts no ink", textured, {0}, {5, 5, 4, 6}},
        {"a null ramp mixes nothing", Params(0, 0, {{3, 0, nullptr}}), {0}, {255, 255, 255, 6}},
        {"a texture outside its image mixes nothing and counts its ink", missed, {0}, {255, 255, 255, 6}},
        {"a channel curve to 255 lays no ink", curved, {0}, {255, 255, 255, 6}},
        {"the global curve replaces the channel's", globalCurve, {0}, {1, 2, 3, 6}},
        {"no channel, Lab methods", Params(3, 0, {}), {}, {255, 128, 128, 6}},
        {"no channel, Lab production without conversion is RGB white",
         Params(3, 1, {}),
         {},
         {255, 255, 255, 6}},
        {"Lab add of neutral inks keeps the chroma",
         Params(3, 0, {{2, 0, &greyA}, {2, 1, &greyB}}),
         {0, 0},
         {0, 128, 128, 6}},
        {"Lab add over a saturated a keeps it",
         Params(3, 0, {{2, 0, &saturated}, {2, 1, &reddish}}),
         {0, 0},
         {145, 255, 128, 6}},
        {"Lab multiply moves the chroma by its room",
         Params(3, 0, {{3, 0, &labA}, {3, 1, &labB}}),
         {0, 0},
         {79, 125, 136, 6}},
        {"Lab corrosion background without ink gives entry 0",
         Params(3, 0, {{5, -2, &labA}}),
         {},
         {100, 100, 160, 6}},
        {"Lab production reads the RGB ramps", labProduction, {0}, {200, 100, 50, 6}},
        {"legacy without a table multiplies", legacy, {0, 0}, {79, 79, 30, 6}},
        {"legacy with an interaction table", interacting, {0, 0}, {167, 167, 142, 6}},
        {"legacy ignores the colour space; opacity 128 reaches entry 127",
         legacyHalf,
         {0},
         {255, 255, 255, 6}},
        {"unknown methods mix nothing", Params(0, 0, {{7, 0, &ink}}), {0}, {255, 255, 255, 6}},
    };
    for (const Case& c : cases) {
        // Starts at 1, so a call that sets no result is not taken for success.
        int16_t code = 1;
        EXPECT_EQ(RunPixel(c.params, c.samples, &code), c.expected) << c.name;
        EXPECT_EQ(code, 0) << c.name;
    }
}

TEST(CColorSamplerIF, RefusalsWriteNothing)
{
    const std::vector<uint8_t> ink = InkRamp({200, 100, 50, 20});
    TColorSamplerParams hsb = Params(1, 0, {{3, 0, &ink}});
    // The source built by RunPixel has one plane, which makes plane 1 the first one past its end.
    TColorSamplerParams beyond = Params(0, 0, {{3, 1, &ink}});
    struct Case
    {
        const char* name;
        TColorSamplerParams params;
    } cases[] = {
        {"production pigment", Params(0, 2, {{3, 0, &ink}})},
        {"production mode -1", Params(0, -1, {{3, 0, &ink}})},
        {"HSB", hsb},
        {"a plane beyond the source", beyond},
    };
    for (const Case& c : cases) {
        // Starts at the success value, so -1 must have come from the call.
        int16_t code = 0;
        EXPECT_EQ(RunPixel(c.params, {0}, &code), (Pixel{9, 8, 7, 6})) << c.name;
        EXPECT_EQ(code, -1) << c.name;
    }
    // The same block with plane 0, the highest valid plane here, guards against a bounds check
    // that is one too strict.
    TColorSamplerParams last = beyond;
    last.planes[0] = 0;
    int16_t code = 1;
    EXPECT_EQ(RunPixel(last, {0}, &code), (Pixel{200, 100, 50, 6})) << "the last plane is read";
    EXPECT_EQ(code, 0);

    // Each of the calls below breaks one condition: a destination with too few planes for CMYK, a
    // source area smaller than the destination area, and a null source.
    FilterImage source(2, 2, 1), small(2, 2, 3), wide(4, 4, 4);
    CColorSamplerIF filter;
    TColorSamplerParams cmyk = Params(2, 0, {{3, 0, &ink}});
    filter.SetParameters(&cmyk);
    const VRect area = source.Area();
    const VRect wideArea = wide.Area();
    EXPECT_EQ(filter.FilterTile(&source.m_rect, &small.m_rect, &area, &area), -1) << "three planes for CMYK";
    EXPECT_EQ(filter.FilterTile(&source.m_rect, &wide.m_rect, &area, &wideArea), -1) << "small source area";
    EXPECT_EQ(filter.FilterTile(nullptr, &wide.m_rect, &area, &area), -1);
}

TEST(CColorSamplerIF, ChannelCountsAbove57AreClamped)
{
    const std::vector<uint8_t> ink = InkRamp({200, 100, 50, 20});
    // 57 channels fill the block's arrays completely, and each reads its own plane.
    std::vector<Channel> channels(57, Channel{3, 0, &ink});
    for (size_t i = 0; i < channels.size(); ++i)
        channels[i].plane = static_cast<int32_t>(i);
    TColorSamplerParams p = Params(0, 0, channels);
    // Far beyond the arrays: without the clamp the filter would read past the end of the block.
    p.channelCount = 1000;
    std::vector<uint8_t> samples(57, 255);
    // Only the last channel lays ink. A clamp to fewer than 57 would leave the pixel white, so the
    // expected colour pins the bound from below.
    samples[56] = 0;
    int16_t code = 1;
    EXPECT_EQ(RunPixel(p, samples, &code), (Pixel{200, 100, 50, 6}));
    EXPECT_EQ(code, 0);
}

TEST(CColorSamplerIF, GetParametersIsTheBlockAndSourceRequestTakesEveryChannel)
{
    CColorSamplerIF filter;
    // Writing through this pointer must change the filter directly. The same call is first refused
    // for production mode 2 and then accepted for mode 0, with no SetParameters in between.
    auto* block = static_cast<TColorSamplerParams*>(filter.GetParameters());
    ASSERT_NE(block, nullptr);
    *block = Params(0, 2, {});
    FilterImage source(1, 1, 1), destination(1, 1, 3);
    const VRect area = source.Area();
    EXPECT_EQ(filter.FilterTile(&source.m_rect, &destination.m_rect, &area, &area), -1);
    block->productionMode = 0;
    EXPECT_EQ(filter.FilterTile(&source.m_rect, &destination.m_rect, &area, &area), 0);

    // The request passes bounds and mode through unchanged, but not the channel selection: an
    // empty one comes back with both masks full.
    VRect bounds{1, 2, 3, 4}, sourceBounds{};
    ChannelSelection channels{}, sourceChannels{};
    int32_t sourceMode = 0;
    EXPECT_EQ(filter.GetSourceRequest(sourceBounds, sourceChannels, sourceMode, bounds, channels, 5), 0);
    EXPECT_EQ(sourceBounds.top, 1);
    EXPECT_EQ(sourceBounds.right, 4);
    EXPECT_EQ(sourceMode, 5);
    // The constant has its lowest 57 bits set, one for each channel the block can hold.
    EXPECT_EQ(sourceChannels.mask[kChannelListComposite], 0x01FFFFFFFFFFFFFFull);
    EXPECT_EQ(sourceChannels.mask[kChannelListAlpha], 0x01FFFFFFFFFFFFFFull);
}

TEST(CColorSamplerIF, LabProductionConvertsEachPixelOnceInBands)
{
    std::vector<uint8_t> ramps[2];
    for (size_t r = 0; r < 2; ++r) {
        ramps[r].resize(1024);
        // The product is cut to a byte, which gives ramps that rise and wrap often, so
        // neighbouring entries differ and a wrong lookup changes the output.
        for (size_t i = 0; i < 1024; ++i)
            ramps[r][i] = static_cast<uint8_t>((i * (r + 5) * 29) >> 2);
    }
    // Neither 31 nor 47 can be divided by 4, so the four bands cannot all have the same height.
    FilterImage source(31, 47, 2), one(31, 47, 3), banded(31, 47, 3), plain(31, 47, 3);
    source.Noise(7);
    TColorSamplerParams p = Params(3, 1, {{3, 0, nullptr}, {2, 1, nullptr}});
    p.rgbRamps[0] = ramps[0].data();
    p.rgbRamps[1] = ramps[1].data();
    p.darkPredominance = 60;
    // 12 characters and the terminating zero.
    std::memcpy(p.rgbRampProfile, "ProPhoto RGB", 13);
    CColorSamplerIF filter;
    filter.SetParameters(&p);
    const VRect area = source.Area();
    // Run while convertToLab is still 0, to get the mixed colours that the converted ones are
    // compared with.
    EXPECT_EQ(filter.FilterTile(&source.m_rect, &plain.m_rect, &area, &area), 0);

    InvertingConverter converter;
    // Switched on in the filter's own block, so everything else stays as it was for the plain run.
    static_cast<TColorSamplerParams*>(filter.GetParameters())->convertToLab = 1;
    // A single worker gives the reference, and four workers must reproduce it byte for byte.
    SetStripWorkerCountForTesting(1);
    EXPECT_EQ(RunFilterInStrips(filter, &source.m_rect, &one.m_rect, &area, &area), 0);
    SetStripWorkerCountForTesting(4);
    EXPECT_EQ(RunFilterInStrips(filter, &source.m_rect, &banded.m_rect, &area, &area), 0);
    // The worker count outlives this filter, so it is put back to 0 for the tests that follow.
    SetStripWorkerCountForTesting(0);
    EXPECT_EQ(one.m_bytes, banded.m_bytes);
    // Both a skipped conversion and a double one would give the plain bytes back, so this equality
    // proves that no pixel was missed at band borders or converted twice.
    for (size_t i = 0; i < plain.m_bytes.size(); ++i)
        ASSERT_EQ(one.m_bytes[i], 255 - plain.m_bytes[i]) << i;
    // The types use the numbers of the block's colour spaces, 0 for RGB and 3 for Lab. The profile
    // name must have travelled from the block to the converter.
    EXPECT_EQ(converter.m_source, 0);
    EXPECT_EQ(converter.m_destination, 3);
    EXPECT_EQ(converter.m_intent, 3);
    EXPECT_EQ(converter.m_profile, "ProPhoto RGB");
    EXPECT_EQ(converter.m_destinationProfile, nullptr);
}

// A Lab step that throws keeps the mixed colours and logs why.
TEST(CColorSamplerIF, FailedLabStepKeepsTheColoursAndLogsTheReason)
{
    std::vector<uint8_t> ramps[2];
    for (size_t r = 0; r < 2; ++r)
        for (size_t i = 0; i < 1024; ++i)
            ramps[r].push_back(static_cast<uint8_t>((i * (r + 3) * 31) >> 2));
    FilterImage source(9, 7, 2), plain(9, 7, 3), lab(9, 7, 3);
    source.Noise(5);
    TColorSamplerParams p = Params(3, 1, {{3, 0, nullptr}, {2, 1, nullptr}});
    p.rgbRamps[0] = ramps[0].data();
    p.rgbRamps[1] = ramps[1].data();
    CColorSamplerIF filter;
    filter.SetParameters(&p);
    const VRect area = source.Area();
    // The reference without conversion. Were this call to fail, the comparison at the end would
    // mean nothing, hence the ASSERT.
    ASSERT_EQ(filter.FilterTile(&source.m_rect, &plain.m_rect, &area, &area), 0);
    // Read before the throwing converter exists, so that it can be put back afterwards.
    CStConvertColor* const previous = CStConvertColor::GetCurrent();
    // Declared outside the block because the listener's lambda writes to it by reference and it is
    // read after the listener has gone.
    std::vector<std::string> heard;
    {
        struct Throwing : CStConvertColor
        {
            bool ConvertPixels(TImageRect*, const ColorConversionArgs&) override
            {
                throw std::runtime_error("lab conversion broke");
            }
        } throwing;
        const tvrk::BoundaryListener listener([&](const std::string& text) { heard.push_back(text); });
        static_cast<TColorSamplerParams*>(filter.GetParameters())->convertToLab = 1;
        // The exception must not leave FilterTile, and the call still counts as a success.
        EXPECT_EQ(filter.FilterTile(&source.m_rect, &lab.m_rect, &area, &area), 0);
    }
    // The throwing converter ended with the block above and must not stay current for later tests.
    CStConvertColor::SetCurrent(previous);
    EXPECT_EQ(lab.m_bytes, plain.m_bytes);
    // Exactly one message for the call: the name of the step followed by the text of the
    // exception.
    EXPECT_EQ(heard, std::vector<std::string>{"CColorSamplerIF Lab conversion: lab conversion broke"});
}

TEST(CColorSamplerIF, FourBandsEqualOneCall)
{
    std::vector<uint8_t> ramps[3];
    for (size_t r = 0; r < 3; ++r) {
        ramps[r].resize(1024);
        for (size_t i = 0; i < 1024; ++i)
            ramps[r][i] = static_cast<uint8_t>((i * (r + 3) * 37) >> 3);
    }
    FilterImage texture(5, 3, 3);
    // Texture positions have to follow from the pixel's place in the whole area. A band that
    // counted rows from its own start would pick other texels than the single call.
    texture.Noise(11);
    FilterImage source(37, 53, 3), one(37, 53, 4), banded(37, 53, 4);
    source.Noise(3);
    TColorSamplerParams p =
        Params(0, 1, {{3, 0, &ramps[0]}, {6, 1, nullptr, &texture.m_rect}, {2, 2, &ramps[2]}});
    // Values between 0 and 255 make both blends take part, so the comparison covers more than the
    // plain mix.
    p.darkPredominance = 100;
    p.backPredominance = 200;
    CColorSamplerIF filter;
    filter.SetParameters(&p);
    const VRect area = source.Area();
    SetStripWorkerCountForTesting(1);
    EXPECT_EQ(RunFilterInStrips(filter, &source.m_rect, &one.m_rect, &area, &area), 0);
    SetStripWorkerCountForTesting(4);
    EXPECT_EQ(RunFilterInStrips(filter, &source.m_rect, &banded.m_rect, &area, &area), 0);
    SetStripWorkerCountForTesting(0);
    EXPECT_EQ(one.m_bytes, banded.m_bytes);
}

// Every kernel with every method, plain and weighted, over a 16 x 16 gradient of three ink
// planes: a checksum of the whole result pins each kernel's bytes, so a change to the mix
// that moves any pixel of any space or method shows here.
TEST(CColorSamplerIF, EverySpaceAndMethodKeepsItsBytes)
{
    // Each ramp and each of its components has its own slope and offset, so a swapped channel or
    // plane moves the checksum. The values wrap: entry 255 of ramp 0 starts with 765 & 0xFF = 253,
    // so even samples without ink do not read pure white.
    std::vector<uint8_t> ramps[3];
    for (size_t r = 0; r < 3; ++r) {
        ramps[r].resize(1024);
        for (size_t v = 0; v < 256; ++v)
            for (size_t k = 0; k < 4; ++k)
                ramps[r][4 * v + k] = static_cast<uint8_t>((v * (3 + k + r) + 40 * k + 70 * r) & 0xFF);
    }
    // Keeps three quarters of the ink: 0 becomes 255 - 191 = 64, and 255 stays 255.
    std::vector<uint8_t> curve(256);
    for (size_t j = 0; j < 256; ++j)
        curve[j] = static_cast<uint8_t>(255 - (255 - j) * 3 / 4);
    // Runs from 0 to 1 in sixteenths and starts again every 17 entries, so both extremes and the
    // steps between them occur.
    std::vector<double> interaction(255);
    for (size_t j = 0; j < interaction.size(); ++j)
        interaction[j] = static_cast<double>(j % 17) / 16.0;
    // Smaller than the 16 x 16 area, so the last two rows and columns lie outside the image. The
    // fourth plane serves as texture alpha below.
    FilterImage texture(14, 14, 4);
    texture.Noise(11);

    // The first two planes cover 0 to 255 in steps of 17, since 15 * 17 = 255. The third follows
    // the diagonal and wraps in its last two steps, where 264 becomes 8 and 273 becomes 17.
    FilterImage source(16, 16, 3);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            source.At(y, x, 0) = static_cast<uint8_t>(x * 17);
            source.At(y, x, 1) = static_cast<uint8_t>(y * 17);
            source.At(y, x, 2) = static_cast<uint8_t>((x + y) * 9 + 3);
        }

    // The version selects the legacy path, and space and production select the kernel under
    // version 2. The order is that of the rows of the checksum table, so both must change
    // together.
    struct Kernel
    {
        const char* name;
        int32_t version;
        int16_t space;
        int32_t production;
    } kernels[] = {{"methods RGB", 2, 0, 0},     {"production RGB", 2, 0, 1}, {"methods CMYK", 2, 2, 0},
                   {"production CMYK", 2, 2, 1}, {"methods Lab", 2, 3, 0},    {"production Lab", 2, 3, 1},
                   {"legacy", 1, 0, 0}};
    // Indexed by the method number. The loop starts at 2, so the two empty names are placeholders.
    const char* methodNames[] = {"", "", "add", "multiply", "pigment", "corrosion", "texture"};
    // Checksums by kernel (row), method 2..6 and plain / weighted (columns).
    const uint32_t expected[7][10] = {
        {513823569u, 4255874748u, 1550500039u, 807265739u, 535852746u, 3531914049u, 110920993u, 3350526819u,
         2422590456u, 919395855u},
        {3517476332u, 3779639971u, 3356469752u, 4113402830u, 1452356948u, 282276767u, 556060517u, 2476112684u,
         4093165622u, 1052557421u},
        {582766875u, 667708845u, 336367559u, 270455945u, 3968342089u, 3721559134u, 104524577u, 3622292604u,
         2930510094u, 703311474u},
        {2968158112u, 1685420536u, 2885922250u, 726094924u, 2252150377u, 3320234934u, 2445283720u,
         2849185099u, 871595955u, 3082139565u},
        {3804004365u, 1689641270u, 1231361072u, 1988794316u, 3438383917u, 2227332193u, 1049682996u,
         2163907383u, 2311788149u, 3638770730u},
        {3517476332u, 3779639971u, 3356469752u, 4113402830u, 1452356948u, 282276767u, 556060517u, 2476112684u,
         4093165622u, 1052557421u},
        {1383369504u, 502286161u, 330598724u, 853484648u, 3156292406u, 3215193367u, 1431397416u, 2618058741u,
         3529683461u, 3529683461u},
    };
    for (size_t kernel = 0; kernel < std::size(kernels); ++kernel) {
        const Kernel& k = kernels[kernel];
        // The last two channels of the block carry method 1 and plane -1, which no golden pixel
        // above uses, so their handling is pinned here too.
        for (int32_t method = 2; method <= 6; ++method)
            for (int32_t weighted = 0; weighted < 2; ++weighted) {
                // The method under test on a plane, without a plane (background or full ink)
                // and on a curved plane, between Multiply channels.
                TColorSamplerParams p = Params(k.space, k.production,
                                               {{method, 0, &ramps[0], &texture.m_rect},
                                                {3, 1, &ramps[1]},
                                                {method, -2, &ramps[2], &texture.m_rect},
                                                {method, 2, &ramps[1], &texture.m_rect},
                                                {1, 0, &ramps[0]},
                                                {3, -1, &ramps[0]}});
                // Params has set version 2, which would keep the legacy row from being tested.
                p.version = k.version;
                p.opacities[1] = 200;
                p.opacities[2] = 120;
                p.opacities[3] = 170;
                p.curves[3] = curve.data();
                // The opacities alone add up to 255 + 200 + 120 + 170 = 745, so dark pixels can
                // run into the limit while light ones stay below it.
                p.maxInk = 600;
                p.supportDensity = 230;
                p.darkPredominance = 100;
                p.textureAlphaPlanes[0] = 3;
                // Channel 3 gets an offset and mode 1, while channels 0 and 2 read the same
                // texture with neither, so one run covers both settings.
                p.textureOffsetsX[3] = 1;
                p.textureOffsetsY[3] = 2;
                p.textureModes[3] = 1;
                // Production Lab reads these ramps and converts nothing here, so its row of
                // checksums is identical to that of production RGB.
                for (int32_t i = 0; i < p.channelCount; ++i)
                    p.rgbRamps[i] = p.ramps[i];
                // The index runs from 40 for the first kernel to 160 for the legacy one, and
                // changing it moves the legacy checksums.
                p.interactionTables[kernel * 20 + 40] = interaction.data();
                p.interactionTables[120] = interaction.data();
                // Weights may leave a result as it is: the legacy texture sums are 3529683461 in
                // both columns.
                if (weighted != 0) {
                    p.backPredominance = 150;
                    p.forePredominance = 90;
                }
                // A new image for every run. Planes a kernel does not write keep their initial
                // bytes and still enter the sum.
                FilterImage destination(16, 16, 4);
                CColorSamplerIF filter;
                filter.SetParameters(&p);
                const VRect area = source.Area();
                ASSERT_EQ(filter.FilterTile(&source.m_rect, &destination.m_rect, &area, &area), 0);
                // This is 32-bit FNV-1a: xor with the byte, then multiply, wrapping modulo 2^32.
                // It depends on the order of the bytes, so two swapped pixels are noticed as well.
                uint32_t sum = 2166136261u;
                for (uint8_t byte : destination.m_bytes)
                    sum = (sum ^ byte) * 16777619u;
                // Two columns per method: weighted corrosion, method 5, is column (5 - 2) * 2 + 1
                // = 7. After an intended change to a mix, the affected sums have to be taken anew.
                EXPECT_EQ(sum, expected[kernel][(method - 2) * 2 + weighted])
                    << k.name << ", " << methodNames[method] << (weighted != 0 ? ", weighted" : "");
            }
    }
}
