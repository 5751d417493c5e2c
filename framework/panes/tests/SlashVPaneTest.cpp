// The vertical splitter: how a new width is shared, a drag that asks both neighbours,
// hiding a neighbour given no width, the grip it draws and the trace of a drag.
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/SlashVPane.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/utilities/CLogMessages.h"

#include <memory>
#include <string>
#include <vector>
#include <wx/control.h>
#include <wx/dialog.h>

using namespace panetest;

namespace {

// A neighbour that answers FitWidth by a rule of the test.
class FittingPane : public ItemADMPane
{
public:
    FittingPane(wxControl* item, std::function<int32_t(int32_t)> rule)
        : ItemADMPane(item, nullptr), m_rule(rule)
    {
    }
    void FitWidth(int32_t& width, int32_t&, int32_t availableWidth, int32_t) override
    {
        proposals.push_back(width);
        available = availableWidth;
        if (m_rule)
            width = m_rule(width);
    }
    std::vector<int32_t> proposals;
    int32_t available = 0;

private:
    std::function<int32_t(int32_t)> m_rule;
};

// A message log that keeps its lines.
class LinesLog : public CLogMessages
{
public:
    int16_t Write(const char* text, bool) override
    {
        lines.emplace_back(text);
        return 0;
    }
    bool IsOpen() const override { return true; }
    std::vector<std::string> lines;
};

PaneRect Frame(ItemPane& pane)
{
    PaneRect r{};
    pane.GetBounds(r);
    return r;
}

class Splitter : public DialogTest
{
protected:
    // Left pane 10..110, bar 110..116, right pane 116..316, all 20..236.
    void Build(std::function<int32_t(int32_t)> leftRule = {}, std::function<int32_t(int32_t)> rightRule = {})
    {
        wxDialog* d = dialog->GetDialog();
        left = std::make_unique<FittingPane>(AddUserItem(d, 10, 20, 110, 236), leftRule);
        right = std::make_unique<FittingPane>(AddUserItem(d, 116, 20, 316, 236), rightRule);
        bar = std::make_unique<SlashVPane>(AddUserItem(d, 110, 20, 116, 236), left.get(), right.get(), false,
                                           nullptr);
    }
    void TearDown() override
    {
        bar.reset();
        left.reset();
        right.reset();
        DialogTest::TearDown();
    }
    std::unique_ptr<FittingPane> left;
    std::unique_ptr<FittingPane> right;
    std::unique_ptr<SlashVPane> bar;
};

TEST(SlashSplit, AWidthChangeIsSharedHalfToTheLeft)
{
    struct Case
    {
        int32_t dw;
        SlashResize expected;
    };
    const Case cases[] = {
        {7, {3, 3, 3, 4}}, {8, {4, 4, 4, 4}}, {-7, {-3, -3, -3, -4}}, {-1, {0, 0, 0, -1}}, {0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SlashVPane::SplitResize(c.dw), c.expected) << "dw " << c.dw;
}

TEST_F(Splitter, ResizeAndMoveTakeTheThreePanesAlong)
{
    Build();
    bar->ResizeBy(7, 4);
    PaneRect l = Frame(*left), r = Frame(*right);
    _t_ADMRect b{};
    sADMItem.GetBoundsRect(bar->GetItem(), &b);
    EXPECT_EQ(std::vector<int>({l.left, l.right, l.bottom}), std::vector<int>({10, 113, 240}));
    EXPECT_EQ(std::vector<int>({b.left, b.right, b.bottom}), std::vector<int>({113, 119, 240}));
    EXPECT_EQ(std::vector<int>({r.left, r.right, r.bottom}), std::vector<int>({119, 323, 240}));
    bar->MoveBy(5, -2);
    PaneRect all = Frame(*bar);
    EXPECT_EQ(std::vector<int>({all.left, all.top, all.right, all.bottom}),
              std::vector<int>({15, 18, 328, 238}));
}

TEST_F(Splitter, TheBoundsOfABarWithEmptyNeighboursAreItsOwn)
{
    Build();
    left->SizeTo(0, 0);
    right->SizeTo(0, 0);
    left->MoveTo(0, 0);
    right->MoveTo(0, 0);
    const PaneRect all = Frame(*bar);
    EXPECT_EQ(std::vector<int>({all.left, all.top, all.right, all.bottom}),
              std::vector<int>({110, 20, 116, 236}));
}

TEST_F(Splitter, ADragMovesTheBarByWhatBothNeighboursAccept)
{
    // The right pane takes whole columns of 30 pixels only.
    Build({}, [](int32_t w) { return w / 30 * 30; });
    TrackAt(*bar, kADMButtonDownAction, 3, 50);
    TrackAt(*bar, kADMMouseMovedDownAction, 3 - 40, 50); // right pane asked for 240: 240 accepted
    EXPECT_EQ(Frame(*left).right, 70);
    EXPECT_EQ(Frame(*right).left, 76);
    EXPECT_EQ(Frame(*right).right - Frame(*right).left, 240);
    EXPECT_EQ(right->available, 306) << "the room of the three";
    // The bar has moved: the next event measures from the new place, 10 more to the left
    // asks 250, which the right pane cuts back to 240: nothing moves.
    TrackAt(*bar, kADMMouseMovedDownAction, 3 - 10, 50);
    EXPECT_EQ(Frame(*left).right, 70);
    EXPECT_EQ(bar->AppliedOffset(), -50);
    TrackAt(*bar, kADMButtonUpAction, 3 - 10, 50);
}

TEST_F(Splitter, ANeighbourGivenNoWidthIsHiddenAndTheOtherTakesItsPlace)
{
    // Below 100 pixels the right pane answers 0.
    Build({}, [](int32_t w) { return w < 100 ? 0 : w; });
    bar->CollapseRight();
    EXPECT_FALSE(right->IsVisible());
    EXPECT_TRUE(left->IsVisible());
    EXPECT_EQ(right->proposals.front(), 0);
    EXPECT_EQ(Frame(*left).right, 310) << "grown by the right one's width";
    // A later move that gives it width shows it again.
    bar->DoHand(-150, 0);
    EXPECT_TRUE(right->IsVisible());
}

TEST_F(Splitter, WithoutLiveResizeOrDraggingThePanesStay)
{
    struct Case
    {
        bool draggable, live;
        int32_t applied;
    };
    for (const Case c : {Case{true, false, -20}, Case{false, true, 0}}) {
        Build();
        bar->SetDraggable(c.draggable);
        bar->SetLiveResize(c.live);
        TrackAt(*bar, kADMButtonDownAction, 3, 50);
        TrackAt(*bar, kADMMouseMovedDownAction, -17, 50);
        EXPECT_EQ(Frame(*left).right, 110) << c.draggable << c.live;
        EXPECT_EQ(bar->AppliedOffset(), c.applied);
        TrackAt(*bar, kADMButtonUpAction, -17, 50);
    }
}

TEST_F(Splitter, TheGripIsFourDarkAndLightDotsAndOnlyWhileDraggable)
{
    Build();
    bar->SizeTo(6, 216);
    // Rows 99..116 of columns 1..4: '.' untouched, 'k' black, 'w' white.
    const std::vector<std::string> golden = {
        "....", ".k..", "..w.", "....", "....", ".k..", "..w.", "....", "....",
        ".k..", "..w.", "....", "....", ".k..", "..w.", "....", "....", "....",
    };
    for (bool draggable : {true, false}) {
        bar->SetDraggable(draggable);
        OffscreenDrawer target(6, 216);
        bar->Draw(target.drawer);
        std::vector<std::string> seen;
        bool anyDot = false;
        for (int y = 99; y <= 116; ++y) {
            std::string row;
            for (int x = 1; x <= 4; ++x) {
                const uint32_t p = target.Pixel(x, y);
                row += p == 0xFF000000u ? 'k' : p == 0xFFFFFFFFu ? 'w' : '.';
            }
            anyDot |= row != "....";
            seen.push_back(row);
        }
        if (draggable)
            EXPECT_EQ(seen, golden);
        else
            EXPECT_FALSE(anyDot);
    }
}

TEST_F(Splitter, TheTraceGoesToTheMessageLogOnlyWhenThereIsOne)
{
    Build();
    // Without a log the drag runs the same and writes nowhere.
    CLogMessages* before = CurrentLogMessages();
    CurrentLogMessages() = nullptr;
    TrackAt(*bar, kADMButtonDownAction, 3, 50);
    TrackAt(*bar, kADMMouseMovedDownAction, 13, 50);
    EXPECT_EQ(Frame(*left).right, 120);
    LinesLog log;
    CurrentLogMessages() = &log;
    TrackAt(*bar, kADMMouseMovedDownAction, 8, 50);
    TrackAt(*bar, kADMButtonUpAction, 8, 50);
    CurrentLogMessages() = before;
    const std::vector<std::string> expected = {
        // The bar stands at 120 now: local 8 is 128, 5 on from 123.
        "SlashVPane Track DidMouseMoveWhileDown ptTracker.h = 128 /  ptOffset.h = 5",
        "SlashVPane::DoHand",
        " mItemLeft: 10, 20, 125, 236,  ",
        " mItemRight: 131, 20, 316, 236,  ",
        "SlashVPane Track DidButtonGoUp ",
    };
    EXPECT_EQ(log.lines, expected);
}

} // namespace
