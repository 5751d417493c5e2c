/*
 * Pins the behaviour of the 256-byte SEP header, the output-data variant built on it, the raster
 * block and the number helpers they use. Most tests build a header from a size, a drop and
 * resolutions, change it through setters and read it back through getters or as raw bytes. Setters
 * clamp at once and update dependent values, so the order of calls within a test matters.
 * CopyBlock and SetBlock move bytes unchanged, whereas GetBlock validates while it writes.
 */
#include "plugins/storkcommon/StorkHeader.h"
#include "plugins/storkcommon/StorkClamp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace tvrk::stork {
namespace {

int32_t Le32(const uint8_t* b, size_t at)
{
    // The top byte is widened to unsigned first, because shifting a promoted int into its sign bit
    // would not be well defined in older language standards.
    return int32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}

float LeFloat(const uint8_t* b, size_t at)
{
    // The bits pass through an integer and memcpy, so the float needs neither alignment nor a
    // pointer cast.
    const uint32_t raw = uint32_t(Le32(b, at));
    float f;
    std::memcpy(&f, &raw, 4);
    return f;
}

TEST(StorkHeader, ResetDerivesAWholeNumberOfRepeatsAroundTheScreen)
{
    // 2000 x 3000 pixels at 10 px/mm: an image 300 mm high on a 640 mm screen.
    CSTK_SEP_Header h(2000, 3000, 0, 10.0f, 10.0f);
    // 640 / 300 is 2.13, cut to two repeats of 320 mm. The width grows in the same ratio, 200 x
    // 320 / 300 = 213.333 mm, which leaves 2000 / 213.333 = 9.375 px/mm. The expected focus values
    // fit 1250 divided by the resolution and rounded: 133 here, and 125 for the plot at 10 px/mm.
    EXPECT_EQ(h.RepeatsPerCircumference(), 2);
    EXPECT_FLOAT_EQ(h.EngraveRepeatHeight(), 320.0f);
    EXPECT_NEAR(h.EngraveRepeatWidth(), 213.333f, 0.001f);
    EXPECT_NEAR(h.EngraveResolution(), 9.375f, 0.0001f);
    EXPECT_FLOAT_EQ(h.EngraveFocus(), 133.0f);
    EXPECT_FLOAT_EQ(h.PlotRepeatHeight(), 300.0f);
    EXPECT_FLOAT_EQ(h.PlotRepeatWidth(), 200.0f);
    EXPECT_FLOAT_EQ(h.PlotHeight(), 300.0f);
    EXPECT_FLOAT_EQ(h.PlotWidth(), 200.0f);
    EXPECT_FLOAT_EQ(h.PlotResolution(), 10.0f);
    EXPECT_FLOAT_EQ(h.PlotFocus(), 125.0f);
    EXPECT_FLOAT_EQ(h.Stamp(), 9.0f);
    EXPECT_EQ(h.Flags(), CSTK_SEP_Header::kWritePreview);
    EXPECT_EQ(h.EngraveMode(), 2);
    EXPECT_EQ(h.PlotMode(), 1);
    EXPECT_TRUE(h.Engravable());
    EXPECT_TRUE(h.Plotable());
    // The bytes lie little-endian at their offsets.
    uint8_t b[256];
    h.CopyBlock(b);
    EXPECT_EQ(Le32(b, 48), 2000);
    EXPECT_EQ(Le32(b, 52), 3000);
    EXPECT_EQ(Le32(b, 84), 2);
    EXPECT_FLOAT_EQ(LeFloat(b, 4), 9.0f);
    EXPECT_FLOAT_EQ(LeFloat(b, 88), 640.0f);
    EXPECT_FLOAT_EQ(LeFloat(b, 96), 320.0f);
    EXPECT_EQ(b[72], 2);

    // Same size and resolution as the header above, but its reset leaves no stamp and no flags,
    // where the header has stamp 9 and the preview flag.
    CSTK_SEP_Outputdata o(2000, 3000, 0, 10.0f, 10.0f);
    o.Reset();
    EXPECT_FLOAT_EQ(o.Stamp(), 0.0f);
    EXPECT_EQ(o.Flags(), 0);
    // Without a raster block the output data takes its focus from the image resolution.
    EXPECT_FLOAT_EQ(o.EngraveFocus(), 125.0f);
}

TEST(StorkHeader, AnImageTallerThanTheScreenStillGetsOneRepeat)
{
    // At 0.1 px/mm the image is 1,000,000 mm high, so 640 mm holds no whole repeat; the count is
    // raised to 1, which also keeps the repeat height from being divided by zero.
    CSTK_SEP_Header h(100, 100000, 0, 0.1f, 0.1f);
    EXPECT_EQ(h.RepeatsPerCircumference(), 1);
    EXPECT_FLOAT_EQ(h.EngraveRepeatHeight(), 640.0f);
}

// One row of the setter table: an action on a header, the value to read afterwards and what it
// must be. The getter returns double so that integers, flags and floats share one comparison.
struct SetterCase
{
    const char* name;
    std::function<void(CSTK_SEP_Header&)> set;
    std::function<double(const CSTK_SEP_Header&)> get;
    double expected;
};

TEST(StorkHeader, SettersKeepTheirRanges)
{
    // Each row starts from the 2000 x 3000 header at 10 px/mm, so two repeats of 320 x 213.333 mm.
    // A requested repeat height is turned into a whole count first: 640 / 500 gives 1 and a height
    // of 640, 640 / 300 gives 2 and 320. A new width changes the resolution instead, 2000 / 100 =
    // 20. A plot repeat width of 1000 gives 2 px/mm, whose focus of 625 is held at 250.
    const std::vector<SetterCase> cases = {
        {"size x below", [](auto& h) { h.SetSizeX(0); }, [](auto& h) { return h.SizeX(); }, 1},
        {"size x negative is a large unsigned", [](auto& h) { h.SetSizeX(-1); },
         [](auto& h) { return h.SizeX(); }, 100000},
        {"size y inside", [](auto& h) { h.SetSizeY(4321); }, [](auto& h) { return h.SizeY(); }, 4321},
        {"drop equal to the height", [](auto& h) { h.SetDrop(3000); }, [](auto& h) { return h.Drop(); }, 0},
        {"drop above", [](auto& h) { h.SetDrop(100001); }, [](auto& h) { return h.Drop(); }, 100000},
        {"drop inside", [](auto& h) { h.SetDrop(1500); }, [](auto& h) { return h.Drop(); }, 1500},
        {"resolution x below", [](auto& h) { h.SetResolutionX(0.0f); },
         [](auto& h) { return h.ResolutionX(); }, 0.1f},
        {"resolution y above", [](auto& h) { h.SetResolutionY(200.0f); },
         [](auto& h) { return h.ResolutionY(); }, 100.0f},
        {"circumference below", [](auto& h) { h.SetScreenCircumference(50.0f); },
         [](auto& h) { return h.ScreenCircumference(); }, 100.0f},
        {"circumference above", [](auto& h) { h.SetScreenCircumference(5000.0f); },
         [](auto& h) { return h.ScreenCircumference(); }, 1200.0f},
        {"repeats below", [](auto& h) { h.SetRepeatsPerCircumference(0); },
         [](auto& h) { return h.RepeatsPerCircumference(); }, 1},
        {"repeats above", [](auto& h) { h.SetRepeatsPerCircumference(20000); },
         [](auto& h) { return h.RepeatsPerCircumference(); }, 9999},
        {"repeat height 500 gives one repeat", [](auto& h) { h.SetEngraveRepeatHeight(500.0f); },
         [](auto& h) { return h.EngraveRepeatHeight(); }, 640.0},
        {"repeat height 500: repeats", [](auto& h) { h.SetEngraveRepeatHeight(500.0f); },
         [](auto& h) { return h.RepeatsPerCircumference(); }, 1},
        {"repeat height 300 gives two", [](auto& h) { h.SetEngraveRepeatHeight(300.0f); },
         [](auto& h) { return h.EngraveRepeatHeight(); }, 320.0},
        {"repeat height above the circumference", [](auto& h) { h.SetEngraveRepeatHeight(9000.0f); },
         [](auto& h) { return h.EngraveRepeatHeight(); }, 640.0},
        {"repeat height sets the image resolution", [](auto& h) { h.SetEngraveRepeatHeight(640.0f); },
         [](auto& h) { return h.ResolutionY(); }, 3000.0 / 640.0},
        {"engrave resolution below", [](auto& h) { h.SetEngraveResolution(1.0f); },
         [](auto& h) { return h.EngraveResolution(); }, 5.0},
        {"engrave resolution updates the focus", [](auto& h) { h.SetEngraveResolution(80.0f); },
         [](auto& h) { return h.EngraveFocus(); }, 16.0},
        {"repeat width sets the resolution", [](auto& h) { h.SetEngraveRepeatWidth(100.0f); },
         [](auto& h) { return h.EngraveResolution(); }, 20.0},
        {"repeat width pulls the begin in",
         [](auto& h) {
             // The begin is set while the repeat is still 213.333 mm wide, so 200 is accepted. In
             // the other order its own setter would clamp it, and the row would say nothing about
             // the width setter.
             h.SetEngraveBegin(200.0f);
             h.SetEngraveRepeatWidth(100.0f);
         },
         [](auto& h) { return h.EngraveBegin(); }, 100.0},
        {"engrave begin above the repeat", [](auto& h) { h.SetEngraveBegin(1000.0f); },
         [](auto& h) { return h.EngraveBegin(); }, 640.0 / 3.0},
        {"speed below", [](auto& h) { h.SetEngraveSpeed(0.0f); }, [](auto& h) { return h.EngraveSpeed(); },
         0.05f},
        {"focus above", [](auto& h) { h.SetEngraveFocus(600.0f); }, [](auto& h) { return h.EngraveFocus(); },
         500.0},
        {"laser power below", [](auto& h) { h.SetLaserPower(0.0f); }, [](auto& h) { return h.LaserPower(); },
         1.0},
        {"pulse length above", [](auto& h) { h.SetPulseLength(301.0f); },
         [](auto& h) { return h.PulseLength(); }, 300.0},
        {"plot repeat width sets the resolution unclamped", [](auto& h) { h.SetPlotRepeatWidth(1000.0f); },
         [](auto& h) { return h.PlotResolution(); }, 2.0},
        {"plot repeat width: focus follows, clamped", [](auto& h) { h.SetPlotRepeatWidth(1000.0f); },
         [](auto& h) { return h.PlotFocus(); }, 250.0},
        {"plot resolution above", [](auto& h) { h.SetPlotResolution(90.0f); },
         [](auto& h) { return h.PlotResolution(); }, 80.0},
        {"plot height below", [](auto& h) { h.SetPlotHeight(0.0f); }, [](auto& h) { return h.PlotHeight(); },
         0.1f},
        {"plot begin above the width", [](auto& h) { h.SetPlotBegin(5000.0f); },
         [](auto& h) { return h.PlotBegin(); }, 200.0},
        {"plot power above", [](auto& h) { h.SetPlotPower(300.0f); }, [](auto& h) { return h.PlotPower(); },
         255.0},
        {"plot speed below", [](auto& h) { h.SetPlotSpeed(0.5f); }, [](auto& h) { return h.PlotSpeed(); },
         1.0},
        {"start delta x below", [](auto& h) { h.SetStartDeltaX(-3000.0f); },
         [](auto& h) { return h.StartDeltaX(); }, -2000.0},
        {"start delta y below", [](auto& h) { h.SetStartDeltaY(-1.0f); },
         [](auto& h) { return h.StartDeltaY(); }, 0.0},
        {"preview offset sets the preview flag",
         [](auto& h) {
             // The preview flag is on after construction; without clearing it first this row would
             // pass even if the offset setter left the flag alone.
             h.SetWritePreview(false);
             h.SetPreviewOffset(22756);
         },
         [](auto& h) { return h.WritePreview(); }, 1},
        {"no preview offset clears it", [](auto& h) { h.SetPreviewOffset(0); },
         [](auto& h) { return h.WritePreview(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new header for each row keeps the side effects of one setter, such as a changed focus
        // or resolution, out of the next row.
        CSTK_SEP_Header h(2000, 3000, 0, 10.0f, 10.0f);
        c.set(h);
        // The tolerance absorbs the difference between float results and double expectations, as
        // with 640 / 3.
        EXPECT_NEAR(c.get(h), c.expected, 1e-3);
    }
}

TEST(StorkHeader, ADropKeepsItsFractionOfTheHeightWhenTheRepeatChanges)
{
    // The steps build on one another: the drop is half the height of 3000 pixels at the start, and
    // what must survive each change is that half, not the pixel count.
    CSTK_SEP_Header h(2000, 3000, 0, 10.0f, 10.0f);
    h.SetDrop(1500);
    // Two repeats of 320 mm at 10 px/mm: the half drop of 3200 pixels.
    h.SetRepeatsPerCircumference(2);
    EXPECT_EQ(h.Drop(), 1600);
    // Puts the half drop back before the plot height is tried: 300 mm at 10 px/mm is 3000 pixels,
    // so 1500 stays as it is.
    h.SetDrop(1500);
    h.SetPlotRepeatHeight(300.0f);
    EXPECT_EQ(h.Drop(), 1500);
    // One repeat of 640 mm at 10 px/mm is 6400 pixels, half of which is 3200.
    h.SetEngraveRepeatHeight(640.0f);
    EXPECT_EQ(h.Drop(), 3200);
}

TEST(StorkHeader, TimesDependOnTheModeAndNeverFallBelowThirty)
{
    // The modes select the factors: engrave modes 0 and 3 take 2.5 times as long as 2 and 5, plot
    // modes 0 and 2 take 1.5 times as long as 1 and 3.
    struct Case
    {
        int16_t engraveMode;
        int16_t plotMode;
        double engraveFactor;
        double plotFactor;
    };
    for (const Case c :
         {Case{2, 1, 1.0, 1.0}, Case{0, 0, 2.5, 1.5}, Case{3, 2, 2.5, 1.5}, Case{5, 3, 1.0, 1.0}}) {
        SCOPED_TRACE(c.engraveMode);
        CSTK_SEP_Header h(20000, 3000, 0, 10.0f, 10.0f);
        h.SetEngraveMode(c.engraveMode);
        h.SetPlotMode(c.plotMode);
        h.SetEngraveSpeed(1.0f);
        h.SetPlotWidth(2000.0f);
        const double engrave =
            (20000.0 * double(h.EngraveResolution()) + 0.5) * (640.0 / 1000.0) * c.engraveFactor;
        // The time is kept in sixteen bits and wraps. At 9.375 px/mm and factor 1 the sum is
        // 120000 seconds, read back as 54464. The step through int64_t makes that wrap well
        // defined, since converting an out-of-range double straight to uint16_t is not.
        EXPECT_EQ(h.EngraveTime(), uint16_t(int64_t(engrave)));
        const double plotSeconds = (2000.0 * double(h.PlotResolution()) + 0.5) / 18.0 * c.plotFactor;
        // Seconds are cut to a whole number before they become minutes, rounded to the nearest. At
        // 10 px/mm and factor 1, 20000.5 / 18 gives 1111 seconds, then 18.5 + 0.5 gives 19
        // minutes.
        EXPECT_EQ(h.PlotTime(), uint16_t(int64_t(double(uint16_t(int64_t(plotSeconds))) / 60.0 + 0.5)));
    }
    // A tiny job: 30 seconds at least, which is one minute of plotting once rounded.
    CSTK_SEP_Header small(1, 1, 0, 10.0f, 10.0f);
    small.SetEngraveSpeed(25.0f);
    small.SetPlotWidth(0.0f);
    EXPECT_EQ(small.EngraveTime(), 30);
    EXPECT_EQ(small.PlotTime(), 1);
}

TEST(StorkHeader, GetBlockValidatesAndTheOutputDataDropsFileOnlyFields)
{
    for (bool output : {false, true}) {
        SCOPED_TRACE(output ? "output data" : "header");
        // Both kinds are held through the base class, so the same calls below show where the
        // output data differs.
        std::unique_ptr<CSTK_SEP_Header> h =
            output ? std::make_unique<CSTK_SEP_Outputdata>(500, 400, 0, 10.0f, 10.0f)
                   : std::make_unique<CSTK_SEP_Header>(500, 400, 0, 10.0f, 10.0f);
        h->SetCompressLines(true);
        h->SetPreviewOffset(22756);
        // Set to the wrong answer on purpose: reading true afterwards proves that GetBlock worked
        // the flag out again from the ranges.
        h->SetEngravable(false);
        uint8_t b[256];
        h->GetBlock(b);
        CSTK_SEP_Header stored(b);
        EXPECT_TRUE(stored.Validated());
        EXPECT_TRUE(stored.Engravable()); // recomputed: the ranges agree
        EXPECT_EQ(stored.CompressLines(), !output);
        EXPECT_EQ(stored.WritePreview(), !output);
        EXPECT_EQ(stored.PreviewOffset(), output ? 0 : 22756);
    }
    // A value out of every range is caught by validation, not by the reader.
    CSTK_SEP_Header h(500, 400, 0, 10.0f, 10.0f);
    uint8_t b[256];
    h.CopyBlock(b);
    const float bad = 99999.0f;
    std::memcpy(b + 120, &bad, 4); // laser power
    std::memcpy(b + 160, &bad, 4); // plot speed
    // SetBlock takes the two bad values as they are; the GetBlock that follows writes 0 to bytes
    // 80 and 82.
    h.SetBlock(b);
    h.GetBlock(b);
    EXPECT_EQ(b[80], 0);
    EXPECT_EQ(b[82], 0);
}

TEST(StorkHeader, RemarksAreCutAtTwentySixCharactersWithoutTerminator)
{
    CSTK_SEP_Header h(10, 10, 0, 10.0f, 10.0f);
    h.SetRemarks("abcdefghijklmnopqrstuvwxyz0123");
    EXPECT_EQ(h.GetRemarks(), "abcdefghijklmnopqrstuvwxyz");
    uint8_t b[256];
    h.CopyBlock(b);
    // The field covers bytes 168 to 193, so the 26th character fills its last byte, and byte 194
    // after it must stay untouched.
    EXPECT_EQ(b[168 + 25], 'z');
    EXPECT_EQ(b[194], 0);
    h.SetRemarks("short");
    h.CopyBlock(b);
    EXPECT_EQ(h.GetRemarks(), "short");
    EXPECT_EQ(b[168 + 6], 0); // the longer text is cleared first
}

TEST(StorkHeader, SetBlockKeepsTheBytesAndClampsTheGeometryOnlyOnceItExists)
{
    CSTK_SEP_Header h(10, 10, 0, 10.0f, 10.0f);
    uint8_t b[256];
    h.CopyBlock(b);
    // All four bytes 0xFF read as -1 in the little-endian width at offset 48.
    b[48] = b[49] = b[50] = b[51] = 0xFF; // width -1
    // A marker in the last byte shows that the whole block is kept, not just the fields with
    // accessors.
    b[255] = 0x5A;
    h.SetBlock(b);
    // The clamp reaches only the geometry: the stored bytes still hold -1, as the comparison below
    // proves.
    EXPECT_EQ(h.Geometry().width, 1);
    uint8_t again[256];
    h.CopyBlock(again);
    EXPECT_EQ(std::memcmp(b, again, 256), 0);
    // Built straight from the bytes, the header takes the width as it stands, so a caller cannot
    // count on a valid geometry here.
    CSTK_SEP_Header fresh(b);
    EXPECT_EQ(fresh.Geometry().width, -1);
}

TEST(ParseFractionText, NumeratorHighDenominatorLow)
{
    struct Case
    {
        const char* text;
        uint32_t expected;
    };
    // Characters other than digits are skipped, the minus sign included, so "1x5" reads as 15
    // (0x0F). Only the first slash separates: "3/4/5" has 45 (0x2D) below it. Without a slash the
    // number lands in the low half. Each half keeps sixteen bits, so 65537 becomes 1.
    for (const Case c : {Case{"1/3", 0x10003}, Case{"-1/2", 0x10002}, Case{"7", 7}, Case{" 2 / 1x5", 0x2000F},
                         Case{"65537/1", 0x10001}, Case{"/", 0}, Case{"3/4/5", 0x3002D}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseFractionText(c.text), c.expected);
    }
}

TEST(GrtRasterBlock, ResetValuesAndRanges)
{
    GrtRasterBlock r;
    EXPECT_EQ(r.Magic(), "RSTDATEN");
    EXPECT_EQ(r.RasterType(), 1);
    EXPECT_EQ(r.Threshold(), -1);
    EXPECT_FLOAT_EQ(r.Frequency(), 27.0f);
    EXPECT_FLOAT_EQ(r.Angle(), 15.0f);
    EXPECT_EQ(r.ToneCurve(0), 255);
    EXPECT_EQ(r.ToneCurve(1), 253);
    EXPECT_EQ(r.ToneCurve(100), 0);
    // Byte 33 is 0 and not the 253 of entry 1: an entry takes two bytes, low byte first.
    EXPECT_EQ(r.Bytes()[32], 255);
    EXPECT_EQ(r.Bytes()[33], 0);

    // Type 0 accepts a threshold, held to 255 at the top, while negative codes pass. The later
    // change to type 2 discards the 128 and returns the threshold to -1.
    r.SetRasterType(0);
    r.SetThreshold(300);
    EXPECT_EQ(r.Threshold(), 255);
    r.SetThreshold(-7);
    EXPECT_EQ(r.Threshold(), -7); // a correction code
    r.SetThreshold(128);
    r.SetRasterType(2);
    EXPECT_EQ(r.Threshold(), -1);
    r.SetAngle(-400.0f);
    EXPECT_FLOAT_EQ(r.Angle(), -360.0f);
    r.SetFrequency(0.0f);
    EXPECT_FLOAT_EQ(r.Frequency(), 0.1f);
    r.SetDotName("a dot name longer than twenty-two");
    EXPECT_EQ(r.GetDotName(), "a dot name longer than");
}

TEST(StorkOutputData, ALinkedRasterBlockDrivesTheFocus)
{
    GrtRasterBlock raster;
    // The linked block's 25 px/mm must win over the image's 10: 1250 / 25 is 50, where the image
    // alone would give 125.
    raster.SetResolutionX(25.0f);
    CSTK_SEP_Outputdata o(500, 400, 0, 10.0f, 10.0f);
    o.SetRaster(&raster);
    EXPECT_FLOAT_EQ(o.EngraveFocus(), 50.0f);
    EXPECT_FLOAT_EQ(o.PlotFocus(), 50.0f);
    CSTK_SEP_Header h(500, 400, 0, 10.0f, 10.0f);
    // A plain header ignores the link, so its raster pointer stays null.
    h.SetRaster(&raster);
    EXPECT_EQ(h.Raster(), nullptr);
}

// File resolutions become the host's 16.16 pixels per inch inside the 32-bit range;
// what is not a number becomes 0 rather than reaching a conversion to an integer.
TEST(StorkResolution, FixedPointInsideTheRange)
{
    // The value is multiplied by 65536, so 0.5 gives 32768, and anything from 32768 ppi upwards no
    // longer fits and is held at the largest int32_t.
    const struct
    {
        double ppi;
        int32_t fixed;
    } cases[] = {
        {254.0, 254 * 65536},
        {0.5, 32768},
        {0.0, 0},
        {-3.0, 0},
        {1e12, INT32_MAX},
        {std::numeric_limits<double>::infinity(), INT32_MAX},
        {-std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixedResolution(c.ppi), c.fixed) << c.ppi;
}

} // namespace
} // namespace tvrk::stork
