// The preview components: the container's drawing and tracking order, the repeat tile's
// edges and drag, the repeat-distance overlay, the eyedropper over the host's channel ports,
// and the cursor pictures every plug-in module carries.

#include "framework/host/AutoPluginMain.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/preview/CPIEyedropperComponent.h"
#include "framework/host/preview/CPIPreviewComponentCTNR.h"
#include "framework/host/preview/CPIPreviewPane.h"
#include "framework/host/preview/CPIRapportComponent.h"
#include "framework/host/preview/CPIRepeatDistanceComponent.h"
#include "framework/host/preview/tests/PreviewTestWindow.h"
#include "framework/host/preview/tests/ScriptedTracker.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/host/tiles/tests/LayerPortsFixture.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/mousestate.h>
#include <wx/stattext.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Stands outside the unnamed namespace so that the linker can find it from other modules. The
// tests build their components directly and have no plug-in object to give.
AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

using namespace tvrk::porttest;

// ---- fakes ---------------------------------------------------------------------------------

using tvrk::previewtest::PreviewWindow;

// A stage that records the view changes it is asked to announce and answers the
// eyedropper's questions as set.
class FakeStage : public CPILayerFilterItem
{
public:
    FakeStage(const PSChannelPortsSuite3* suite, CNewDataController* controller)
        : CPILayerFilterItem(suite, controller, nullptr)
    {
    }
    // Only notes the request and redraws nothing, so a test can count the refreshes one action
    // causes.
    void BroadcastViewChanged(int32_t id, bool flag) override { changes.push_back({id, flag}); }
    // Answers the same for any view. When set, the eyedropper takes the view as not ready to be
    // read and picks nothing.
    bool ViewNeedsRect(int32_t, const VRect*) const override { return needsRect; }
    // Lent, not owned: the test keeps the port alive for as long as events are sent. Null stands
    // for a stage without a view.
    CPILayerPort* GetViewPort(int32_t) const override { return port; }
    // False leaves the caller's text untouched and lets the search go on to an earlier stage. A
    // name longer than the capacity is cut and still ends in a zero.
    bool GetOutputProfileName(char* text, int32_t capacity) const override
    {
        if (profile.empty())
            return false;
        std::snprintf(text, size_t(capacity), "%s", profile.c_str());
        return true;
    }

    struct Change
    {
        int32_t id;
        bool flag;
    };
    std::vector<Change> changes;
    bool needsRect = false;
    CPILayerPort* port = nullptr;
    std::string profile;
};

// Hears a broadcaster's messages: the code, the position of a tile move and a copy of
// what a sample carried.
class Recorder : public CListener
{
public:
    Recorder() : CListener(GetGlobalDataController()) {}
    // The parameter is read according to the code, since it comes without a type. Everything is
    // copied at once, as the sender's data need not outlive the broadcast.
    void ListenToMessage(int32_t message, void* parameter) override
    {
        Heard h;
        h.message = message;
        // Compared with the default code, so after a tile move has been renamed, as to 16001, the
        // message is noted but its position stays zero.
        if (message == CPIRapportComponent::kTilePosition && parameter)
            h.position = *static_cast<const VPoint*>(parameter);
        // Only the eyedropper's default codes are known to carry a sample. Renamed ones such as
        // 16240 are noted by their number alone and their parameter is left unread.
        if (message >= 18250 && message <= 18255 && parameter) {
            const auto* sample = static_cast<const EyedropperSample*>(parameter);
            int32_t n = 0;
            // The number of values is not sent as such: it is the number of bits set over the
            // selection's masks. Three composite channels, 0b111, give three values.
            for (uint64_t mask : sample->selection.mask)
                n += __builtin_popcountll(mask);
            // The cap at 56 keeps the copy within the values even if the selection names more
            // channels.
            h.values.assign(sample->values, sample->values + std::min(n, 56));
            h.modifiers = sample->modifiers;
            h.colorType = sample->colorType;
            h.profile = sample->profileName;
        }
        heard.push_back(h);
    }
    std::vector<int32_t> Messages() const
    {
        std::vector<int32_t> out;
        for (const Heard& h : heard)
            out.push_back(h.message);
        return out;
    }

    struct Heard
    {
        int32_t message = 0;
        VPoint position{};
        std::vector<uint8_t> values;
        int32_t modifiers = 0;
        // Starts at -1, a value that none of the picks checked here gives, so an entry without a
        // sample differs from type 0.
        int16_t colorType = -1;
        std::string profile;
    };
    std::vector<Heard> heard;
};

// A tracking and drawing component that logs its calls and answers as set.
class ScriptedComponent : public CPIPreviewComponent
{
public:
    // The log is held by reference and shared between components, which is how the order of calls
    // across several of them can be checked. It must outlive them.
    ScriptedComponent(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log)
    {
    }
    int16_t Draw(const VRect&, double, int32_t, NDrawer*, void*, void*) override
    {
        // Logged before the throw, so that a failing call also appears in the order of the walk.
        m_log.push_back("draw " + m_name);
        if (throws)
            throw std::runtime_error("draw");
        return drawResult;
    }
    bool Track(VPoint, double, int32_t, uint8_t& continueFlag, uint8_t& cursorFlag, jovADMTracker*, void*,
               void*) override
    {
        m_log.push_back("track " + m_name);
        if (throws)
            throw std::runtime_error("track");
        // Written in either case, while the cursor flag below is only raised and otherwise left as
        // it came, so a mark set by a component asked earlier survives.
        continueFlag = stop ? 0 : 1;
        cursorFlag = setsCursor ? 1 : cursorFlag;
        return answer;
    }

    int16_t drawResult = 0;
    bool answer = false;
    bool stop = false;
    bool setsCursor = false;
    bool throws = false;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

using Event = tvrk::previewtest::TrackerEvent;

// Height comes before width and the vertical origin before the horizontal one, as in the
// rectangles. Fields not named here stay zero.
VRapport Tile(int32_t height, int32_t width, int32_t originV, int32_t originH)
{
    VRapport r{};
    r.tileBottom = height;
    r.tileRight = width;
    r.originV = originV;
    r.originH = originH;
    return r;
}

// ---- the container ---------------------------------------------------------------------------

class ContainerTest : public ::testing::Test
{
protected:
    // The event is a local that must live through the call, because only the address of its
    // tracker is passed. Both flags go by reference, so the test sees what the component left in
    // them.
    bool Track(CPIPreviewComponent& c, uint8_t& continueFlag, uint8_t& cursorFlag)
    {
        Event e(1, 1, kADMButtonDownAction);
        return c.Track(VPoint{0, 0}, 1.0, 7, continueFlag, cursorFlag, &e.tracker, nullptr, nullptr);
    }

    CNewDataController m_controller;
    CPIPreviewComponentCTNR m_container{&m_controller};
    // Declared before the two components, which keep a reference to it.
    std::vector<std::string> m_log;
    ScriptedComponent m_a{"a", m_log};
    ScriptedComponent m_b{"b", m_log};
};

TEST_F(ContainerTest, EmptyContainerDrawsNothingAndHandlesNothing)
{
    // Both flags start with the opposite of the expected result, which shows that the container
    // sets them itself: continue to 1 and cursor to 0, even with no one to ask.
    uint8_t continueFlag = 0, cursorFlag = 1;
    EXPECT_EQ(m_container.Draw(VRect{0, 0, 10, 10}, 1.0, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_FALSE(Track(m_container, continueFlag, cursorFlag));
    EXPECT_EQ(continueFlag, 1);
    EXPECT_EQ(cursorFlag, 0);
    EXPECT_FALSE(m_container.HasDrawingComponent());
    EXPECT_FALSE(m_container.HasTrackingComponent());
    EXPECT_EQ(m_container.GetType(), 0x5644436E);
}

TEST_F(ContainerTest, DrawsFirstToLastAndTracksLastToFirst)
{
    // The answer is the index of the new entry, which the functions ending in At take. An index
    // outside the list gives null or false and is no error.
    EXPECT_EQ(m_container.AddComponent(&m_a, true, true), 0);
    EXPECT_EQ(m_container.AddComponent(&m_b, true, true), 1);
    EXPECT_EQ(m_a.GetOwner(), &m_container);
    EXPECT_EQ(m_container.GetComponentAt(1), &m_b);
    EXPECT_EQ(m_container.GetComponentAt(2), nullptr);
    EXPECT_EQ(m_container.GetComponentAt(-1), nullptr);

    EXPECT_EQ(m_container.Draw(VRect{0, 0, 10, 10}, 1.0, 0, nullptr, nullptr, nullptr), 0);
    // The last component answers false but does not stop the walk, so the first one is still asked
    // and its true becomes the result.
    m_a.answer = true;
    m_b.setsCursor = true;
    uint8_t continueFlag = 0, cursorFlag = 0;
    EXPECT_TRUE(Track(m_container, continueFlag, cursorFlag));
    // Set by the component asked first and left alone by the next, so it reaches the caller.
    EXPECT_EQ(cursorFlag, 1);
    EXPECT_EQ(m_log, (std::vector<std::string>{"draw a", "draw b", "track b", "track a"}));

    // The last one clears continue: the earlier one is not asked, and its answer stands.
    m_log.clear();
    m_b.stop = true;
    EXPECT_FALSE(Track(m_container, continueFlag, cursorFlag));
    EXPECT_EQ(continueFlag, 0);
    EXPECT_EQ(m_log, (std::vector<std::string>{"track b"}));

    // The first non-zero drawing code ends the walk.
    m_log.clear();
    // The second component is no longer drawn once the first has answered -50, and the container
    // passes that code on unchanged.
    m_a.drawResult = -50;
    EXPECT_EQ(m_container.Draw(VRect{0, 0, 10, 10}, 1.0, 0, nullptr, nullptr, nullptr), -50);
    EXPECT_EQ(m_log, (std::vector<std::string>{"draw a"}));
}

TEST_F(ContainerTest, DisabledAndOneSidedEntriesTakeNoPart)
{
    // The two flags are drawing and tracking, in that order: the first component only draws, the
    // second only tracks.
    m_container.AddComponent(&m_a, true, false);
    m_container.AddComponent(&m_b, false, true);
    EXPECT_TRUE(m_container.HasDrawingComponent());
    EXPECT_TRUE(m_container.HasTrackingComponent());
    // An entry can be switched by its pointer or by its index; the index form also tells whether
    // there was such an entry.
    m_container.SetComponentEnabled(&m_b, false);
    EXPECT_TRUE(m_container.SetComponentEnabledAt(0, false));
    EXPECT_FALSE(m_container.SetComponentEnabledAt(2, true));
    EXPECT_FALSE(m_container.IsComponentEnabled(&m_a));
    EXPECT_FALSE(m_container.IsComponentEnabledAt(1));
    EXPECT_FALSE(m_container.IsComponentEnabledAt(5));
    // A disabled entry does not count here, so the container reports no drawing component although
    // one is still in the list.
    EXPECT_FALSE(m_container.HasDrawingComponent());
    EXPECT_FALSE(m_container.HasTrackingComponent());
    uint8_t continueFlag = 0, cursorFlag = 0;
    EXPECT_EQ(m_container.Draw(VRect{0, 0, 10, 10}, 1.0, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_FALSE(Track(m_container, continueFlag, cursorFlag));
    EXPECT_TRUE(m_log.empty());

    EXPECT_TRUE(m_container.SetComponentEnabledAt(1, true));
    EXPECT_TRUE(m_container.IsComponentEnabled(&m_b));
    EXPECT_TRUE(m_container.HasTrackingComponent());
    EXPECT_FALSE(m_container.HasDrawingComponent());
    // Not in the container: asking about it gives false, the same answer as for a disabled entry.
    ScriptedComponent stranger("c", m_log);
    EXPECT_FALSE(m_container.IsComponentEnabled(&stranger));
}

TEST_F(ContainerTest, ComponentThatThrowsEndsTheWalk)
{
    m_container.AddComponent(&m_a, true, true);
    m_container.AddComponent(&m_b, true, true);
    // Would make the result true if it were reached. The throwing component is asked before it,
    // and the exception turns the whole walk into false.
    m_a.answer = true;
    m_b.throws = true;
    uint8_t continueFlag = 0, cursorFlag = 0;
    EXPECT_FALSE(Track(m_container, continueFlag, cursorFlag));
    // Drawing goes in the other direction, so the first component has already drawn when the
    // second throws; the container answers -108 instead of letting the exception out.
    EXPECT_EQ(m_container.Draw(VRect{0, 0, 10, 10}, 1.0, 0, nullptr, nullptr, nullptr), -108);
    EXPECT_EQ(m_log, (std::vector<std::string>{"track b", "draw a", "draw b"}));
}

TEST_F(ContainerTest, ViewChangesReachTheStage)
{
    const auto* suite = tvrk::host::suites::GetChannelPortsSuite();
    FakeStage stage(suite, &m_controller);
    // The message carries a one-byte flag by address. It is changed between the two senders so
    // that the two records can be told apart.
    uint8_t flag = 1;
    m_container.ListenToMessage(18100, &flag); // no stage yet: nothing happens
    m_container.SetStage(&stage);
    m_container.ListenToMessage(18100, &flag);
    flag = 0;
    m_a.SetStage(&stage);
    m_a.ListenToMessage(18100, &flag);
    // Not the view-change code, so it adds nothing and the count stays at two.
    m_a.ListenToMessage(18101, &flag);
    ASSERT_EQ(stage.changes.size(), 2u);
    // The message names no view, so -1 is passed to the stage in its place.
    EXPECT_EQ(stage.changes[0].id, -1);
    EXPECT_TRUE(stage.changes[0].flag);
    EXPECT_FALSE(stage.changes[1].flag);
    // The eyedropper does not relay view changes.
    CPIEyedropperComponent eyedropper;
    eyedropper.SetStage(&stage);
    // The stage is set, so only the component's own handling of the message can keep the count at
    // two.
    eyedropper.ListenToMessage(18100, &flag);
    EXPECT_EQ(stage.changes.size(), 2u);
}

TEST_F(ContainerTest, ComponentsWithoutPaneSetNoCursorAndGoOn)
{
    // The event at (10, 10) lies inside this 100 x 100 tile at zoom 1, so the component wants to
    // show its cursor and has to look for a pane.
    CPIRapportComponent alone(Tile(100, 100, 0, 0));
    uint8_t continueFlag = 1, cursorFlag = 0;
    Event over(10, 10, kADMMouseMoveAction);
    // No owner at all.
    EXPECT_TRUE(alone.Track(VPoint{0, 0}, 1.0, 0, continueFlag, cursorFlag, &over.tracker, nullptr, nullptr));
    // An owner that shows in no pane.
    m_container.AddComponent(&alone, true, true);
    EXPECT_TRUE(
        m_container.Track(VPoint{0, 0}, 1.0, 0, continueFlag, cursorFlag, &over.tracker, nullptr, nullptr));
    // The tile claimed the event although no cursor could be set; the missing pane does not change
    // the answer.
    EXPECT_EQ(continueFlag, 0);
}

// ---- the repeat components -------------------------------------------------------------------

// The colours of the pixels of an offscreen after a component drew on it.
class Canvas
{
public:
    Canvas(int32_t width, int32_t height) : m_offscreen(width, height) { Clear(); }
    // A drawer taken here is given back with Release before the pixels are looked at, as the
    // drawing test does.
    NDrawer* Drawer() { return m_offscreen.GetDrawer(); }
    void Release(NDrawer* drawer) { m_offscreen.ReleaseDrawer(drawer); }
    void Clear()
    {
        uint8_t* p = m_offscreen.LockPixels();
        // Uses the row's byte count and not the width times four, because rows may be padded.
        std::memset(p, 0, size_t(m_offscreen.GetRowBytes()) * size_t(m_offscreen.GetHeight()));
        m_offscreen.UnlockPixels();
    }
    // True when pixel (x, y) has red in it.
    bool Red(int32_t x, int32_t y)
    {
        const uint8_t* p = m_offscreen.LockPixels();
        // Four bytes per pixel with red as the third, at offset 2. The threshold is half of full
        // strength, so a faint trace of a blended line does not count as red.
        const bool red = p[size_t(y) * size_t(m_offscreen.GetRowBytes()) + size_t(x) * 4 + 2] > 128;
        m_offscreen.UnlockPixels();
        return red;
    }
    // The columns (rows) of a row (column) that are red.
    std::vector<int32_t> RedColumns(int32_t y)
    {
        std::vector<int32_t> out;
        for (int32_t x = 0; x < m_offscreen.GetWidth(); ++x)
            if (Red(x, y))
                out.push_back(x);
        return out;
    }
    // Together with RedColumns this finds the place and the thickness of a line at once: a line
    // two pixels thick would give two neighbouring numbers.
    std::vector<int32_t> RedRows(int32_t x)
    {
        std::vector<int32_t> out;
        for (int32_t y = 0; y < m_offscreen.GetHeight(); ++y)
            if (Red(x, y))
                out.push_back(y);
        return out;
    }

private:
    NOffscreen m_offscreen;
};

TEST(RepeatComponents, EdgesAreDrawnRelativeToTheVisibleRectangle)
{
    NRGBColor red{0xFFFF, 0, 0};
    struct Case
    {
        double zoom;
        std::vector<int32_t> columns; // of the vertical lines
        std::vector<int32_t> rows;    // of the horizontal lines
    } cases[] = {
        // Tile 30 x 40 at (10, 20); visible from (5, 8): corners (10, 20) and (40, 60).
        {1.0, {12, 52}, {5, 35}},
        // At zoom 2 the corners are (20, 40) and (80, 120).
        {2.0, {32, 112}, {15, 75}},
    };
    // Given in zoomed preview pixels, so the tile's corners are multiplied by the zoom first and
    // the corner of this rectangle is taken off afterwards: at zoom 2 the left edge is 20 x 2 - 8
    // = 32. It is 100 high and 200 wide, the size of the canvas.
    const VRect visible{5, 8, 105, 208};
    for (const Case& c : cases) {
        CPIRapportComponent rapport(Tile(30, 40, 10, 20));
        CPIRepeatDistanceComponent distance(Tile(30, 40, 10, 20));
        // The colour message sets the line colour. Pure red is what the canvas can recognise.
        rapport.ListenToMessage(18042, &red);
        distance.ListenToMessage(18042, &red);
        // Both components must draw the same lines, so they share one set of expected numbers and
        // get a fresh canvas each.
        for (CPIPreviewComponent* component :
             {static_cast<CPIPreviewComponent*>(&rapport), static_cast<CPIPreviewComponent*>(&distance)}) {
            Canvas canvas(200, 100);
            NDrawer* drawer = canvas.Drawer();
            EXPECT_EQ(component->Draw(visible, c.zoom, 0, drawer, nullptr, nullptr), 0);
            // The drawer goes back before any pixel is read, so that the drawing is finished by
            // then.
            canvas.Release(drawer);
            // A row between the horizontal lines meets only the vertical ones, and a column
            // between the vertical lines only the horizontal ones; each line is one pixel.
            EXPECT_EQ(canvas.RedColumns(c.rows[0] + 3), c.columns) << "zoom " << c.zoom;
            EXPECT_EQ(canvas.RedRows(c.columns[0] + 3), c.rows) << "zoom " << c.zoom;
            // The lines run over the whole visible height and width.
            EXPECT_TRUE(canvas.Red(c.columns[0], 0));
            EXPECT_TRUE(canvas.Red(c.columns[0], 99));
            EXPECT_TRUE(canvas.Red(0, c.rows[1]));
            EXPECT_TRUE(canvas.Red(199, c.rows[1]));
        }
    }
}

class RapportTrackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The component finds its pane through its owner, so the container needs the pane for the
        // cursor to change, even though the tests call the component's own Track.
        m_container.SetPreviewPane(&m_window.pane);
        m_container.AddComponent(&m_rapport, true, true);
        m_rapport.AddListener(&m_recorder);
        m_rapport.SetStage(&m_stage);
    }
    bool Send(int32_t h, int32_t v, int32_t action, uint32_t modifiers = 0, double zoom = 2.0)
    {
        Event e(h, v, action, modifiers);
        // Cleared for each event, since the component is called without the container that would
        // reset it. m_continue is not cleared and keeps the last answer until it is written again.
        m_cursor = 0;
        return m_rapport.Track(m_scroll, zoom, 3, m_continue, m_cursor, &e.tracker, nullptr, nullptr);
    }
    VPoint Origin() const
    {
        return VPoint{m_rapport.GetRepeatDescription()->originV, m_rapport.GetRepeatDescription()->originH};
    }

    PreviewWindow m_window;
    CNewDataController m_controller;
    CPIPreviewComponentCTNR m_container{&m_controller};
    // A 100 x 100 tile at the document's origin: preview 0 to 200 at zoom 2.
    CPIRapportComponent m_rapport{Tile(100, 100, 0, 0)};
    Recorder m_recorder;
    FakeStage m_stage{tvrk::host::suites::GetChannelPortsSuite(), &m_controller};
    VPoint m_scroll{0, 0};
    uint8_t m_continue = 0;
    uint8_t m_cursor = 0;
};

TEST_F(RapportTrackTest, DragMovesTheTileInWholeDocumentPixels)
{
    EXPECT_TRUE(Send(10, 10, kADMButtonDownAction));
    EXPECT_TRUE(m_rapport.IsDragging());
    // Zero claims the event, so components added earlier are not asked any more.
    EXPECT_EQ(m_continue, 0);
    EXPECT_EQ(m_cursor, 1);
    EXPECT_EQ(m_window.Cursor(), "Cursor_Offset");
    // Anchored at 10 / 2 = 5; 15 / 2 = 7.5 rounds toward zero to 7: the tile moves by 2.
    EXPECT_TRUE(Send(15, 10, kADMMouseMovedDownAction));
    EXPECT_EQ(Origin().h, 2);
    EXPECT_EQ(Origin().v, 0);
    // The next move is measured from 7: 17 / 2 = 8.5 gives 8, one more pixel.
    EXPECT_TRUE(Send(17, 10, kADMMouseMovedDownAction));
    EXPECT_EQ(Origin().h, 3);
    // The button up where the last move was sends nothing and ends the drag.
    EXPECT_TRUE(Send(17, 10, kADMButtonUpAction));
    EXPECT_FALSE(m_rapport.IsDragging());
    // Two moves, two messages. Neither the button down nor the final button up in the same place
    // sent one.
    ASSERT_EQ(m_recorder.heard.size(), 2u);
    EXPECT_EQ(m_recorder.heard[0].message, 17102);
    EXPECT_EQ(m_recorder.heard[0].position.h, 2);
    EXPECT_EQ(m_recorder.heard[1].position.h, 3);
    ASSERT_EQ(m_stage.changes.size(), 2u);
    // The refresh names the view the drag happens in, the 3 passed by Send, and not -1 as for a
    // message from elsewhere.
    EXPECT_EQ(m_stage.changes[0].id, 3);
    EXPECT_FALSE(m_stage.changes[0].flag);
}

TEST_F(RapportTrackTest, ScrollOriginIsAddedToThePoint)
{
    m_scroll = VPoint{100, 300};
    // Preview (110, 310) lies outside the tile (0 to 200).
    EXPECT_FALSE(Send(10, 10, kADMButtonDownAction));
    m_scroll = VPoint{100, 100};
    EXPECT_TRUE(Send(10, 10, kADMButtonDownAction));
    // The button up moves the tile too when the point has changed: 110 / 2 = 55 at the start and
    // 120 / 2 = 60 now make 5 pixels.
    EXPECT_TRUE(Send(20, 10, kADMButtonUpAction));
    EXPECT_EQ(Origin().h, 5);
}

TEST_F(RapportTrackTest, OutsideTheTileNothingStarts)
{
    // The tile's right edge is outside (left <= x < right).
    EXPECT_FALSE(Send(200, 10, kADMButtonDownAction));
    // One hands the event on to the components added before this one.
    EXPECT_EQ(m_continue, 1);
    EXPECT_FALSE(m_rapport.IsDragging());
    // A move with the button held cannot start a drag; only a button down inside the tile does.
    EXPECT_FALSE(Send(250, 10, kADMMouseMovedDownAction));
    EXPECT_EQ(m_window.Cursor(), "");
    // Over the tile without a button: the cursor only.
    EXPECT_TRUE(Send(199, 199, kADMMouseMoveAction));
    // (199, 199) is the last preview pixel inside. The event is claimed for the cursor's sake even
    // though nothing is dragged.
    EXPECT_EQ(m_continue, 0);
    EXPECT_EQ(m_window.Cursor(), "Cursor_Offset");
    EXPECT_FALSE(m_rapport.IsDragging());
    EXPECT_TRUE(m_recorder.heard.empty());
    EXPECT_TRUE(m_stage.changes.empty());
}

TEST_F(RapportTrackTest, SpaceBarLeavesTheEventToOthers)
{
    // The point is inside the tile, so it is the modifier alone that keeps the drag and the cursor
    // away.
    EXPECT_FALSE(Send(10, 10, kADMButtonDownAction, 0x0200));
    EXPECT_EQ(m_continue, 1);
    EXPECT_FALSE(m_rapport.IsDragging());
    EXPECT_EQ(m_window.Cursor(), "");
}

TEST_F(RapportTrackTest, MessagesChangeTheDescriptionAndRefreshTheViews)
{
    // The three messages heard here replace the whole description, its origin alone, and the line
    // colour. Each asks for one refresh, and only the first of them passes a true flag.
    VRapport other = Tile(50, 60, 7, 8);
    m_rapport.ListenToMessage(17100, &other);
    EXPECT_EQ(m_rapport.GetRepeatDescription()->tileRight, 60);
    VPoint origin{11, 12};
    m_rapport.ListenToMessage(17102, &origin);
    EXPECT_EQ(Origin().v, 11);
    EXPECT_EQ(Origin().h, 12);
    NRGBColor blue{0, 0, 0xFFFF};
    m_rapport.ListenToMessage(18042, &blue);
    m_rapport.ListenToMessage(17107, &origin); // not the rapport component's
    // A null parameter is ignored: no origin is stored and no refresh is asked for.
    m_rapport.ListenToMessage(17102, nullptr);
    ASSERT_EQ(m_stage.changes.size(), 3u);
    EXPECT_TRUE(m_stage.changes[0].flag);
    EXPECT_FALSE(m_stage.changes[1].flag);
    EXPECT_FALSE(m_stage.changes[2].flag);
    EXPECT_EQ(m_stage.changes[2].id, -1);

    // The first number must be a code the component uses now. 17103 is not, so the call changes
    // nothing.
    m_rapport.ReplaceMessageCode(17103, 5);
    EXPECT_EQ(m_rapport.GetMessageCode(), 17102);
    m_rapport.ReplaceMessageCode(17102, 16001);
    EXPECT_EQ(Send(30, 30, kADMButtonDownAction), true);
    // One drag with only a down and an up: the up itself makes the move and sends it under the new
    // code.
    Send(40, 30, kADMButtonUpAction);
    EXPECT_EQ(m_recorder.Messages(), (std::vector<int32_t>{16001}));
}

// Sends every tile move it hears back to the component with another position.
class Echo : public CBroadcaster, public CListener
{
public:
    Echo() : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void*) override
    {
        // Far from any place the drag can reach, so the origin shows at once whether the answer
        // was taken in. It is sent while the component's own broadcast is still running.
        VPoint elsewhere{999, 999};
        BroadcastMessage(message, &elsewhere);
    }
};

TEST_F(RapportTrackTest, ComponentHearsNothingOfItsOwnBroadcast)
{
    Echo echo;
    m_rapport.AddListener(&echo);
    echo.AddListener(&m_rapport);
    Send(10, 10, kADMButtonDownAction);
    Send(30, 10, kADMButtonUpAction);
    // 30 / 2 - 10 / 2 = 10 is the drag's own result; without deafness during the broadcast the
    // echo would have put 999 here.
    EXPECT_EQ(Origin().h, 10);
    EXPECT_EQ(Origin().v, 0);
    // Once the broadcast is over the component listens again.
    VPoint origin{1, 2};
    echo.BroadcastMessage(17102, &origin);
    EXPECT_EQ(Origin().h, 2);
}

TEST(RepeatComponents, RepeatDistanceNeverTracks)
{
    PreviewWindow window;
    CNewDataController controller;
    CPIPreviewComponentCTNR container(&controller);
    container.SetPreviewPane(&window.pane);
    // The events below fall inside this tile, where the rapport component would start a drag.
    CPIRepeatDistanceComponent distance(Tile(100, 100, 0, 0));
    container.AddComponent(&distance, true, true);
    Recorder recorder;
    distance.AddListener(&recorder);
    FakeStage stage(tvrk::host::suites::GetChannelPortsSuite(), &controller);
    distance.SetStage(&stage);
    for (int32_t action : {kADMButtonDownAction, kADMMouseMovedDownAction, kADMButtonUpAction}) {
        Event e(10, 10, action);
        // The continue flag starts at 0 and must be set to 1, while the cursor flag starts at 1
        // and must be left as it is.
        uint8_t continueFlag = 0, cursorFlag = 1;
        EXPECT_FALSE(
            distance.Track(VPoint{0, 0}, 1.0, 0, continueFlag, cursorFlag, &e.tracker, nullptr, nullptr));
        EXPECT_EQ(continueFlag, 1);
        EXPECT_EQ(cursorFlag, 1);
    }
    EXPECT_TRUE(recorder.heard.empty());
    EXPECT_EQ(window.Cursor(), "");
    // 17107 refreshes without storing anything; 17102 is not its message.
    VPoint origin{5, 5};
    distance.ListenToMessage(17107, &origin);
    distance.ListenToMessage(17102, &origin);
    EXPECT_EQ(distance.GetRepeatDescription()->originV, 0);
    // One refresh for 17107 and none for 17102. No origin was taken from either message, although
    // both carried one.
    ASSERT_EQ(stage.changes.size(), 1u);
    EXPECT_FALSE(stage.changes[0].flag);
    distance.ReplaceMessageCode(17107, 42);
    EXPECT_EQ(distance.GetMessageCode(), 42);
}

// ---- the eyedropper ----------------------------------------------------------------------------

class EyedropperTest : public LayerPortsFixture
{
protected:
    void SetUp() override
    {
        // The base comes first: it sets up the host whose basic suite is handed on in the next
        // line, and without that suite the eyedropper cannot get at the channel ports.
        LayerPortsFixture::SetUp();
        sSPBasic = m_host.BasicSuite();
        m_port = MakePort(m_area);
        Paint(*m_port, Composite(0b111), m_area, 6);
        m_stage.port = m_port.get();
        m_eyedropper.SetStage(&m_stage);
        m_container.SetPreviewPane(&m_window.pane);
        // Tracks but does not draw, as an eyedropper has nothing to show in the picture.
        m_container.AddComponent(&m_eyedropper, false, true);
        m_eyedropper.AddListener(&m_recorder);
    }
    void TearDown() override
    {
        // The suites are given back while the host is still there. Only then is the pointer
        // cleared and the base taken down.
        ReleaseShellSuites();
        sSPBasic = nullptr;
        LayerPortsFixture::TearDown();
    }
    // One event through the container (so that an exception becomes false).
    bool Send(int32_t h, int32_t v, int32_t action, uint32_t modifiers = 0, double zoom = 1.0)
    {
        // The container resets both flags at the start of the walk, so they need no clearing here,
        // unlike in the drag tests.
        Event e(h, v, action, modifiers);
        return m_container.Track(VPoint{0, 0}, zoom, 0, m_continue, m_cursor, &e.tracker, nullptr, nullptr);
    }
    // The average of the painted samples of channel k over a rectangle.
    static uint8_t Average(const VRect& r, int32_t k)
    {
        int32_t sum = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                sum += Pattern(x, y, k, 6);
        // The division drops the fraction, as the component's average must too for the values to
        // match. The rectangle must hold at least one pixel.
        return uint8_t(sum / ((r.bottom - r.top) * (r.right - r.left)));
    }
    std::vector<uint8_t> Averages(const VRect& r) { return {Average(r, 0), Average(r, 1), Average(r, 2)}; }

    const VRect m_area{0, 0, 16, 16};
    std::unique_ptr<CPILayerPort> m_port;
    FakeStage m_stage{m_suite, &m_controller};
    PreviewWindow m_window;
    CPIPreviewComponentCTNR m_container{&m_controller};
    CPIEyedropperComponent m_eyedropper;
    Recorder m_recorder;
    uint8_t m_continue = 0;
    uint8_t m_cursor = 0;
};

TEST_F(EyedropperTest, PickBroadcastsTheEventCodeThenTheSampleCode)
{
    // The event is given as h, v, but the rectangle below starts with its top: h 5 and v 7 make
    // the one pixel {7, 5, 8, 6}.
    EXPECT_TRUE(Send(5, 7, kADMButtonDownAction));
    EXPECT_TRUE(m_eyedropper.IsDragging());
    // Each pick is sent twice, first under a code for the kind of event and then under one common
    // code, so a listener that only wants the colour needs just 18250.
    EXPECT_EQ(m_recorder.Messages(), (std::vector<int32_t>{18252, 18250}));
    const auto& heard = m_recorder.heard[0];
    EXPECT_EQ(heard.values, Averages(VRect{7, 5, 8, 6}));
    EXPECT_EQ(heard.colorType, 0);
    EXPECT_EQ(m_eyedropper.GetSample().kind, 2);
    EXPECT_EQ(m_eyedropper.GetSample().selection.mask[kChannelListComposite], 0b111u);
    EXPECT_TRUE(Send(6, 7, kADMMouseMovedDownAction));
    EXPECT_TRUE(Send(6, 8, kADMButtonUpAction));
    // The double click arrives as a button up with a modifier and gets its own code, 18255, in
    // place of 18254.
    EXPECT_TRUE(Send(6, 8, kADMButtonUpAction, kADMDoubleClickModifier));
    EXPECT_EQ(m_recorder.Messages(),
              (std::vector<int32_t>{18252, 18250, 18253, 18250, 18254, 18250, 18255, 18250}));
    // Entry 4 is the first message of the third event, after two each for the down and the move.
    // Its values belong to the new point (6, 8), so the button up reads again.
    EXPECT_EQ(m_recorder.heard[4].values, Averages(VRect{8, 6, 9, 7}));
    // The tracking goes on to the components added before it.
    EXPECT_EQ(m_continue, 1);
}

TEST_F(EyedropperTest, SquaresAreClippedToTheView)
{
    struct Case
    {
        int32_t size;
        int32_t h, v;
        // The expected area after clipping. The square starts size / 2, rounded down, above and
        // left of the point: size 4 at 15 starts at 13 and would end at 17, but is cut at 16. The
        // average is taken over the pixels left, 9 here and not 16.
        VRect area;
    } cases[] = {
        {2, 5, 5, {4, 4, 6, 6}},    // one pixel up and left: trunc(2 x 0.5) = 1
        {3, 5, 5, {4, 4, 7, 7}},    // centred
        {3, 0, 15, {14, 0, 16, 2}}, // bottom-left corner: 2 x 2 of the 3 x 3 inside
        {3, 15, 1, {0, 14, 3, 16}}, // just below the top row, right edge
        {4, 15, 15, {13, 13, 16, 16}},
    };
    for (const Case& c : cases) {
        int32_t size = c.size;
        // The size is sent as a message and stays in force for the following picks.
        m_eyedropper.ListenToMessage(18330, &size);
        EXPECT_EQ(m_eyedropper.GetSampleSize(), c.size);
        m_recorder.heard.clear();
        Send(c.h, c.v, kADMButtonDownAction);
        // A fatal check, because the entry is read in the next line.
        ASSERT_EQ(m_recorder.heard.size(), 2u);
        EXPECT_EQ(m_recorder.heard[0].values, Averages(c.area))
            << "size " << c.size << " at " << c.h << ", " << c.v;
    }
}

TEST_F(EyedropperTest, TopRowAndOutsideResendTheLastSample)
{
    // Nothing picked yet: nothing to send.
    EXPECT_TRUE(Send(5, 0, kADMButtonDownAction));
    EXPECT_TRUE(m_recorder.heard.empty());
    // Row 1 is the first that counts as inside, so this is a real pick whose values the later
    // events must repeat.
    Send(5, 1, kADMButtonDownAction);
    const std::vector<uint8_t> first = m_recorder.heard[0].values;
    m_recorder.heard.clear();
    // The top row (y = top) and past the right edge are outside: the last sample again.
    Send(5, 0, kADMButtonDownAction);
    Send(16, 5, kADMMouseMovedDownAction);
    // Events outside still send both codes of their own kind; only the values are the old ones.
    EXPECT_EQ(m_recorder.Messages(), (std::vector<int32_t>{18252, 18250, 18253, 18250}));
    for (const auto& heard : m_recorder.heard)
        EXPECT_EQ(heard.values, first);
}

TEST_F(EyedropperTest, NothingIsSentWithoutAButtonDownOrAView)
{
    // No button down came before this move, so there is no pick to continue.
    EXPECT_TRUE(Send(5, 5, kADMMouseMovedDownAction));
    EXPECT_TRUE(Send(5, 5, kADMMouseMoveAction));
    EXPECT_TRUE(m_recorder.heard.empty());
    // From here on a button is pressed but there is nothing to read: a view that is not ready,
    // then no port, then no stage. In each case the answer is still true.
    m_stage.needsRect = true;
    EXPECT_TRUE(Send(5, 5, kADMButtonDownAction));
    m_stage.needsRect = false;
    m_stage.port = nullptr;
    EXPECT_TRUE(Send(5, 5, kADMButtonDownAction));
    m_eyedropper.SetStage(nullptr);
    EXPECT_TRUE(Send(5, 5, kADMButtonDownAction));
    EXPECT_TRUE(m_recorder.heard.empty());
    // The refusals happen before the host is asked, not after a failed read.
    EXPECT_EQ(Calls("ReadPixelsFromLevel"), 0);
    // The space bar leaves the event alone.
    uint8_t continueFlag = 0, cursorFlag = 0;
    // Sent to the component directly, since the container would hide what the component itself
    // does with the flags.
    Event space(5, 5, kADMButtonDownAction, 0x0200);
    EXPECT_FALSE(
        m_eyedropper.Track(VPoint{0, 0}, 1.0, 0, continueFlag, cursorFlag, &space.tracker, nullptr, nullptr));
    EXPECT_EQ(cursorFlag, 0);
}

TEST_F(EyedropperTest, CursorFollowsTheModifiersAndTheModifiersWordRecordsThem)
{
    struct Case
    {
        // 0x20 alone adds and 0x20 with 0x80 takes away. 0x40 in any of these mixtures brings back
        // the plain cursor, and 0x80 alone means nothing to it.
        uint32_t modifiers;
        const char* cursor;
        // The bits are recorded as they came, whichever cursor is shown: 0x20 | 0x80 is 32 + 128 =
        // 160.
        int32_t word;
    } cases[] = {
        {0, "Cursor_Eyedropper", 0},
        {0x20, "Cursor_EyedropperPlus", 32},
        {0x20 | 0x80, "Cursor_EyedropperMinus", 160},
        {0x20 | 0x40, "Cursor_Eyedropper", 96},
        {0x20 | 0x40 | 0x80, "Cursor_Eyedropper", 224},
        {0x80, "Cursor_Eyedropper", 128},
    };
    for (const Case& c : cases) {
        m_recorder.heard.clear();
        Send(4, 4, kADMButtonDownAction, c.modifiers);
        EXPECT_EQ(m_window.Cursor(), c.cursor) << c.modifiers;
        ASSERT_FALSE(m_recorder.heard.empty());
        EXPECT_EQ(m_recorder.heard[0].modifiers, c.word) << c.modifiers;
    }
    // A cursor already set in this sequence stays.
    uint8_t continueFlag = 0, cursorFlag = 1;
    Event plus(4, 4, kADMButtonDownAction, 0x20);
    // Called without the container, which would reset the flag to 0. The last case left the plain
    // cursor, so a change to the plus cursor would be seen.
    m_eyedropper.Track(VPoint{0, 0}, 1.0, 0, continueFlag, cursorFlag, &plus.tracker, nullptr, nullptr);
    EXPECT_EQ(m_window.Cursor(), "Cursor_Eyedropper");
}

TEST_F(EyedropperTest, ZoomDividesThePositionRoundingDown)
{
    // (9, 13) at zoom 2 is document pixel (4, 6).
    Send(9, 13, kADMButtonDownAction, 0, 2.0);
    ASSERT_FALSE(m_recorder.heard.empty());
    // 9 / 2 = 4.5 and 13 / 2 = 6.5 both lose their half. Rounding to the nearest would read the
    // pixel at (5, 7).
    EXPECT_EQ(m_recorder.heard[0].values, Averages(VRect{6, 4, 7, 5}));
}

TEST_F(EyedropperTest, ChannelsAtHighMaskPositionsAreRead)
{
    ChannelSelection channels = Composite(0b111);
    // Bits above 31 need a 64-bit constant. A reader that treated the mask as 32 bits wide would
    // miss both channels.
    channels.mask[kChannelListAlpha] = (1ull << 33) | (1ull << 40);
    auto port = MakePort(m_area, 8, channels);
    ChannelSelection held = EmptyChannelSelection();
    // Painting and counting use the selection the port says it holds, not the one asked for, so
    // the test does not depend on how the port arranges its channels.
    port->GetChannels(&held);
    Paint(*port, held, m_area, 6);
    m_stage.port = port.get();
    Send(3, 4, kADMButtonDownAction);
    ASSERT_FALSE(m_recorder.heard.empty());
    const std::vector<uint8_t>& values = m_recorder.heard[0].values;
    int32_t n = 0;
    for (uint64_t mask : held.mask)
        n += __builtin_popcountll(mask);
    ASSERT_EQ(int32_t(values.size()), n);
    ASSERT_GE(n, 5);
    // The values are packed in the order of the set bits, without gaps: the alpha channel at bit
    // 33 follows its predecessor directly.
    for (int32_t k = 0; k < n; ++k)
        EXPECT_EQ(values[size_t(k)], Pattern(3, 4, k, 6)) << "channel " << k;
}

TEST_F(EyedropperTest, FailedReadKeepsAndResendsThePreviousSample)
{
    Send(5, 5, kADMButtonDownAction);
    const std::vector<uint8_t> first = m_recorder.heard[0].values;
    m_recorder.heard.clear();
    // The calls so far plus one names the next read, however many the first pick needed.
    tvrk::host::ChannelPorts::FailCall("ReadPixelsFromLevel", Calls("ReadPixelsFromLevel") + 1, -1234);
    Send(9, 9, kADMButtonDownAction);
    EXPECT_EQ(m_recorder.Messages(), (std::vector<int32_t>{18252, 18250}));
    // The failed read at (9, 9) must not leave half a sample behind: the values of (5, 5) are sent
    // unchanged.
    EXPECT_EQ(m_recorder.heard[0].values, first);
}

TEST_F(EyedropperTest, ProfileNameComesFromTheChainOrTheStage)
{
    // Without a chain the stage itself is asked for the name.
    m_stage.profile = "Stage RGB";
    Send(5, 5, kADMButtonDownAction);
    EXPECT_EQ(m_recorder.heard[0].profile, "Stage RGB");

    // In a chain, the nearest active stage at or before this one that names a profile.
    FakeStage before(m_suite, &m_controller);
    before.profile = "Chain RGB";
    // With its own name gone the stage answers false, and the search goes back to the stage before
    // it.
    m_stage.profile.clear();
    CPILayerFilterCTNR chain(m_suite, &m_controller, nullptr);
    chain.AddStage(&before);
    chain.AddStage(&m_stage);
    m_recorder.heard.clear();
    Send(5, 5, kADMButtonDownAction);
    EXPECT_EQ(m_recorder.heard[0].profile, "Chain RGB");
    before.profile.clear();
    m_recorder.heard.clear();
    // No stage names a profile any more, and the sample carries an empty name instead of the one
    // from the last pick.
    Send(5, 5, kADMButtonDownAction);
    EXPECT_EQ(m_recorder.heard[0].profile, "");
    // Taken out from the end, so that index 0 still means the other stage in the next line.
    chain.RemoveStage(1);
    chain.RemoveStage(0);
}

TEST_F(EyedropperTest, RenamedCodesAndAMissingSuite)
{
    m_eyedropper.ReplaceMessageCode(18252, 16240);
    m_eyedropper.ReplaceMessageCode(18250, 16241);
    // A code the component does not use is passed over without disturbing the two changes before
    // it.
    m_eyedropper.ReplaceMessageCode(12345, 1);
    Send(5, 5, kADMButtonDownAction);
    EXPECT_EQ(m_recorder.Messages(), (std::vector<int32_t>{16240, 16241}));
    // Without a host the suite cannot be had: the container answers false.
    ReleaseShellSuites();
    // The held suites were released first, so the next event has to ask for them again and finds
    // no host. The failure comes as an exception, which the container turns into false.
    sSPBasic = nullptr;
    EXPECT_FALSE(Send(5, 5, kADMButtonDownAction));
}

TEST(EyedropperColorTypes, HostModesMapToFrameworkColourTypes)
{
    // Pairs of host mode and expected type. The modes 0 to 15 are all there, and several share a
    // type: 0, 3 and 11 give 0. Values outside that range, such as 16 and -1, come back unchanged.
    const int16_t expected[][2] = {{3, 0},  {11, 0}, {4, 2},  {13, 2}, {5, 5},   {6, 1},
                                   {9, 3},  {12, 3}, {2, 2},  {1, 4},  {7, 4},   {8, 4},
                                   {10, 4}, {14, 4}, {15, 4}, {0, 0},  {16, 16}, {-1, -1}};
    for (const auto& e : expected)
        EXPECT_EQ(CPIEyedropperComponent::SampleColorType(e[0]), e[1]) << "mode " << e[0];
}

// ---- the cursor pictures -----------------------------------------------------------------------

TEST(CursorPictures, EveryPluginModuleCarriesTheFourCursors)
{
    SPPlatformFileSpecification spec{};
    std::snprintf(spec.path, sizeof spec.path, "%s", SHELL_TEST_MODULE);
    // The address serves only as a key under which the path is registered; no plug-in object lies
    // behind it, so nothing may read through this pointer.
    SPPlugin* plugin = reinterpret_cast<SPPlugin*>(&spec);
    jovADMBasicSuite4::SetPluginFileSpec(plugin, spec);
    for (const char* name :
         {"Cursor_Offset", "Cursor_Eyedropper", "Cursor_EyedropperPlus", "Cursor_EyedropperMinus"}) {
        cairo_surface_t* bitmap = sADMBasic.GetImageResource(plugin, name, "png", 1.0f, 1.0f);
        // Not fatal, so one run names each missing picture; the release below is therefore
        // guarded.
        EXPECT_NE(bitmap, nullptr) << name;
        if (bitmap)
            sADMBasic.ReleaseImageResource(bitmap);
    }
    // Clears the path stored under this key, since the address belongs to a local that is gone
    // after the test.
    jovADMBasicSuite4::SetPluginFileSpec(plugin, SPPlatformFileSpecification{});
}

} // namespace
