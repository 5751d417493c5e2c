// A walked rectangle, moved by the repeat origin, must lie inside the 32-bit plane:
// one that passes it is refused whole rather than walked in part.
#include "libs/rapport/NRapport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Every case shares this set-up apart from its origin: 100 x 100 tiles and a shift of 1/2. The
// caller owns the repeat that Create returns.
std::unique_ptr<NRapport> Make(int32_t originH, int32_t originV)
{
    NRapport::SetUpValues v{};
    v.tileWidth = 100;
    v.tileHeight = 100;
    v.offsetNum = 1;
    v.offsetDen = 2;
    v.originH = originH;
    v.originV = originV;
    return std::unique_ptr<NRapport>(NRapport::Create(v));
}

// The area the walk covers, or -1 when it is refused.
int64_t WalkedArea(NRapport& r, int32_t x, int32_t y, int32_t width, int32_t height)
{
    RapportRect source{}, destination{};
    if (!r.InitRepeat(x, y, width, height, source, destination))
        return -1;
    // Summed in 64 bits, each side widened before it is subtracted, since edges near kMin and kMax
    // leave no room in 32.
    int64_t area = 0;
    // InitRepeat has already delivered the first piece, so it is added before GetNextRect
    // overwrites the rectangles.
    do {
        area +=
            (int64_t{destination.right} - destination.left) * (int64_t{destination.bottom} - destination.top);
    } while (r.GetNextRect(source, destination));
    return area;
}

TEST(NRapportRange, RectanglesPastThe32BitPlaneAreRefusedWhole)
{
    struct Case
    {
        const char* what;
        int32_t originH, originV, x, y, width, height;
        bool walked;
    };
    // The edge tested is position plus origin plus size. In the first case kMax - 400 + 100 + 300
    // is exactly kMax and is walked; starting at kMax - 399 gives kMax + 1 and is refused. On the
    // left, kMin + 100 - 100 is kMin and passes, while an origin of -101 lands one below it.
    const Case cases[] = {
        {"right edge at the last coordinate", 100, 0, kMax - 400, 0, 300, 7, true},
        {"right edge one past it", 100, 0, kMax - 399, 0, 300, 7, false},
        {"origin moves it past (98,126 pixels)", 100, 0, kMax - 150, 0, 326, 301, false},
        {"bottom edge one past", 0, 5, 0, kMax - 9, 7, 5, false},
        {"left edge at the first coordinate", -100, 0, kMin + 100, 0, 50, 3, true},
        {"left edge one before it", -101, 0, kMin + 100, 0, 50, 3, false},
        {"top edge one before it", 0, -1, 0, kMin, 3, 3, false},
    };
    for (const Case& c : cases) {
        auto r = Make(c.originH, c.originV);
        ASSERT_TRUE(r);
        EXPECT_EQ(WalkedArea(*r, c.x, c.y, c.width, c.height), c.walked ? int64_t{c.width} * c.height : -1)
            << c.what;
    }
}

TEST(NRapportRange, ARefusedRectangleEndsTheWalkInProgress)
{
    auto r = Make(100, 0);
    RapportRect source{}, destination{};
    ASSERT_TRUE(r->InitRepeat(0, 0, 250, 250, source, destination));
    // The 250 x 250 walk on 100-pixel tiles still has pieces to give here, so the false from
    // GetNextRect below shows that the refusal dropped them.
    EXPECT_FALSE(r->InitRepeat(kMax - 150, 0, 326, 301, source, destination));
    EXPECT_FALSE(r->GetNextRect(source, destination));
}

} // namespace
