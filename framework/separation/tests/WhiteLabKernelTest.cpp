/*
 * Checks the white, Lab and item-driven separation kernels on single pixels with expected bytes
 * worked out by hand, and their filters by writing a record and reading it back. The block helpers
 * build a plain parameter block, and a test changes a field or two of it before handing it to a
 * kernel. The filter tests set some values, take the record bytes, read them into a second filter
 * and compare; a copied filter must give the same bytes. In the item-driven test PrepareFilter has
 * to follow a change of source item before the pixel is run.
 */
#include "framework/separation/CSepFilterLAB.h"
#include "framework/separation/CSepFilterSeparation.h"
#include "framework/separation/CSepFilterW.h"
#include "framework/separation/CSeparationChannelIF.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/CSeparationLABIF.h"
#include "framework/separation/CSeparationWIF.h"
#include "framework/separation/SeparationColors.h"
#include "framework/separation/SeparationPixels.h"
#include "framework/separation/tests/SeparationRecords.h"
#include "framework/separation/tests/SeparationTestImages.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/geometric/CCurveLight.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

// Light table 255, identity levels, contrast 0.
SepBlackParams WhiteBlock(int32_t kind, int32_t mode)
{
    // Fields not set below start at zero, so plain ink is off and the saturation table is empty.
    // Kind 0 selects the full evaluation and kind 1 the plain one.
    SepBlackParams p{};
    p.sourceKind = kind;
    p.amount = 255;
    p.mode = mode;
    std::fill(std::begin(p.light), std::end(p.light), uint8_t(255));
    std::iota(p.levels, p.levels + 256, 0);
    p.contrast = 0;
    return p;
}

// Puts l in plane 9, runs a new kernel without a mask and returns the byte that d has become.
uint8_t White(const SepBlackParams& p, uint8_t l, uint8_t d)
{
    CSeparationWIF kernel;
    kernel.SetParameters(&p);
    TestImage source = OnePixel({{0, 10}, {9, l}});
    return RunOnePixel(kernel, source, d);
}

TEST(WhiteKernel, Pixels)
{
    // Plain: ink scale255(255, scale255(L, 255)) = L.
    EXPECT_EQ(White(WhiteBlock(1, 0), 255, 255), 0) << "L 255 is full ink";
    // On a white destination the plain result is 255 - L, so the two ends of L give the two ends
    // of the range.
    EXPECT_EQ(White(WhiteBlock(1, 0), 0, 255), 255) << "L 0 leaves no ink";
    // Full: darkness L, levels index 255 - L, ink L.
    EXPECT_EQ(White(WhiteBlock(0, 0), 100, 255), 155);
    // Mode 3 writes nothing, so the odd value 77 has to come back.
    EXPECT_EQ(White(WhiteBlock(0, 3), 100, 77), 77) << "mode 3";
    // At contrast 255 the tried values of L all land on level sample 255, which is stored at index
    // 0. The 55 put there differs from the identity's 0, so the result shows which entry was read.
    SepBlackParams flat = WhiteBlock(0, 0);
    flat.contrast = 255;
    flat.levels[0] = 55;
    for (uint8_t l : {0, 100, 255})
        EXPECT_EQ(White(flat, l, 255), 55) << "level sample 255 for L " << int(l);
    // The plane range is checked once per tile.
    CSeparationWIF kernel;
    // Nine planes are numbered 0 to 8, so plane 9 is missing and the destination has to stay as it
    // was.
    const SepBlackParams p = WhiteBlock(1, 0);
    kernel.SetParameters(&p);
    TestImage short9 = OnePixel({}, 9);
    EXPECT_EQ(RunOnePixel(kernel, short9, 77), 77);

    // A colour alone rounds its lightness up where plane 9 rounds down.
    const SepTileValues t = MakeTileValues(255, 0, 0, false);
    kernel.SetParameters(&flat);
    SepBlackParams steep = WhiteBlock(0, 0);
    kernel.SetParameters(&steep);
    // The smallest and largest of 10, 20 and 31 add up to 41, and half of that, 20.5, becomes 21.
    // The colour therefore matches plane value 21 here and differs from 20 in the next check.
    EXPECT_EQ(kernel.EvaluateFull(10, 20, 31, 255, 255, t.range, t.half, 255, 1, 1),
              kernel.EvaluateFullPlanes(0, 0, 0, 21, 255, 255, t.range, t.half, 255, 1, 1));
    EXPECT_NE(kernel.EvaluateFull(10, 20, 31, 255, 255, t.range, t.half, 255, 1, 1),
              kernel.EvaluateFullPlanes(0, 0, 0, 20, 255, 255, t.range, t.half, 255, 1, 1));
    // With 10 and 30 the sum is 40, so the half is exactly 20 and both forms agree.
    EXPECT_EQ(kernel.EvaluatePlain(10, 20, 30, 255, 255, 255, 1),
              kernel.EvaluatePlainPlanes(0, 0, 0, 20, 255, 255, 255, 1))
        << "an even sum rounds the same";
}

TEST(WhiteFilter, RecordAndDelta)
{
    CNewDataController controller;
    CSepFilterW filter(&controller, nullptr);
    // The values set from here on are the ones looked for in the second filter after reading.
    filter.SetIntensity(-20);
    filter.GetLightCurve()->SetMode(1);
    filter.GetLightCurve()->Activate();
    filter.AddMarks(0x1);
    const std::vector<uint8_t> bytes = FilterRecord(filter);
    // The flattened sizes are asked of the curves themselves, so the sum follows whatever points
    // they hold; the rest of the record has a fixed length.
    EXPECT_EQ(bytes.size(), size_t(1062 + filter.GetLightCurve()->GetFlattenedSize() +
                                   filter.GetLevelCurve()->GetFlattenedSize() + 1032));
    CSepFilterW back(&controller, nullptr);
    int32_t read = 0;
    // Reading has to succeed before the getters below mean anything, and the count checked next
    // shows that the whole record was consumed.
    ASSERT_EQ(back.ReadFromStream(bytes.data(), static_cast<int32_t>(bytes.size()), &read), 0);
    EXPECT_EQ(read, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(back.GetIntensity(), -20);
    EXPECT_EQ(back.GetLightCurve()->GetMode(), 1);
    EXPECT_TRUE(back.GetLightCurve()->IsActive());
    EXPECT_EQ(back.GetMarks(), filter.GetMarks());
    // Comparing records covers everything the record stores, including values with no getter call
    // here.
    CSepFilterW copy(filter, nullptr);
    EXPECT_EQ(FilterRecord(copy), bytes);

    // Deltas: a null delta is refused; mode 1 merges.
    EXPECT_FALSE(filter.AddCurveDelta(nullptr, 256, 1));
    // The refused call must also leave the filter as it was.
    EXPECT_EQ(FilterRecord(filter), bytes);
    const int32_t kind = 0;
    filter.PrepareFilter(&kind);
    // Taken after PrepareFilter and before the subtraction, which changes the table in place.
    const uint8_t before = filter.GetLightCurve()->GetTable()[0];
    uint8_t delta[256];
    std::fill(std::begin(delta), std::end(delta), uint8_t(40));
    EXPECT_TRUE(filter.SubtractCurveDelta(delta, 256));
    // The difference is worked out as int, so it can go below zero and is held at 0 instead of
    // wrapping: 255 becomes 215, and 30 becomes 0.
    EXPECT_EQ(filter.GetLightCurve()->GetTable()[0], std::max(before - 40, 0));
    filter.GetLightCurve()->SetMode(0);
    // The result true means that the delta was not refused, not that it was merged.
    EXPECT_TRUE(filter.AddCurveDelta(delta, 256, 1)) << "another mode: nothing to do";
}

// A reference of the Lab planes (lp, ap, bp), tolerance given.
SepLabParams LabBlock(int32_t kind, int32_t mode, int32_t lp, int32_t ap, int32_t bp, float tolerance)
{
    SepLabParams p{};
    p.sourceKind = kind;
    p.amount = 255;
    p.mode = mode;
    // Turns plane bytes into Lab units. L goes from 0..255 to 0..100, and a and b are stored with
    // an offset of 128: planes 150, 140, 100 mean about 58.8, 12 and -28.
    p.l = static_cast<float>(lp) * 0.39215687f;
    p.a = static_cast<float>(ap - 128);
    p.b = static_cast<float>(bp - 128);
    p.tolerance = tolerance;
    std::iota(p.levels, p.levels + 256, 0);
    p.contrast = 0;
    return p;
}

// Needs no SetParameters, since the reference and the shape go in as arguments. An r of 255 makes
// the colour white and an r of 0 makes it black, independently of the Lab planes given.
int32_t Membership(const SepLabParams& p, int32_t r, int32_t lp, int32_t ap, int32_t bp)
{
    CSeparationLABIF kernel;
    const SepLabShape s = MakeLabShape(p.tolerance);
    return kernel.LabMembershipPlanes(r, r, r == 255 ? 255 : 0, lp, ap, bp, p.l, p.a, p.b, s.hL, s.hC, s.invL,
                                      s.invC);
}

TEST(LabKernel, Membership)
{
    const SepLabParams p = LabBlock(0, 0, 150, 140, 100, 60); // hL 20, hC 15
    EXPECT_EQ(Membership(p, 0, 150, 140, 100), 255) << "the reference";
    // The Lab planes equal the reference here, so the white colour alone brings the membership to
    // 0.
    EXPECT_EQ(Membership(p, 255, 150, 140, 100), 0) << "white";
    // The limit itself is outside: 155 - 140 is exactly hC, 15, and already gives 0.
    EXPECT_EQ(Membership(p, 0, 150, 155, 100), 0) << "dC = hC";
    EXPECT_EQ(Membership(p, 0, 150, 140, 85), 0) << "dC = hC in b";
    EXPECT_EQ(Membership(p, 0, 150, 156, 100), 0) << "outside";
    EXPECT_EQ(Membership(p, 0, 150 + 51, 140, 100), 0) << "dL = hL (51 x 100 / 255 = 20)";
    // One plane step less than the limit is 50 x 100 / 255, about 19.6, which is still below hL.
    EXPECT_GT(Membership(p, 0, 150 + 50, 140, 100), 0) << "just inside in L";
    // Half way in chroma: (1 - 7.5 / 15) x 255 = 127.5, rounded away from zero.
    SepLabParams half = p;
    // Planes hold whole numbers, so the reference is moved to 12.5 to reach a distance of 7.5:
    // plane 148 stands for 20.
    half.a += 0.5f;
    EXPECT_EQ(Membership(half, 0, 150, 148, 100), 128);

    // Tolerance 0 selects exact matches only.
    const SepLabParams exact = LabBlock(0, 0, 150, 140, 100, 0);
    EXPECT_EQ(Membership(exact, 0, 150, 140, 100), 255);
    // A single plane step in L, or in a on the next line, is already no match.
    EXPECT_EQ(Membership(exact, 0, 151, 140, 100), 0);
    EXPECT_EQ(Membership(exact, 0, 150, 141, 100), 0);
    // A reference that is not a number selects nothing.
    SepLabParams nan = p;
    // Ordered comparisons with a NaN are false, so a distance test has to be written in such a way
    // that a false result excludes the pixel.
    nan.l = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Membership(nan, 0, 150, 140, 100), 0);
}

TEST(LabKernel, Pixels)
{
    // Planes 3, 4 and 5 carry L, a and b. Plane 0 is set to 30 and planes 1 and 2 stay 0, so the
    // colour is not white and the membership depends on the Lab planes.
    const auto run = [](const SepLabParams& p, int32_t lp, int32_t ap, int32_t bp, uint8_t d) {
        CSeparationLABIF kernel;
        kernel.SetParameters(&p);
        TestImage source = OnePixel({{0, 30}, {3, uint8_t(lp)}, {4, uint8_t(ap)}, {5, uint8_t(bp)}});
        return RunOnePixel(kernel, source, d);
    };
    // Plain add: membership 255 stays 255, membership 0 becomes 0.
    const SepLabParams plain = LabBlock(1, 0, 150, 140, 100, 60);
    EXPECT_EQ(run(plain, 150, 140, 100, 255), 255);
    // Plane 250 is 100 steps from the reference, about 39 in L and well beyond hL, so the
    // membership is 0.
    EXPECT_EQ(run(plain, 250, 140, 100, 255), 0);
    // Full add: membership M through these levels is the ink itself.
    const SepLabParams full = LabBlock(0, 0, 150, 140, 100, 60);
    // The full form works the other way round from the plain one: membership 255 puts down full
    // ink and gives 0, while membership 0 leaves 255.
    EXPECT_EQ(run(full, 150, 140, 100, 255), 0);
    EXPECT_EQ(run(full, 250, 140, 100, 255), 255);
    // Contrast 255 takes level sample 0 (Lv[255]) for every pixel.
    SepLabParams flat = full;
    // One matching and one distant pixel are tried below, and both have to give the 55 placed in
    // the table.
    flat.contrast = 255;
    flat.levels[255] = 55;
    EXPECT_EQ(run(flat, 150, 140, 100, 255), 55);
    EXPECT_EQ(run(flat, 250, 140, 100, 255), 55);
    EXPECT_EQ(run(LabBlock(0, 3, 150, 140, 100, 60), 150, 140, 100, 77), 77) << "mode 3";
    // A source without plane 5 is left alone.
    CSeparationLABIF kernel;
    kernel.SetParameters(&full);
    // Five planes are numbered 0 to 4, so L and a are present but b is not.
    TestImage short5 = OnePixel({}, 5);
    EXPECT_EQ(RunOnePixel(kernel, short5, 77), 77);

    // The RGB form converts the colour itself.
    const float lab[3] = {53.24f, 80.09f, 67.20f};
    // The reference is pure red in rounded Lab figures, so the check allows a small loss and asks
    // for at least 250 instead of 255.
    const SepLabShape s = MakeLabShape(60);
    EXPECT_GE(kernel.LabMembership(255, 0, 0, lab[0], lab[1], lab[2], s.hL, s.hC, s.invL, s.invC), 250);
}

TEST(LabFilter, DefaultsAndRecord)
{
    CNewDataController controller;
    CSepFilterLAB reading(&controller, nullptr);
    // The starting values differ from the expected 100, 0, 0, so GetReference has to write all
    // three.
    float l = 0, a = 1, b = 1;
    reading.GetReference(l, a, b);
    EXPECT_EQ(l, 100.0f);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(reading.GetTolerance(), 200.0f);
    // The tolerance follows from the L given, as 200 - 1.5 x L: 80 gives 80 and 50 gives 125. The
    // constructor without a reference keeps 200 although its L is 100.
    CSepFilterLAB for80(&controller, 80, 5, -5, nullptr);
    EXPECT_EQ(for80.GetTolerance(), 80.0f);
    CSepFilterLAB for50(&controller, 50, 0, 0, nullptr);
    EXPECT_EQ(for50.GetTolerance(), 125.0f);

    // AddNewFilter takes the item colour's Lab.
    CSeparationItem item(&controller, nullptr);
    // The cast relies on AddNewFilter returning the type asked for.
    auto* added = static_cast<CSepFilterLAB*>(item.AddNewFilter(CSepFilterLAB::kType));
    ASSERT_NE(added, nullptr);
    float ref[3];
    added->GetReference(ref[0], ref[1], ref[2]);
    const uint8_t red[3] = {255, 0, 0};
    float expected[3];
    // The expected values come from the same conversion of red, the colour a new item is taken to
    // have, so the floats can be compared exactly.
    SepColorLab(red, expected);
    EXPECT_EQ(ref[0], expected[0]);
    EXPECT_EQ(ref[1], expected[1]);
    // Calculated in double and narrowed once at the end; rounding at an earlier step could change
    // the last bit and fail the exact comparison.
    EXPECT_EQ(added->GetTolerance(), static_cast<float>(200.0 - 1.5 * expected[0]));

    for80.SetIntensity(70);
    for80.AddMarks(0x10);
    const std::vector<uint8_t> bytes = FilterRecord(for80);
    EXPECT_EQ(bytes.size(), size_t(1062 + for80.GetLevelCurve()->GetFlattenedSize() + 1044));
    CSepFilterLAB back(&controller, nullptr);
    int32_t read = 0;
    ASSERT_EQ(back.ReadFromStream(bytes.data(), static_cast<int32_t>(bytes.size()), &read), 0);
    EXPECT_EQ(read, static_cast<int32_t>(bytes.size()));
    // The three variables still hold 100, 0, 0 from the first filter, so the values below can only
    // come from the record.
    back.GetReference(l, a, b);
    EXPECT_EQ(l, 80.0f);
    EXPECT_EQ(a, 5.0f);
    EXPECT_EQ(b, -5.0f);
    EXPECT_EQ(back.GetTolerance(), 80.0f);
    EXPECT_EQ(back.GetIntensity(), 70);
    EXPECT_EQ(back.GetMarks(), for80.GetMarks()) << "the marks of the base record";
    EXPECT_EQ(FilterRecord(back), bytes);
    CSepFilterLAB copy(for80, nullptr);
    EXPECT_EQ(FilterRecord(copy), bytes);
}

TEST(SeparationDrivenFilter, PlaneIsTheItemIndex)
{
    CNewDataController controller;
    CSepFilterSeparation filter(&controller, nullptr);
    // The value -1 means that no source item is chosen.
    EXPECT_EQ(filter.GetSourceItem(), -1);
    const int32_t kind = 1;
    TestImage source(1, 1, kAnalysisPlanes);
    // Planes 3 and 10 get opposite values so that the result tells which one was read; a document
    // channel numbered 3 would use plane 10.
    source.At(0, 0, 3) = 255;
    source.At(0, 0, 10) = 0;
    filter.PrepareFilter(&kind);
    EXPECT_EQ(RunOnePixel(*filter.GetImageFilter(), source, 77), 77) << "no source item";
    filter.SetSourceItem(3);
    // Preparing again is what carries the new item index to the kernel.
    filter.PrepareFilter(&kind);
    EXPECT_FALSE(filter.GetKernel()->GetParams().documentChannel);
    EXPECT_EQ(RunOnePixel(*filter.GetImageFilter(), source, 255), 0) << "plane 3, not 10";
    // The planes are numbered 0 to 10, so 11 is the first index without one and the destination
    // stays unchanged.
    filter.SetSourceItem(11);
    filter.PrepareFilter(&kind);
    EXPECT_EQ(RunOnePixel(*filter.GetImageFilter(), source, 77), 77) << "beyond the planes";

    filter.SetSourceItem(2);
    filter.SetIntensity(-60);
    filter.AddMarks(0x1);
    const std::vector<uint8_t> bytes = FilterRecord(filter);
    // This filter has one curve, so only the level curve adds a variable length.
    EXPECT_EQ(bytes.size(), size_t(1062 + filter.GetLevelCurve()->GetFlattenedSize() + 1036));
    CSepFilterSeparation back(&controller, nullptr);
    int32_t read = 0;
    ASSERT_EQ(back.ReadFromStream(bytes.data(), static_cast<int32_t>(bytes.size()), &read), 0);
    EXPECT_EQ(back.GetSourceItem(), 2);
    EXPECT_EQ(back.GetIntensity(), -60);
    EXPECT_EQ(back.GetMarks(), filter.GetMarks());
    CSepFilterSeparation copy(filter, nullptr);
    // The source item is checked directly as well as through the record bytes.
    EXPECT_EQ(copy.GetSourceItem(), 2);
    EXPECT_EQ(FilterRecord(copy), bytes);
}

} // namespace
