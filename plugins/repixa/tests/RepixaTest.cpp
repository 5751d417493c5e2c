// Repixa in the host: its requests, and the roll of a channel's tile-sized area checked
// pixel by pixel against a plain loop of the repeat's definition.
#include "libs/rapport/VRapport.h"
#include "platform/host/suites/HostSuites.h"
#include "plugins/helperframe/HelperFrame.h"
#include "plugins/helperframe/tests/HelperProbe.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using helpertest::Answer;
using helpertest::kRepixa;
using helpertest::Request;
using tvrk::host::Document;

// The 18 x 12 tile area lies inside the 40 x 30 document and leaves 22 columns and 18 rows beside
// it, so a roll that writes past the area shows up as a changed pixel.
constexpr int32_t kWidth = 40;
constexpr int32_t kHeight = 30;
constexpr int32_t kTileH = 12;
constexpr int32_t kTileW = 18;

VRapport Plain()
{
    VRapport r{};
    r.tileType = 0;
    r.offsetNum = 0;
    r.offsetDen = 1;
    r.tileBottom = kTileH;
    r.tileRight = kTileW;
    return r;
}

// Takes the offset as v, then h, while Point takes h first. The request carries the repeat's
// address, so the record must outlive the play. The mask 0x7 selects the three colour channels.
Request Roll(const char* command, const VRapport* repeat, int32_t v, int32_t h)
{
    return Request(command)
        .Address("Rapp", repeat)
        .Address("Prgs", nullptr)
        .Point("Ofst", h, v)
        .Boolean("DOrg", false)
        .Integer64("CMCm", 0x7)
        .Integer64("CMLM", 0)
        .Integer64("CMTr", 0)
        .Integer64("CMAC", 0)
        .Integer64("CMSl", 0);
}

class Repixa : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(m_probe.Start({REPIXA_MODULE}, Document::kRGB, kWidth, kHeight));
        // One step right changes a pixel by 5 and one step down by 37, modulo 256, so a roll that
        // is off by one pixel gives other values. Channel type 0 holds 2 * 5 + 1 * 37 = 47 at (2,
        // 1).
        for (auto& c : m_probe.Doc().MutableChannels())
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x)
                    c.plane.Set(x, y, uint32_t(x * 5 + y * 37 + c.channelType * 60) & 0xFF);
        for (const auto& c : m_probe.Doc().Channels()) {
            std::vector<uint32_t> v;
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x)
                    v.push_back(c.plane.Get(x, y));
            m_before.push_back(v);
        }
    }
    void TearDown() override { m_probe.Stop(); }

    uint32_t Before(size_t channel, int32_t x, int32_t y) const
    {
        return m_before[channel][size_t(y * kWidth + x)];
    }
    // Every pixel of the three channels: inside the tile-sized area the pixel the loop
    // gives for it, outside it the pixel as it was.
    void Expect(int32_t v, int32_t h, int32_t drop)
    {
        // The remainder of a negative number is negative in C++, so the size is added and the
        // remainder taken again: wrap(-5, 12) goes from -5 to 7.
        const auto wrap = [](int32_t a, int32_t n) { return ((a % n) + n) % n; };
        for (size_t i = 0; i < 3; ++i) {
            int mismatches = 0;
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x) {
                    uint32_t want = Before(i, x, y);
                    if (y < kTileH && x < kTileW) {
                        // The repeated plane at (x - h, y - v): the column's drop, then the tile.
                        const int32_t qx = x - h, qy = y - v;
                        // Rounds down for negative positions too, where plain division would round
                        // towards zero: with 18 columns, -1 and -18 both give column -1, and -19
                        // gives -2. Otherwise the column just left of the origin would count as
                        // column 0 and lose its drop.
                        const int32_t column = qx >= 0 ? qx / kTileW : -((-qx + kTileW - 1) / kTileW);
                        want = Before(i, wrap(qx, kTileW), wrap(qy - column * drop, kTileH));
                    }
                    if (m_probe.Doc().Channels()[i].plane.Get(x, y) != want && mismatches++ < 3)
                        ADD_FAILURE() << "channel " << i << " at (" << x << ", " << y << ")";
                }
            EXPECT_EQ(mismatches, 0) << "channel " << i;
        }
    }

    helpertest::HelperProbe m_probe;
    std::vector<std::vector<uint32_t>> m_before;
};

TEST_F(Repixa, RequestsAreRefusedAtTheirFirstMissingKey)
{
    const VRapport repeat = Plain();
    struct Case
    {
        const char* what;
        Request request;
        const char* result;
    };
    // Each row changes a full request. The row with two keys erased shows the order of reading:
    // 'Ofst' is asked for before the masks, so its code is the one answered.
    const Case cases[] = {
        {"no command", Roll("RpNO", &repeat, 0, 0).Erase("Cmd "), "NoCd"},
        {"unknown command", Roll("Read", &repeat, 0, 0), "Unkn"},
        {"no Rapp", Roll("RpNO", &repeat, 0, 0).Erase("Rapp"), "NoRp"},
        {"Rapp 0", Roll("RpYO", nullptr, 0, 0), "NoRp"},
        {"no Ofst", Roll("RpNO", &repeat, 0, 0).Erase("Ofst"), "NoTo"},
        {"no Ofst and no masks: the first counts", Roll("RpNO", &repeat, 0, 0).Erase("Ofst").Erase("CMCm"),
         "NoTo"},
        {"no CMSl", Roll("RpNO", &repeat, 0, 0).Erase("CMSl"), "NoTC"},
        {"a merged mask is not read", Roll("RpNO", &repeat, 0, 0).Integer("CMMC", 1), "OK  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer a = m_probe.Play(kRepixa, c.request);
        EXPECT_TRUE(a.answered);
        EXPECT_EQ(a.result, c.result);
    }
    // The eight requests ran on one document without a reset. The one that was accepted has offset
    // 0, 0, so each pixel must still hold its first value.
    Expect(0, 0, 0);
}

TEST_F(Repixa, RollsTheTileAreaThroughThePlainRepeat)
{
    const VRapport repeat = Plain();
    struct Case
    {
        int32_t v, h;
    };
    // Zero and a whole tile width must both give the area back unchanged. The negative offset
    // checks the wrap from the other side: for (-5, 7) pixel (0, 0) comes from column wrap(-7, 18)
    // = 11 and row wrap(5, 12) = 5.
    for (const Case& c :
         {Case{0, 0}, Case{0, kTileW}, Case{0, kTileW / 2}, Case{kTileH / 4, kTileW / 3}, Case{-5, 7}}) {
        SCOPED_TRACE(::testing::Message() << "offset " << c.v << ", " << c.h);
        // A fresh document for each offset.
        m_probe.Stop();
        // SetUp appends to m_before, while Before counts channels from its front, so the old
        // copies must go before the new ones are taken.
        m_before.clear();
        ASSERT_NO_FATAL_FAILURE(SetUp());
        const Answer a = m_probe.Play(kRepixa, Roll("RpNO", &repeat, c.v, c.h));
        EXPECT_EQ(a.result, "OK  ");
        EXPECT_EQ(a.error, 0);
        Expect(c.v, c.h, 0);
    }
}

TEST_F(Repixa, ContentWrappingAcrossTheRightEdgeMovesDownByTheDrop)
{
    VRapport repeat = Plain();
    repeat.offsetNum = 1;
    repeat.offsetDen = 2;
    // The drop is 12 * 1 / 2 = 6 rows. With offset v 3, h 6, pixel (0, 0) looks up (-6, -3), which
    // is in column -1, so it comes from column 12 and row -3 + 6 = 3.
    const Answer a = m_probe.Play(kRepixa, Roll("RpNO", &repeat, kTileH / 4, kTileW / 3));
    EXPECT_EQ(a.error, 0);
    Expect(kTileH / 4, kTileW / 3, kTileH / 2);
}

TEST_F(Repixa, NothingMovesForANameThatIsNotThere)
{
    const VRapport repeat = Plain();
    Request named = Roll("RpNO", &repeat, 3, 4);
    // Without the masks the channel is chosen by 'ChnN'. A name that matches no channel is neither
    // a refusal nor an error; the run just has nothing to move.
    for (const char* key : {"CMCm", "CMLM", "CMTr", "CMAC", "CMSl"})
        named.Erase(key);
    const Answer a = m_probe.Play(kRepixa, named.String("ChnN", "No Such Channel"));
    EXPECT_EQ(a.result, "OK  ");
    EXPECT_EQ(a.error, 0);
    Expect(0, 0, 0);
}

TEST_F(Repixa, BringingBackALayerInsideTheAreaMovesNothing)
{
    VRapport repeat = Plain();
    repeat.tileBottom = kHeight; // the tile covers the whole layer
    repeat.tileRight = kWidth;
    const Answer a = m_probe.Play(kRepixa, Roll("RpYO", &repeat, 4, 6));
    EXPECT_EQ(a.error, 0);
    for (size_t i = 0; i < 3; ++i)
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                ASSERT_EQ(m_probe.Doc().Channels()[i].plane.Get(x, y), Before(i, x, y));
}

TEST_F(Repixa, ACancelIsReported)
{
    const VRapport repeat = Plain();
    m_probe.Host().SetCancelAfter(0);
    const Answer a = m_probe.Play(kRepixa, Roll("RpNO", &repeat, 3, 4));
    EXPECT_EQ(a.result, "OK  ");
    // The request was well formed, so the result stays 'OK  '; the cancel comes back in the error
    // alone.
    EXPECT_EQ(a.error, psapi::kPSUserCanceledErr);
}

TEST_F(Repixa, TheRulerOriginIsTheOffsetLessTheWrap)
{
    VRapport repeat = Plain();
    repeat.originH = 10;
    repeat.originV = 2;
    // Horizontally 30 - 10 = 20 and vertically 5 - 2 = 3. The host keeps the ruler origin as 16.16
    // fixed point, hence the factor 65536 below. The later 'DOrg' takes the place of the false
    // that Roll puts in.
    ASSERT_EQ(m_probe.Play(kRepixa, Roll("RpNO", &repeat, 5, 30).Boolean("DOrg", true)).error, 0);
    const PropertyProcs* p = tvrk::host::suites::GetPropertyProcs();
    intptr_t h = 0, v = 0;
    ASSERT_EQ(p->getPropertyProc(FourCC("8BIM"), FourCC("rorH"), 0, &h, nullptr), 0);
    ASSERT_EQ(p->getPropertyProc(FourCC("8BIM"), FourCC("rorV"), 0, &v, nullptr), 0);
    EXPECT_EQ(h, 20 * 65536);
    EXPECT_EQ(v, 3 * 65536);
}

TEST_F(Repixa, PositionsBeyondTheReachOfAnyDocumentMoveNothing)
{
    // Sums of such positions would pass 32 bits before any pixel moves.
    constexpr int32_t kReach = helper::kCoordinateReach;
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case
    {
        const char* what;
        const char* command;
        VRapport repeat;
        int32_t v, h;
    };
    // The tile's height alone, 12 less the lowest 32-bit number, does not fit in 32 bits.
    VRapport wide = Plain();
    wide.tileTop = kMin;
    wide.tileRight = kMax;
    VRapport wrapped = Plain();
    wrapped.originV = kMin;
    VRapport farTile = Plain();
    farTile.tileLeft = kReach + 1;
    farTile.tileRight = kReach + 1 + kTileW;
    const Case cases[] = {
        {"'Ofst' at the highest position", "RpNO", Plain(), kMax, kMax},
        {"'Ofst' at the lowest position", "RpYO", Plain(), 0, kMin},
        {"'Ofst' just past the reach", "RpNO", Plain(), kReach + 1, 0},
        {"a tile over the whole 32-bit plane", "RpNO", wide, 0, 0},
        {"a tile past the reach", "RpYO", farTile, 0, 0},
        {"a wrap at the lowest position", "RpYO", wrapped, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer a = m_probe.Play(kRepixa, Roll(c.command, &c.repeat, c.v, c.h));
        EXPECT_EQ(a.result, "OK  ");
        EXPECT_EQ(a.error, psapi::kPSParamErr);
        Expect(0, 0, 0);
    }
    // At the reach the roll runs, by the offset modulo the tile.
    const VRapport repeat = Plain();
    // The limit itself is allowed: kReach runs here, while kReach + 1 was refused above.
    const Answer a = m_probe.Play(kRepixa, Roll("RpNO", &repeat, kReach, -kReach));
    EXPECT_EQ(a.error, 0);
    Expect(kReach, -kReach, 0);
}

} // namespace
