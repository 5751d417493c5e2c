// The main window's library-panel hooks over a fake scroller and grid: nothing for a
// rectangle that is not empty both ways, the moves and the stored height otherwise.
#include "plugins/colorations/core/LibraryPanelHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks which calls LibraryPanelHooks makes on its scroller and grid, and with what numbers. Both
// fakes append their actions to a text log and answer queries from public fields, so a test sets
// the geometry, calls a hook and compares the whole log, order included. ScrollLibraryPanel with
// false stores the grid's height and refreshes, and with true it moves back, using that stored
// height. FitLibraryPanel lays the grid out first and then moves by what is lacking.
class FakeScroller : public LibraryPanelScroller
{
public:
    int32_t MoveBy(int32_t vertical, int32_t horizontal) override
    {
        log.push_back("move " + std::to_string(vertical) + "," + std::to_string(horizontal));
        // An arbitrary number: a hook that returns 77 must have passed on this result.
        return 77;
    }
    void Refresh() override { log.push_back("refresh"); }
    VRect GetInnerBounds() override { return inner; }
    VRect inner{10, 0, 410, 200};
    std::vector<std::string> log;
};

class FakeGrid : public LibraryPanelGrid
{
public:
    int32_t GetContentHeight() override { return content; }
    VRect GetBounds() override { return bounds; }
    int32_t Layout(int32_t height, int32_t top) override
    {
        log.push_back("layout " + std::to_string(height) + "," + std::to_string(top));
        return laidOut;
    }
    // Layout only reports laidOut and leaves bounds alone, so the test alone decides the grid's
    // height.
    int32_t content = 900, laidOut = 300;
    VRect bounds{0, 0, 500, 200};
    std::vector<std::string> log;
};

TEST(LibraryPanelHooks, OnlyAnEmptyRectangleActs)
{
    FakeScroller scroller;
    FakeGrid grid;
    LibraryPanelHooks hooks(scroller, grid);
    // The first two rectangles are empty in one direction only, which is not enough to act.
    for (const VRect& rect : {VRect{0, 0, 1, 0}, VRect{0, 0, 0, 1}, VRect{0, 0, 10, 10}}) {
        EXPECT_EQ(hooks.ScrollLibraryPanel(rect, true), 0);
        hooks.ScrollLibraryPanel(rect, false);
        EXPECT_EQ(hooks.FitLibraryPanel(rect), 0);
    }
    EXPECT_TRUE(scroller.log.empty());
    EXPECT_TRUE(grid.log.empty());
}

TEST(LibraryPanelHooks, ScrollStoresOrMovesBack)
{
    FakeScroller scroller;
    FakeGrid grid;
    LibraryPanelHooks hooks(scroller, grid);
    const VRect empty{4, 4, 4, 4};
    EXPECT_EQ(hooks.ScrollLibraryPanel(empty, false), 0);
    EXPECT_EQ(hooks.GetStoredHeight(), 500);
    EXPECT_EQ(hooks.ScrollLibraryPanel(empty, true), 77) << "the scroller's result";
    grid.content = 120; // the stored height is larger now
    EXPECT_EQ(hooks.ScrollLibraryPanel(empty, true), 77);
    // Each move is by the larger of the content and stored heights: 900 against 500 gives -900,
    // then 120 against 500 gives -500.
    EXPECT_EQ(scroller.log, (std::vector<std::string>{"refresh", "move -900,0", "move -500,0"}));
}

TEST(LibraryPanelHooks, FitMovesByWhatTheGridLacks)
{
    struct Case
    {
        int32_t content, laidOut, gridHeight;
        const char* move;
    };
    // With a grid height of 500, content of 900 gives 500 - 900 = -400. Content of 400 fits, so
    // the layout result counts instead: 500 - 300 = 200. Equal heights also take the second way,
    // 500 - 500 = 0.
    const Case cases[] = {
        {900, 300, 500, "move -400,0"}, // shorter than its content: by the difference
        {400, 300, 500, "move 200,0"},  // else by what the layout pass left
        {500, 500, 500, "move 0,0"},
    };
    for (const Case& c : cases) {
        FakeScroller scroller;
        FakeGrid grid;
        grid.content = c.content;
        grid.laidOut = c.laidOut;
        grid.bounds = VRect{0, 0, c.gridHeight, 200};
        LibraryPanelHooks hooks(scroller, grid);
        EXPECT_EQ(hooks.FitLibraryPanel(VRect{0, 0, 0, 0}), c.gridHeight);
        // The scroller's inner bounds run from 10 to 410, hence a height of 400 and a top of 10.
        EXPECT_EQ(grid.log, (std::vector<std::string>{"layout 400,10"})) << "the inner item's height and top";
        EXPECT_EQ(scroller.log, (std::vector<std::string>{c.move})) << c.content;
    }
    FakeScroller scroller;
    FakeGrid grid;
    grid.bounds = VRect{0, 0, 70000, 200};
    LibraryPanelHooks hooks(scroller, grid);
    // Cutting 70000 down to 16 bits would give 4464; the result has to stop at the largest int16_t
    // instead.
    EXPECT_EQ(hooks.FitLibraryPanel(VRect{0, 0, 0, 0}), 32767)
        << "a grid taller than 16 bits is held at the top";
}

} // namespace
