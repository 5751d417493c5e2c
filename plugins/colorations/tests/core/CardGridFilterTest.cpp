// The card-grid filter over a coloration set, a cell template whose one item records
// where and for which element it is drawn, and a filler that records what it fills: the
// cell numbering by rows and down the columns, pages, compact and hide back as tables,
// cells before the grid's origin, hidden elements, grids too large for 32 bits, and the
// layout engine's output origin put back on every way out.
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutContainer.h"
#include "framework/layout/CLayoutFillData.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/colorations/core/CLayoutIF.h"
#include "plugins/colorations/core/LayoutEnvelopeCalls.h"
#include "plugins/colorations/core/NColorationsMarked.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double kResolution = 72.0;
constexpr int32_t kCell = 10; // pixels each way

struct Drawn
{
    int32_t element;
    int32_t left, top; // the output origin the item saw
    bool operator==(const Drawn&) const = default;
};
[[maybe_unused]] std::ostream& operator<<(std::ostream& out, const Drawn& d)
{
    return out << "element " << d.element << " at (" << d.left << ", " << d.top << ")";
}

// Fills by remembering the record; the item reads it when drawn.
class RecordingFiller : public CLayoutFillData
{
public:
    void SetSource(void*) override {}
    bool FillItem(int32_t, CLayoutElement*, int32_t, int32_t) override { return true; }
    bool FillContainer(int32_t record, CLayoutContainer*, int32_t) override
    {
        current = record;
        filled.push_back(record);
        return record != refuse;
    }
    int32_t BeginFill(CLayoutContainer*) override { return ++begun; }
    int32_t EndFill() override { return ++ended; }
    int32_t current = -1, refuse = -1, begun = 0, ended = 0;
    std::vector<int32_t> filled;
};

class RecordingItem : public CLayoutElement
{
public:
    RecordingItem(CMemoryController* controller, CLayoutElement* parent, RecordingFiller& filler,
                  std::vector<Drawn>& drawn)
        : CLayoutElement(controller, parent), m_filler(filler), m_drawn(drawn)
    {
    }
    uint32_t GetKind() const override { return 0x74657374; }
    CLayoutElement* Clone(CLayoutElement*) const override { return nullptr; }
    void Draw(NDrawer*, double) override {}
    int16_t RenderToOutput(const LayoutRenderPass& pass) override
    {
        m_drawn.push_back({m_filler.current, GetOutputOriginH(kResolution, pass.scale),
                           GetOutputOriginV(kResolution, pass.scale)});
        mode = pass.mode;
        profile = pass.profileName ? pass.profileName : "";
        if (m_filler.current == failAt)
            return 7;
        if (m_filler.current == throwAt)
            throw std::runtime_error("item failed");
        return 0;
    }
    int32_t failAt = -1, throwAt = -1, mode = 0;
    std::string profile;

private:
    RecordingFiller& m_filler;
    std::vector<Drawn>& m_drawn;
};

class Envelope : public LayoutEnvelopeCalls
{
public:
    explicit Envelope(CLayoutContainer* cell) : m_cell(cell) {}
    double GetEnvelopeResolution() const override { return kResolution; }
    CLayoutContainer* GetCellTemplate() const override { return m_cell; }
    CLayout* GetEnvelopeLayout() const override { return nullptr; }

private:
    CLayoutContainer* m_cell;
};

class CardGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 40; ++i)
            set.AddColoration(new NColoration(0, &set), false);
        cell.SetWidthPixels(kResolution, kCell, 1.0);
        cell.SetHeightPixels(kResolution, kCell, 1.0);
        item = new RecordingItem(&controller, &cell, filler, drawn);
        cell.AddChild(item);
        SetOutputOrigin(kResolution, 0, 0, 1.0);
        std::memset(&image, 0, sizeof image);
        image.Kind = 3;
        image.LastChannel = 2;
        image.ColumnStep = 3;
        image.Depth = 8;
        image.Data = pixels;
    }
    void TearDown() override { SetOutputOrigin(kResolution, 0, 0, 1.0); }

    // Draws over destination bounds (top, left, bottom, right); the code.
    int16_t Run(const LayoutCellNumbering& numbering, const VRect& bounds, bool compact = false,
                bool hideBack = false)
    {
        drawn.clear();
        CLayoutIF::Parameters p;
        p.dataSet = &marked;
        p.envelope = &envelope;
        p.filler = &filler;
        p.numbering = numbering;
        p.compact = compact;
        p.hideBack = hideBack;
        p.hostMode = 4;
        p.profileName = NString("Generic CMYK Profile");
        filter.SetParameters(&p);
        image.Bounds = bounds;
        const VRect area{0, 0, bounds.bottom - bounds.top, bounds.right - bounds.left};
        return filter.FilterTile(nullptr, &image, nullptr, &area);
    }
    std::vector<int32_t> Elements() const
    {
        std::vector<int32_t> elements;
        for (const Drawn& d : drawn)
            elements.push_back(d.element);
        return elements;
    }

    CNewDataController controller;
    NColorations set;
    NColorationsMarked marked{&set};
    CLayoutContainer cell{&controller, nullptr};
    RecordingItem* item = nullptr;
    RecordingFiller filler;
    std::vector<Drawn> drawn;
    Envelope envelope{&cell};
    CLayoutIF filter;
    uint8_t pixels[16] = {};
    TImageRect image;
};

TEST(CardGridNumbering, CellsCountAlongRowsOrDownColumnsFromThePagesFirst)
{
    struct Case
    {
        int32_t rows, columns, page;
        bool byRows;
        int64_t column, row, number; // -1: no element
    } cases[] = {
        {2, 3, 2, true, 2, 1, 11},                                // 1 x 3 + 2 + 6
        {2, 3, 2, false, 2, 1, 11},                               // 2 x 2 + 1 + 6
        {2, 3, 1, false, 1, 1, 3},                                // down the columns
        {2, 3, 1, true, 3, 0, -1},                                // past the page's columns
        {2, 3, 1, true, 0, 2, -1},                                // past its rows
        {4, -1, 1, false, 2, 1, 9},                               // unlimited columns: down them, 2 x 4 + 1
        {4, -1, 3, true, 2, 1, 9},                                // pages need both limits
        {4, -1, 1, false, 0, 4, -1},                              // past the rows
        {-1, 3, 1, false, 2, 1, 5},                               // unlimited rows: along them, 1 x 3 + 2
        {-1, 3, 1, false, 3, 0, -1}, {-1, -1, 1, true, 0, 0, -1}, // neither limited: no cell has an element
    };
    for (const Case& c : cases) {
        const LayoutCellNumbering n{c.rows, c.columns, c.page, c.byRows};
        int64_t first = -1;
        ASSERT_TRUE(n.FirstElement(first));
        EXPECT_EQ(n.CellNumber(c.column, c.row, first), c.number)
            << c.rows << " x " << c.columns << " page " << c.page << (c.byRows ? " by rows" : " by columns")
            << ", cell " << c.column << "," << c.row;
    }
    // Page arithmetic and cell counts that leave 32 bits are refused, not wrapped.
    const struct
    {
        int32_t rows, columns, page;
        bool fits;
    } limits[] = {{65536, 65536, 1, false},
                  {1000, 1000, 40000, false},
                  {1000, 1000, 2000, true},
                  {46340, 46340, 1, true},
                  {-1, 65536, 70000, true}};
    for (const auto& l : limits) {
        int64_t first = 0;
        const LayoutCellNumbering n{l.rows, l.columns, l.page, true};
        EXPECT_EQ(n.FirstElement(first), l.fits) << l.rows << " x " << l.columns << " page " << l.page;
    }
}

TEST_F(CardGridTest, CompactAndHideBackChooseTheElementOfACell)
{
    marked.Mark(0, 4);
    marked.Mark(2, 4);
    struct Case
    {
        bool compact, hideBack, backKept;
        std::vector<int64_t> elements; // of cell numbers 0, 1, 2, 3
    } cases[] = {
        {false, false, false, {0, 1, 2, 3}}, {true, false, false, {1, 3, 4, 5}}, // 0 and 2 take no cell
        {false, true, false, {1, 2, 3, 4}},                                      // the back takes no cell
        {false, true, true, {0, 1, 2, 3}}, // unless the set keeps it (bit 24)
        {true, true, false, {1, 3, 4, 5}}, // a back marked 4 is passed over once
    };
    for (const Case& c : cases) {
        marked.SetUserValue(c.backKept ? 0x1000000 : 0);
        std::vector<int64_t> elements;
        for (int64_t i = 0; i < 4; ++i)
            elements.push_back(LayoutCellElement(marked, i, c.compact, c.hideBack));
        EXPECT_EQ(elements, c.elements) << "compact " << c.compact << ", hide back " << c.hideBack;
    }
    marked.Unmark(0, 4);
    marked.SetUserValue(0);
    EXPECT_EQ(LayoutCellElement(marked, 0, true, true), 1) << "an unmarked back is one more to pass";
    EXPECT_EQ(LayoutCellElement(marked, 40, false, false), -1);
    EXPECT_EQ(LayoutCellElement(marked, 39, false, true), 40) << "past the set: the caller draws nothing";
}

TEST_F(CardGridTest, EachCellDrawsItsElementAtItsCorner)
{
    // Two rows of three cells, page 2: elements 6 to 11, along the rows.
    ASSERT_EQ(Run({2, 3, 2, true}, VRect{0, 0, 20, 30}), 0);
    EXPECT_EQ(drawn, (std::vector<Drawn>{
                         {6, 0, 0}, {7, 10, 0}, {8, 20, 0}, {9, 0, 10}, {10, 10, 10}, {11, 20, 10}}));
    EXPECT_EQ(item->mode, 4);
    EXPECT_EQ(item->profile, "Generic CMYK Profile");
    EXPECT_EQ(filler.begun, 1);
    EXPECT_EQ(filler.ended, 1);
    EXPECT_FALSE(filter.CanFilterInBands());

    // Down the columns the walk goes column by column.
    ASSERT_EQ(Run({2, 3, 1, false}, VRect{0, 0, 20, 30}), 0);
    EXPECT_EQ(Elements(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));

    // A tile inside the grid starts at the cell boundary before it.
    ASSERT_EQ(Run({-1, 3, 1, false}, VRect{15, 25, 25, 35}), 0);
    EXPECT_EQ(drawn, (std::vector<Drawn>{{5, 20, 10}, {8, 20, 20}})) << "column 3 is past the page";

    // Cells left of or above the origin stay untouched; the origin is the engine's.
    SetOutputOrigin(kResolution, 10, 10, 1.0);
    ASSERT_EQ(Run({2, 3, 1, true}, VRect{0, 0, 30, 30}), 0);
    EXPECT_EQ(drawn, (std::vector<Drawn>{{0, 10, 10}, {1, 20, 10}, {3, 10, 20}, {4, 20, 20}}));
    EXPECT_EQ(GetOutputOriginH(kResolution, 1.0), 10) << "the origin found is put back";
    EXPECT_EQ(GetOutputOriginV(kResolution, 1.0), 10);

    // Elements marked 8 and elements the filler refuses are not drawn.
    SetOutputOrigin(kResolution, 0, 0, 1.0);
    marked.Mark(1, 8);
    filler.refuse = 2;
    ASSERT_EQ(Run({1, 4, 1, true}, VRect{0, 0, 10, 40}), 0);
    EXPECT_EQ(Elements(), (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(filler.filled.back(), 3);
}

TEST_F(CardGridTest, FailuresEndTheWalkAndPutTheOriginBack)
{
    SetOutputOrigin(kResolution, 5, 5, 1.0);
    struct Case
    {
        const char* what;
        LayoutCellNumbering numbering;
        int32_t failAt, throwAt;
        int16_t result;
        size_t drawnCount;
    } cases[] = {
        {"an item's code", {2, 3, 1, true}, 1, -1, 7, 2},
        {"an item's exception", {2, 3, 1, true}, -1, 2, -1, 3},
        {"a page beyond 32 bits", {1000, 1000, 40000, true}, -1, -1, -50, 0},
        {"cells beyond 32 bits", {65536, 65536, 1, true}, -1, -1, -50, 0},
    };
    for (const Case& c : cases) {
        item->failAt = c.failAt;
        item->throwAt = c.throwAt;
        EXPECT_EQ(Run(c.numbering, VRect{0, 0, 30, 40}), c.result) << c.what;
        EXPECT_EQ(drawn.size(), c.drawnCount) << c.what;
        EXPECT_EQ(GetOutputOriginH(kResolution, 1.0), 5) << c.what;
        EXPECT_EQ(GetOutputOriginV(kResolution, 1.0), 5) << c.what;
        EXPECT_EQ(filler.begun, filler.ended) << c.what;
    }
}

} // namespace
