// The tile-row pass over an empty chain: the rows it hands over for areas whose edges
// fall on and off a view's tile grid, and a row's non-zero status ending the pass.
#include "plugins/kalidor/results/TileRowPass.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerView.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A view whose grid is given, as a view over a port learns it from the port.
class GridView : public CPILayerView
{
public:
    GridView(CNewDataController* controller, VPoint origin, VPoint tile)
        : CPILayerView(nullptr, controller), m_origin(origin), m_tile(tile)
    {
    }
    void GetTileOrigin(VPoint* origin) const override { *origin = m_origin; }
    void GetTileSize(VPoint* size) const override { *size = m_tile; }

private:
    VPoint m_origin, m_tile;
};

using Rows = std::vector<std::pair<int32_t, int32_t>>; // top, bottom

struct RowCase
{
    const char* name;
    int32_t originV, tileV;
    int32_t top, bottom;
    Rows rows;
};

class TileRowPassTest : public ::testing::Test
{
protected:
    // Runs the pass over [top, bottom) x [3, 17) and records the rows it hands over.
    int16_t Run(int32_t originV, int32_t tileV, int32_t top, int32_t bottom, Rows& rows, int16_t stopAt = -1,
                int64_t leastTiles = 1)
    {
        GridView view(&m_controller, VPoint{originV, 5}, VPoint{tileV, 64});
        CPILayerFilterCTNR chain(nullptr, &m_controller, nullptr);
        ChannelSelection defaults{};
        bool computed = false;
        double done = 0, total = 0;
        const VRect whole{top, 3, bottom, 17};
        const int16_t result = ProcessInTileRows(
            chain, view, whole, defaults, &computed, &done, &total, 0,
            [&](const VRect& row) -> int16_t {
                EXPECT_EQ(row.left, 3);
                EXPECT_EQ(row.right, 17);
                rows.emplace_back(row.top, row.bottom);
                return int32_t(rows.size()) == stopAt ? int16_t{-128} : int16_t{0};
            },
            leastTiles);
        return result;
    }

    CNewDataController m_controller;
};

TEST_F(TileRowPassTest, RowsCoverTheAreaOnceAlongTheGrid)
{
    const RowCase cases[] = {
        {"both edges on the grid", 0, 10, 0, 30, {{0, 10}, {10, 20}, {20, 30}}},
        {"top off the grid", 0, 10, 4, 30, {{4, 10}, {10, 20}, {20, 30}}},
        {"bottom off the grid", 0, 10, 0, 25, {{0, 10}, {10, 20}, {20, 25}}},
        {"both edges off the grid", 0, 10, 7, 23, {{7, 10}, {10, 20}, {20, 23}}},
        {"one pixel past a grid line", 0, 10, 9, 21, {{9, 10}, {10, 20}, {20, 21}}},
        {"inside one tile", 0, 10, 12, 18, {{12, 18}}},
        {"exactly one tile", 0, 10, 10, 20, {{10, 20}}},
        {"a single row of pixels", 0, 10, 19, 20, {{19, 20}}},
        {"grid moved down", 3, 10, 0, 25, {{0, 3}, {3, 13}, {13, 23}, {23, 25}}},
        {"grid below the area's top", 40, 10, 5, 27, {{5, 10}, {10, 20}, {20, 27}}},
        {"area above the origin", 0, 10, -15, 4, {{-15, -10}, {-10, 0}, {0, 4}}},
        {"no grid: one row", 0, 0, 6, 29, {{6, 29}}},
        {"empty area", 0, 10, 20, 20, {}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows;
        EXPECT_EQ(Run(c.originV, c.tileV, c.top, c.bottom, rows), 0);
        EXPECT_EQ(rows, c.rows);
    }
}

// The area [3, 17) meets one tile of 64 across from the grid at 5 (a tile from -59 to 5
// and one from 5 to 69): two a row. Rows go together, whole, until a step holds the
// tiles asked for; the first and last steps keep the area's own edges.
TEST_F(TileRowPassTest, RowsGoTogetherUntilAStepHoldsTheTilesAsked)
{
    const struct
    {
        const char* name;
        int64_t leastTiles;
        int32_t top, bottom;
        Rows rows;
    } cases[] = {
        {"one tile asked: a row a step", 1, 0, 30, {{0, 10}, {10, 20}, {20, 30}}},
        {"two tiles: a row holds them", 2, 0, 30, {{0, 10}, {10, 20}, {20, 30}}},
        {"four tiles: two rows", 4, 4, 45, {{4, 20}, {20, 40}, {40, 45}}},
        {"five tiles: three rows", 5, 0, 30, {{0, 30}}},
        {"more than the area holds: one step", 100, 7, 23, {{7, 23}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows;
        EXPECT_EQ(Run(0, 10, c.top, c.bottom, rows, -1, c.leastTiles), 0);
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(TileRowPassTest, ARowsStatusEndsThePass)
{
    Rows rows;
    EXPECT_EQ(Run(0, 10, 0, 40, rows, 2), -128);
    EXPECT_EQ(rows, (Rows{{0, 10}, {10, 20}}));
}

} // namespace
