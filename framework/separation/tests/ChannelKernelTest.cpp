/*
 * Checks the kernel that applies one source channel to an ink channel, then the filter that
 * prepares its parameters. Channel bytes are the complement of ink: 255 is no ink, 0 is full ink.
 * The kernel tests build a parameter block, pass it to SetParameters and run a small image against
 * a starting byte d. The filter tests set properties on the filter and its item, call
 * PrepareFilter and read the finished block back from the kernel, so PrepareFilter has to come
 * before the block is read.
 */
#include "framework/separation/CSepFilterChannel.h"
#include "framework/separation/CSeparationChannelIF.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/tests/SeparationTestImages.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace {

// Identity levels (Lv[j] = j), contrast 0, intensity 100 %, document channel 3
// (plane 10).
SepChannelParams Block(int32_t kind, int32_t mode)
{
    SepChannelParams p{};
    p.sourceKind = kind;
    p.amount = 255;
    p.mode = mode;
    p.channel = 3;
    std::iota(p.levels, p.levels + 256, 0);
    p.contrast = 0;
    p.plainInk = false;
    p.documentChannel = true;
    return p;
}

// Runs one sample, placed in plane 10 where Block's channel 3 is read, against the starting byte
// d. The default mask of -1 stands for full weight in the expected values below, while 0 is a real
// mask byte that takes away the filter's part.
uint8_t Channel(const SepChannelParams& p, uint8_t sample, uint8_t d, int32_t mask = -1)
{
    CSeparationChannelIF kernel;
    kernel.SetParameters(&p);
    TestImage source = OnePixel({{10, sample}});
    return RunOnePixel(kernel, source, d, mask);
}

struct ChannelCase
{
    const char* what;
    int32_t kind;
    int32_t mode;
    int32_t amount;
    uint8_t sample;
    uint8_t d;
    int32_t mask;
    uint8_t expected;
};

TEST(ChannelKernel, PixelTable)
{
    // With identity levels and contrast 0 a sample s of kind 0 carries the ink
    // 255 - s; ink(100) = scale255(155, 255) = 155.
    const ChannelCase cases[] = {
        {"plain: sample 255 is full ink", 1, 0, 255, 255, 255, -1, 0},
        {"plain: sample 0 leaves no ink", 1, 0, 255, 0, 255, -1, 255},
        {"plain: half intensity", 1, 0, 128, 255, 255, -1, 127},
        {"full add onto no ink", 0, 0, 255, 100, 255, -1, 100},
        {"full add onto ink", 0, 0, 255, 100, 200, -1, 45},
        {"full add, mask 0", 0, 0, 255, 0, 255, 0, 255},
        {"plain add, mask 0", 1, 0, 255, 255, 255, 0, 255},
        {"mask mode keeps ink where the filter has it", 0, 1, 255, 100, 0, -1, 100},
        {"mask mode, mask 0 takes all ink", 0, 1, 255, 0, 0, 0, 255},
        {"select mode inverts the sample", 0, 2, 255, 100, 0, -1, 155},
        {"mode 5 is select", 0, 5, 255, 100, 0, -1, 155},
        {"mode 4: sample 0 stays", 0, 4, 255, 0, 0, -1, 0},
        {"mode 4: sample 1 counts as 255", 0, 4, 255, 1, 0, -1, 255},
        {"mode 4: sample 255", 0, 4, 255, 255, 0, -1, 255},
        {"plain mask mode", 1, 1, 255, 100, 0, -1, 155},
        {"plain select mode", 1, 2, 255, 100, 0, -1, 100},
        {"mode 3 full leaves the channel", 0, 3, 255, 100, 77, -1, 77},
        {"mode 3 plain leaves the channel", 1, 3, 255, 100, 77, -1, 77},
        {"mode 4 plain leaves the channel", 1, 4, 255, 100, 77, -1, 77},
        {"mode 5 plain leaves the channel", 1, 5, 255, 100, 77, -1, 77},
        {"source kind 2 leaves the channel", 2, 0, 255, 100, 77, -1, 77},
        {"negative amount lightens in mode 0", 0, 0, -255, 100, 100, -1, 255},
        {"negative amount, plain", 1, 0, -255, 100, 0, -1, 100},
    };
    // Sample 100 of kind 0 brings ink 155. Added to d = 200, which holds ink 55, it makes 210 and
    // leaves 45. Mode 1 scales the channel's ink by the filter's, so d = 0 keeps 255 * 155 / 255 =
    // 155 and ends at 100; mode 2 scales by the remaining 100 and ends at 155. Kind 1 takes the
    // sample itself as ink, so these two results trade places.
    for (const ChannelCase& c : cases) {
        SepChannelParams p = Block(c.kind, c.mode);
        p.amount = c.amount;
        EXPECT_EQ(Channel(p, c.sample, c.d, c.mask), c.expected) << c.what;
    }
}

TEST(ChannelKernel, NegativeAmountSwapsMaskAndSelect)
{
    // In modes 1 and 2 the sign of the amount chooses between the filter's ink and its complement,
    // so mode 1 at 128 must match mode 2 at -128 to the byte. The starting bytes cover full ink,
    // some ink and none.
    for (int32_t kind : {0, 1})
        for (int32_t sample : {0, 37, 128, 200, 255})
            for (int32_t d : {0, 90, 255}) {
                SepChannelParams plus = Block(kind, 1);
                plus.amount = 128;
                SepChannelParams minus = Block(kind, 2);
                minus.amount = -128;
                const std::string at =
                    std::to_string(kind) + "/" + std::to_string(sample) + "/" + std::to_string(d);
                EXPECT_EQ(Channel(plus, uint8_t(sample), uint8_t(d)),
                          Channel(minus, uint8_t(sample), uint8_t(d)))
                    << at;
                plus.mode = 2;
                minus.mode = 1;
                EXPECT_EQ(Channel(plus, uint8_t(sample), uint8_t(d)),
                          Channel(minus, uint8_t(sample), uint8_t(d)))
                    << at;
            }
}

TEST(ChannelKernel, ContrastAndPlainInk)
{
    // Contrast 255 (range 0): every sample takes level sample 255 (Lv[0]).
    SepChannelParams p = Block(0, 0);
    p.contrast = 255;
    // Identity levels hold 0 in entry 0, so the odd value 55 shows that this entry was really
    // looked up.
    p.levels[0] = 55;
    for (uint8_t s : {0, 128, 255})
        EXPECT_EQ(Channel(p, s, 255), 55) << int(s);
    // Contrast above the range counts as 255; below 0 as 0.
    p.contrast = 1e9;
    EXPECT_EQ(Channel(p, 200, 255), 55);
    SepChannelParams low = Block(0, 0);
    low.contrast = -5;
    EXPECT_EQ(Channel(low, 100, 255), 100);

    // Plain ink: anything below 255 before masking becomes 0.
    SepChannelParams plain = Block(0, 0);
    plain.plainInk = true;
    EXPECT_EQ(Channel(plain, 100, 255), 0);
    // Sample 254 would normally bring just 1 of ink; plain ink makes it full, so the step lies
    // exactly between 254 and 255.
    EXPECT_EQ(Channel(plain, 254, 255), 0);
    EXPECT_EQ(Channel(plain, 255, 255), 255);
    // ... but the mask still scales what is left.
    EXPECT_EQ(Channel(plain, 100, 255, 128), 127);
}

TEST(ChannelKernel, PlaneSelection)
{
    SepChannelParams p = Block(1, 0);
    TestImage source(1, 1, kAnalysisPlanes);
    // The two candidate planes get opposite samples, so the result tells which one was read: in a
    // plain add 255 gives byte 0 and 0 leaves 255.
    source.At(0, 0, 3) = 255;
    source.At(0, 0, 10) = 0;
    CSeparationChannelIF kernel;
    kernel.SetParameters(&p);
    EXPECT_EQ(RunOnePixel(kernel, source, 255), 255) << "channel 3 is plane 10";
    p.documentChannel = false;
    kernel.SetParameters(&p);
    EXPECT_EQ(RunOnePixel(kernel, source, 255), 0) << "plane 3 itself";

    // No channel, or a plane the source does not hold: nothing written.
    for (int32_t channel : {-1, 4, 1000, INT32_MAX}) {
        p.channel = channel;
        p.documentChannel = true;
        kernel.SetParameters(&p);
        // Full ink in plane 10 would turn 77 into 0 if the kernel fell back to it. Channel 4 is
        // plane 11, one past the end, and INT32_MAX plus the offset of 7 would not even fit in an
        // int32_t.
        source.At(0, 0, 10) = 255;
        EXPECT_EQ(RunOnePixel(kernel, source, 77), 77) << channel;
    }
    // The last plane the source holds is read.
    p.channel = 3;
    kernel.SetParameters(&p);
    EXPECT_EQ(RunOnePixel(kernel, source, 255), 0);
}

TEST(ChannelKernel, SourceRequest)
{
    CSeparationChannelIF kernel;
    VRect source{};
    ChannelSelection planes{};
    // The map starts at 9 because the value-initialised zeros would pass the check below even if
    // the request never wrote them.
    std::fill(std::begin(planes.map), std::end(planes.map), int16_t(9));
    int32_t count = 0;
    const VRect area{3, 4, 50, 60};
    ASSERT_EQ(kernel.GetSourceRequest(source, planes, count, area, EmptyChannelSelection(), 1), 0);
    EXPECT_TRUE(VRectEquals(source, area));
    EXPECT_EQ(planes.mode, -1);
    EXPECT_EQ(count, 3);
    for (int i = 0; i < kChannelListCount; ++i)
        EXPECT_EQ(planes.mask[i], (i == 0 || i == 1 || i == 5) ? InheritMask : 0u) << i;
    for (int16_t m : planes.map)
        EXPECT_EQ(m, 0);
}

TEST(ChannelKernel, BandsGiveTheSameBytes)
{
    TestImage source(37, 53, kAnalysisPlanes);
    source.Fill(7);
    std::vector<uint8_t> mask(37 * 53);
    // The product is formed before the shift, so the mask runs 0, 12, 24, 36 and wraps at 256.
    // Neighbouring bytes and rows differ, which exposes a strip that starts on the wrong mask row.
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = uint8_t(i * 97 >> 3);
    source.AddMask(mask, 37);
    TestImage destination(37, 53, 1);
    destination.Fill(3);
    for (int32_t kind : {0, 1})
        for (int32_t mode : {0, 1, 2, 4, 5}) {
            SepChannelParams p = Block(kind, mode);
            p.amount = -200;
            p.contrast = 40;
            CSeparationChannelIF kernel;
            kernel.SetParameters(&p);
            const std::vector<uint8_t> one = RunInStrips(kernel, source, destination, 1);
            // Equal strips prove nothing if no byte was changed, so the single-strip result must
            // differ from the start. Kind 1 leaves the channel alone in modes 4 and 5 and is
            // exempt.
            if (kind == 0 || mode < 4) {
                EXPECT_NE(one, destination.pixels) << kind << "/" << mode;
            }
            for (int32_t workers : {2, 4})
                EXPECT_EQ(RunInStrips(kernel, source, destination, workers), one) << kind << "/" << mode;
        }
}

TEST(ChannelFilter, PrepareBuildsTheBlock)
{
    CNewDataController controller;
    CSeparationItem item(&controller, nullptr);
    item.SetContrast(40);
    item.SetPlainInk(true);
    CSepFilterChannel* filter = static_cast<CSepFilterChannel*>(item.AddNewFilter(CSepFilterChannel::kType));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetChannel(), -1);
    EXPECT_EQ(filter->GetIntensity(), 100);
    filter->SetChannel(5);
    filter->SetMode(2);
    // The amount is percent * 255 / 100 with halves rounded away from zero: -50 gives -127.5 and
    // becomes -128, and 1 gives 2.55 and becomes 3. INT32_MIN ends at -25500, the amount of -10000
    // %, so extreme input is limited instead of overflowing.
    const struct
    {
        int32_t percent;
        int32_t amount;
    } amounts[] = {{100, 255}, {-50, -128}, {-30, -77}, {0, 0}, {1, 3}, {10000, 25500}, {INT32_MIN, -25500}};
    for (const auto& a : amounts) {
        filter->SetIntensity(a.percent);
        const int32_t kind = 1;
        ASSERT_EQ(filter->PrepareFilter(&kind), 0);
        const SepChannelParams& p = filter->GetKernel()->GetParams();
        EXPECT_EQ(p.amount, a.amount) << a.percent;
        EXPECT_EQ(p.sourceKind, 1);
        EXPECT_EQ(p.mode, 2);
        EXPECT_EQ(p.channel, 5);
        EXPECT_EQ(p.contrast, 40.0);
        EXPECT_TRUE(p.plainInk);
        EXPECT_TRUE(p.documentChannel);
    }
    // Lv is the levels curve's samples reversed: Lv[255 - i] = sample i.
    const SepChannelParams& p = filter->GetKernel()->GetParams();
    CurveSample samples[257] = {};
    filter->GetLevelCurve()->RasterPoints(samples, 257, true, VRect{0, 0, 255, 255}, 1, 1);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(p.levels[255 - i], samples[i].h & 0xFF) << i;
    EXPECT_EQ(p.levels[255], 255) << "level sample 0 of the default curve";
    EXPECT_EQ(p.levels[0], 0) << "level sample 255 of the default curve";

    // Without an owner: contrast 255 and no plain ink.
    CSepFilterChannel lone(&controller, nullptr);
    const int32_t kind = 0;
    lone.PrepareFilter(&kind);
    EXPECT_EQ(lone.GetKernel()->GetParams().contrast, 255.0);
    EXPECT_FALSE(lone.GetKernel()->GetParams().plainInk);
}

TEST(ChannelFilter, NewFilterWritesNothing)
{
    CNewDataController controller;
    CSepFilterChannel filter(&controller, nullptr);
    // A new filter has channel -1, which selects no plane, so the destination must come back byte
    // for byte with either source kind.
    for (int32_t kind : {0, 1}) {
        filter.PrepareFilter(&kind);
        TestImage source(4, 4, kAnalysisPlanes);
        source.Fill(1);
        TestImage destination(4, 4, 1);
        destination.Fill(2);
        EXPECT_EQ(RunInStrips(*filter.GetImageFilter(), source, destination, 1), destination.pixels);
    }
}

} // namespace
