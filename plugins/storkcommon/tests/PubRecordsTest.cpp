/*
 * Checks that the two PUB records keep their values in range and consistent with each other. Both
 * setter tests run tables of cases, where a case changes a new record and one getter is compared
 * with the expected number. The remaining test builds an output record from document values,
 * checks its defaults and reads its bytes back into a second record.
 */
#include "plugins/storkcommon/PubRecords.h"

#include <gtest/gtest.h>

#include <functional>

namespace tvrk::stork {
namespace {

TEST(PubHeader, SettersClampAndANewHeaderIsZero)
{
    PubHeader h;
    // ASSERT stops at the first byte that is not zero, instead of reporting the rest of the block
    // as well.
    for (uint8_t b : h.Bytes())
        ASSERT_EQ(b, 0);
    // std::function can hold a pointer to a member function, so a plain getter goes into the table
    // without a lambda.
    struct Case
    {
        const char* name;
        std::function<void(PubHeader&)> set;
        std::function<uint32_t(const PubHeader&)> get;
        uint32_t expected;
    };
    // The limits are tried from both sides: 0 lines become 1 and 100001 become 100000. A length of
    // -5 also ends at 100000, since as an unsigned number it is far above the limit.
    const Case cases[] = {
        {"lines below", [](PubHeader& x) { x.SetLineCount(0); }, &PubHeader::LineCount, 1},
        {"lines inside", [](PubHeader& x) { x.SetLineCount(300); }, &PubHeader::LineCount, 300},
        {"lines above", [](PubHeader& x) { x.SetLineCount(100001); }, &PubHeader::LineCount, 100000},
        {"negative taken as unsigned", [](PubHeader& x) { x.SetLineLength(-5); }, &PubHeader::LineLength,
         100000},
        {"resolution", [](PubHeader& x) { x.SetResolutionX(0); }, &PubHeader::ResolutionX, 1},
        {"drop inside",
         [](PubHeader& x) {
             // The length is set first because it limits the drop; 256 is below 1024 and stays.
             x.SetLineLength(1024);
             x.SetDrop(256);
         },
         &PubHeader::Drop, 256},
        {"drop of the whole length is 0",
         [](PubHeader& x) {
             // A drop equal to the length shifts by a whole repeat, which is the same as none, so
             // 1024 becomes 0.
             x.SetLineLength(1024);
             x.SetDrop(1024);
         },
         &PubHeader::Drop, 0},
        {"drop above",
         [](PubHeader& x) {
             // A drop beyond the length also becomes 0; it is neither cut to 1024 nor reduced to
             // the remainder 904.
             x.SetLineLength(1024);
             x.SetDrop(5000);
         },
         &PubHeader::Drop, 0},
    };
    for (const Case& c : cases) {
        PubHeader x;
        c.set(x);
        EXPECT_EQ(c.get(x), c.expected) << c.name;
    }
    h.SetFormat(PubFormat::C24);
    // Reading the raw byte pins the format's place in the block, which the getter alone would not
    // show.
    EXPECT_EQ(h.Bytes()[32], 4);
    EXPECT_EQ(h.Format(), 4);
}

TEST(PubOutputData, ANewRecordTakesTheDocumentAndTheDefaults)
{
    const PubOutputData o(300.0, 200.0, 50.0, 10.0, 12.0);
    EXPECT_EQ(o.RepeatWidth(), 300.0);
    EXPECT_EQ(o.RepeatHeight(), 200.0);
    EXPECT_EQ(o.DropLength(), 50.0);
    EXPECT_EQ(o.WriteOutputBlock(), 1);
    EXPECT_EQ(o.ScreenCircumference(), 640.0);
    EXPECT_EQ(o.RepeatsPerCircumference(), 3) << "640 / 200 + 0.5, truncated";
    EXPECT_EQ(o.OutputWidth(), 300.0);
    EXPECT_EQ(o.OutputHeight(), 200.0);
    EXPECT_EQ(o.CutSpeed(), 6.4);
    EXPECT_EQ(o.OutputFocus(), 125.0) << "1000 / 10 x 1.25";
    EXPECT_EQ(o.OutputPower(), 500.0);
    EXPECT_EQ(o.RasterType(), 2);
    EXPECT_EQ(o.Threshold(), -1);
    EXPECT_EQ(o.Frequency(), 27.0);
    EXPECT_EQ(o.Angle(), 15.0);
    // Both ends of the curve are checked: it starts out inverted, from 255 down to 0.
    EXPECT_EQ(o.ToneCurve(0), 255);
    EXPECT_EQ(o.ToneCurve(255), 0);
    // Comparing whole blocks also covers fields that have no check of their own above.
    const PubOutputData copy(o.Bytes().data());
    EXPECT_EQ(copy.Bytes(), o.Bytes()) << "704 bytes read back as written";
}

TEST(PubOutputData, SettersClampThenUpdateWhatDependsOnThem)
{
    struct Case
    {
        const char* name;
        std::function<void(PubOutputData&)> set;
        std::function<double(const PubOutputData&)> get;
        double expected;
    };
    // The numbers follow from the starting record, height 200 and circumference 640. A height of
    // 150 gives 640 / 150 + 0.5 = 4.77, so 4 repeats; a circumference of 1000 gives 5.5, so 5.
    // Resolution 100 gives a focus of 12.5, rounded to 13, while resolution 2 is expected to give
    // 500 and not the 625 of the plain formula.
    const Case cases[] = {
        {"repeat height limited by the circumference", [](PubOutputData& o) { o.SetRepeatHeight(900); },
         &PubOutputData::RepeatHeight, 640},
        {"repeats follow the height", [](PubOutputData& o) { o.SetRepeatHeight(150); },
         [](const PubOutputData& o) { return double(o.RepeatsPerCircumference()); }, 4},
        {"repeats follow the circumference", [](PubOutputData& o) { o.SetScreenCircumference(1000); },
         [](const PubOutputData& o) { return double(o.RepeatsPerCircumference()); }, 5},
        {"repeats set directly only clamp", [](PubOutputData& o) { o.SetRepeatsPerCircumference(0); },
         [](const PubOutputData& o) { return double(o.RepeatsPerCircumference()); }, 1},
        {"drop of the whole height is 0", [](PubOutputData& o) { o.SetDropLength(200); },
         &PubOutputData::DropLength, 0},
        {"drop above the height", [](PubOutputData& o) { o.SetDropLength(250); }, &PubOutputData::DropLength,
         0},
        {"resolution sets the focus", [](PubOutputData& o) { o.SetResolutionX(2.0); },
         &PubOutputData::OutputFocus, 500},
        {"resolution below", [](PubOutputData& o) { o.SetResolutionX(0.0); }, &PubOutputData::ResolutionX,
         0.1},
        {"fine resolution: the focus rounded half away from zero",
         [](PubOutputData& o) { o.SetResolutionX(100.0); }, &PubOutputData::OutputFocus, 13},
        {"output start within the repeat width",
         [](PubOutputData& o) {
             // A start of 250 fits the width of 300; narrowing the width to 100 afterwards must
             // pull it back to 100.
             o.SetOutputStart(250);
             o.SetRepeatWidth(100);
         },
         &PubOutputData::OutputStart, 100},
        {"speed", [](PubOutputData& o) { o.SetCutSpeed(30); }, &PubOutputData::CutSpeed, 25},
        {"pulse", [](PubOutputData& o) { o.SetPulseLength(-1); }, &PubOutputData::PulseLength, 0},
        {"power", [](PubOutputData& o) { o.SetOutputPower(1e6); }, &PubOutputData::OutputPower, 1000},
    };
    for (const Case& c : cases) {
        // A new record for each case keeps one setter's side effects out of the next case.
        PubOutputData o(300.0, 200.0, 50.0, 10.0, 12.0);
        c.set(o);
        EXPECT_DOUBLE_EQ(c.get(o), c.expected) << c.name;
    }
}

} // namespace
} // namespace tvrk::stork
