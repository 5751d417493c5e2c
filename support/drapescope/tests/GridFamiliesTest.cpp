// The framework's float grid (CFGrid / CFGridSelection) and the model's
// (NFGrid / NFGridSelection) run one set of cases: the same algorithms over
// storage of their own. Where the model's grids differ, the case says so.
#include "libs/geometric/CFGridSelection.h"
#include "libs/utilities/CNewDataController.h"
#include "support/drapescope/NFGridSelection.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Each family with what it needs to exist and what it answers differently.
template <typename Grid> struct Family;

template <> struct Family<CFGridSelection>
{
    CNewDataController controller;
    CFGridSelection Make() { return CFGridSelection(&controller); }
    static constexpr bool kModel = false;
};

template <> struct Family<NFGridSelection>
{
    NFGridSelection Make() { return NFGridSelection(); }
    static constexpr bool kModel = true;
};

template <typename Grid> class GridFamiliesTest : public ::testing::Test
{
protected:
    Family<Grid> m_family;
};

using Families = ::testing::Types<CFGridSelection, NFGridSelection>;
TYPED_TEST_SUITE(GridFamiliesTest, Families);

PointF P(float v, float h)
{
    return PointF{v, h};
}

template <typename Grid> std::vector<float> Coordinates(const Grid& grid)
{
    int32_t rows = 0;
    int32_t cols = 0;
    grid.GetSize(rows, cols);
    std::vector<float> out;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            PointF p{};
            grid.GetNode(r, c, p);
            out.push_back(p.v);
            out.push_back(p.h);
        }
    return out;
}

} // namespace

TYPED_TEST(GridFamiliesTest, CornersRowsAndColumns)
{
    TypeParam grid = this->m_family.Make();
    ASSERT_TRUE(grid.SetCornersDivided(P(0, 0), P(0, 40), P(20, 0), P(20, 40), 2, 4));
    int32_t rows = 0;
    int32_t cols = 0;
    grid.GetSize(rows, cols);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 5);
    PointF p{};
    ASSERT_TRUE(grid.GetNode(1, 3, p));
    EXPECT_FLOAT_EQ(p.v, 10);
    EXPECT_FLOAT_EQ(p.h, 30);
    EXPECT_FALSE(grid.GetNode(3, 0, p));
    EXPECT_FALSE(grid.SetNode(0, 5, p));

    // Subdividing rows puts midpoints between; merging only works on an odd count.
    ASSERT_TRUE(grid.InsertRows());
    grid.GetSize(rows, cols);
    EXPECT_EQ(rows, 5);
    ASSERT_TRUE(grid.GetNode(1, 0, p));
    EXPECT_FLOAT_EQ(p.v, 5);
    ASSERT_TRUE(grid.RemoveAlternateRows());
    ASSERT_TRUE(grid.InsertColumns());
    grid.GetSize(rows, cols);
    EXPECT_EQ(cols, 9);
    ASSERT_TRUE(grid.SetSize(3, 4));
    EXPECT_FALSE(grid.RemoveAlternateColumns());

    Rect32 cell{};
    grid.GetCellBounds(1, 2, cell);
    EXPECT_EQ(cell.top, 10);
    EXPECT_EQ(cell.left, 10);
    EXPECT_EQ(cell.bottom, 20);
    EXPECT_EQ(cell.right, 15);
    grid.GetCellBounds(2, 0, cell);
    EXPECT_EQ(cell.bottom - cell.top + cell.right - cell.left, 0);
}

TYPED_TEST(GridFamiliesTest, PointOperations)
{
    TypeParam grid = this->m_family.Make();
    ASSERT_TRUE(grid.SetCornersDivided(P(0, 0), P(0, 10), P(10, 0), P(10, 10), 1, 1));
    ASSERT_TRUE(grid.ScaleNodeBy(1, 1, P(5, 5), 2.0f, 3.0f));
    PointF p{};
    grid.GetNode(1, 1, p);
    EXPECT_FLOAT_EQ(p.h, 15);
    EXPECT_FLOAT_EQ(p.v, 20);
    // A resize about an origin: (size + delta) / size; a zero size changes nothing.
    ASSERT_TRUE(grid.ScaleNode(0, 1, P(0, 0), P(10, 10), P(10, 0)));
    grid.GetNode(0, 1, p);
    EXPECT_FLOAT_EQ(p.h, 10);
    EXPECT_FLOAT_EQ(p.v, 0);
    EXPECT_FALSE(grid.ScaleNode(0, 1, P(0, 0), P(0, 10), P(1, 1)));
    grid.Offset(1.0f, -1.0f);
    grid.ScaleUniform(2.0);
    EXPECT_EQ(Coordinates(grid), (std::vector<float>{-2, 2, -2, 22, 18, 2, 38, 32}));
    int32_t row = 0;
    int32_t col = 0;
    ASSERT_TRUE(grid.HitNode(P(18, 2), row, col, nullptr));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 0);
    int32_t r1 = 0;
    int32_t c1 = 0;
    int32_t r2 = 0;
    int32_t c2 = 0;
    ASSERT_TRUE(grid.HitEdge(P(-2, 12), r1, c1, r2, c2, nullptr));
    EXPECT_EQ(r1 * 1000 + c1 * 100 + r2 * 10 + c2, 1);
}

TYPED_TEST(GridFamiliesTest, StreamFormAndSelection)
{
    TypeParam grid = this->m_family.Make();
    ASSERT_TRUE(grid.SetCornersDivided(P(1, 2), P(1, 8), P(5, 2), P(5, 8), 1, 2));
    EXPECT_FALSE(grid.HasSelection());
    ASSERT_TRUE(grid.SetSelected(1, 2, 1));
    EXPECT_EQ(grid.IsSelected(1, 2), 1);
    EXPECT_EQ(grid.IsSelected(7, 7), 0);
    // 12 + 8 × 6 point bytes, then 12 + 6 selection bytes.
    const int32_t size = grid.GetFlatSize();
    ASSERT_EQ(size, 12 + 48 + 12 + 6);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    ASSERT_EQ(grid.Flatten(bytes.data()), 0);
    EXPECT_EQ((std::vector<unsigned char>(bytes.begin(), bytes.begin() + 16)),
              (std::vector<unsigned char>{0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 8, 0x3F, 0x80, 0, 0}));
    TypeParam back = this->m_family.Make();
    ASSERT_EQ(back.Unflatten(bytes.data(), size), 0);
    EXPECT_EQ(Coordinates(back), Coordinates(grid));
    EXPECT_EQ(back.IsSelected(1, 2), 1);
    // A block one byte short, or with another point size, is refused and changes nothing.
    EXPECT_NE(back.Unflatten(bytes.data(), size - 1), 0);
    bytes[11] = 4;
    EXPECT_NE(back.Unflatten(bytes.data(), size), 0);
    EXPECT_EQ(back.IsSelected(1, 2), 1);

    // A change of shape clears the selection.
    ASSERT_TRUE(grid.InsertRows());
    EXPECT_FALSE(grid.HasSelection());
    grid.SelectAll();
    EXPECT_TRUE(grid.HasSelection());
}

TYPED_TEST(GridFamiliesTest, EmptyGrids)
{
    TypeParam grid = this->m_family.Make();
    Rect32 bounds{};
    grid.GetBounds(bounds);
    // The model's grids give an empty grid the zero rectangle, the framework's its
    // own marker of no points.
    const int32_t expected = Family<TypeParam>::kModel ? 0 : INT_MIN;
    EXPECT_EQ(bounds.top, expected);
    EXPECT_EQ(bounds.right, expected);
    EXPECT_FALSE(grid.InsertRows());
    ASSERT_TRUE(grid.SetSize(2, 2));
    // A zero count: the model's grids drop every point, the framework's keep theirs.
    grid.SetSize(0, 2);
    int32_t rows = 0;
    int32_t cols = 0;
    grid.GetSize(rows, cols);
    EXPECT_EQ(rows, Family<TypeParam>::kModel ? 0 : 2);
}

// The model's names are the same operations.
TEST(NFGridTest, ModelNamesAndStreams)
{
    NFGridSelection grid;
    ASSERT_TRUE(grid.SetCorners(P(0, 0), P(0, 30), P(30, 0), P(30, 30), 3, 3));
    ASSERT_TRUE(grid.SetSelected(0, 0, 1));
    ASSERT_TRUE(grid.SubdivideRows());
    EXPECT_FALSE(grid.HasSelection());
    ASSERT_TRUE(grid.MergeRows());
    ASSERT_TRUE(grid.SubdivideColumns());
    ASSERT_TRUE(grid.MergeColumns());
    PointF p{};
    ASSERT_TRUE(grid.GetPoint(2, 1, p));
    EXPECT_FLOAT_EQ(p.v, 20);
    EXPECT_FLOAT_EQ(p.h, 10);
    ASSERT_TRUE(grid.SetPoint(0, 0, P(-5, -5)));
    grid.FillFromCorners();
    Rect32 b{};
    grid.GetBounds(b);
    EXPECT_EQ(b.top, -5);
    EXPECT_EQ(b.right, 30);
    grid.Scale(2.0);
    grid.GetBounds(b);
    EXPECT_EQ(b.right, 60);

    // The polar web: rings × spokes cells; row 0 on the outer radius, column 0 up.
    ASSERT_TRUE(grid.SetPolar(P(100, 100), 10, 50, 2, 4));
    int32_t rows = 0;
    int32_t cols = 0;
    grid.GetSize(rows, cols);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 5);
    ASSERT_TRUE(grid.GetPoint(0, 0, p));
    EXPECT_NEAR(p.v, 50, 1e-3);
    EXPECT_NEAR(p.h, 100, 1e-3);
    ASSERT_TRUE(grid.GetPoint(2, 1, p));
    EXPECT_NEAR(p.h, 110, 1e-3);

    // Selections paste by their first selected points.
    NFGridSelection other;
    ASSERT_TRUE(other.SetCorners(P(0, 0), P(0, 1), P(1, 0), P(1, 1), 1, 1));
    other.SelectAll();
    NFGridSelection target;
    ASSERT_TRUE(target.SetCorners(P(0, 0), P(0, 9), P(9, 0), P(9, 9), 3, 3));
    ASSERT_TRUE(target.SetSelected(1, 1, 1));
    ASSERT_TRUE(target.PasteSelection(other));
    ASSERT_TRUE(target.GetPoint(2, 2, p));
    EXPECT_FLOAT_EQ(p.v, 4);
    EXPECT_FLOAT_EQ(p.h, 4);
    target.GetSelectionBounds(b);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.bottom, 6);
    target.ClearSelection();
    target.GetSelectionBounds(b);
    EXPECT_EQ(b.bottom, 0);

    // Stream through the model's names; a grid copies points from the framework's.
    std::vector<unsigned char> bytes(static_cast<size_t>(target.GetStreamSize()));
    ASSERT_EQ(target.WriteStream(bytes.data()), 0);
    NFGridSelection back;
    ASSERT_EQ(back.ReadStream(bytes.data(), static_cast<int32_t>(bytes.size())), 0);
    EXPECT_EQ(Coordinates(back), Coordinates(target));
    EXPECT_EQ(back.ReadStream(bytes.data(), 11), -1);
    EXPECT_EQ(back.ReadStream(nullptr, 0), -1);
    CNewDataController controller;
    CFGrid framework(&controller);
    ASSERT_TRUE(framework.SetCornersDivided(P(1, 1), P(1, 2), P(2, 1), P(2, 2), 1, 1));
    NFGrid copy;
    copy.CopyPoints(framework);
    EXPECT_EQ(Coordinates(copy), Coordinates(framework));
}
