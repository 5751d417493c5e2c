// The monitor's record arithmetic: moves added per layer entry (the first free entry for a
// new layer, 'fbar' and nothing touched when none is left or the sum would leave the
// doubles), the offsets rescaled by the new size over the stored tile ('stop' for an
// empty tile or a factor past the doubles), the set-up test and "AutoRapport_Active".

#include "plugins/fenlow/FenlowState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using tvrk::framework::AutoRapport;

namespace {

AutoRapport Record()
{
    AutoRapport r{};
    tvrk::framework::ResetAutoRapport(r);
    return r;
}

TEST(FenlowMoves, EachLayerGetsTheMoveInItsEntry)
{
    AutoRapport r = Record();
    r.layerIds[0] = 7;
    r.values[0][1] = 5;
    r.layerIds[1] = 99; // another document's layer keeps its entry
    // The move's number at an index is added to the entry's number at the same index: 5 + 2 gives
    // 7 at index 1, and 0 + 6 gives 6 at index 5. Layer 8 has no entry yet, and since 99 holds
    // entry 1 it gets entry 2.
    ASSERT_EQ(fenlow::AddMove(r, {7, 8}, {1, 2, 3, 4, 5, 6}), 0);
    EXPECT_EQ(r.values[0][1], 7) << "added to what was there";
    EXPECT_EQ(r.values[0][5], 6);
    EXPECT_EQ(r.layerIds[2], 8) << "the first free entry";
    EXPECT_EQ(r.values[2][0], 1) << "starting from zero";
    EXPECT_EQ(r.values[1][0], 0);
    EXPECT_EQ(r.layerIds[1], 99);
}

TEST(FenlowMoves, NoEntryLeftOrNoDoubleLeft)
{
    AutoRapport full = Record();
    for (int32_t s = 0; s < AutoRapport::kSlots; ++s)
        full.layerIds[s] = 1000 + s;
    AutoRapport r = full;
    // Layer 5 finds no entry, as the stored ids start at 1000. It stands first in the list, so the
    // check on layer 1000 also shows that one failing layer does not end the work for those after
    // it.
    EXPECT_EQ(fenlow::AddMove(r, {5, 1000}, {1, 1, 0, 0, 0, 0}), fenlow::kFailure);
    EXPECT_EQ(r.values[0][0], 1) << "the layer with an entry still moves";
    EXPECT_EQ(std::memcmp(r.layerIds, full.layerIds, sizeof r.layerIds), 0) << "no entry taken";
    EXPECT_EQ(r.version, full.version);

    AutoRapport big = Record();
    big.layerIds[0] = 1;
    big.values[0][0] = std::numeric_limits<double>::max();
    // The largest double plus itself is infinity, so the sum is refused and the old value stays.
    EXPECT_EQ(fenlow::AddMove(big, {1}, {std::numeric_limits<double>::max(), 0, 0, 0, 0, 0}),
              fenlow::kFailure);
    EXPECT_EQ(big.values[0][0], std::numeric_limits<double>::max());
    // NaN is neither below nor above a limit, so a range comparison alone could let it into the
    // record.
    EXPECT_EQ(fenlow::AddMove(big, {1}, {NAN, 0, 0, 0, 0, 0}), fenlow::kFailure);
    EXPECT_TRUE(std::isfinite(big.values[0][0]));
}

TEST(FenlowRescale, ByTheNewSizeOverTheStoredTile)
{
    struct Case
    {
        const char* what;
        int32_t tileWidth, tileHeight;
        double width, height;
        int32_t result;
        double h, v; // the entry's horizontal and vertical pixels afterwards
    };
    // Each offset is multiplied by the new size over the tile's size: 200 / 100 turns 10 into 20
    // across, and 100 / 200 turns 5 into 2.5 down. In the last case 1e308 is still a double but 10
    // times it is not, so both offsets must come back as they were.
    const Case cases[] = {
        {"twice as wide, half as high", 100, 200, 200, 100, 0, 20, 2.5},
        {"same size", 100, 200, 100, 200, 0, 10, 5},
        {"an empty tile", 0, 200, 200, 100, fenlow::kStop, 10, 5},
        {"a factor past the doubles", 1, 1, 1e308, 1, fenlow::kStop, 10, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutoRapport r = Record();
        r.layerIds[0] = 1;
        r.values[0][0] = 5;
        r.values[0][1] = 10;
        r.values[0][2] = 1;
        r.values[0][3] = 1;
        r.values[0][4] = 30;
        r.values[0][5] = 40;
        r.values[3][1] = 1e300;
        // Left and top stay 0, so right and bottom are the tile's width and height.
        VRapport stored{};
        stored.tileRight = c.tileWidth;
        stored.tileBottom = c.tileHeight;
        EXPECT_EQ(fenlow::RescaleOffsets(r, c.width, c.height, stored), c.result);
        EXPECT_EQ(r.values[0][1], c.h);
        EXPECT_EQ(r.values[0][0], c.v);
        EXPECT_EQ(r.values[0][4], 30) << "percentages stay";
        EXPECT_EQ(r.values[0][5], 40);
    }
}

TEST(FenlowRecord, SetUpAndTheRapportPluginsObject)
{
    AutoRapport r = Record();
    EXPECT_FALSE(fenlow::IsSetUp(r));
    std::strcpy(r.text2, "8.5");
    EXPECT_FALSE(fenlow::IsSetUp(r)) << "the version alone";
    r.flag = 1;
    EXPECT_TRUE(fenlow::IsSetUp(r));
    // The first three characters still match; the fourth is '0' where "8.5" ends, so comparing the
    // visible text alone would accept it.
    std::strcpy(r.text2, "8.50");
    EXPECT_FALSE(fenlow::IsSetUp(r)) << "the terminator is compared too";

    struct Case
    {
        const char* text;
        // Empty means that no switch was found, a different answer from a switch found off.
        std::optional<bool> active;
    };
    const Case cases[] = {
        {"<object><property id=\"AutoRapport_Active\" ><true/></property></object>", true},
        {"<object><property id=\"AutoRapport_Active\" ><false/></property></object>", false},
        {"<object><property id=\"OffsetHorizontal_Pix\" ><number>3</number></property></object>",
         std::nullopt},
        {"not an object", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fenlow::AutoRapportActiveOf(c.text), c.active);
    }
}

} // namespace
