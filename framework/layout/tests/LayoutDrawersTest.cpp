// The layout drawers: which entry each cell of a window onto the grid shows, the
// fills, grid lines and marked state of the cells, read back from the offscreens and
// from a probe element that notes where it was drawn.
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/CLayoutRules.h"
#include "framework/layout/CLytBodyContainerNDrawer.h"
#include "framework/layout/CLytRulesContainerNDrawer.h"
#include "framework/layout/LayoutDrawerParams.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/separation/CListMarked.h"
#include "libs/geometric/CMarker.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The marks given here drive the cases below: 1 selects an entry, 4 hides it and 8 marks it. The
// list stores only pointers to these objects, so the fixture keeps them alive in its own vector
// while the drawer reads them.
struct Entry : CMarker
{
    explicit Entry(int32_t marks) { SetMarks(marks); }
    ~Entry() = default;
};

// Notes the cell corner (the drawer's origin) and the colour it was drawn on.
class ProbeElement : public CLayoutElement
{
public:
    // One drawing of the probe: the cell corner in pixels of the rendered window, and the packed
    // colour, which stays 0 when the plain Draw was called.
    struct Call
    {
        int32_t h, v;
        bool onColour;
        uint32_t packed;
    };
    // The probe writes into a vector that belongs to the test, so that vector must outlive every
    // drawing of it. Its box is 4 by 4 at the corner of the cell, small enough to leave the pixels
    // sampled at 5 and beyond to the fills.
    ProbeElement(CMemoryController* controller, CLayoutElement* parent, std::vector<Call>* calls)
        : CLayoutElement(controller, parent), m_calls(calls)
    {
        SetTop(0, 1);
        SetLeft(0, 1);
        SetWidth(4, 1);
        SetHeight(4, 1);
    }
    uint32_t GetKind() const override { return kLayoutKindItem; }
    CLayoutElement* Clone(CLayoutElement* parent) const override
    {
        // A clone gets the same vector, so a drawing is noted in one place whether the original or
        // a copy was drawn.
        return new ProbeElement(GetController(), parent, m_calls);
    }
    void Draw(NDrawer* drawer, double) override { Note(drawer, false, 0); }
    void DrawOnColor(NDrawer* drawer, uint32_t packed, double) override { Note(drawer, true, packed); }

private:
    void Note(NDrawer* drawer, bool onColour, uint32_t packed)
    {
        NDrawerPoint origin;
        drawer->GetOrigin(origin);
        // The origin is the local coordinate of the port's top left corner, so it runs against the
        // cell's position: a cell at pixel 10 is drawn with the origin at -10, and negating it
        // gives 10 again.
        m_calls->push_back({-origin.h, -origin.v, onColour, packed});
    }
    std::vector<Call>* m_calls;
};

// Notes the records it fills, the marked state of the colour item at that moment,
// and refuses the records it is told to.
class NotingFiller : public CLayoutFillData
{
public:
    void SetSource(void*) override {}
    bool FillItem(int32_t, CLayoutElement*, int32_t, int32_t) override { return true; }
    bool FillContainer(int32_t record, CLayoutContainer* container, int32_t) override
    {
        // The record is noted before the refusal is decided, so a refused record still shows up in
        // the list although its cell stays empty.
        records.push_back(record);
        // Only direct children are looked at. Because the state is read during the fill, the
        // drawer has to set it before it asks for the fill; setting it afterwards would give the
        // previous cell's state here.
        for (int32_t i = 0; i < container->GetChildCount(); ++i)
            if (auto* colour = dynamic_cast<CLayoutFilterColorItem*>(container->GetChild(i)))
                marked.push_back(colour->IsMarked());
        return refused.count(record) == 0;
    }
    int32_t BeginFill(CLayoutContainer*) override
    {
        // Neither counter is reset between renders, so a test may compare the two with each other
        // but not with a fixed number.
        ++begun;
        return 0;
    }
    int32_t EndFill() override
    {
        ++ended;
        return 0;
    }
    std::vector<int32_t> records;
    std::vector<bool> marked;
    std::set<int32_t> refused;
    int begun = 0, ended = 0;
};

// Make builds the layout, the entries and the parameters, Render draws them and starts fresh
// notes, and Corners and Pixel then read the result. A test adjusts the parameters between Make
// and Render, since Make sets them back to their defaults.
class LayoutDrawers : public ::testing::Test
{
protected:
    // A body of 10 × 10 points (pixels at 72) holding a probe, over `marks.size()` entries.
    void Make(const std::vector<int32_t>& marks, const std::string& bodyChildren = "")
    {
        layout = std::make_unique<CLayout>(&controller, nullptr);
        // The extra text goes inside the BODY tag, before its closing bracket, so it can be an
        // attribute such as ORDER as well as a nested element such as FILTERCOLOR.
        ASSERT_EQ(layout->ParseTemplate("<BODY WIDTH=\"10\" HEIGHT=\"10\" " + bodyChildren + ">", nullptr),
                  0);
        layout->GetBody()->AddChild(new ProbeElement(&controller, layout->GetBody(), &calls));
        entries.clear();
        // The list's item size is that of a pointer, which is why each entry is added through the
        // address of a pointer variable and not through the address of the entry.
        list = std::make_unique<CList>(&controller, static_cast<int32_t>(sizeof(void*)));
        for (int32_t m : marks) {
            entries.push_back(std::make_unique<Entry>(m));
            void* pointer = entries.back().get();
            list->AddItems(&pointer, 1);
        }
        store = std::make_unique<CListMarked>(list.get());
        // Starting from default parameters keeps a limit, gap or flag of one case out of the next.
        // The filler is not reset here: its refused records stay until a test clears them.
        params = LayoutBodyParams{};
        params.items = store.get();
        params.layout = layout.get();
        params.filler = &filler;
    }
    std::vector<std::array<int32_t, 2>> Corners() const
    {
        std::vector<std::array<int32_t, 2>> corners;
        for (const auto& c : calls)
            corners.push_back({c.h, c.v});
        return corners;
    }
    // The window is given as top, left, bottom, right, so {0, 0, 20, 30} is 20 high and 30 wide
    // and shows two rows of three cells. The earlier notes are dropped first, so what a test reads
    // belongs to this render alone.
    int32_t Render(const VRect& window, const NRGBColor* background = nullptr, double resolution = 72)
    {
        calls.clear();
        filler.records.clear();
        filler.marked.clear();
        return drawer.Render(window, &params, background, resolution);
    }
    // Reads one pixel of the last render. The bytes lie as blue, green, red, alpha and are handed
    // back as red, green, blue, alpha. Nothing checks the position, so it must lie inside the
    // window rendered last. Rows are stepped by the image's own row length, which need not be four
    // times the width.
    std::array<int, 4> Pixel(int32_t h, int32_t v)
    {
        NOffscreen* image = drawer.GetOffscreen();
        const uint8_t* p = image->LockPixels() + v * image->GetRowBytes() + h * 4;
        std::array<int, 4> rgba{p[2], p[1], p[0], p[3]};
        image->UnlockPixels();
        return rgba;
    }

    // Members are destroyed in reverse order, so the controller, declared first, outlives the
    // layout, the list and the drawer that work with it.
    CNewDataController controller;
    std::unique_ptr<CLayout> layout;
    std::vector<std::unique_ptr<Entry>> entries;
    std::unique_ptr<CList> list;
    std::unique_ptr<CListMarked> store;
    std::vector<ProbeElement::Call> calls;
    NotingFiller filler;
    LayoutBodyParams params;
    // Channels have 16 bits while the offscreen has 8, and the tests expect the high byte: 0x1000
    // is read back as 0x10, and 0xFF00 as 255.
    const NRGBColor kRed{0xFFFF, 0, 0};
    const NRGBColor kLines{0, 0xFF00, 0};
    const NRGBColor kPaper{0x1000, 0x2000, 0x3000};
    // The first colour is for grid lines, the second for unselected cells and the third for
    // selected ones. The drawer stands after the colours so that they are initialised by the time
    // its constructor receives their addresses.
    CLytBodyContainerNDrawer drawer{&kLines, nullptr, &kRed, nullptr};
};

// Checks how a window position becomes entry numbers. A limit of -1 leaves that direction open,
// and the number of a cell follows from its row, its column, the filling direction and the page.
TEST_F(LayoutDrawers, EntriesAreNumberedByLimitsPagesAndScroll)
{
    struct Case
    {
        const char* what;
        int32_t rows, columns, page;
        bool acrossFirst;
        VRect window;
        std::vector<int32_t> records;
        // Left empty where only the choice of records matters; the loop then skips the comparison
        // of corners.
        std::vector<std::array<int32_t, 2>> corners;
    };
    // Page 2 of a 2 by 3 grid starts at entry (2 - 1) * 2 * 3 = 6. A window whose top is 5 meets
    // rows 0 to 2, the first at 0 - 5 = -5, so nine entries are asked for. One from 15 to 35
    // across meets columns 1 and 2, the first at 10 - 15 = -5. One starting at 30 down begins with
    // row 3, entry 9, and ends at entry 11, the last of the twelve.
    const Case cases[] = {
        {"three columns",
         -1,
         3,
         1,
         true,
         {0, 0, 20, 30},
         {0, 1, 2, 3, 4, 5},
         {{0, 0}, {10, 0}, {20, 0}, {0, 10}, {10, 10}, {20, 10}}},
        {"three rows",
         3,
         -1,
         1,
         false,
         {0, 0, 30, 20},
         {0, 1, 2, 3, 4, 5},
         {{0, 0}, {0, 10}, {0, 20}, {10, 0}, {10, 10}, {10, 20}}},
        {"2 x 3 page 2 across", 2, 3, 2, true, {0, 0, 20, 30}, {6, 7, 8, 9, 10, 11}, {}},
        {"2 x 3 page 2 down",
         2,
         3,
         2,
         false,
         {0, 0, 20, 30},
         {6, 7, 8, 9, 10, 11},
         {{0, 0}, {0, 10}, {10, 0}, {10, 10}, {20, 0}, {20, 10}}},
        {"beyond the limits", 2, 3, 1, true, {0, 0, 30, 40}, {0, 1, 2, 3, 4, 5}, {}},
        {"half a cell down",
         -1,
         3,
         1,
         true,
         {5, 0, 25, 30},
         {0, 1, 2, 3, 4, 5, 6, 7, 8},
         {{0, -5}, {10, -5}, {20, -5}, {0, 5}, {10, 5}, {20, 5}, {0, 15}, {10, 15}, {20, 15}}},
        {"half a cell right", -1, 3, 1, true, {0, 15, 10, 35}, {1, 2}, {{-5, 0}, {5, 0}}},
        {"past the entries", -1, 3, 1, true, {30, 0, 50, 30}, {9, 10, 11}, {}},
    };
    for (const Case& c : cases) {
        Make(std::vector<int32_t>(12, 0));
        params.rowLimit = c.rows;
        params.columnLimit = c.columns;
        params.page = c.page;
        params.acrossFirst = c.acrossFirst;
        ASSERT_EQ(Render(c.window), 0) << c.what;
        EXPECT_EQ(filler.records, c.records) << c.what;
        if (!c.corners.empty()) {
            EXPECT_EQ(Corners(), c.corners) << c.what;
        }
    }
}

// A skipped entry is taken out of the numbering and leaves no gap: the entries after it move up
// one cell. The value 0x1000000 in the store overrides the request to skip the first entry.
TEST_F(LayoutDrawers, HiddenAndFirstEntriesTakeNoCell)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> marks;
        bool skipHidden, skipFirst;
        int32_t userValue;
        std::vector<int32_t> records;
    };
    // With marks {0, 0, 4, 0, 0} and both skips on, entry 0 goes as the first and entry 2 as
    // hidden, which leaves 1, 3 and 4. With the user value set, entry 0 returns and only entry 2
    // is missing.
    const Case cases[] = {
        {"hidden 0 and 2", {4, 0, 4, 0, 0, 0}, true, false, 0, {1, 3, 4, 5}},
        {"hidden shown", {4, 0, 4, 0, 0, 0}, false, false, 0, {0, 1, 2, 3, 4, 5}},
        {"first skipped", {0, 0, 0, 0}, false, true, 0, {1, 2, 3}},
        {"first kept by the user value", {0, 0, 0, 0}, false, true, 0x1000000, {0, 1, 2, 3}},
        {"first skipped and hidden", {0, 0, 4, 0, 0}, true, true, 0, {1, 3, 4}},
        {"first kept, hidden skipped", {0, 0, 4, 0, 0}, true, true, 0x1000000, {0, 1, 3, 4}},
    };
    for (const Case& c : cases) {
        Make(c.marks);
        params.columnLimit = 3;
        params.skipHidden = c.skipHidden;
        params.skipFirst = c.skipFirst;
        store->SetUserValue(c.userValue);
        ASSERT_EQ(Render(VRect{0, 0, 20, 30}), 0) << c.what;
        EXPECT_EQ(filler.records, c.records) << c.what;
        EXPECT_EQ(filler.begun, filler.ended);
        // A lock left on the store after a render would outlast the drawing, so it has to be
        // released by the time Render returns.
        EXPECT_FALSE(store->IsLocked()) << c.what;
    }
}

TEST_F(LayoutDrawers, HiddenEntriesFollowTheBodyOrder)
{
    // With an ORDER other than the identity, the hidden test and the drawing both use
    // the mapped entry.
    Make({0, 4, 0, 0}, "ORDER=\"1,0,3,2\"");
    params.columnLimit = 4;
    params.skipHidden = true;
    ASSERT_EQ(Render(VRect{0, 0, 10, 40}), 0);
    // The order maps cells 0 to 3 to entries 1, 0, 3, 2. Entry 1 is hidden, so the first place
    // falls out and 0, 3, 2 remain. Testing the unmapped number would drop entry 0 and give 1, 3,
    // 2.
    EXPECT_EQ(filler.records, (std::vector<int32_t>{0, 3, 2}));
}

TEST_F(LayoutDrawers, SelectionFillsAndTheChildrenOnIt)
{
    Make({0, 1, 0});
    params.columnLimit = 3;
    ASSERT_EQ(Render(VRect{0, 0, 10, 30}), 0);
    // Pixel 15 across lies in the middle of the second cell, the selected one, and clear of the
    // probe's 4 by 4 box.
    EXPECT_EQ(Pixel(15, 5), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(5, 5)[3], 0); // no background given: unselected cells stay erased
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_FALSE(calls[0].onColour);
    EXPECT_TRUE(calls[1].onColour);
    // The packed colour holds red, green and blue from the top byte down, with the lowest byte 0,
    // so pure red is 0xFF000000.
    EXPECT_EQ(calls[1].packed, 0xFF000000u);

    // As grey: 19595 in all channels for pure red.
    params.colourSelection = false;
    ASSERT_EQ(Render(VRect{0, 0, 10, 30}), 0);
    EXPECT_EQ(Pixel(15, 5), (std::array<int, 4>{19595 >> 8, 19595 >> 8, 19595 >> 8, 255}));
    // 19595 >> 8 is 76, or 0x4C, repeated for the three channels above a zero byte: the children
    // are told the grey that was filled, not the original red.
    EXPECT_EQ(calls[1].packed, 0x4C4C4C00u);

    // Without fills nothing is filled, and the children still draw on the selection.
    params.drawFills = false;
    ASSERT_EQ(Render(VRect{0, 0, 10, 30}), 0);
    EXPECT_EQ(Pixel(15, 5)[3], 0);
    EXPECT_TRUE(calls[1].onColour);

    // An unselected background, when given, fills the other cells.
    CLytBodyContainerNDrawer withBackground(nullptr, &kPaper, nullptr, nullptr);
    // The parameters still carry the two switches turned off above, so they are turned on again
    // before the second drawer is tried.
    params.drawFills = true;
    params.colourSelection = true;
    ASSERT_EQ(withBackground.Render(VRect{0, 0, 10, 30}, &params, nullptr, 72), 0);
    NOffscreen* image = withBackground.GetOffscreen();
    const uint8_t* row = image->LockPixels() + 5 * image->GetRowBytes();
    EXPECT_EQ((std::array<int, 3>{row[5 * 4 + 2], row[5 * 4 + 1], row[5 * 4]}),
              (std::array<int, 3>{0x10, 0x20, 0x30}));
    // The default selection fill is black: the dialog manager has no highlight colour.
    EXPECT_EQ((std::array<int, 4>{row[15 * 4 + 2], row[15 * 4 + 1], row[15 * 4], row[15 * 4 + 3]}),
              (std::array<int, 4>{0, 0, 0, 255}));
    image->UnlockPixels();
}

TEST_F(LayoutDrawers, GridLinesOnlyWithGaps)
{
    Make({0, 0});
    params.columnLimit = 2;
    ASSERT_EQ(Render(VRect{0, 0, 10, 20}), 0);
    // Column 9 is the last pixel column of the first cell, where a line would lie if one were
    // drawn without a gap.
    for (int32_t v = 0; v < 10; ++v)
        EXPECT_EQ(Pixel(9, v)[3], 0) << v;
    // Gaps of 2 points: cells of 12, right edge at 11, bottom edge at 11.
    params.gapH = 2;
    params.gapV = 2;
    ASSERT_EQ(Render(VRect{0, 0, 12, 24}), 0);
    EXPECT_EQ(Pixel(11, 5), (std::array<int, 4>{0, 255, 0, 255}));
    // The second cell starts at 12, so its right edge is at 12 + 11 = 23.
    EXPECT_EQ(Pixel(23, 5), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(5, 11), (std::array<int, 4>{0, 255, 0, 255}));
    // Row 10 already belongs to the gap but stays erased: the line is one pixel thick and lies on
    // the outer edge of the gap, at 11. The same holds across, in the next check.
    EXPECT_EQ(Pixel(5, 10)[3], 0);
    EXPECT_EQ(Pixel(10, 5)[3], 0);
}

TEST_F(LayoutDrawers, EmptyTemplatesFailedFillsAndCellsOfNoSize)
{
    // A refused fill leaves its cell erased, selected or not.
    Make({1, 1, 1});
    params.columnLimit = 3;
    filler.refused = {1};
    ASSERT_EQ(Render(VRect{0, 0, 10, 30}), 0);
    EXPECT_EQ(Pixel(5, 5)[3], 255);
    EXPECT_EQ(Pixel(15, 5)[3], 0);
    EXPECT_EQ(Pixel(25, 5)[3], 255);
    // Three cells, one refused: the probe is not drawn there either, so a refusal stops the fill
    // colour and the children alike.
    EXPECT_EQ(calls.size(), 2u);
    filler.refused.clear();

    // An empty BODY (and an empty RULES): the background alone.
    layout = std::make_unique<CLayout>(&controller, nullptr);
    ASSERT_EQ(layout->ParseTemplate("<TITLE STRING=\"x\">", nullptr), 0);
    // Replacing the layout destroyed the one the parameters pointed to, so the pointer must be
    // renewed before the next render.
    params.layout = layout.get();
    ASSERT_EQ(Render(VRect{0, 0, 10, 30}, &kPaper), 0);
    EXPECT_EQ(Pixel(15, 5), (std::array<int, 4>{0x10, 0x20, 0x30, 255}));
    ASSERT_EQ(Render(VRect{0, 0, 10, 30}), 0);
    EXPECT_EQ(Pixel(15, 5)[3], 0);
    EXPECT_TRUE(filler.records.empty());
    CLytRulesContainerNDrawer rules(nullptr, nullptr);
    LayoutRulesParams rulesParams{layout.get(), 0, 0, 1, 3};
    ASSERT_EQ(rules.Render(VRect{0, 0, 10, 30}, &rulesParams, nullptr, 72), 0);

    // A body of no width would divide by it: nothing is drawn.
    Make({1, 1}, "");
    // The width is set to 0 after Make because the template there always gives the body 10 points.
    layout->GetBody()->SetWidth(0, 1);
    params.columnLimit = 2;
    ASSERT_EQ(Render(VRect{0, 0, 10, 30}, &kPaper), 0);
    EXPECT_TRUE(filler.records.empty());
    EXPECT_EQ(Pixel(5, 5), (std::array<int, 4>{0x10, 0x20, 0x30, 255}));
}

TEST_F(LayoutDrawers, MarkedStateIsSetForEachCell)
{
    Make({0, 8, 0, 8}, "<FILTERCOLOR NAME=\"ColorBase\" TOP=\"1\" LEFT=\"1\" WIDTH=\"8\" HEIGHT=\"8\">");
    params.columnLimit = 4;
    ASSERT_EQ(Render(VRect{0, 0, 10, 40}), 0);
    // The state has to be cleared as well as set: the third cell must read false although the
    // second has just read true.
    EXPECT_EQ(filler.marked, (std::vector<bool>{false, true, false, true}));
}

TEST_F(LayoutDrawers, OffscreenIsKeptForOneSizeAndResolution)
{
    Make({0});
    params.columnLimit = 1;
    ASSERT_EQ(Render(VRect{0, 0, 10, 10}, nullptr, 144), 0);
    // The address is kept to see whether the second render with the same size and resolution uses
    // the same offscreen again.
    NOffscreen* first = drawer.GetOffscreen();
    ASSERT_EQ(Render(VRect{0, 0, 10, 10}, nullptr, 144), 0);
    EXPECT_EQ(drawer.GetOffscreen(), first);
    ASSERT_EQ(Render(VRect{0, 0, 10, 12}, nullptr, 144), 0);
    // The window is 12 wide and so is the offscreen, although the resolution is 144: the window
    // counts pixels, not points.
    EXPECT_EQ(drawer.GetOffscreen()->GetWidth(), 12);

    // DrawToPort copies it to the target; before any render it draws nothing.
    NOffscreen target(20, 20);
    NDrawer* port = target.GetDrawer();
    CLytBodyContainerNDrawer fresh(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(fresh.DrawToPort(0, 0, port), 0);
    ASSERT_EQ(Render(VRect{0, 0, 10, 12}, &kPaper, 72), 0);
    EXPECT_EQ(drawer.DrawToPort(4, 3, port), 0);
    const uint8_t* p = target.LockPixels();
    // The copy was asked for at 4 across and 3 down, so pixel (4, 3) is the first one covered, and
    // the pixel just above it, in row 2, must still be erased.
    EXPECT_EQ(p[3 * target.GetRowBytes() + 4 * 4 + 3], 255);
    EXPECT_EQ(p[2 * target.GetRowBytes() + 4 * 4 + 3], 0);
    target.UnlockPixels();
    target.ReleaseDrawer(port);
}

TEST_F(LayoutDrawers, RulesAreDrawnAboveEachColumnUpToTheLimit)
{
    std::vector<ProbeElement::Call> ruleCalls;
    layout = std::make_unique<CLayout>(&controller, nullptr);
    ASSERT_EQ(
        layout->ParseTemplate("<RULES WIDTH=\"10\" HEIGHT=\"6\" <ITEM WIDTH=\"2\" HEIGHT=\"2\">>", nullptr),
        0);
    layout->GetRules()->AddChild(new ProbeElement(&controller, layout->GetRules(), &ruleCalls));
    const NRGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    CLytRulesContainerNDrawer rules(&white, nullptr);
    // The 2 after the layout is the gap across, and the last 2 is the limit on columns.
    LayoutRulesParams p{layout.get(), 2, 0, 1, 2};
    ASSERT_EQ(rules.Render(VRect{0, 0, 6, 36}, &p, nullptr, 72), 0);
    ASSERT_EQ(ruleCalls.size(), 2u);
    // A column takes the width of 10 plus the gap of 2, so the second one starts at 12. The window
    // of 36 has room for three, and the limit stops the drawing after two.
    EXPECT_EQ(ruleCalls[1].h, 12);
    NOffscreen* image = rules.GetOffscreen();
    const uint8_t* row = image->LockPixels() + 3 * image->GetRowBytes();
    EXPECT_EQ(row[11 * 4 + 3], 255); // the grid line of the first column
    EXPECT_EQ(row[30 * 4 + 3], 0);   // no third column
    image->UnlockPixels();
}

} // namespace
