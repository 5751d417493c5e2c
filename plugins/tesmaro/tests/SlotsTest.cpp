// The automatic-rapport slots: their reset, the lookup, and the pixel offsets the
// recorded moves give; and the per-document automatic-rapport flags.

#include "plugins/repeatfamily/DocumentAutoRapportFlags.h"
#include "plugins/tesmaro/TesmaroSlots.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using tvrk::framework::AutoRapport;

// Layers take slots in the order of the id array, and the reset must also wipe what was stored
// beyond them, here the id and move left in slot 7.
TEST(AutoRapportSlots, ResetGivesTheLayersTheFirstSlots)
{
    AutoRapport record{};
    record.layerIds[7] = 99;
    record.values[7][3] = 2.5;
    const int32_t ids[] = {4, 8, 15};
    ResetAutoRapportSlots(record, ids, 3);
    EXPECT_EQ(FindAutoRapportSlot(record, 4), 0);
    EXPECT_EQ(FindAutoRapportSlot(record, 15), 2);
    EXPECT_EQ(FindAutoRapportSlot(record, 99), -1);
    EXPECT_EQ(record.layerIds[3], AutoRapport::kFreeSlot);
    EXPECT_FALSE(HasRecordedMoves(record, 7));
    // Slot numbers outside the record count as having no moves, so the -1 of a failed lookup can
    // be passed straight on.
    EXPECT_FALSE(HasRecordedMoves(record, -1));
    EXPECT_FALSE(HasRecordedMoves(record, AutoRapport::kSlots));

    // More layers than slots: the first 256 get one.
    std::vector<int32_t> many(300);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = int32_t(i + 1000);
    // The ids run from 1000 to 1299, so 1255 takes the last slot, 255, and 1256 is the first one
    // left out.
    ResetAutoRapportSlots(record, many.data(), many.size());
    EXPECT_EQ(FindAutoRapportSlot(record, 1255), 255);
    EXPECT_EQ(FindAutoRapportSlot(record, 1256), -1);
}

// Pixel, point and percent moves are converted separately and added per axis. In the row where all
// three add, vertical is 1 + 36 * 144 / 72 + 50% of 200 = 173 and horizontal is 2 + 0 + 25% of 300
// = 77. A sum too large for 32 bits stops at the largest int32_t, and a NaN gives 0.
TEST(AutoRapportSlots, OffsetsFromRecordedMoves)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        double values[AutoRapport::kValuesPerSlot]; // vpx, hpx, vpt, hpt, v%, h%
        int32_t v, h;
    };
    const Case cases[] = {
        {"pixels truncate", {-2.7, 1.5, 0, 0, 0, 0}, -2, 1},
        {"points at 144 ppi", {0, 0, 36, 0.25, 0, 0}, 72, 1}, // 0.5 px rounds away from zero
        {"percent of height and width", {0, 0, 0, 0, 50, 25}, 100, 75},
        {"all three add", {1, 2, 36, 0, 50, 25}, 173, 77},
        {"beyond 32 bits and not a number", {1e30, nan, 0, 0, 0, 0}, std::numeric_limits<int32_t>::max(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SlotOffset o = SlotOffsetFromMoves(c.values, 300, 200, 144);
        EXPECT_EQ(o.v, c.v);
        EXPECT_EQ(o.h, c.h);
    }
}

TEST(DocumentAutoRapportFlags, OnePairPerDocument)
{
    bool active = true;
    // The flags outlive a single call and are keyed by document id, so this lookup needs an id for
    // which nothing in the process has set a flag yet.
    EXPECT_FALSE(GetDocumentAutoRapportFlag(424242, &active));
    EXPECT_TRUE(active) << "left alone when not found";
    SetDocumentAutoRapportFlag(424242, true);
    SetDocumentAutoRapportFlag(424243, true);
    // Setting an id again replaces its flag, and the neighbouring document must keep its own true.
    SetDocumentAutoRapportFlag(424242, false);
    ASSERT_TRUE(GetDocumentAutoRapportFlag(424242, &active));
    EXPECT_FALSE(active);
    ASSERT_TRUE(GetDocumentAutoRapportFlag(424243, &active));
    EXPECT_TRUE(active);
    // A null output is allowed when the caller only wants to know whether the document has a flag.
    EXPECT_TRUE(GetDocumentAutoRapportFlag(424243, nullptr));
}

} // namespace
