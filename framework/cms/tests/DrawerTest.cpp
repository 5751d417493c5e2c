// The drawer: colours to the monitor profile, swatch pixels and mask, colour pairs, image
// rectangles, the current and saved drawer, the monitor profile name, polygons, and one
// run through the host's own display procedure.
#include "framework/cms/CMMLibrary.h"
#include "framework/cms/CPSCMMDraw.h"
#include "framework/cms/CStRWGWorldPtr.h"
#include "framework/cms/ColorDrawing.h"
#include "framework/cms/ColorType.h"
#include "framework/cms/tests/DrawerFakes.h"
#include "libs/geometric/TImageRect.h"
#include "libs/utilities/gui/NDrawerState.h"
#include "platform/host/suites/HostSuites.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
// The name a drawer reports when no monitor profile is set or its description cannot be read.
// SetUp clears the variable, so conversions made by the fixture's own drawer are expected to aim
// at this name.
const std::string kMonitor = "Generic sRGB Profile";
// Expected in the shown map when a colour or image with its own profile name has been converted to
// the monitor; colours shown unconverted carry 0.
constexpr uint32_t kMonitorOptions = 3;

// A 16-bit swatch rectangle.
Rect16 Swatch(int top, int left, int bottom, int right)
{
    // The casts narrow without a check, so callers must keep each edge within -32768..32767. The
    // arguments run top, left, bottom, right, which puts rows before columns.
    return Rect16{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

// Mirrors what the recording converter does to a colour: three entries are turned over and the
// fourth stays. {10, 20, 30, 40} becomes {245, 235, 225, 40}, so one look at a pixel tells whether
// it was converted.
Bytes Inverted(const uint8_t c[4])
{
    return Bytes{uint8_t(255 - c[0]), uint8_t(255 - c[1]), uint8_t(255 - c[2]), c[3]};
}

// Every test starts without a monitor profile, with a recording converter and an empty
// capture list, and with a drawer on the capturing display procedure.
class Drawer : public ::testing::Test
{
protected:
    // The order matters: a drawer settles its monitor name while it is being built, so the
    // variable has to be gone before m_drawer exists. The converter is not passed to the drawer,
    // yet the tests read the drawer's requests from it, so it too is in place first.
    void SetUp() override
    {
        // The text is copied into a string at once, because the pointer from getenv need not stay
        // valid after the unsetenv that follows.
        if (const char* old = std::getenv("TVRK_MONITOR_PROFILE"))
            m_savedMonitor = old;
        unsetenv("TVRK_MONITOR_PROFILE");
        Displayed().clear();
        m_converter = std::make_unique<RecordingConverter>();
        // The last argument makes this drawer the current one, which the free St functions draw
        // through. The other drawers built in these tests pass false and leave it in place.
        m_drawer = std::make_unique<CPSCMMDraw>(&CaptureDisplay, nullptr, DefaultContext(), true);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, so the drawer never outlives the converter. A
        // test may already have reset the drawer itself; a second reset of an empty pointer does
        // nothing.
        m_drawer.reset();
        m_converter.reset();
        // The optional keeps "was not set" apart from "was set to an empty string": the first is
        // removed again, the second is put back as empty.
        if (m_savedMonitor)
            setenv("TVRK_MONITOR_PROFILE", m_savedMonitor->c_str(), 1);
        else
            unsetenv("TVRK_MONITOR_PROFILE");
    }
    // An address to compare with, not a real context. It may reach the capturing display
    // procedure, which records it, but must never reach cairo, which would follow the pointer.
    static cairo_t* DefaultContext() { return reinterpret_cast<cairo_t*>(0x1000); }

    std::optional<std::string> m_savedMonitor;
    std::unique_ptr<RecordingConverter> m_converter;
    std::unique_ptr<CPSCMMDraw> m_drawer;
};

// The request ColorToMonitor makes of the converter.
void ExpectMonitorRequest(const ConversionRequest& r, int16_t type, const std::string& profile)
{
    // These are EXPECT checks, so one call reports each field that differs, and the caller's
    // SCOPED_TRACE names the case at fault.
    EXPECT_EQ(r.sourceType, type);
    EXPECT_EQ(r.sourceProfile, profile);
    EXPECT_EQ(r.destinationType, kColorRGB);
    EXPECT_EQ(r.destinationProfile, kMonitor);
    EXPECT_EQ(r.intent, kIntentRelative);
    EXPECT_EQ(r.blackPoint, 1);
    EXPECT_TRUE(r.proofNull);
    EXPECT_EQ(r.paperWhite, -1);
    EXPECT_EQ(r.blackInk, -1);
    EXPECT_EQ(r.proofActive, 0);
    EXPECT_EQ(r.gamutWarning, -1);
    EXPECT_TRUE(r.gamutColorNull);
}

TEST_F(Drawer, DrawerTypesAreFourCharacterCodes)
{
    // The first character sits in the highest byte: 0x64 'd', 0x53 'S', 0x74 't', 0x64 'd' read as
    // 0x64537464. Comparing with a number keeps the test independent of how a compiler packs
    // multi-character literals.
    CStDraw base(false);
    CPSDraw host(&CaptureDisplay, nullptr, nullptr, false);
    EXPECT_EQ(base.GetDrawerType(), 0x64537464u);      // 'dStd'
    EXPECT_EQ(host.GetDrawerType(), 0x64505368u);      // 'dPSh'
    EXPECT_EQ(m_drawer->GetDrawerType(), 0x64436D6Du); // 'dCmm'
}

TEST_F(Drawer, DrawColorConvertsToTheMonitorOrDisplaysTheColourAsItIs)
{
    const uint8_t color[4] = {10, 20, 30, 40};
    struct Case
    {
        const char* what;
        int16_t type;
        const char* profile;
        bool refuse;
        int32_t mode;
        uint32_t options;
        bool converted;
    };
    // An unconverted row expects the image mode of its own type and options 0. A converted row
    // expects mode 3, RGB, whatever type it began with, because the monitor conversion ends in
    // RGB.
    const Case cases[] = {
        {"Lab with a name stays Lab", kColorLab, "Generic Lab Profile", false, 9, 0, false},
        {"CMYK without a name", kColorCMYK, nullptr, false, 4, 0, false},
        {"CMYK with an empty name", kColorCMYK, "", false, 4, 0, false},
        {"RGB with a name", kColorRGB, "Adobe RGB", false, 3, kMonitorOptions, true},
        {"CMYK with a name", kColorCMYK, "Coated", false, 3, kMonitorOptions, true},
        {"HSB with a name", kColorHSB, "x", false, 3, kMonitorOptions, true},
        {"refused: own type, options 0", kColorCMYK, "Coated", true, 4, 0, false},
        {"gray without a name", kColorGray, nullptr, false, 1, 0, false},
        {"HSL without a name", kColorHSL, nullptr, false, 5, 0, false},
        {"HSB without a name", kColorHSB, nullptr, false, 6, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Displayed().clear();
        m_converter->m_requests.clear();
        // m_refuseFrom counts requests from 0: a value of 0 refuses the first one, and -1 refuses
        // none.
        m_converter->m_refuseFrom = c.refuse ? 0 : -1;
        m_drawer->DrawColor(color, c.type, Swatch(5, 7, 8, 11), nullptr, c.profile);
        // ASSERT rather than EXPECT, since the reference taken next would index an empty list if
        // nothing had been displayed.
        ASSERT_EQ(Displayed().size(), 1u);
        const DisplayedMap& d = Displayed()[0];
        EXPECT_EQ(d.map.imageMode, c.mode);
        EXPECT_EQ(d.map.colorManagementOptions, c.options);
        const Bytes expected = c.converted ? Inverted(color) : Bytes(color, color + 4);
        // Swatch(5, 7, 8, 11) spans 8 - 5 = 3 rows and 11 - 7 = 4 columns. Pixel counts from the
        // swatch's own corner, not from the document's.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(d.Pixel(x, y), expected) << x << "," << y;
        // Being asked is not the same as being converted: the refused case still leaves one
        // recorded request although its colour is shown unchanged. The null test must come before
        // the first character is read.
        const bool asked = c.profile && *c.profile && c.type != kColorLab;
        ASSERT_EQ(m_converter->m_requests.size(), asked ? 1u : 0u);
        if (asked)
            ExpectMonitorRequest(m_converter->m_requests[0], c.type, c.profile);
    }
}

TEST_F(Drawer, PixelMapDescribesTheSwatchAndGoesToTheGivenOrDefaultContext)
{
    const uint8_t color[4] = {1, 2, 3, 4};
    cairo_t* given = reinterpret_cast<cairo_t*>(0x2000);
    // A negative top checks that the swatch's position is passed on as it is and not clipped to
    // zero. The second call gives no context, to reach the drawer's default.
    m_drawer->DrawColor(color, kColorRGB, Swatch(-3, 20, 2, 26), given, nullptr);
    m_drawer->DrawColor(color, kColorRGB, Swatch(0, 0, 1, 1), nullptr, nullptr);
    ASSERT_EQ(Displayed().size(), 2u);
    const DisplayedMap& d = Displayed()[0];
    EXPECT_EQ(d.map.version, 2);
    EXPECT_TRUE(VRectEquals(d.map.bounds, VRect{-3, 20, 2, 26}));
    EXPECT_TRUE(VRectEquals(d.source, d.map.bounds));
    // The swatch runs from column 20 to 26, so a row holds 6 pixels of 4 bytes, 24 in all. A plane
    // step of 1 means the channels are interleaved.
    EXPECT_EQ(d.map.rowBytes, 24);
    EXPECT_EQ(d.map.colBytes, 4);
    EXPECT_EQ(d.map.planeBytes, 1);
    EXPECT_EQ(d.map.mask, nullptr);
    EXPECT_EQ(d.map.overlays, nullptr);
    EXPECT_EQ(d.row, -3);
    EXPECT_EQ(d.column, 20);
    EXPECT_EQ(d.context, given);
    EXPECT_EQ(Displayed()[1].context, DefaultContext());
}

TEST_F(Drawer, EmptyInvertedAndUnshowableSwatchesDrawNothing)
{
    const uint8_t color[4] = {1, 2, 3, 4};
    struct Case
    {
        const char* what;
        Rect16 rect;
        int16_t type;
        bool shown;
    };
    // A rectangle must have bottom above top and right above left in value to be shown, and the
    // type must have an image mode. The types 7 and -1 lie just beyond either end of the known
    // types, so a lookup without a range check would show here.
    const Case cases[] = {
        {"one pixel", Swatch(0, 0, 1, 1), kColorRGB, true},
        {"no height", Swatch(4, 0, 4, 10), kColorRGB, false},
        {"no width", Swatch(0, 4, 10, 4), kColorRGB, false},
        {"inverted rows", Swatch(10, 0, 2, 10), kColorRGB, false},
        {"inverted columns", Swatch(0, 10, 10, -30000), kColorRGB, false},
        {"XYZ has no image mode", Swatch(0, 0, 4, 4), kColorXYZ, false},
        {"type 7", Swatch(0, 0, 4, 4), 7, false},
        {"type -1", Swatch(0, 0, 4, 4), -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Displayed().clear();
        m_drawer->DrawColor(color, c.type, c.rect, nullptr, nullptr);
        m_drawer->DrawColorMasked(color, c.type, c.rect, nullptr, nullptr);
        // Both colours share a type and have no name, so no conversion can come between the case
        // and its result; only the rectangle and the type decide.
        m_drawer->DrawColorPair(color, c.type, color, c.type, c.rect, 0, nullptr, nullptr, nullptr);
        EXPECT_EQ(Displayed().size(), c.shown ? 3u : 0u);
    }
}

TEST_F(Drawer, RGBColoursDrawTheirHighBytes)
{
    // The low byte is dropped, not rounded: 0x12FF gives 0x12 and 0x00FF gives 0x00. The fourth
    // byte of the pixel is filled with 255.
    m_drawer->DrawRGBColor(NRGBColor{0x12FF, 0x3400, 0x56AB}, Swatch(0, 0, 2, 2), nullptr, nullptr);
    m_drawer->DrawRGBColorMasked(NRGBColor{0xFFFF, 0x00FF, 0x8080}, Swatch(0, 0, 2, 2), nullptr, nullptr);
    ASSERT_EQ(Displayed().size(), 2u);
    EXPECT_EQ(Displayed()[0].map.imageMode, 3);
    EXPECT_EQ(Displayed()[0].Pixel(1, 1), (Bytes{0x12, 0x34, 0x56, 255}));
    // Pixel (0, 0) lies in the half that a masked draw paints, so it shows the new colour whatever
    // the buffer held before.
    EXPECT_EQ(Displayed()[1].Pixel(0, 0), (Bytes{0xFF, 0x00, 0x80, 255}));
}

// Pixel (x, y) of a square swatch of side n belongs to colour 1 when x + y <= n - 1.
TEST_F(Drawer, ColourPairSplitsTheSwatchAlongTheRisingDiagonal)
{
    const uint8_t one[4] = {1, 1, 1, 1}, two[4] = {2, 2, 2, 2};
    // Size 1 is the edge case, where the only pixel has 0 + 0 <= 0 and goes to colour 1. At size 2
    // the pixels (0, 0), (1, 0) and (0, 1) are colour 1 and only (1, 1) is colour 2.
    for (int n : {1, 2, 10}) {
        SCOPED_TRACE(n);
        Displayed().clear();
        m_drawer->DrawColorPair(one, kColorRGB, two, kColorRGB, Swatch(3, 4, 3 + n, 4 + n), 0, nullptr,
                                nullptr, nullptr);
        ASSERT_EQ(Displayed().size(), 1u);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                ASSERT_EQ(Displayed()[0].Pixel(x, y),
                          x + y <= n - 1 ? Bytes(one, one + 4) : Bytes(two, two + 4))
                    << x << "," << y;
    }
}

TEST_F(Drawer, MaskedColourLeavesTheOtherHalfAsTheBufferHeldIt)
{
    const uint8_t first[4] = {7, 7, 7, 7}, second[4] = {9, 9, 9, 9};
    // This full draw prepares the pixels the masked draw leaves alone. Both swatches have the same
    // size and nothing is drawn between them, so the shared buffer still holds the 7s: pixel (9,
    // 0) turns to 9s, while (9, 1), with a sum of 10, keeps its 7s.
    m_drawer->DrawColor(first, kColorRGB, Swatch(0, 0, 10, 10), nullptr, nullptr);
    m_drawer->DrawColorMasked(second, kColorRGB, Swatch(0, 0, 10, 10), nullptr, nullptr);
    ASSERT_EQ(Displayed().size(), 2u);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(Displayed()[1].Pixel(x, y),
                      x + y <= 9 ? Bytes(second, second + 4) : Bytes(first, first + 4))
                << x << "," << y;
}

// Marks the mask buffer so that a rebuild shows.
class MaskProbe : public CPSDraw
{
public:
    MaskProbe() : CPSDraw(&CaptureDisplay, nullptr, nullptr, false) {}
    // 0x5A differs from the 255 a fresh mask has at its first pixel, so reading that byte back
    // tells a kept mask from a rebuilt one. Scribble and First are used only after a successful
    // build.
    void Scribble() { MaskBuffer().GetData()[0] = 0x5A; }
    uint8_t First() { return MaskBuffer().GetData()[0]; }
};

TEST_F(Drawer, SwatchMaskIsBuiltOncePerSize)
{
    MaskProbe probe;
    ASSERT_TRUE(probe.BuildSwatchMask(Swatch(0, 0, 6, 6)));
    EXPECT_EQ(probe.First(), 255);
    probe.Scribble();
    // 26 - 20 and 36 - 30 are both 6, so only the position has changed and the scribbled byte must
    // survive. The next build changes the width alone, from 6 to 7, which is enough to force a new
    // mask.
    ASSERT_TRUE(probe.BuildSwatchMask(Swatch(20, 30, 26, 36))); // the same size elsewhere
    EXPECT_EQ(probe.First(), 0x5A) << "rebuilt for the same size";
    ASSERT_TRUE(probe.BuildSwatchMask(Swatch(0, 0, 6, 7)));
    EXPECT_EQ(probe.First(), 255) << "not rebuilt for another size";
    EXPECT_FALSE(probe.BuildSwatchMask(Swatch(0, 0, 0, 7)));
}

TEST_F(Drawer, ColourPairConvertsByItsNamesAndTypes)
{
    const uint8_t c1[4] = {10, 20, 30, 40}, c2[4] = {50, 60, 70, 80};
    // The two lengths stand on either side of the limit: 256 bytes still count as a name, 257 do
    // not. The cases below keep c_str pointers into these strings, so the strings must outlive the
    // table.
    const std::string longest(256, 'p'), tooLong(257, 'p');
    struct Step
    {
        int16_t sourceType;
        std::string sourceProfile;
        int16_t destinationType;
        std::string destinationProfile;
    };
    struct Case
    {
        const char* what;
        int16_t type1;
        int16_t type2;
        const char* profile1;
        const char* profile2;
        std::vector<Step> steps;
        int32_t mode;
        uint32_t options;
        int inverted1; // times colour 1 went through the converter
        int inverted2;
    };
    // Steps are listed in the order the requests are made, colour 1 before colour 2, and an empty
    // source profile there means the colour had no name. With a named Lab colour there is at most
    // one step, because only the colour that is not Lab has to move.
    const Case cases[] = {
        {"one name: both to the monitor, then nothing more",
         kColorRGB,
         kColorCMYK,
         "A",
         nullptr,
         {{kColorRGB, "A", kColorRGB, kMonitor}, {kColorCMYK, "", kColorRGB, kMonitor}},
         3,
         0,
         1,
         1},
        {"the other name alone",
         kColorHSB,
         kColorGray,
         nullptr,
         "B",
         {{kColorHSB, "", kColorRGB, kMonitor}, {kColorGray, "B", kColorRGB, kMonitor}},
         3,
         0,
         1,
         1},
        {"two names: each to the monitor from its own",
         kColorRGB,
         kColorCMYK,
         "A",
         "B",
         {{kColorRGB, "A", kColorRGB, kMonitor}, {kColorCMYK, "B", kColorRGB, kMonitor}},
         3,
         kMonitorOptions,
         1,
         1},
        {"a Lab colour with a name: the other to Lab, names dropped",
         kColorLab,
         kColorRGB,
         nullptr,
         "B",
         {{kColorRGB, "B", kColorLab, ""}},
         9,
         0,
         0,
         1},
        {"Lab second, both named",
         kColorCMYK,
         kColorLab,
         "A",
         "B",
         {{kColorCMYK, "A", kColorLab, ""}},
         9,
         0,
         1,
         0},
        {"two Lab colours with names", kColorLab, kColorLab, "A", "B", {}, 9, 0, 0, 0},
        {"no names, equal types", kColorCMYK, kColorCMYK, nullptr, "", {}, 4, 0, 0, 0},
        {"no names, different types",
         kColorRGB,
         kColorCMYK,
         nullptr,
         nullptr,
         {{kColorRGB, "", kColorRGB, kMonitor}, {kColorCMYK, "", kColorRGB, kMonitor}},
         3,
         0,
         1,
         1},
        {"no names, a Lab colour among them",
         kColorLab,
         kColorRGB,
         nullptr,
         nullptr,
         {{kColorLab, "", kColorRGB, kMonitor}, {kColorRGB, "", kColorRGB, kMonitor}},
         3,
         0,
         1,
         1},
        {"a name over 256 bytes counts as none",
         kColorCMYK,
         kColorCMYK,
         tooLong.c_str(),
         nullptr,
         {},
         4,
         0,
         0,
         0},
        {"a name of 256 bytes counts",
         kColorCMYK,
         kColorCMYK,
         longest.c_str(),
         nullptr,
         {{kColorCMYK, longest, kColorRGB, kMonitor}, {kColorCMYK, "", kColorRGB, kMonitor}},
         3,
         0,
         1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Displayed().clear();
        m_converter->m_requests.clear();
        // Needed on each pass, because the refusal loop at the end of the previous case leaves its
        // last index here and would make this case's conversions fail.
        m_converter->m_refuseFrom = -1;
        m_drawer->DrawColorPair(c1, c.type1, c2, c.type2, Swatch(0, 0, 4, 4), 77, nullptr, c.profile1,
                                c.profile2);
        // The count is asserted first, so that the loop over the steps cannot index past the
        // recorded requests.
        ASSERT_EQ(m_converter->m_requests.size(), c.steps.size());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const ConversionRequest& r = m_converter->m_requests[i];
            EXPECT_EQ(r.sourceType, c.steps[i].sourceType) << i;
            EXPECT_EQ(r.sourceProfile, c.steps[i].sourceProfile) << i;
            EXPECT_EQ(r.destinationType, c.steps[i].destinationType) << i;
            EXPECT_EQ(r.destinationProfile, c.steps[i].destinationProfile) << i;
            EXPECT_EQ(r.intent, kIntentRelative) << i;
            EXPECT_EQ(r.blackPoint, 1) << i;
        }
        ASSERT_EQ(Displayed().size(), 1u);
        const DisplayedMap& d = Displayed()[0];
        EXPECT_EQ(d.map.imageMode, c.mode);
        EXPECT_EQ(d.map.colorManagementOptions, c.options);
        // In a swatch of side 4 the corner (0, 0) has sum 0 <= 3 and shows colour 1, while (3, 3)
        // has sum 6 and shows colour 2. The two corners are enough to read both colours.
        EXPECT_EQ(d.Pixel(0, 0), c.inverted1 ? Inverted(c1) : Bytes(c1, c1 + 4));
        EXPECT_EQ(d.Pixel(3, 3), c.inverted2 ? Inverted(c2) : Bytes(c2, c2 + 4));

        // A refusal at any conversion of steps 1 and 2 draws nothing.
        const bool twoNames = c.profile1 && c.profile2 && c.type1 != kColorLab && c.type2 != kColorLab;
        // Pairs with two names and no Lab colour are left out because they are drawn even after a
        // refusal; the next test covers them. Cases without steps skip the loop by themselves.
        for (size_t refuse = 0; !twoNames && refuse < c.steps.size(); ++refuse) {
            Displayed().clear();
            m_converter->m_requests.clear();
            // With an index of 1 the first conversion succeeds and the second fails, which shows
            // that a pair already half converted is not drawn either.
            m_converter->m_refuseFrom = int(refuse);
            m_drawer->DrawColorPair(c1, c.type1, c2, c.type2, Swatch(0, 0, 4, 4), 0, nullptr, c.profile1,
                                    c.profile2);
            EXPECT_TRUE(Displayed().empty()) << "refused at " << refuse;
        }
    }
}

TEST_F(Drawer, ColourPairWithTwoNamesShowsWhatTheMonitorStepLeft)
{
    // The second colour's conversion fails: it stays CMYK, its options (0) are shown,
    // with colour 1's type.
    const uint8_t c1[4] = {10, 20, 30, 40}, c2[4] = {50, 60, 70, 80};
    // Request 0, for colour 1, goes through and request 1, for colour 2, is refused.
    m_converter->m_refuseFrom = 1;
    m_drawer->DrawColorPair(c1, kColorRGB, c2, kColorCMYK, Swatch(0, 0, 2, 2), 0, nullptr, "A", "B");
    ASSERT_EQ(Displayed().size(), 1u);
    EXPECT_EQ(Displayed()[0].map.imageMode, 3);
    EXPECT_EQ(Displayed()[0].map.colorManagementOptions, 0u);
    // In a 2 x 2 swatch (0, 0) belongs to colour 1 and (1, 1), with sum 2 > 1, to colour 2. One is
    // inverted and the other untouched, so the pair is shown half converted.
    EXPECT_EQ(Displayed()[0].Pixel(0, 0), Inverted(c1));
    EXPECT_EQ(Displayed()[0].Pixel(1, 1), Bytes(c2, c2 + 4));
}

// A 3 x 2 interleaved RGB rectangle with a mask, placed at (row 5, column 6) of a document.
struct MaskedRect
{
    // The rectangle and the mask description point into this object's own members, so a copy would
    // still point at the original; use each object where it was made. The member initialisers run
    // before this body, so the vectors already have their storage when its addresses are taken.
    MaskedRect()
    {
        for (size_t i = 0; i < m_bytes.size(); ++i)
            m_bytes[i] = uint8_t(i * 7);
        m_maskDesc.data = m_mask.data();
        m_maskDesc.rowBytes = 3;
        m_maskDesc.colBytes = 1;
        m_rect.Kind = 3;
        // Top 5, left 6, bottom 7, right 9: 2 rows of 3 columns. With 4 bytes to a pixel a row
        // step is 12 and the whole image 24 bytes; the mask has one byte to a pixel and so a row
        // step of 3.
        m_rect.Bounds = VRect{5, 6, 7, 9};
        m_rect.LastChannel = 3;
        m_rect.ColumnStep = 4;
        m_rect.RowStep = 12;
        m_rect.PlaneStep = 1;
        m_rect.Data = m_bytes.data();
        m_rect.Mask = &m_maskDesc;
        m_rect.Depth = 8;
    }
    std::vector<uint8_t> m_bytes = std::vector<uint8_t>(24);
    std::vector<uint8_t> m_mask{0, 255, 128, 255, 0, 1};
    TImageMask m_maskDesc{};
    TImageRect m_rect{};
};

TEST_F(Drawer, ImageRectsConvertInPlaceAndKeepTheirMask)
{
    struct Case
    {
        const char* what;
        int16_t mode;
        const char* profile;
        bool refuse;
        int32_t shownMode;
        uint32_t options;
        bool converted;
    };
    const Case cases[] = {
        {"CMYK with a name", 4, "Coated", false, 3, kMonitorOptions, true},
        {"RGB with a name", 3, "A", false, 3, kMonitorOptions, true},
        {"Lab with a name stays", 9, "A", false, 9, 0, false},
        {"no name", 4, nullptr, false, 4, 0, false},
        {"refused", 4, "Coated", true, 4, 0, false},
        {"indexed has no colour type", 2, "A", false, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Displayed().clear();
        m_converter->m_requests.clear();
        m_converter->m_refuseFrom = c.refuse ? 0 : -1;
        MaskedRect image;
        // The conversion writes into the image's own bytes, so the old values have to be copied
        // before the draw to compare with.
        const std::vector<uint8_t> before = image.m_bytes;
        // The column comes before the row here: 40 is captured as the column and 30 as the row.
        // This place is separate from the rectangle's bounds, which go into the map unchanged.
        m_drawer->DrawImageRect(&image.m_rect, c.mode, 40, 30, nullptr, c.profile);
        ASSERT_EQ(Displayed().size(), 1u);
        const DisplayedMap& d = Displayed()[0];
        EXPECT_EQ(d.map.imageMode, c.shownMode);
        EXPECT_EQ(d.map.colorManagementOptions, c.options);
        EXPECT_TRUE(VRectEquals(d.map.bounds, image.m_rect.Bounds));
        EXPECT_TRUE(VRectEquals(d.source, image.m_rect.Bounds));
        EXPECT_EQ(d.map.rowBytes, 12);
        EXPECT_EQ(d.map.colBytes, 4);
        EXPECT_EQ(d.map.planeBytes, 1);
        // The map points at the caller's pixels themselves, so the image must stay alive through
        // the draw and afterwards holds the converted values.
        EXPECT_EQ(d.map.baseAddr, image.m_bytes.data());
        EXPECT_EQ(d.row, 30);
        EXPECT_EQ(d.column, 40);
        EXPECT_EQ(d.mask, image.m_mask);
        // The fourth byte of each pixel is not a colour channel of the RGB result and stays. In
        // the first pixel, bytes 0, 7, 14, 21 become 255, 248, 241, 21.
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_EQ(image.m_bytes[i], c.converted && i % 4 != 3 ? uint8_t(255 - before[i]) : before[i])
                << i;
        // Only the converted rows look at the request; they all have mode 4 or 3, so the choice
        // between CMYK and RGB covers them.
        if (c.converted) {
            ASSERT_EQ(m_converter->m_requests.size(), 1u);
            EXPECT_TRUE(m_converter->m_requests[0].pixels);
            ExpectMonitorRequest(m_converter->m_requests[0], c.mode == 4 ? kColorCMYK : kColorRGB, c.profile);
        }
    }
    // Without a mask the map has none.
    Displayed().clear();
    MaskedRect plain;
    plain.m_rect.Mask = nullptr;
    m_drawer->DrawImageRect(&plain.m_rect, 3, 0, 0, nullptr, nullptr);
    ASSERT_EQ(Displayed().size(), 1u);
    EXPECT_EQ(Displayed()[0].map.mask, nullptr);
}

TEST_F(Drawer, ModesAndColourTypesMapBothWays)
{
    // The index is the colour type and the value its image mode; types 6 and 7 have none. The way
    // back is tested only where a mode exists, since -1 does not lead to a type.
    const int16_t modes[] = {3, 6, 4, 9, 1, 5, -1, -1};
    for (int16_t type = 0; type < 8; ++type) {
        EXPECT_EQ(m_drawer->ColorTypeToImageMode(type), modes[type]) << type;
        if (modes[type] >= 0) {
            EXPECT_EQ(m_drawer->ImageModeToColorType(modes[type]), type);
        }
    }
    // Modes that belong to no colour type, among them 2 for indexed images, answer -1. This is why
    // an indexed image with a profile name is drawn without a conversion.
    for (int16_t mode : {-1, 0, 2, 7, 8, 10, 11})
        EXPECT_EQ(m_drawer->ImageModeToColorType(mode), -1) << mode;
}

TEST_F(Drawer, OptionsAreKeptAndAnswered)
{
    EXPECT_FALSE(m_drawer->GetFirstOption());
    EXPECT_FALSE(m_drawer->GetSecondOption());
    m_drawer->SetFirstOption(true);
    EXPECT_TRUE(m_drawer->GetFirstOption());
    EXPECT_FALSE(m_drawer->GetSecondOption());
    m_drawer->SetSecondOption(true);
    // Clearing the first option after setting the second shows that each has its own storage.
    m_drawer->SetFirstOption(false);
    EXPECT_FALSE(m_drawer->GetFirstOption());
    EXPECT_TRUE(m_drawer->GetSecondOption());
}

TEST_F(Drawer, FreeFunctionsReachTheCurrentDrawerAndSwapRestoresIt)
{
    const uint8_t color[4] = {1, 2, 3, 4};
    EXPECT_EQ(CStDraw::GetCurrent(), m_drawer.get());
    CPSCMMDraw other(&CaptureDisplay, nullptr, reinterpret_cast<cairo_t*>(0x3000), false);
    EXPECT_EQ(CStDraw::GetCurrent(), m_drawer.get()) << "built without the flag";

    // The swap makes the given drawer current and keeps the previous one; the restore brings that
    // one back and leaves the saved place empty. The distinct contexts, 0x3000 and the default,
    // tell which drawer made each of the two draws.
    StSwapDrawer(&other);
    EXPECT_EQ(CStDraw::GetCurrent(), &other);
    StDrawColor(color, kColorRGB, Swatch(0, 0, 1, 1), nullptr, nullptr);
    StRestoreDrawer();
    EXPECT_EQ(CStDraw::GetCurrent(), m_drawer.get());
    EXPECT_EQ(CStDraw::GetSaved(), nullptr);
    StDrawColor(color, kColorRGB, Swatch(0, 0, 1, 1), nullptr, nullptr);
    ASSERT_EQ(Displayed().size(), 2u);
    EXPECT_EQ(Displayed()[0].context, reinterpret_cast<cairo_t*>(0x3000));
    EXPECT_EQ(Displayed()[1].context, DefaultContext());

    // Each drawing function reaches the drawer.
    Displayed().clear();
    MaskedRect image;
    StDrawColorPair(color, kColorRGB, color, kColorRGB, Swatch(0, 0, 1, 1), 0, nullptr, nullptr, nullptr);
    StDrawRGBColor(NRGBColor{}, Swatch(0, 0, 1, 1), nullptr, nullptr);
    StDrawImageRect(&image.m_rect, 3, 0, 0, nullptr, nullptr);
    StDrawColorMasked(color, kColorRGB, Swatch(0, 0, 1, 1), nullptr, nullptr);
    StDrawRGBColorMasked(NRGBColor{}, Swatch(0, 0, 1, 1), nullptr, nullptr);
    EXPECT_EQ(Displayed().size(), 5u);

    // A drawer that ends forgets itself, current or kept; without one nothing is drawn.
    {
        // This drawer ends while it is current, so the current place must become empty instead of
        // keeping a pointer to a dead object. The saved drawer is not touched, and the restore
        // after the block still finds it.
        CStDraw passing(false);
        StSwapDrawer(&passing);
    }
    EXPECT_EQ(CStDraw::GetCurrent(), nullptr);
    StRestoreDrawer();
    EXPECT_EQ(CStDraw::GetCurrent(), m_drawer.get());
    {
        CStDraw passing(false);
        // Here the second swap moves the passing drawer into the saved place, so its end has to
        // clear that place rather than the current one. Only one drawer is kept at a time: the one
        // saved by the first swap is not found again.
        StSwapDrawer(&passing);
        StSwapDrawer(m_drawer.get());
    }
    EXPECT_EQ(CStDraw::GetSaved(), nullptr);
    // Ending the fixture's drawer early leaves no current drawer, and the free functions must then
    // return without drawing.
    m_drawer.reset();
    EXPECT_EQ(CStDraw::GetCurrent(), nullptr);
    Displayed().clear();
    StDrawColor(color, kColorRGB, Swatch(0, 0, 1, 1), nullptr, nullptr);
    StDrawImageRect(&image.m_rect, 3, 0, 0, nullptr, nullptr);
    EXPECT_TRUE(Displayed().empty());
}

// An sRGB profile with the given description, written where $TVRK_MONITOR_PROFILE can
// name it.
std::string MonitorProfileFile(const std::wstring& description)
{
    // The caller owns the file and removes it. The process number in its name keeps test processes
    // running side by side apart, but within one process each call writes to the same path, so
    // only one such profile exists at a time.
    cmsHPROFILE h = cmsCreate_sRGBProfile();
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetWide(mlu, "en", "US", description.c_str());
    cmsWriteTag(h, cmsSigProfileDescriptionTag, mlu);
    // cmsWriteTag stores its own copy of the text, so the MLU is still ours to free.
    cmsMLUfree(mlu);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tvrk-monitor-" + std::to_string(::getpid()) + ".icc"))
            .string();
    cmsSaveProfileToFile(h, path.c_str());
    cmsCloseProfile(h);
    return path;
}

TEST_F(Drawer, MonitorProfileNameIsTheDescriptionCutAtACharacterOrTheGenericName)
{
    EXPECT_EQ(m_drawer->GetMonitorProfileName(), kMonitor) << "no monitor profile";

    struct Case
    {
        const char* what;
        std::wstring description;
        std::string expected;
    };
    // The limit is 255 bytes of UTF-8, in which U+00E9 takes two. After 253 letters it ends
    // exactly at byte 255 and is kept; after 254 it would end at 256, so the whole character goes
    // and 254 bytes remain.
    const Case cases[] = {
        {"short", L"My Screen", "My Screen"},
        {"255 bytes kept whole", std::wstring(253, L'a') + L"\u00e9", std::string(253, 'a') + "\xC3\xA9"},
        {"a character across byte 255 is left out", std::wstring(254, L'a') + L"\u00e9",
         std::string(254, 'a')},
        {"longer text cut to 255", std::wstring(400, L'b'), std::string(255, 'b')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = MonitorProfileFile(c.description);
        // Set before the drawer is built, because that is when the name is read; the fixture's
        // drawer, built earlier, is not affected.
        setenv("TVRK_MONITOR_PROFILE", path.c_str(), 1);
        CPSCMMDraw drawer(&CaptureDisplay, nullptr, nullptr, false);
        EXPECT_EQ(drawer.GetMonitorProfileName(), c.expected);
        std::filesystem::remove(path);
    }

    // A monitor profile whose description cannot be read gives the generic name too.
    CMMLibrary saved = CMMLibrary::Calls();
    // Replaces a call in the table shared by the whole process, with a description read that
    // always fails. The full table was copied before so that it can be put back.
    CMMLibrary::Calls().m_getProfileInformation = [](jovCMMProfile, int, void*, uint32_t) { return -1; };
    setenv("TVRK_MONITOR_PROFILE", "@sRGB", 1);
    CPSCMMDraw unreadable(&CaptureDisplay, nullptr, nullptr, false);
    // Restored before the check, so later drawers can read descriptions again. The drawer built
    // meanwhile still answers the generic name, because it does not ask a second time.
    CMMLibrary::Calls() = saved;
    EXPECT_EQ(unreadable.GetMonitorProfileName(), kMonitor);
    // And the monitor name is what colours are converted to.
    const uint8_t color[4] = {1, 2, 3, 4};
    setenv("TVRK_MONITOR_PROFILE", "@sRGB", 1);
    CPSCMMDraw named(&CaptureDisplay, nullptr, nullptr, false);
    named.DrawColor(color, kColorCMYK, Swatch(0, 0, 1, 1), nullptr, "Coated");
    ASSERT_EQ(m_converter->m_requests.size(), 1u);
    EXPECT_EQ(m_converter->m_requests[0].destinationProfile, named.GetMonitorProfileName());
    // Without this check the one before could pass on the generic name alone and would not show
    // that the profile's own name is used.
    EXPECT_NE(named.GetMonitorProfileName(), kMonitor);
}

// ARGB32 pixels of a cairo image surface, as 0xAARRGGBB.
uint32_t SurfacePixel(cairo_surface_t* s, int x, int y)
{
    // Cairo may still hold drawing back, so the surface is flushed before its memory is read
    // directly. The stride counts bytes, so the row is found on the byte pointer and only then
    // read as 32-bit pixels.
    cairo_surface_flush(s);
    const auto* row = cairo_image_surface_get_data(s) + ptrdiff_t(y) * cairo_image_surface_get_stride(s);
    return reinterpret_cast<const uint32_t*>(row)[x];
}

TEST_F(Drawer, PolygonIsFilledAndOutlinedAndTheContextStateKept)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 12, 12);
    cairo_t* cr = cairo_create(s);
    // An unusual line width and a blue source are set so that any change FillPolygon leaves behind
    // in the context shows in the checks at the end.
    cairo_set_line_width(cr, 5.0);
    cairo_set_source_rgb(cr, 0, 0, 1);
    const NDrawerPoint square[] = {{2, 2}, {2, 8}, {8, 8}, {8, 2}}; // (v, h)
    m_drawer->FillPolygon(square, 4, NRGBColor{0xFF00, 0x8000, 0x0000}, cr);
    EXPECT_EQ(SurfacePixel(s, 5, 5), 0xFFFF8000u) << "inside";
    EXPECT_EQ(SurfacePixel(s, 2, 2), 0xFFFF8000u) << "corner of the outline";
    // A fill from 2 to 8 alone would stop before pixel 8, so this pixel shows that the outline is
    // drawn as well. Pixels 9 and 1 stay clear, which bounds how far the outline may reach.
    EXPECT_EQ(SurfacePixel(s, 8, 8), 0xFFFF8000u) << "far corner of the outline";
    EXPECT_EQ(SurfacePixel(s, 9, 9), 0u) << "outside";
    EXPECT_EQ(SurfacePixel(s, 1, 5), 0u) << "outside";
    EXPECT_EQ(cairo_get_line_width(cr), 5.0);
    double r = 0, g = 0, b = 0, a = 0;
    ASSERT_EQ(cairo_pattern_get_rgba(cairo_get_source(cr), &r, &g, &b, &a), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(b, 1.0);
    EXPECT_EQ(r, 0.0);
    // Nothing to draw on, or nothing to draw: no effect.
    m_drawer->FillPolygon(square, 4, NRGBColor{}, nullptr);
    // No points means no path, so pixel (5, 5) must still hold the colour of the first fill.
    m_drawer->FillPolygon(square, 0, NRGBColor{}, cr);
    EXPECT_EQ(SurfacePixel(s, 5, 5), 0xFFFF8000u);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

TEST_F(Drawer, ColourPairThroughTheHostDisplayProcedure)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 30, 30);
    cairo_t* cr = cairo_create(s);
    // A real display procedure needs a real context, so this drawer gets its own instead of the
    // fixture's made-up address.
    CPSCMMDraw drawer(&tvrk::host::suites::DisplayPixels, nullptr, cr, false);
    const uint8_t red[4] = {255, 0, 0, 0}, blue[4] = {0, 0, 255, 0};
    // No names, equal types: no conversion; drawn on the default context.
    drawer.DrawColorPair(red, kColorRGB, blue, kColorRGB, Swatch(5, 10, 15, 20), 0, nullptr, nullptr,
                         nullptr);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            // The surface position is turned back into a swatch position by taking off left 10 and
            // top 5. Pixel (19, 5) becomes (9, 0), sum 9, and is red; (19, 6) becomes (9, 1), sum
            // 10, and is blue. Pixels outside keep the 0 of a new surface.
            const int sx = x - 10, sy = y - 5;
            const bool inside = sx >= 0 && sx < 10 && sy >= 0 && sy < 10;
            const uint32_t expected = !inside ? 0u : sx + sy <= 9 ? 0xFFFF0000u : 0xFF0000FFu;
            ASSERT_EQ(SurfacePixel(s, x, y), expected) << x << "," << y;
        }
    EXPECT_TRUE(m_converter->m_requests.empty());
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

TEST(ImageFileReader, AnswersMinus43WithoutAReaderAndMinus19FromTheBase)
{
    NOffscreen* offscreens[32] = {};
    // Arbitrary starting values: finding 7 and 8 again at the end shows that the failed reads
    // wrote no resolution.
    int32_t resolution = 7, second = 8;
    EXPECT_EQ(StReadGWorld(NPath("/tmp/a.png"), offscreens, &resolution, &second), -43);
    {
        // The reader makes itself current when built and withdraws at the end of the block, so the
        // same call answers -43 again afterwards.
        CStRWGWorldPtr reader;
        EXPECT_EQ(CStRWGWorldPtr::GetCurrent(), &reader);
        EXPECT_EQ(StReadGWorld(NPath("/tmp/a.png"), offscreens, &resolution, &second), -19);
    }
    EXPECT_EQ(StReadGWorld(NPath("/tmp/a.png"), offscreens, &resolution, &second), -43);
    EXPECT_EQ(resolution, 7);
    EXPECT_EQ(second, 8);
    EXPECT_EQ(offscreens[0], nullptr);
}

} // namespace
