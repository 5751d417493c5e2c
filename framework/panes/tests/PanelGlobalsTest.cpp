// The panel globals: the colour table chosen by the host's interface brightness,
// the panel transform from the screen density, and when they are read again.
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/InterfaceBrightness.h"
#include "libs/utilities/StatusCheck.h"

#include <cstring>
#include <optional>

using namespace panetest;

namespace {

// The gray of every entry per mode, as the look is specified; entry 20 in colour.
constexpr uint8_t kExpected[30][4] = {
    {0xFF, 0xFF, 0xFF, 0xFF}, {0xD6, 0xB8, 0x53, 0x34}, {0x7F, 0x64, 0x3A, 0x26},
    {0x46, 0x3F, 0xA3, 0x92}, {0x8B, 0x7C, 0x78, 0x5F}, {0xE8, 0xD4, 0x6A, 0x45},
    {0x7F, 0x6E, 0x83, 0x70}, {0x37, 0x31, 0x29, 0x19}, {0x64, 0x51, 0x28, 0x14},
    {0xA7, 0x8C, 0x38, 0x1E}, {0x00, 0x00, 0x00, 0x00}, {0x9E, 0x7F, 0x38, 0x26},
    {0x7A, 0x59, 0x27, 0x11}, {0x00, 0x00, 0x00, 0x00}, {0x80, 0x6F, 0x61, 0x50},
    {0xEE, 0xE3, 0x30, 0x21}, {0x9E, 0x7F, 0x38, 0x26}, {0x93, 0x6C, 0x28, 0x19},
    {0xC6, 0xA4, 0x46, 0x2B}, {0x91, 0x7D, 0x37, 0x1B}, {0, 0, 0, 0},
    {0x88, 0x68, 0x30, 0x16}, {0xFF, 0xF6, 0x91, 0x69}, {0xFD, 0xE7, 0x74, 0x4E},
    {0xEA, 0xBE, 0x63, 0x3E}, {0x79, 0x59, 0x27, 0x11}, {0x97, 0x7D, 0x32, 0x1E},
    {0xA9, 0x8C, 0x3F, 0x26}, {0xA1, 0x86, 0x38, 0x1E}, {0x00, 0x00, 0xFF, 0xFF},
};
// The first index is the mode and the second is red, green, blue. Row 20 of kExpected holds only
// zeros because the table test reads this array for entry 20 instead.
constexpr uint8_t kEntry20[4][3] = {
    {0xB7, 0xCD, 0xF9}, {0xA5, 0xB6, 0xDA}, {0x59, 0x66, 0x78}, {0x4B, 0x53, 0x67}};
// The position in this array is the mode number GetPanelBrightness must answer, so the order may
// not change without reordering the columns of both tables.
const char* const kModeNames[4] = {"kPanelBrightnessOriginal", "kPanelBrightnessLightGray",
                                   "kPanelBrightnessMediumGray", "kPanelBrightnessDarkGray"};

// Widens an 8-bit value to the 16-bit one the panel table holds, with the low byte full: 0xD6
// gives 0xD6FF, and 0 gives 0x00FF rather than 0.
uint16_t Stored(uint8_t v)
{
    return uint16_t(v * 256 + 255);
}

// The globals are shared by the holders alive at one time, so a holder left over from another test
// would keep that test's brightness. The count is therefore checked on both sides of each test.
class PanelGlobals : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(GetPanelHolderCount(), 0) << "a test before this one kept a holder"; }
    void TearDown() override { EXPECT_EQ(GetPanelHolderCount(), 0); }
    // Being a member, this is in force before SetUp and until the fixture goes; a test that needs
    // another density puts a scope of its own over it.
    DPIScope dpi{&DPI96};
};

} // namespace

TEST_F(PanelGlobals, EveryEntryOfEveryModeAndTheIndexesOutsideTheTable)
{
    for (int mode = 0; mode < 4; ++mode) {
        // The host is declared before the holder, so the holder goes first at the end of each
        // round. With the count back at 0, the next round's holder reads the next mode.
        HostScope host(kModeNames[mode]);
        GlobalsADMItem holder;
        ASSERT_EQ(GetPanelBrightness(), mode) << kModeNames[mode];
        for (uint32_t i = 0; i < 30; ++i) {
            const _t_ADMRGBColor* c = GetPanelColor(i);
            const uint8_t r = i == 20 ? kEntry20[mode][0] : kExpected[i][mode];
            const uint8_t g = i == 20 ? kEntry20[mode][1] : kExpected[i][mode];
            const uint8_t b = i == 20 ? kEntry20[mode][2] : kExpected[i][mode];
            EXPECT_EQ(c->red, Stored(r)) << "mode " << mode << " entry " << i;
            EXPECT_EQ(c->green, Stored(g)) << "mode " << mode << " entry " << i;
            EXPECT_EQ(c->blue, Stored(b)) << "mode " << mode << " entry " << i;
            // Stored(v) equals 257 * v + (255 - v), and the remainder stays below 257, so the
            // division gives v exactly: 0xD6FF is 55039, and 55039 / 257 is 214, or 0xD6.
            EXPECT_EQ(c->red / 257, r) << "an 8-bit painter reads the table's value back";
        }
        // The index is compared unsigned: 29 is the last entry, 30 and -1 read entry 0.
        EXPECT_NE(GetPanelColor(29), GetPanelColor(0));
        // Pointers are compared here, not colours: an index outside the table must yield the very
        // address of entry 0. The cast turns -1 into 4294967295, far above 29.
        EXPECT_EQ(GetPanelColor(30), GetPanelColor(0));
        EXPECT_EQ(GetPanelColor(static_cast<uint32_t>(-1)), GetPanelColor(0));
    }
}

TEST_F(PanelGlobals, NamesOtherThanTheFourAndFailedQueriesGiveTheOriginalTable)
{
    const struct
    {
        const char* what;
        const char* name;
        int32_t mode;
    } cases[] = {
        {"medium gray", "kPanelBrightnessMediumGray", 2},
        {"dark gray", "kPanelBrightnessDarkGray", 3},
        {"unknown name", "kPanelBrightnessPurple", 0},
        {"names compare exactly", "kpanelbrightnessdarkgray", 0},
    };
    for (const auto& c : cases) {
        HostScope host(c.name);
        GlobalsADMItem holder;
        EXPECT_EQ(GetPanelBrightness(), c.mode) << c.what;
        // These are the entry 1 values of kExpected in stored form: 0x53 for medium gray, 0x34 for
        // dark gray and 0xD6 for the original table, which the two unmatched names must give.
        EXPECT_EQ(GetPanelColor(1)->red, c.mode == 2 ? 0x53FF : c.mode == 3 ? 0x34FF : 0xD6FF) << c.what;
    }
    // Without a host the query throws; the globals still come out complete.
    ASSERT_EQ(sSPBasic, nullptr);
    char buffer[256];
    EXPECT_THROW(PSGetInterfaceBrightness(buffer, sizeof buffer), tvrk::HostStatusError);
    // Making the holder must absorb the exception that the direct query above lets out. Entry 29
    // is checked as well as entry 1 to show that the table is filled to its end.
    GlobalsADMItem holder;
    EXPECT_EQ(GetPanelBrightness(), 0);
    EXPECT_EQ(GetPanelColor(1)->red, 0xD6FF);
    EXPECT_EQ(GetPanelColor(29)->red, 0x00FF);
}

TEST_F(PanelGlobals, TheBrightnessQueryAnswersTheLevelsName)
{
    HostScope host("kPanelBrightnessLightGray");
    char buffer[256] = {};
    // The answer 0 means success, and the string comparison also needs the name to be terminated
    // inside the buffer. No holder is involved, since the query goes to the host directly.
    ASSERT_EQ(PSGetInterfaceBrightness(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "kPanelBrightnessLightGray");
}

TEST_F(PanelGlobals, TheTransformFollowsTheScreenDensity)
{
    HostScope host;
    {
        // The density has to be set before the holder is made, because the transform is read then.
        // 144 over the base of 96 gives the scale 1.5.
        DPIScope dense(&DPI144);
        GlobalsADMItem holder;
        EXPECT_FLOAT_EQ(GetPanelScaleX(), 1.5f);
        EXPECT_FLOAT_EQ(GetPanelScaleY(), 1.5f);
        const _t_ADMRealMatrix m = GetPanelMatrix();
        EXPECT_EQ(m.b, 0.0f);
        EXPECT_EQ(m.c, 0.0f);
        EXPECT_EQ(m.tx, 0.0f);
        EXPECT_EQ(m.ty, 0.0f);
    }
    // The block above has ended, so its holder is gone and the density is 96 again; this new
    // holder must read scale 1 and not keep 1.5.
    GlobalsADMItem holder;
    EXPECT_FLOAT_EQ(GetPanelScaleX(), 1.0f);
    EXPECT_EQ(GetPanelResolution(), 72.0f);
}

TEST_F(PanelGlobals, TheLastHolderGoneTheNextOneReadsTheHostAgain)
{
    {
        HostScope host("kPanelBrightnessMediumGray");
        GlobalsADMItem first;
        {
            GlobalsADMItem second;
            EXPECT_EQ(GetPanelHolderCount(), 2);
        }
        // The second holder has come and gone, but the first still lives, so the medium gray read
        // at the start must still stand.
        EXPECT_EQ(GetPanelBrightness(), 2);
    }
    // Declared outside the host scopes so that the holder made in the next block outlives the host
    // it read from.
    std::optional<GlobalsADMItem> holder;
    {
        HostScope host("kPanelBrightnessDarkGray");
        holder.emplace();
        EXPECT_EQ(GetPanelBrightness(), 3) << "read again after the last holder went";
    }
    {
        HostScope host("kPanelBrightnessLightGray");
        // This holder joins a living one, so nothing is read: the mode stays 3 although the host
        // now names light gray, which would be 1.
        GlobalsADMItem another;
        EXPECT_EQ(GetPanelBrightness(), 3) << "kept while a holder lives";
    }
    // The last holder is released here, after both hosts have gone, and TearDown then expects the
    // count 0.
    holder.reset();
}
