#include "plugins/storkcommon/StorkDrops.h"

#include <gtest/gtest.h>

namespace tvrk::stork {
namespace {

// PUB stores the shift, GRT the length minus it: a PUB drop d and a GRT drop L - d are
// the same repeat record.
TEST(StorkDrops, PubStoresTheShiftWhereGrtStoresTheLengthMinusIt)
{
    struct Case
    {
        uint32_t drop;
        int16_t num, den;
        int32_t back; // the drop the record gives again
    };
    constexpr int32_t kLength = 1000, kLines = 40;
    for (const Case c : {Case{0, 1, 1, 0}, Case{250, 1, 4, 250}, Case{500, 1, 2, 500}, Case{300, 300, 0, 300},
                         Case{999, 999, 0, 999}, Case{1000, 1, 1, 0}, Case{1250, 1, 4, 250},
                         Case{0xFFFFFFFF, 295, 0, 295}}) {
        SCOPED_TRACE(c.drop);
        const Rapport pub = PubDropToRapport(kLines, kLength, c.drop);
        EXPECT_EQ(pub.tileType, 0);
        EXPECT_EQ(pub.offsetNum, c.num);
        EXPECT_EQ(pub.offsetDen, c.den);
        EXPECT_EQ(pub.extentV, kLines);
        EXPECT_EQ(pub.extentH, kLength);
        EXPECT_EQ(pub.tileBottom, kLines);
        EXPECT_EQ(pub.tileRight, kLength);
        EXPECT_EQ(PubDropFromRapport(pub, kLength), c.back);

        const Rapport grt = GrtDropToRapport(kLines, kLength, kLength - c.back);
        EXPECT_EQ(grt.offsetNum, c.num);
        EXPECT_EQ(grt.offsetDen, c.den);
        EXPECT_EQ(grt.extentV, kLength) << "a GRT drop runs along a column";
        EXPECT_EQ(grt.extentH, kLines);
        EXPECT_EQ(GrtDropFromRapport(grt, kLength), c.back == 0 ? 0 : kLength - c.back);
    }
}

TEST(StorkDrops, RecordsThatAreNoDropGiveNone)
{
    Rapport brick = PubDropToRapport(10, 100, 25);
    brick.tileType = 1;
    EXPECT_EQ(PubDropFromRapport(brick, 100), 0);
    EXPECT_EQ(GrtDropFromRapport(brick, 100), 0);
    Rapport third = PubDropToRapport(10, 90, 0);
    third.offsetDen = 3;
    EXPECT_EQ(PubDropFromRapport(third, 90), 30);
    third.offsetNum = -1; // a shift back is taken forward within the length
    EXPECT_EQ(PubDropFromRapport(third, 90), 60);
    EXPECT_EQ(PubDropFromRapport(third, 0), 0);
}

} // namespace
} // namespace tvrk::stork
