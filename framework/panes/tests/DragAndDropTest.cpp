// Drag and drop between panes on real dialogs: whole drags run through a scripted
// cursor source, with mouse events sent to the source's item; the drag frame pane's
// drawing read back from an offscreen; the arrow menu button.
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/ArrowMenuButtonPane.h"
#include "framework/panes/DragAndDropADMPane.h"
#include "framework/panes/DragCursorSource.h"
#include "framework/panes/DragRegistry.h"
#include "framework/panes/FramePaneDD.h"
#include "framework/panes/GlobalsADMItem.h"
#include "libs/adm/jovADMListMenu.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMMenuEntry.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/tests/TestController.h"

#include <cairo.h>
#include <functional>
#include <map>
#include <memory>
#include <wx/app.h>
#include <wx/control.h>
#include <wx/dialog.h>

using namespace panetest;

namespace {

// The pointer and the window state as the test says.
class ScriptedCursor : public DragCursorSource
{
public:
    // The cursor is set by the test, not read from the system, so a drag runs the same wherever
    // the real pointer is.
    wxPoint GetCursorPosition() override { return cursor; }
    // A window without an entry is given one at 0,0 by operator[], so a test that opens another
    // dialog has to enter its origin before dragging over it.
    wxPoint ClientToScreen(wxWindow* window, const wxPoint& p) override { return origins[window] + p; }
    wxWindow* GetActiveWindow() override { return active; }
    // Without parents, a walk up from a window ends at its first step.
    wxWindow* GetParent(wxWindow*) override { return nullptr; }

    wxPoint cursor;
    std::map<wxWindow*, wxPoint> origins;
    // Stands for the active window; a test sets it to null in mid-drag to play a deactivation.
    wxWindow* active = nullptr;
};

constexpr uint32_t kMarkType = 0x6D61726Bu; // 'mark'

// A pane that drags and drops through the base mechanics and records its hooks.
class TestPane : public DragAndDropADMPane
{
public:
    TestPane(wxControl* item, int32_t mark) : DragAndDropADMPane(item, nullptr), m_mark(mark) {}
    // Keeps the base result of each tracked event in order, so a test can tell an event the pane
    // handled from one it left alone.
    bool Track(jovADMTracker* tracker) override
    {
        results.push_back(TrackDrag(tracker));
        return results.back();
    }
    // Puts the pane's mark into the item handed in and then makes extraItems further items in the
    // current drag data, so a drag carries 1 + extraItems items. The receiving pane reads the mark
    // back, which shows whose data arrived.
    int16_t AddItemData(CDataContainer* item, int32_t, int32_t point, void*, int32_t, int32_t) override
    {
        addedAt = point;
        item->AddRecord(kMarkType, 0, "", &m_mark, sizeof m_mark);
        // With extraItems at 3 this runs for i = 1, 2, 3 and leaves four items in all; with the
        // default 0 it does not run. An item that could not be made is skipped.
        for (int32_t i = 1; i < extraItems + 1; ++i)
            if (CDataContainer* more = NewDragItem(GetDragData()))
                more->AddRecord(kMarkType, 0, "", &m_mark, sizeof m_mark);
        return 0;
    }
    bool CanAcceptItem(DragAndDropADMPane*, CDataContainer*, int32_t, int32_t) override { return accept; }
    int16_t ReceiveItem(DragAndDropADMPane* source, CDataContainer* item, int32_t, int32_t point) override
    {
        ++drops;
        dropSource = source;
        dropPoint = point;
        // The length goes in as the size of the buffer, so the record must fit the four bytes of
        // droppedMark.
        uint32_t length = sizeof droppedMark;
        item->GetRecordData(kMarkType, 0, 1, &droppedMark, &length);
        return 1;
    }
    // Counts first, then lets the base do its work, and runs the hook last, because the hook may
    // delete the object this method runs on.
    void DragEnter(DragAndDropADMPane* s, CDataContainer* d, int32_t m, int32_t p) override
    {
        ++enters;
        DragAndDropADMPane::DragEnter(s, d, m, p);
        if (enterHook)
            enterHook(); // may destroy this pane: nothing of it is used after
    }
    void DragLeave() override { ++leaves; }

    bool accept = true;
    std::function<void()> enterHook;
    int32_t extraItems = 0;
    std::vector<bool> results;
    // Stays at -1 until AddItemData runs, so a test can see that a drag never got as far as
    // collecting items.
    int32_t addedAt = -1;
    int drops = 0, enters = 0, leaves = 0;
    DragAndDropADMPane* dropSource = nullptr;
    int32_t dropPoint = -1;
    int32_t droppedMark = 0;

private:
    int32_t m_mark;
};

// Packs a point with h in the upper and v in the lower 16 bits: Packed(30, 10) is 0x001E000A. The
// casts to uint16_t keep the sign bits of a negative v out of the half that holds h.
int32_t Packed(int32_t h, int32_t v)
{
    return int32_t(uint32_t(uint16_t(v)) | uint32_t(uint16_t(h)) << 16);
}

// Installs the controller and the cursor source before any pane exists and takes them away only
// after the last pane is gone. TearDown also serves as a leak check for each test: a pane that
// outlives it makes the registry check fail.
class DragAndDrop : public admtest::AssertionFixture
{
protected:
    void SetUp() override
    {
        AssertionFixture::SetUp();
        SetDragDataController(&controller);
        SetDragCursorSource(&scripted);
        dialog = std::make_unique<TestDialog>();
        ASSERT_NE(dialog->Create(TestPlugin(), DragDialogName(), 0, 0, 0, nullptr), nullptr);
        Show(*dialog);
        // Puts the dialog's client area at 300,200 on the screen, so dialog point 40,20 becomes
        // screen point 340,220.
        scripted.origins[dialog->GetDialog()] = wxPoint(300, 200);
        // The dialog has to count as active, since a drag is given up at the next move once no
        // window is.
        scripted.active = dialog->GetDialog();
    }
    void TearDown() override
    {
        // Panes go before the dialogs that hold their items. Only with the last pane gone can the
        // registry and the drag data be expected to be null.
        panes.clear();
        other.reset();
        dialog.reset();
        EXPECT_EQ(GetDragPaneRegistry(), nullptr);
        EXPECT_EQ(GetDragData(), nullptr);
        EXPECT_TRUE(controller.live.empty()) << "the registry, the drag data and its items are freed";
        EXPECT_EQ(controller.badDisposals, 0);
        // Taken back only after the checks: the panes and their data still need the controller
        // while they are freed, and both pointers lead to members of this fixture.
        SetDragCursorSource(nullptr);
        SetDragDataController(nullptr);
        EXPECT_EQ(GetPanelHolderCount(), 0);
        AssertionFixture::TearDown();
    }
    // Shown, so that its items can capture the mouse as a press does.
    static void Show(TestDialog& d)
    {
        d.GetDialog()->Show();
        // Runs the pending events, so the window is really shown before the first press.
        wxTheApp->Yield(true);
    }
    // The fixture owns the pane through the vector; the returned pointer stays valid when the
    // vector grows, but not once the entry is erased. The order of the calls matters where panes
    // overlap, because the earlier pane decides.
    TestPane* Pane(TestDialog& d, int32_t id, int32_t mark, bool drag, bool drop)
    {
        panes.push_back(std::make_unique<TestPane>(d.Item(id), mark));
        panes.back()->SetDragEnabled(drag);
        panes.back()->SetDropEnabled(drop);
        return panes.back().get();
    }
    TestPane* Pane(int32_t id, int32_t mark, bool drag, bool drop)
    {
        return Pane(*dialog, id, mark, drag, drop);
    }

    // Mouse events at dialog coordinates, sent to the pane's item; the scripted
    // cursor follows them on the screen.
    void Send(TestPane* pane, wxEventType type, int32_t h, int32_t v, bool down, bool control = false)
    {
        wxControl* item = pane->GetItem();
        _t_ADMRect bounds{};
        sADMItem.GetBoundsRect(item, &bounds);
        wxDialog* window = sADMItem.GetDialog(item);
        // Set before the event is sent, because the pane asks the cursor source for the position
        // while it handles the event.
        scripted.cursor = scripted.origins[window] + wxPoint(h, v);
        wxMouseEvent event(type);
        event.SetEventObject(item);
        event.SetId(item->GetId());
        // Mouse events carry positions relative to their item: 40 in the dialog is 30 for an item
        // that starts at 10. During a drag the result may lie outside the item, as the source goes
        // on receiving the events.
        event.m_x = h - bounds.left;
        event.m_y = v - bounds.top;
        // An event built by hand has no buttons set, so the state is filled in here.
        event.m_leftDown = down;
        event.m_controlDown = control;
        // The handlers run before this returns, so a test can check the outcome right after Send.
        item->GetEventHandler()->ProcessEvent(event);
    }
    void Press(TestPane* p, int32_t h, int32_t v) { Send(p, wxEVT_LEFT_DOWN, h, v, true); }
    void MoveTo(TestPane* p, int32_t h, int32_t v) { Send(p, wxEVT_MOTION, h, v, true); }
    // The button counts as up by the time of the release, hence down is false.
    void Release(TestPane* p, int32_t h, int32_t v) { Send(p, wxEVT_LEFT_UP, h, v, false); }

    // Members are destroyed from the last to the first: panes, then dialogs, then the cursor and
    // the controller they use.
    HostScope host;
    DPIScope dpi{&DPI96};
    TestController controller;
    ScriptedCursor scripted;
    std::unique_ptr<TestDialog> dialog;
    std::unique_ptr<TestDialog> other;
    std::vector<std::unique_ptr<TestPane>> panes;
};

} // namespace

TEST_F(DragAndDrop, ADragStartsOnceTheCursorIsFourPixelsAway)
{
    struct Case
    {
        int32_t dh, dv;
        bool starts;
    };
    TestPane* source = Pane(20, 1, true, false);
    // The distance is taken per axis: 3,3 is about 4.2 pixels away in a straight line and still
    // starts nothing, while 4 on either axis, in either direction, is enough.
    for (const Case c : {Case{3, 3, false}, Case{-3, 0, false}, Case{0, -3, false}, Case{4, 0, true},
                         Case{0, 4, true}, Case{-4, 2, true}, Case{1, -4, true}}) {
        Press(source, 40, 20);
        MoveTo(source, 40 + c.dh, 20 + c.dv);
        EXPECT_EQ(source->IsDragging(), c.starts) << c.dh << ", " << c.dv;
        // Ends the press in every case, so the next case starts from a pane that is neither
        // pressed nor dragging.
        Release(source, 40 + c.dh, 20 + c.dv);
        EXPECT_FALSE(source->IsDragging());
    }

    // With drag disabled every event is left alone, the button up included.
    TestPane* off = Pane(21, 1, false, true);
    Press(off, 40, 20);
    // Twenty pixels is well past the threshold, so only the disabled drag can keep this from
    // starting.
    MoveTo(off, 60, 20);
    Release(off, 60, 20);
    // One result each for the press, the move and the release.
    EXPECT_EQ(off->results, (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(off->IsDragging());
}

TEST_F(DragAndDrop, ADragCarriesItsItemsAndDropsWithTheLastCursorInWindowCoordinates)
{
    TestPane* source = Pane(20, 7, true, false);
    TestPane* target = Pane(21, 8, false, true);
    source->extraItems = 3;
    Press(source, 40, 20);
    // Six pixels from the press, enough to start the drag and have AddItemData called.
    MoveTo(source, 46, 20);
    ASSERT_TRUE(source->IsDragging());
    EXPECT_EQ(source->addedAt, Packed(30, 10)) << "the press point, relative to the source";
    CDataContainer* data = GetDragData();
    ASSERT_NE(data, nullptr);
    // One item handed to AddItemData and three made by it.
    EXPECT_EQ(data->CountRecords(kDragItemType, 0), 4);
    unsigned char name[256] = {};
    int32_t size = 0;
    ASSERT_EQ(data->GetRecordInfo(kDragItemType, 0, 1, name, &size), 0);
    EXPECT_EQ(size, 8);
    // The name is a length byte followed by its characters, so the text starts at name + 1.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "DataContainerREG");
    EXPECT_EQ(source->GetShownItemCount(), 3) << "at most three outlines";

    // The frame pane over item 0 shows the snapshot and the outline, which follows.
    FramePaneDD* frame = source->GetFramePane();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetItem(), dialog->Item(0));
    EXPECT_EQ(frame->GetSourcePane(), source);
    PaneRect bounds{};
    frame->GetBounds(bounds);
    const wxSize client = dialog->GetDialog()->GetClientSize();
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.right, client.GetWidth());
    EXPECT_EQ(bounds.bottom, client.GetHeight());
    cairo_surface_t* snapshot = frame->GetSnapshot();
    ASSERT_NE(snapshot, nullptr) << "the shown dialog draws into the snapshot";
    EXPECT_EQ(cairo_image_surface_get_width(snapshot), client.GetWidth());
    EXPECT_EQ(cairo_image_surface_get_height(snapshot), client.GetHeight());
    // The move to 46 that started the drag has not shifted the outline; otherwise left would be
    // 16.
    EXPECT_EQ(source->GetDragFrame().left, 10) << "the source's bounds at the start";
    MoveTo(source, 50, 24);
    // The offset is 50 - 40 = 10 across and 24 - 20 = 4 down. Counting from 46, where the drag
    // started, would give only 4 across.
    EXPECT_EQ(source->GetDragFrame().left, 10 + 10) << "then moved with the cursor since the press";
    EXPECT_EQ(source->GetDragFrame().top, 10 + 4);
    EXPECT_EQ(source->GetDragFrame().bottom, 50 + 4);

    // Inside item 21, which spans 10,60 to 110,100.
    MoveTo(source, 30, 75);
    EXPECT_EQ(source->GetDropTarget(), target);
    EXPECT_EQ(target->enters, 1);
    MoveTo(source, 31, 75);
    EXPECT_EQ(target->enters, 1) << "within the same target";
    Release(source, 31, 75);
    EXPECT_FALSE(source->IsDragging());
    EXPECT_EQ(target->drops, 1);
    EXPECT_EQ(target->dropSource, source);
    // Relative to the target the point would be 21,15. This differs from AddItemData, which gets
    // its point relative to the source.
    EXPECT_EQ(target->dropPoint, Packed(31, 75)) << "window coordinates, not relative to the target";
    EXPECT_EQ(target->droppedMark, 7);
    EXPECT_EQ(target->leaves, 1) << "the target is left before the drop";
    // With the drag over, the frame pane is parked as a single pixel just outside the client area,
    // and it has let go of the source and the snapshot.
    frame->GetBounds(bounds);
    EXPECT_EQ(bounds.left, -1);
    EXPECT_EQ(bounds.top, -1);
    EXPECT_EQ(bounds.right, 0);
    EXPECT_EQ(bounds.bottom, 0);
    EXPECT_EQ(frame->GetSourcePane(), nullptr);
    EXPECT_EQ(frame->GetSnapshot(), nullptr);
}

TEST_F(DragAndDrop, TheHitTestSkipsHiddenAndClosedPanesAndTheEarlierPaneDecides)
{
    TestPane* source = Pane(20, 1, true, true);
    TestPane* lower = Pane(21, 2, false, true); // 10,60 .. 110,100
    TestPane* upper = Pane(22, 3, false, true); // 50,80 .. 150,120, made later
    // Runs one whole drag and returns the target it had just before the release. The first move
    // starts the drag and the second looks for a target. The release is a real drop, so the drop
    // counters go up as well. The point must be at least four pixels from 40,20 on one axis, or no
    // drag starts.
    auto dragOver = [&](int32_t h, int32_t v) {
        Press(source, 40, 20);
        MoveTo(source, h, v);
        MoveTo(source, h, v + 1);
        DragAndDropADMPane* target = source->GetDropTarget();
        Release(source, h, v + 1);
        return target;
    };
    // 80,85 lies in both panes: they share 50,80 to 110,100.
    EXPECT_EQ(dragOver(80, 85), lower) << "of two overlapping panes the earlier decides";
    lower->accept = false;
    EXPECT_EQ(dragOver(80, 85), nullptr) << "its refusal leaves no target";
    // The search ends at the refusing pane and does not go on to the one beneath or after it.
    EXPECT_EQ(upper->drops, 0);
    lower->SetDropEnabled(false);
    EXPECT_EQ(dragOver(80, 85), upper) << "a pane closed to drops is not there";
    lower->SetDropEnabled(true);
    lower->Hide();
    EXPECT_EQ(dragOver(80, 85), upper) << "nor is a hidden one";
    // The source was made with drop enabled, and 30,20 lies in its own bounds ten pixels from the
    // press.
    EXPECT_EQ(dragOver(30, 20), source) << "a pane may drop onto itself";
    EXPECT_EQ(source->drops, 1);

    // A plain pane with drop enabled never accepts.
    panes.erase(panes.begin() + 1, panes.end()); // their items go with them
    const _t_ADMRect r{10, 60, 110, 100};
    auto plain = std::make_unique<DragAndDropADMPane>(
        sADMDialog.CreateItem(dialog->GetDialog(), 30, "ADM User Type", &r, nullptr, nullptr, 0), nullptr);
    // With drop enabled the pane is found by the hit test, so the null target comes from the base
    // class's own refusal.
    plain->SetDropEnabled(true);
    EXPECT_EQ(dragOver(30, 70), nullptr);
    // This pane is not in the fixture's vector and has to be gone before TearDown expects an empty
    // registry.
    plain.reset();
}

TEST_F(DragAndDrop, DeactivationAbandonsTheDragWithoutADropAndParksTheFeedback)
{
    TestPane* source = Pane(20, 1, true, false);
    TestPane* target = Pane(21, 2, false, true);
    Press(source, 40, 20);
    MoveTo(source, 30, 70); // starts the drag
    MoveTo(source, 30, 71); // the first step
    ASSERT_EQ(source->GetDropTarget(), target);
    // Losing the active window does nothing by itself; the next move notices it and ends the drag.
    scripted.active = nullptr;
    MoveTo(source, 30, 72);
    EXPECT_FALSE(source->IsDragging());
    EXPECT_EQ(source->GetDropTarget(), nullptr);
    // The target is told that the drag has left, though nothing is dropped.
    EXPECT_EQ(target->leaves, 1);
    PaneRect bounds{};
    source->GetFramePane()->GetBounds(bounds);
    EXPECT_EQ(bounds.left, -1) << "the snapshot does not stay over the dialog";
    EXPECT_EQ(source->GetFramePane()->GetSnapshot(), nullptr);
    // The button comes up after the drag has ended, and this late release must not turn into a
    // drop.
    Release(source, 30, 72);
    EXPECT_EQ(target->drops, 0);
}

TEST_F(DragAndDrop, ATargetItsOwnHookDestroysIsNoTargetAfterwards)
{
    TestPane* source = Pane(20, 1, true, false);
    TestPane* target = Pane(21, 2, false, true);
    // The target is the second entry, so erasing it leaves the source in place while the source is
    // still in the middle of its tracking call.
    target->enterHook = [&] { panes.erase(panes.begin() + 1); };
    Press(source, 40, 20);
    MoveTo(source, 30, 70); // starts the drag
    MoveTo(source, 30, 71); // the first step enters the target, which goes
    // Shows that the hook really ran; without this the null target below could just mean that
    // nothing was entered.
    ASSERT_EQ(panes.size(), 1u);
    EXPECT_EQ(source->GetDropTarget(), nullptr);
    // The drop and the leave find no target to call.
    Release(source, 30, 71);
    EXPECT_FALSE(source->IsDragging());
}

TEST_F(DragAndDrop, AnotherDialogsPaneIsATargetOnlyWhereItLiesOnTheScreen)
{
    other = std::make_unique<TestDialog>();
    ASSERT_NE(other->Create(TestPlugin(), OtherDragDialogName(), 0, 0, 0, nullptr), nullptr);
    Show(*other);
    // The two dialogs lie 400 pixels apart, so equal client coordinates in them are different
    // screen points.
    scripted.origins[other->GetDialog()] = wxPoint(700, 200);
    TestPane* source = Pane(20, 1, true, false);
    TestPane* elsewhere = Pane(*other, 20, 2, false, true); // same client place, other window
    Press(source, 40, 20);
    MoveTo(source, 30, 30);
    EXPECT_EQ(source->GetDropTarget(), nullptr) << "same client coordinates, another place on the screen";
    // Seen from the other dialog this is 720 - 700 = 20 and 230 - 200 = 30. Windows are told apart
    // by screen position alone, although the event still goes to the source's item.
    MoveTo(source, 420, 30); // screen 720, 230: inside the other dialog's item 20
    EXPECT_EQ(source->GetDropTarget(), elsewhere);
    Release(source, 420, 30);
    EXPECT_EQ(elsewhere->drops, 1);

    // A dialog without item 0 drags without feedback.
    TestPane* lonely = elsewhere;
    lonely->SetDragEnabled(true);
    Press(lonely, 40, 20);
    MoveTo(lonely, 40, 30);
    EXPECT_TRUE(lonely->IsDragging());
    // There is no item to put the frame pane on, so it stays null, and the drag has to work
    // without it.
    EXPECT_EQ(lonely->GetFramePane(), nullptr);
    Release(lonely, 40, 30);
}

TEST_F(DragAndDrop, AFailedAllocationStartsNothing)
{
    TestPane* source = Pane(20, 1, true, false);
    // Set only after the pane exists, so the failure does not fall on an allocation made for the
    // pane itself.
    controller.failNext = 1; // the drag data's first record
    Press(source, 40, 20);
    // Ten pixels would normally start the drag, so the failed allocation is what prevents it.
    MoveTo(source, 50, 20);
    EXPECT_FALSE(source->IsDragging());
    EXPECT_EQ(source->GetFramePane(), nullptr) << "nothing is shown";
    // The items are not collected when the drag data cannot be made.
    EXPECT_EQ(source->addedAt, -1);
    Release(source, 50, 20);
}

TEST_F(DragAndDrop, TheLastPaneFreesTheRegistryTheDataAndTheFramePane)
{
    TestPane* source = Pane(20, 1, true, false);
    Pane(21, 2, false, true);
    source->extraItems = 2;
    Press(source, 40, 20);
    MoveTo(source, 50, 20);
    Release(source, 50, 20);
    // The frame pane and its item outlive the single drag and wait, parked, for the next one.
    EXPECT_NE(dialog->Item(0), nullptr);
    // Some of the controller's memory is held as long as a pane exists, even with no drag running.
    EXPECT_FALSE(controller.live.empty());
    panes.clear();
    EXPECT_EQ(dialog->Item(0), nullptr) << "the frame pane went with its item";
    // TearDown checks the controller.
}

// --- The drag frame pane's drawing --------------------------------------------------

class FramePane : public DialogTest
{
};

TEST_F(FramePane, OutlinesStackByFourPixelsAndTheMarkerGoesWhenEmptied)
{
    auto* pane = new FramePaneDD(dialog->Item(kMenuButtonID), nullptr);
    PaneRect bounds{};
    pane->GetBounds(bounds);
    EXPECT_EQ(bounds.left, -1);
    EXPECT_EQ(bounds.top, -1);
    EXPECT_EQ(bounds.right - bounds.left, 1);
    EXPECT_EQ(bounds.bottom - bounds.top, 1);

    // The snapshot is painted white, so each black pixel found later comes from an outline or the
    // marker.
    cairo_surface_t* snapshot = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 150);
    cairo_t* cr = cairo_create(snapshot);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    const _t_ADMRect client{0, 0, 200, 150};
    pane->ShowSnapshot(snapshot, &client);
    pane->GetBounds(bounds);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.right, 200);

    // Each call draws into a fresh offscreen, so nothing from an earlier paint can pass for a
    // current line.
    auto render = [&] {
        auto target = std::make_unique<OffscreenDrawer>(200, 150);
        pane->Draw(target->drawer);
        return target;
    };
    // Ignores the top byte and compares the colour alone.
    auto black = [](uint32_t p) { return (p & 0xFFFFFF) == 0; };
    // PaneRect lists top, left, bottom, right, unlike _t_ADMRect with left, top, right, bottom.
    // This frame runs from 10 to 90 across and from 20 to 60 down.
    pane->SetDragFrame(PaneRect{20, 10, 60, 90}, 3);
    {
        auto t = render();
        EXPECT_EQ(t->Pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu) << "the snapshot";
        for (int32_t i = 0; i < 3; ++i) {
            // Each further outline is shifted by four pixels both ways, so for i = 2 the left edge
            // is at 19, sampled in row 48. The right edge is at 88 because the frame ends before
            // 90 and the outline lies one pixel further in; the bottom edge is at 58 for the same
            // reason.
            EXPECT_TRUE(black(t->Pixel(11 + 4 * i, 40 + 4 * i))) << "left edge of outline " << i;
            EXPECT_TRUE(black(t->Pixel(88 + 4 * i, 40 + 4 * i))) << "right edge of outline " << i;
            EXPECT_TRUE(black(t->Pixel(50 + 4 * i, 21 + 4 * i))) << "top edge of outline " << i;
            EXPECT_TRUE(black(t->Pixel(50 + 4 * i, 58 + 4 * i))) << "bottom edge of outline " << i;
        }
        // A fourth outline would have its right edge here, at 100,52.
        EXPECT_FALSE(black(t->Pixel(88 + 12, 40 + 12))) << "no fourth outline";
        EXPECT_FALSE(black(t->Pixel(10, 40))) << "outlines lie one pixel inside the frame";
    }
    pane->SetDragFrame(PaneRect{20, 10, 60, 90}, 0);
    {
        auto t = render();
        EXPECT_TRUE(black(t->Pixel(11, 40))) << "a count of 0 still draws one";
        // The left edge of a second outline would be at 15.
        EXPECT_FALSE(black(t->Pixel(15, 44)));
    }
    // The minimum of one outline does not apply to an empty rectangle, whatever the count.
    pane->SetDragFrame(PaneRect{}, 2);
    pane->SetDropMarker(PaneRect{100, 120, 140, 180});
    {
        auto t = render();
        EXPECT_FALSE(black(t->Pixel(11, 40))) << "an empty drag frame draws no outline";
        // The marker is not drawn inset as the outlines are: its sides lie at 120, its left, and
        // at 179, the last pixel before its right. Its lower line is at 140, the bottom itself,
        // not at 139.
        EXPECT_TRUE(black(t->Pixel(120, 120)));
        EXPECT_TRUE(black(t->Pixel(179, 120)));
        EXPECT_TRUE(black(t->Pixel(150, 140))) << "the marker's lower line lies on its bottom";
        EXPECT_FALSE(black(t->Pixel(180, 120)));
    }
    pane->SetDropMarker(PaneRect{});
    {
        auto t = render();
        EXPECT_FALSE(black(t->Pixel(120, 120))) << "an empty marker is gone on the next paint";
    }

    // The pane gives up the snapshot first and parks itself; only then does the test release its
    // own reference to the surface.
    pane->ShowSnapshot(nullptr, nullptr);
    pane->GetBounds(bounds);
    EXPECT_EQ(bounds.left, -1);
    EXPECT_EQ(bounds.bottom, 0);
    cairo_surface_destroy(snapshot);
    delete pane;
}

TEST_F(FramePane, ItPassesTrackingAndNotificationsToTheSource)
{
    struct Source : ItemADMPane
    {
        using ItemADMPane::ItemADMPane;
        bool Track(jovADMTracker*) override
        {
            ++tracked;
            return true;
        }
        void Notify(jovADMNotifier*) override { ++notified; }
        int tracked = 0, notified = 0;
    } source(dialog->Item(kStaticID), nullptr);
    auto* pane = new FramePaneDD(dialog->Item(kMenuButtonID), nullptr);
    // Sent while no source is set, so it reaches nobody. That is why the count below is 1 and not
    // 2.
    sADMItem.SendNotify(pane->GetItem(), kADMUserChangedNotifier);
    pane->SetSourcePane(&source);
    sADMItem.SendNotify(pane->GetItem(), kADMUserChangedNotifier);
    // A plain move with no button down is passed on too.
    wxMouseEvent event(wxEVT_MOTION);
    event.SetEventObject(pane->GetItem());
    pane->GetItem()->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(source.notified, 1);
    EXPECT_EQ(source.tracked, 1);
    // Deleted while the source it points to is still alive, as that is a local of this test.
    delete pane;
}

// --- The arrow menu button ----------------------------------------------------------

class ArrowButton : public DialogTest
{
};

TEST_F(ArrowButton, TheArrowTheFrameAndTheDisabledLook)
{
    auto* pane = new ArrowMenuButtonPane(dialog->Item(kMenuButtonID), nullptr, true, false);
    auto render = [&] {
        // The opaque red background shows where nothing was drawn, and it lets the blend be
        // checked by red and green separately.
        auto target = std::make_unique<OffscreenDrawer>(24, 24, 0xFFFF0000u);
        pane->Draw(target->drawer);
        return target;
    };
    // Colour components have 16 bits; the upper byte is the 8-bit value. Only red is read, because
    // the expected colour is gray.
    const uint8_t g = uint8_t(GetPanelColor(29)->red >> 8);
    {
        auto t = render();
        // cx = 11, cy = 12, moved up by one: the body of the triangle near (10, 11).
        EXPECT_EQ(t->Pixel(10, 11), 0xFF000000u | g << 16 | g << 8 | g);
        EXPECT_EQ(t->Pixel(0, 0), 0xFFFF0000u) << "no frame";
        EXPECT_EQ(t->Pixel(12, 0), 0xFFFF0000u);
    }
    sADMItem.Enable(pane->GetItem(), 0);
    {
        auto t = render();
        // The relief and then the arrow, each at alpha 128, over the red background.
        const double relief = 255 - g, a = 128 / 255.0;
        // Two blends in drawing order. For g = 0 the relief is 255: red stays at 255 under it and
        // the arrow brings it to about 127, while green rises from 0 to 128 and then falls to
        // about 64.
        const double red = (255 * (1 - a) + relief * a) * (1 - a) + g * a;
        const double green = (relief * a) * (1 - a) + g * a;
        const uint32_t p = t->Pixel(10, 11);
        // The tolerance leaves room for rounding in each of the two blends.
        EXPECT_NEAR(Red(p), red, 2);
        EXPECT_NEAR(Green(p), green, 2);
    }

    auto* clone = static_cast<ArrowMenuButtonPane*>(pane->Clone());
    ASSERT_NE(clone, nullptr);
    {
        auto target = std::make_unique<OffscreenDrawer>(24, 24, 0xFFFF0000u);
        clone->Draw(target->drawer);
        EXPECT_TRUE(sADMItem.IsEnabled(clone->GetItem())) << "the clone is enabled";
        // The original is unframed and disabled by now, so the clone has taken over neither state.
        // The pixel is one that stayed red for the original.
        EXPECT_NE(target->Pixel(12, 0), 0xFFFF0000u) << "and framed";
        EXPECT_TRUE(IsGray(target->Pixel(12, 0)));
    }
    delete clone;
    delete pane;
}

TEST_F(ArrowButton, AChoiceIsBroadcastOnceAndNothingElseIsHandled)
{
    auto* pane = new ArrowMenuButtonPane(dialog->Item(kMenuButtonID), nullptr, false, true);
    Recorder heard;
    pane->AddListener(&heard);
    // This notification must cause no broadcast, which the single entry expected at the end
    // confirms.
    sADMItem.SendNotify(pane->GetItem(), kADMPreSelectionChangeNotifier);
    EXPECT_FALSE(sADMItem.IsEnabled(pane->GetItem())) << "Init ran from the first notification";
    // Enabled again, so that the choice is made on a button that can be used.
    sADMItem.Enable(pane->GetItem(), 1);
    jovADMListSuite lists;
    jovADMList* list = sADMItem.GetList(pane->GetItem());
    ASSERT_NE(list, nullptr);
    for (int32_t i = 0; i < 3; ++i)
        lists.InsertEntry(list, i);
    ASSERT_EQ(lists.NumberOfEntries(list), 3);
    auto* menu = dynamic_cast<jovADMListMenu*>(list);
    ASSERT_NE(menu, nullptr);
    // Entries count from 0, so this is the third one, and 2 is the index the listener has to hear.
    menu->SetActiveEntry(dynamic_cast<jovADMMenuEntry*>(lists.IndexEntry(list, 2)));
    sADMItem.SendNotify(pane->GetItem(), kADMUserChangedNotifier);
    // Comparing the whole list also proves that the earlier notification, the inserted entries and
    // the change of the active entry were not broadcast.
    EXPECT_EQ(heard.heard, (std::vector<std::pair<int32_t, int32_t>>{{kPaneEntryChosen, 2}}));
    EXPECT_TRUE(pane->listening);
    // The pane goes first, while the listener it was given still exists.
    delete pane;
}
