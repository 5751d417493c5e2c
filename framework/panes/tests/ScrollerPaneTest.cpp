// The vertical scroller: its bar only while the content is taller than its place, the
// position held within the content, the content told where it shows and how far it is
// scrolled, and the bar, the wheel and a resize that scroll it.
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/ItemADMPane.h"
#include "framework/panes/PreviewMessages.h"
#include "framework/panes/ScrollerPane.h"

#include <memory>
#include <vector>
#include <wx/dialog.h>
#include <wx/event.h>

using namespace panetest;

namespace {

// A content of a set height, on an item of its own, that keeps what it was told.
class TallContent : public ItemADMPane, public ScrollerPane::Content
{
public:
    using ItemADMPane::ItemADMPane;
    int32_t GetScrolledHeight() override { return height; }
    void ScrollContentTo(const PaneRect& visible, int32_t position) override
    {
        shownIn = visible;
        positions.push_back(position);
    }
    void FitWidth(int32_t& width, int32_t&, int32_t, int32_t) override { asked = width; }
    int32_t height = 100;
    PaneRect shownIn{};
    std::vector<int32_t> positions;
    int32_t asked = 0;
};

class Scroller : public DialogTest
{
protected:
    // The place 10..210 wide, 20..220 high; the bar item 16 wide.
    void SetUp() override
    {
        DialogTest::SetUp();
        wxDialog* d = dialog->GetDialog();
        content = std::make_unique<TallContent>(AddUserItem(d, 10, 20, 210, 220), nullptr);
        bar = NewDialogItem(d, "ADM Scrollbar Type", 0, 0, 16, 50);
        scroller = std::make_unique<ScrollerPane>(bar, content.get(), content.get(), 25);
        scroller->Refresh();
    }
    void TearDown() override
    {
        scroller.reset();
        content.reset();
        DialogTest::TearDown();
    }
    std::unique_ptr<TallContent> content;
    wxControl* bar = nullptr;
    std::unique_ptr<ScrollerPane> scroller;
};

TEST_F(Scroller, TheBarShowsOnlyWhileTheContentIsTallerThanThePlace)
{
    EXPECT_FALSE(scroller->IsBarShown());
    EXPECT_FALSE(sADMItem.IsVisible(bar));
    EXPECT_EQ(content->shownIn.right, 210) << "the whole place";
    EXPECT_EQ(scroller->GetMaximumPosition(), 0);
    EXPECT_EQ(scroller->ScrollBy(40), 0) << "nothing to scroll";

    content->height = 500;
    scroller->Refresh();
    EXPECT_TRUE(scroller->IsBarShown());
    EXPECT_TRUE(sADMItem.IsVisible(bar));
    _t_ADMRect r{};
    sADMItem.GetBoundsRect(bar, &r);
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right, r.bottom}), std::vector<int>({194, 20, 210, 220}));
    const PaneRect inner = scroller->GetInnerBounds();
    EXPECT_EQ(std::vector<int>({inner.left, inner.top, inner.right, inner.bottom}),
              std::vector<int>({10, 20, 194, 220}));
    EXPECT_EQ(content->shownIn.right, 194);
    EXPECT_EQ(scroller->GetMaximumPosition(), 300);

    // A width asked of the scroller is asked of the content less the bar.
    int32_t width = 300, height = 200;
    scroller->FitWidth(width, height, 400, 200);
    EXPECT_EQ(content->asked, 284);
}

TEST_F(Scroller, ThePositionIsHeldWithinTheContent)
{
    content->height = 500;
    scroller->Refresh();
    struct Case
    {
        int32_t by, moved, position;
    };
    const Case cases[] = {{120, 120, 120}, {500, 180, 300}, {-50, -50, 250}, {-1000, -250, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(scroller->ScrollBy(c.by), c.moved) << c.by;
        EXPECT_EQ(scroller->GetPosition(), c.position) << c.by;
        EXPECT_EQ(content->positions.back(), c.position);
    }
    // A shorter content pulls the position back with it; a taller place too.
    scroller->ScrollTo(300);
    content->height = 260;
    scroller->Refresh();
    EXPECT_EQ(scroller->GetPosition(), 60);
    scroller->SizeTo(200, 260);
    EXPECT_EQ(scroller->GetPosition(), 0);
    EXPECT_FALSE(scroller->IsBarShown());
}

TEST_F(Scroller, TheBarAndTheWheelScrollIt)
{
    content->height = 500;
    scroller->Refresh();
    int32_t value = 140;
    scroller->ListenToMessage(kPreviewScrollV, &value);
    EXPECT_EQ(scroller->GetPosition(), 140) << "the bar's value";
    EXPECT_EQ(sADMItem.GetIntValue(bar), 140);

    wxDialog* d = dialog->GetDialog();
    scroller->TakeWheelFrom(d);
    // A fresh event each time, as the toolkit sends (one event passes the filters once).
    const auto turn = [](wxWindow* on, int x, int y, int rotation) {
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.m_wheelDelta = 120;
        wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        wheel.m_wheelRotation = rotation;
        wheel.SetEventObject(on);
        wheel.SetPosition(wxPoint(x, y));
        on->GetEventHandler()->ProcessEvent(wheel);
    };
    // On the window at its point, or on an item (the content's, which takes wheel events
    // of its own) at the item's point.
    wxWindow* item = content->GetItem();
    struct Case
    {
        wxWindow* on;
        int x, y, rotation, position;
    };
    const Case cases[] = {
        {d, 100, 100, -240, 190},   // two notches towards the user: two steps further down
        {d, 100, 100, 120, 165},    // one away: one step back up
        {d, 300, 100, -120, 165},   // outside the place: not the scroller's
        {item, 50, 50, -120, 190},  // over the content's item (its 60,70 in the window)
        {item, 250, 50, -120, 190}, // outside the place though on the item's side
    };
    for (const Case& c : cases) {
        turn(c.on, c.x, c.y, c.rotation);
        EXPECT_EQ(scroller->GetPosition(), c.position) << c.x << " " << c.rotation;
    }
    scroller->TakeWheelFrom(nullptr);
    turn(d, 100, 100, -120);
    EXPECT_EQ(scroller->GetPosition(), 190) << "no longer taken";
    EXPECT_EQ(sADMItem.GetIntValue(bar), 190) << "the bar follows";
}

} // namespace
