// The list and grid view containers on a real dialog: geometry and scrolling,
// drawing, selection by the modifier keys on button up, press and hold, edit
// requests and their answers, drag and drop of cells, and the check column. Mouse
// events go to the container's item; timers are fired by calling their procedures.
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/panes/tests/ViewContainerFixtures.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/panes/DragCursorSource.h"
#include "framework/panes/DragRegistry.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/GroupPane.h"
#include "framework/panes/ViewContainerCheckPaneDD.h"
#include "framework/panes/ViewContainerPaneDD.h"
#include "framework/separation/CListMarked.h"
#include "libs/geometric/CMarker.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/gui/NDrawer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>
#include <wx/app.h>
#include <wx/control.h>
#include <wx/dialog.h>

using namespace panetest;

namespace {

// Records every message with the cell or the record it carried.
class Heard : public CListener
{
public:
    // Uses the global data controller, while the lists, layouts and containers of the fixture use
    // the fixture's own.
    Heard() : CListener(GetGlobalDataController()) {}
    // Each message adds one entry to messages and one to values, so the two stay parallel and
    // Pairs can join them by index. The records list grows only for messages that carry a record,
    // so its indexes do not follow those of messages.
    void ListenToMessage(int32_t message, void* parameter) override
    {
        messages.push_back(message);
        // These three numbers carry a ViewCellRecord; the payload of any other message is read as
        // an int32_t. A new message with a record has to be added here, or its first bytes are
        // taken for a cell number.
        const bool isRecord = message == 18204 || message == 18205 || message == 18075;
        if (isRecord && parameter) {
            auto* record = static_cast<ViewCellRecord*>(parameter);
            values.push_back(record->cell);
            // Copied before the answer is written, so records shows the request as it was sent,
            // with accepted and changeFlags untouched. The later copy in answers holds the
            // answered form.
            records.push_back(*record);
            if (message == 18204 && acceptEdits)
                record->accepted = 1;
            if (message == 18204 && answerAt) {
                record->changeFlags = answerFlags;
                std::strcpy(record->value.text, answerText.c_str());
                answers.push_back(*record);
            }
        } else {
            // A message without a payload is noted as -1, the same value as a carried -1.
            values.push_back(parameter ? *static_cast<int32_t*>(parameter) : -1);
        }
    }
    std::vector<std::pair<int32_t, int32_t>> Pairs() const
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (size_t i = 0; i < messages.size(); ++i)
            out.emplace_back(messages[i], values[i]);
        return out;
    }
    // The answers and the settings for answering stay, so a test can clear the log in the middle
    // of an edit without losing acceptEdits.
    void Clear()
    {
        messages.clear();
        values.clear();
        records.clear();
    }
    std::vector<int32_t> messages;
    std::vector<int32_t> values;
    std::vector<ViewCellRecord> records;
    std::vector<ViewCellRecord> answers;
    bool acceptEdits = false;
    bool answerAt = false;
    int32_t answerFlags = 1;
    std::string answerText;
};

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// Two fields side by side in a 40 x 20 cell (41 x 21 with the gaps).
const char kTemplate[] =
    "<BODY WIDTH=\"40\" HEIGHT=\"20\" "
    "<FIELD NAME=\"__USR_DOC_Note\" TYPE=\"19\" LEFT=\"0\" TOP=\"0\" WIDTH=\"20\" HEIGHT=\"20\">"
    "<ITEM LEFT=\"20\" TOP=\"0\" WIDTH=\"4\" HEIGHT=\"20\">"
    "<FIELD NAME=\"Plain\" TYPE=\"19\" LEFT=\"24\" TOP=\"0\" WIDTH=\"16\" HEIGHT=\"20\">>";

// Builds a list of numbered entries, a marking model over it, a layout and a container on a fresh
// dialog item. The container works on raw pointers to the model, the layout and the filler, so
// these must outlive it. Tests then send mouse events or call the container directly, and compare
// the marks in the model, the order of the list and the messages in heard.
class ViewContainers : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The dialog is shown and pending events are run so that the items exist on screen before
        // the first mouse event. With true, Yield returns quietly when a yield is already under
        // way.
        dialog->GetDialog()->Show();
        wxTheApp->Yield(true);
    }
    void TearDown() override
    {
        // The containers point at items of the dialog, so they go before the base class tears
        // down.
        containers.clear();
        DialogTest::TearDown();
    }
    // The list stores pointers, one per item, and entries owns the objects behind them. An entry's
    // id is its starting index, which later lets Order show where it has moved.
    void MakeModel(int32_t count)
    {
        list = std::make_unique<CList>(&controller, int32_t(sizeof(void*)));
        entries.clear();
        for (int32_t i = 0; i < count; ++i) {
            entries.push_back(std::make_unique<Entry>(i));
            // AddItems is given the address of the pointer, since the pointer itself is the list
            // item.
            void* p = entries.back().get();
            list->AddItems(&p, 1);
        }
        model = std::make_unique<FakeModel>(list.get());
    }
    void MakeLayout(const std::string& text = kTemplate)
    {
        layout = std::make_unique<CLayout>(&controller, nullptr);
        // ASSERT_EQ leaves the function with a plain return, so this helper has to stay void.
        ASSERT_EQ(layout->ParseTemplate(text, nullptr), 0);
    }
    wxControl* UserItem(int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        return NewDialogItem(dialog->GetDialog(), "ADM User Type", left, top, right, bottom);
    }
    // Replaces the list, the model and the layout on each call. A test that calls it again must
    // first clear containers, as the old ones still point at what is replaced. The item is 200
    // pixels wide and, by default, 300 high.
    template <class Pane = ViewContainerPaneDD> Pane* Make(int32_t count, int32_t height = 300)
    {
        MakeModel(count);
        MakeLayout();
        wxControl* item = UserItem(10, 10, 210, 10 + height);
        // The check pane takes one more constructor argument. The choice has to be made at compile
        // time, because neither call would fit the other class.
        if constexpr (std::is_same_v<Pane, ViewContainerCheckPaneDD>)
            containers.push_back(
                std::make_unique<Pane>(item, &controller, model.get(), layout.get(), &filler, 100, nullptr));
        else
            containers.push_back(
                std::make_unique<Pane>(item, &controller, model.get(), layout.get(), &filler, nullptr));
        auto* pane = static_cast<Pane*>(containers.back().get());
        // Listening starts before Init, and the log is cleared after it, so a test sees just what
        // its own steps cause.
        pane->AddListener(&heard);
        pane->Init();
        heard.Clear();
        return pane;
    }
    // Item-local mouse events; modifiers 32 Shift, 64 Control, 128 Alt.
    static void Mouse(ItemPane* pane, wxEventType type, int32_t x, int32_t y, int32_t modifiers = 0)
    {
        wxControl* item = static_cast<ViewContainerPaneDD*>(pane)->GetItem();
        wxMouseEvent event(type);
        event.SetEventObject(item);
        event.SetId(item->GetId());
        event.m_x = x;
        event.m_y = y;
        // A motion counts as made with the left button held, which is what dragging and painting
        // down the check column need. Releases, double clicks and right-button events leave the
        // flag off.
        event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION;
        event.m_shiftDown = (modifiers & 32) != 0;
        event.m_controlDown = (modifiers & 64) != 0;
        event.m_altDown = (modifiers & 128) != 0;
        // The event is handled before ProcessEvent returns, so a test can check the result on its
        // next line.
        item->GetEventHandler()->ProcessEvent(event);
    }
    // A press and release on the cell at row (vertical list), h pixels into it.
    void Click(ItemPane* pane, int32_t row, int32_t modifiers = 0, int32_t h = 5)
    {
        // One pixel of border, then 21 per row, then 10 to reach the middle: row 2 gives 1 + 42 +
        // 10 = 53. The middle also keeps clear of the insertion zones at the row's edges. With the
        // default h the click falls in the first field.
        const int32_t y = 1 + 21 * row + 10;
        Mouse(pane, wxEVT_LEFT_DOWN, 1 + h, y, modifiers);
        Mouse(pane, wxEVT_LEFT_UP, 1 + h, y, modifiers);
    }
    std::vector<int32_t> Selected()
    {
        std::vector<int32_t> out;
        // Mark 1 is the selection; mark 2, used by the check column, is separate and does not show
        // up here. The walk ends when the model answers -1.
        for (int32_t c = model->FirstMarked(1); c != -1; c = model->NextMarked(c, 1))
            out.push_back(c);
        return out;
    }
    std::vector<int32_t> Order()
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            // GetItem copies the list item out, and that item is a pointer, hence the address of a
            // pointer.
            Entry* e = nullptr;
            list->GetItem(i, &e);
            out.push_back(e->id);
        }
        return out;
    }

    // The order of these members counts, because they are destroyed from the last to the first:
    // the containers go before the heard, filler, layout and model they use, and the controller
    // goes after the list and layout built on it.
    CNewDataController controller;
    std::unique_ptr<CList> list;
    std::vector<std::unique_ptr<Entry>> entries;
    std::unique_ptr<FakeModel> model;
    std::unique_ptr<CLayout> layout;
    TestFiller filler;
    Heard heard;
    std::vector<std::unique_ptr<ViewContainerPaneDD>> containers;
};

} // namespace

// --- Geometry and scrolling ---------------------------------------------------------

TEST_F(ViewContainers, GeometryOfListsAndGrids)
{
    ViewContainerPaneDD* pane = Make(5);
    EXPECT_EQ(pane->GetCellWidth(), 41);
    EXPECT_EQ(pane->GetCellHeight(), 21);
    EXPECT_EQ(pane->GetRows(), 5) << "defaults: a vertical list";
    EXPECT_EQ(pane->GetColumns(), 1);
    int32_t row = 0, column = 0;
    pane->GetCellPosition(3, row, column);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 0);

    // With -1 the columns follow from the count: 5 items in 2 rows need 3 columns. Cells run down
    // a column first, so 0 and 1 fill the first one and cell 2 starts the second at row 0.
    pane->SetRows(2);
    pane->SetColumns(-1);
    EXPECT_EQ(pane->GetColumns(), 3) << "fixed rows 2 with 5 items";
    pane->GetCellPosition(2, row, column);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 1);

    // Both fixed: the grid stays and the hit test answers cells beyond the count.
    pane->SetRows(4);
    pane->SetColumns(4);
    // A point is packed with v in the low 16 bits and h in the high 16. Here v is 1 + 63 + 10 = 74
    // and h is 1 + 123 + 10 = 134, so row 3, column 3: 3 x 4 + 3 = 15, although there are just 5
    // items.
    int32_t h = 0, v = 0, cell = 0, before = 0, after = 0;
    pane->HitTest(int32_t(uint32_t(1 + 21 * 3 + 10) | uint32_t(1 + 41 * 3 + 10) << 16), h, v, cell, before,
                  after);
    EXPECT_EQ(cell, 15);

    // Insertion zones: within 5 pixels of either edge along the fill direction.
    pane->SetRows(-1);
    pane->SetColumns(1);
    struct Case
    {
        int32_t into;
        int32_t before, after;
    };
    // The offsets test both sides of each limit in a 21-pixel row. 0 to 5 belongs to the boundary
    // of cells 1 and 2, 16 to 20 to that of 2 and 3, and in between both answers are -1. The cell
    // is 2 throughout.
    for (const Case c :
         {Case{0, 1, 2}, Case{5, 1, 2}, Case{6, -1, -1}, Case{15, -1, -1}, Case{16, 2, 3}, Case{20, 2, 3}}) {
        pane->HitTest(int32_t(uint32_t(1 + 21 * 2 + c.into) | uint32_t(10) << 16), h, v, cell, before, after);
        EXPECT_EQ(cell, 2) << c.into;
        EXPECT_EQ(before, c.before) << c.into;
        EXPECT_EQ(after, c.after) << c.into;
    }

    // A layout whose cell is empty answers 0 everywhere.
    CLayout empty(&controller, nullptr);
    ASSERT_EQ(empty.ParseTemplate("<BODY WIDTH=\"0\" HEIGHT=\"0\">", nullptr), 0);
    // The gaps count towards the cell size, so they must be 0 too; with a gap of 1 the empty cell
    // would still be one pixel wide.
    pane->SetGaps(0, 0);
    pane->SetLayout(&empty);
    EXPECT_EQ(pane->GetCellWidth(), 0);
    EXPECT_EQ(pane->GetVisibleCellCount(), 0);
    EXPECT_EQ(pane->GetFirstVisibleCell(), 0);
    pane->HitTest(int32_t(uint32_t(20) | uint32_t(20) << 16), h, v, cell, before, after);
    EXPECT_EQ(cell, -1);
    // The empty layout is local to this test and goes before the container does, so the container
    // is given the lasting one back.
    pane->SetLayout(layout.get());
}

TEST_F(ViewContainers, ScrollingBroadcastsPositionsAndScrollBars)
{
    ViewContainerPaneDD* pane = Make(40, 120);
    // No movement returns false and sends nothing, which keeps scroll bars from being told of
    // changes that did not happen.
    EXPECT_FALSE(pane->ScrollBy(0, 0));
    EXPECT_TRUE(heard.messages.empty());
    EXPECT_TRUE(pane->ScrollBy(0, 7));
    EXPECT_EQ(heard.Pairs(), (Pairs{{18020, 0}, {18021, 7}})) << "both positions, even the unchanged one";

    heard.Clear();
    pane->UpdateScrollBars();
    // The one-pixel border is taken off both sides: 198 by 118. The largest vertical position is
    // 40 x 21 - 1 - 118 = 721, where the 1 is the gap after the last row. The horizontal one is 41
    // - 1 - 198 = -158 and is sent as it is, negative.
    const int32_t contentW = 200 - 2, contentH = 120 - 2;
    EXPECT_EQ(heard.Pairs(), (Pairs{{18022, 0},
                                    {18024, 41 - 1 - contentW},
                                    {18026, contentW},
                                    {18028, 41},
                                    {18023, 0},
                                    {18025, 40 * 21 - 1 - contentH},
                                    {18027, contentH},
                                    {18029, 21}}));

    // Content narrower than the grid's width: the horizontal offset ends at 0.
    pane->ScrollBy(50, 0);
    pane->ClampScroll();
    EXPECT_EQ(pane->GetScrollH(), 0);

    // The scroll-bar message moves the view to the position it carries.
    int32_t position = 100;
    pane->ListenToMessage(18021, &position);
    EXPECT_EQ(pane->GetScrollV(), 100);
}

TEST_F(ViewContainers, MakeCellVisibleScrollsFarInThirtyTwoBits)
{
    ViewContainerPaneDD* pane = Make(3000, 120);
    // Cell 1905 lies 1905 x 21 = 40,005 pixels down: beyond 16-bit arithmetic.
    EXPECT_TRUE(pane->MakeCellVisible(1905));
    // Cell 1905 ends up at the bottom of the view: 40,005 + 20 - 119 = 39,906. Cell 2 then lies
    // above the view, so it is brought to the top instead, at 42. Scrolling goes no further than
    // it must in either direction.
    const int32_t contentH = 120 - 2;
    EXPECT_EQ(pane->GetScrollV(), 1905 * 21 + 20 - (contentH + 1));
    EXPECT_FALSE(pane->MakeCellVisible(1905)) << "now in view";
    EXPECT_TRUE(pane->MakeCellVisible(2));
    EXPECT_EQ(pane->GetScrollV(), 2 * 21);
}

TEST_F(ViewContainers, ColoursAndMessageNumbers)
{
    ViewContainerPaneDD* pane = Make(3);
    const _t_ADMRGBColor white{65535, 65535, 65535};
    pane->SetBackgroundColor(white);
    pane->SetCellColor(white);
    pane->SetGridColor(white);
    pane->SetSelectionColor(white);
    pane->SetContentColor(white);
    // Stored colours 0 and 1, the background and the cells, are kept at 85 percent: 65535 x 0.85
    // is 55704.75, rounded to 55705. The other three are stored as given.
    EXPECT_EQ(pane->GetStoredColor(0)->red, 55705);
    EXPECT_EQ(pane->GetStoredColor(1)->green, 55705);
    for (int32_t i = 2; i < 5; ++i)
        EXPECT_EQ(pane->GetStoredColor(i)->blue, 65535) << i;

    // The first argument is the number to look for, not the name of a message. The two hold
    // messages both start at 0, so remapping 0 changes the pair at once.
    pane->RemapMessage(0, 5000);
    EXPECT_EQ(pane->GetMessages().held, 5000) << "both hold messages had 0";
    EXPECT_EQ(pane->GetMessages().holdReleased, 5000);
    pane->RemapMessage(18204, 16114);
    EXPECT_EQ(pane->GetMessages().editRequest, 16114);
    // Now two messages share 16114. From here on they can no longer be told apart by number, so
    // the next call moves both to 17000.
    pane->RemapMessage(18201, 16114);
    EXPECT_EQ(pane->GetMessages().cellSelected, 16114);
    pane->RemapMessage(16114, 17000);
    EXPECT_EQ(pane->GetMessages().editRequest, 17000) << "every field holding the old number";
    EXPECT_EQ(pane->GetMessages().cellSelected, 17000);
}

// --- Drawing ------------------------------------------------------------------------

TEST_F(ViewContainers, DrawingBorderBackgroundAndAnOutstandingEdit)
{
    ViewContainerPaneDD* pane = Make(3, 100);
    pane->SetCellColor(_t_ADMRGBColor{0, 0, 65535});
    pane->Init(); // the drawers take the colours
    // The panel colour has 16 bits per channel; the upper 8 of each are packed behind a full alpha
    // byte to compare with a target pixel.
    const uint32_t border = 0xFF000000u | (GetPanelColor(11)->red >> 8) << 16 |
                            (GetPanelColor(11)->green >> 8) << 8 | (GetPanelColor(11)->blue >> 8);
    {
        OffscreenDrawer target(200, 100);
        pane->Draw(target.drawer);
        EXPECT_EQ(target.Pixel(0, 50), border);
        EXPECT_EQ(target.Pixel(199, 50), border);
        // At x 22 the pixel lies 21 into the cell, on the narrow item between the two fields, so
        // no text can cover the colour. 55705 shifted down by 8 is 217, in the blue channel.
        EXPECT_EQ(target.Pixel(22, 10), 0xFF000000u | (55705 >> 8)) << "the cells on their colour (85 %)";
    }
    pane->SetSources(nullptr, layout.get(), &filler);
    // The background is used by the next Draw directly, without the second Init that the cell
    // colour needed.
    pane->SetBackgroundColor(_t_ADMRGBColor{0, 65535, 0});
    {
        OffscreenDrawer target(200, 100);
        pane->Draw(target.drawer);
        EXPECT_EQ(Green(target.Pixel(20, 10)), 55705 >> 8) << "without a model: the background colour (85 %)";
        EXPECT_EQ(Red(target.Pixel(20, 10)), 0);
    }
    // An edit outstanding: flag 2 and nothing drawn.
    pane->SetSources(model.get(), layout.get(), &filler);
    // The listener now marks requests as accepted. That answer, written into the sender's own
    // record, is what makes the edit outstanding.
    heard.acceptEdits = true;
    ViewCellRecord record;
    // The element comes first and the cell second: element 0 of cell 1.
    pane->FillCellRecord(0, 1, 0, record);
    pane->BroadcastItemEdit(record);
    ASSERT_TRUE(pane->IsEditOutstanding());
    {
        OffscreenDrawer target(200, 100);
        uint32_t flags = 0;
        target.drawer->SetFlagsPtr(&flags);
        pane->Draw(target.drawer);
        EXPECT_EQ(flags & 2, 2u);
        // The left border pixel, painted in the earlier drawings, keeps the colour of the
        // untouched target.
        EXPECT_EQ(target.Pixel(0, 50), 0xFFFF0000u);
    }
}

TEST_F(ViewContainers, TheSelectionIsGreyWhileAnotherPaneIsTheTarget)
{
    ViewContainerPaneDD* pane = Make(3, 100);
    pane->SetSelectionColor(_t_ADMRGBColor{0, 65535, 0});
    pane->Init();
    GroupPane group(dialog.get());
    group.AddPane(pane);
    // The group is made its own target, so the pane in it is not the target.
    group.SetTarget(&group);
    model->Mark(0, 1);
    // Each probe draws on a new target and reads row 0 between the two fields, so entry 0 has to
    // be the selected one whenever it is called.
    auto probe = [&] {
        OffscreenDrawer target(200, 100);
        pane->Draw(target.drawer);
        return target.Pixel(22, 10);
    };
    const uint32_t grey = probe();
    EXPECT_TRUE(IsGray(grey)) << "not the target: the selection in grey";
    EXPECT_NE(Green(grey), 0);
    heard.Clear();
    Click(pane, 2);
    ASSERT_FALSE(heard.messages.empty());
    // The target message has to come first, before those for the selection that the same click
    // changes.
    EXPECT_EQ(heard.messages.front(), 18104) << "a click makes the container the target";
    // The click has selected row 2. The mark is moved back to entry 0 because that is the row the
    // probe looks at.
    model->Unmark(CContainerMarked::kAllEntries, 1);
    model->Mark(0, 1);
    const uint32_t green = probe();
    EXPECT_EQ(Red(green), 0);
    EXPECT_EQ(Green(green), 255);
    heard.Clear();
    group.SetTarget(&group);
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{18105}));
    // The group is local and goes before the pane, so both links are cut: the group's list of
    // panes and the pane's pointer to its super pane.
    group.RemovePane(pane);
    pane->SetSuperPane(nullptr);
}

// --- Selection ----------------------------------------------------------------------

TEST_F(ViewContainers, SingleSelectionShiftClicksSelectOneEnd)
{
    ViewContainerPaneDD* pane = Make(6);
    Click(pane, 2);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2}));
    EXPECT_EQ(pane->GetAnchor(), 2);
    // With single selection one cell of the range remains, the one with the higher index: 2 to 4
    // leaves 4, and 0 to 2 leaves 2. The anchor itself does not move.
    Click(pane, 4, 32);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{4})) << "below the anchor: the clicked cell";
    Click(pane, 0, 32);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2})) << "above the anchor: the anchor";
    EXPECT_EQ(pane->GetAnchor(), 2);
}

TEST_F(ViewContainers, AShiftClickStartsNoRangeFromACellOfAnotherList)
{
    for (const bool single : {true, false}) {
        // The anchor's entry deleted: the list keeps three entries.
        ViewContainerPaneDD* pane = Make(8);
        pane->SetSingleSelection(single);
        Click(pane, 6);
        // Five entries are removed from index 3 on, so indexes 0 to 2 remain and the anchor 6
        // points past the end. Used as the start of a range, it would reach cells that no longer
        // exist; the Shift-click must act as a plain one.
        list->RemoveItems(3, 5);
        heard.Clear();
        Click(pane, 1, 32);
        EXPECT_EQ(Selected(), (std::vector<int32_t>{1})) << single;
        EXPECT_EQ(heard.Pairs(), (Pairs{{18201, 1}, {18203, 1}})) << "no cell the list has not: " << single;

        // Another list shown: the anchor was a cell of the one before.
        Click(pane, 2);
        std::vector<std::unique_ptr<Entry>> others;
        CList otherList(&controller, int32_t(sizeof(void*)));
        for (int32_t i = 0; i < 8; ++i) {
            others.push_back(std::make_unique<Entry>(100 + i));
            void* p = others.back().get();
            otherList.AddItems(&p, 1);
        }
        // The other model has marks of its own, so the checks below ask it directly; Selected
        // looks at the fixture's model.
        FakeModel other(&otherList);
        pane->SetModel(&other);
        EXPECT_EQ(pane->GetAnchor(), -1) << single;
        // With the old anchor 2 this click would select 0 to 2 in multiple selection, or cell 2 in
        // single selection.
        Click(pane, 0, 32);
        EXPECT_TRUE(other.IsMarked(0, 1)) << single;
        EXPECT_FALSE(other.IsMarked(1, 1) || other.IsMarked(2, 1)) << single;
        // The container still shows the other model, which ends with this pass, and the next Make
        // replaces the fixture's model and layout. It has to go before either happens.
        containers.clear();
    }
}

TEST_F(ViewContainers, MultipleSelectionTogglesAndPlainClicks)
{
    ViewContainerPaneDD* pane = Make(6);
    pane->SetSingleSelection(false);
    Click(pane, 1);
    Click(pane, 3, 64);
    Click(pane, 4, 64);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 3, 4}));
    heard.Clear();
    Click(pane, 3, 64);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 4}));
    // 18202 names a cell that lost its selection, and 18203 carries the change in the number
    // selected, here one fewer.
    EXPECT_EQ(heard.Pairs(), (Pairs{{18202, 3}, {18203, -1}}));

    heard.Clear();
    Click(pane, 0, 32); // anchor 3: the range 0 .. 3
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 1, 2, 3}));
    // The old selection is dropped before the range is set, so cell 1 is reported twice, once as
    // deselected and once as selected. Two cells became four, hence the final 2.
    EXPECT_EQ(heard.Pairs(),
              (Pairs{{18202, 1}, {18202, 4}, {18201, 0}, {18201, 1}, {18201, 2}, {18201, 3}, {18203, 2}}));

    Click(pane, 5);
    heard.Clear();
    // The selection would come out the same, so no message is sent, not even the count.
    Click(pane, 5);
    EXPECT_TRUE(heard.messages.empty()) << "a plain click on the only selected cell";
    Click(pane, 2, 128);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2})) << "Alt-click is a plain click";
    pane->SetToggleMode(true);
    Click(pane, 4, 128);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2, 4})) << "in toggle mode Alt-click toggles";

    // Empty body space: cleared with -1, unless the selection is kept.
    heard.Clear();
    // Six rows end at 1 + 6 x 21 = 127, so 280 is inside the item but below the last cell. The -2
    // is the two cells that were selected.
    Mouse(pane, wxEVT_LEFT_DOWN, 10, 280);
    Mouse(pane, wxEVT_LEFT_UP, 10, 280);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(heard.Pairs(), (Pairs{{18201, -1}, {18203, -2}}));
    Click(pane, 1);
    pane->SetKeepSelection(true);
    Mouse(pane, wxEVT_LEFT_DOWN, 10, 280);
    Mouse(pane, wxEVT_LEFT_UP, 10, 280);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1}));
}

TEST_F(ViewContainers, SelectionChangesOnButtonUpAndTheHoldFollowsTheTimer)
{
    ViewContainerPaneDD* pane = Make(6);
    // The hold messages start at 0; giving them a number makes them visible in the log.
    pane->RemapMessage(0, 19000); // both hold messages
    Mouse(pane, wxEVT_LEFT_DOWN, 6, 1 + 21 * 3 + 10);
    EXPECT_TRUE(Selected().empty()) << "button down only arms the timer";
    // The timer procedure is called twice to show that the hold is reported once per press.
    // Calling it directly avoids waiting for a real timer.
    ViewContainerPaneDD::ClickTimerFired(pane->GetItem(), nullptr);
    ViewContainerPaneDD::ClickTimerFired(pane->GetItem(), nullptr);
    EXPECT_EQ(heard.Pairs(), (Pairs{{19000, 3}})) << "held once";
    Mouse(pane, wxEVT_LEFT_UP, 6, 1 + 21 * 3 + 10);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{3}));
    // A fatal check, because the next line reads the second entry of the log.
    ASSERT_GE(heard.messages.size(), 2u);
    EXPECT_EQ(heard.Pairs()[1], (std::pair<int32_t, int32_t>{19000, 3})) << "released before the selection";

    // A right-button release reports the context with its point.
    heard.Clear();
    Mouse(pane, wxEVT_RIGHT_DOWN, 30, 1 + 21 * 1 + 4);
    Mouse(pane, wxEVT_RIGHT_UP, 30, 1 + 21 * 1 + 4);
    ASSERT_EQ(heard.messages, (std::vector<int32_t>{18205}));
    EXPECT_EQ(heard.records[0].cell, 1);
    EXPECT_EQ(heard.records[0].contextH, 30);
    EXPECT_EQ(heard.records[0].contextV, 1 + 21 + 4);
    // Elements are counted with the plain item between the fields: 0, the bar 1, and 2. The x of
    // 30 is 29 into the cell, and the second field starts at 24.
    EXPECT_EQ(heard.records[0].element.index, 2) << "the plain field right of the bar";
}

// --- Editing ------------------------------------------------------------------------

TEST_F(ViewContainers, DoubleClicksOpenEditsOnlyOnUserFieldsWhenAsked)
{
    ViewContainerPaneDD* pane = Make(4);
    pane->SetUserFieldsOnly(true);
    // A double click reaches the item as a full click followed by the double-click event, so the
    // cell is already selected when the edit is asked for.
    auto doubleClick = [&](int32_t row, int32_t h) {
        Click(pane, row, 0, h);
        Mouse(pane, wxEVT_LEFT_DCLICK, 1 + h, 1 + 21 * row + 10);
    };
    heard.Clear();
    doubleClick(1, 30); // the plain-named field
    EXPECT_EQ(std::count(heard.messages.begin(), heard.messages.end(), 18204), 0);
    doubleClick(1, 5); // the user field
    ASSERT_EQ(std::count(heard.messages.begin(), heard.messages.end(), 18204), 1);
    const ViewCellRecord& request = heard.records.back();
    EXPECT_EQ(request.cell, 1);
    EXPECT_EQ(request.element.index, 0);
    EXPECT_STREQ(request.element.dataName, "__USR_DOC_Note");
    // Searched for rather than compared, so other text around the value does not matter.
    EXPECT_NE(std::string(request.value.text).find("__USR_DOC_Note:1"), std::string::npos)
        << "the value comes with the request";
    EXPECT_FALSE(pane->IsEditOutstanding()) << "nobody accepted it";

    // Tab navigation visits plain names even with user fields only.
    ViewCellRecord next;
    // Starts from the given element and goes on to the next field: from 0 it passes the bar at 1
    // and stops at 2. From 2 it goes round to 0 and stays in cell 1.
    ASSERT_TRUE(pane->EditNextField(0, 1, 0, next));
    EXPECT_EQ(next.element.index, 2);
    ASSERT_TRUE(pane->EditNextField(2, 1, 0, next));
    EXPECT_EQ(next.element.index, 0) << "wrapping round";
    pane->SetUserFieldsOnly(false);
    CLayout noFields(&controller, nullptr);
    ASSERT_EQ(
        noFields.ParseTemplate("<BODY WIDTH=\"10\" HEIGHT=\"10\" <ITEM WIDTH=\"2\" HEIGHT=\"2\">>", nullptr),
        0);
    pane->SetLayout(&noFields);
    EXPECT_FALSE(pane->EditNextField(0, 1, 0, next)) << "one round and no field: no editor";
    // The layout without fields is about to go out of scope, so the container must not keep it.
    pane->SetLayout(layout.get());
}

TEST_F(ViewContainers, AnswersAreStoredWithUndoAndTabMovesOn)
{
    ViewContainerPaneDD* pane = Make(30, 120);
    heard.acceptEdits = true;
    ViewCellRecord record;
    pane->FillCellRecord(0, 2, 0, record);
    pane->BroadcastItemEdit(record);
    ASSERT_TRUE(pane->IsEditOutstanding());

    // No change: nothing stored, no undo; the edit is over.
    heard.Clear();
    // The answer's flags decide what happens: 0 closes the edit unchanged, 1 stores the value, and
    // 2 stores it and moves on to the next field.
    record.changeFlags = 0;
    pane->ListenToMessage(18075, &record);
    EXPECT_EQ(model->saves, 0);
    EXPECT_TRUE(heard.messages.empty());
    EXPECT_FALSE(pane->IsEditOutstanding());

    // Changed: undo state, value set and stored back, re-broadcast.
    std::strcpy(record.value.text, "Rojo");
    record.changeFlags = 1;
    pane->ListenToMessage(18075, &record);
    EXPECT_EQ(model->saves, 1);
    // The filler's key is the cell number followed by the field name, so this proves that the text
    // reached both the right cell and the right field.
    EXPECT_EQ(filler.stored["2__USR_DOC_Note"], "Rojo");
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{18075}));

    // Changed with Tab, in the last visible row's successor: the cell must first
    // scroll into view; the editor opens on the timer's next step.
    heard.Clear();
    // Cell 20 starts at 420 while the view is 118 high, so it is well out of sight. Element 2 is
    // the last field, so Tab has to wrap round.
    ViewCellRecord far;
    pane->FillCellRecord(2, 20, 0, far);
    std::strcpy(far.value.text, "Verde");
    far.changeFlags = 2;
    pane->ListenToMessage(18075, &far);
    EXPECT_EQ(filler.stored["20Plain"], "Verde");
    EXPECT_EQ(std::count(heard.messages.begin(), heard.messages.end(), 18204), 0) << "scrolled first";
    EXPECT_GT(pane->GetScrollV(), 0);
    // The pending edit is carried out by this timer step, and the 0 it returns ends the timer.
    // Before it the value is stored and the view has moved, but no editor is asked for.
    EXPECT_EQ(ViewContainerPaneDD::EditNextTimerFired(pane->GetItem(), nullptr), 0)
        << "done after the request";
    ASSERT_EQ(std::count(heard.messages.begin(), heard.messages.end(), 18204), 1);
    EXPECT_EQ(heard.records.back().cell, 20);
    EXPECT_EQ(heard.records.back().element.index, 0) << "the next field, wrapped round";
    EXPECT_TRUE(pane->IsEditOutstanding());
    pane->ListenToMessage(18075, &heard.records.back()); // flags 0: closes

    // Undo and redo: an empty record on success, a refusal returns its code.
    heard.Clear();
    EXPECT_EQ(pane->Undo(), 0);
    ASSERT_EQ(heard.messages, (std::vector<int32_t>{18075}));
    // Undo may touch more than one cell, so the message names none: -1 for the cell and for the
    // element.
    EXPECT_EQ(heard.records[0].cell, -1);
    EXPECT_EQ(heard.records[0].element.index, -1);
    // A result other than 0 from the model is handed back, and nothing is announced.
    model->undoResult = 1;
    heard.Clear();
    EXPECT_EQ(pane->Redo(), 1);
    EXPECT_TRUE(heard.messages.empty());
}

// --- Drag and drop ------------------------------------------------------------------

namespace {

// Replaces the real cursor and window queries during a drag, so the outcome does not depend on
// where the mouse is. Points are returned unconverted and no window has a parent, so dialog
// coordinates serve as screen coordinates.
class NoPointer : public DragCursorSource
{
public:
    wxPoint GetCursorPosition() override { return cursor; }
    wxPoint ClientToScreen(wxWindow*, const wxPoint& p) override { return p; }
    wxWindow* GetActiveWindow() override { return active; }
    wxWindow* GetParent(wxWindow*) override { return nullptr; }
    wxPoint cursor;
    wxWindow* active = nullptr;
};

} // namespace

TEST_F(ViewContainers, ADragCarriesThePressedCellFirstThenTheSelection)
{
    ViewContainerPaneDD* pane = Make(5);
    pane->SetSingleSelection(false);
    // The marks are set in the order 1, 3, but the press is on 3, so the drag must list 3 first
    // and 1 second.
    model->Mark(1, 1);
    model->Mark(3, 1);
    CDataContainer data(&controller, "DataContainerREG");
    PaneRect frame{};
    const int32_t point = int32_t(uint32_t(1 + 21 * 3 + 5) | uint32_t(30) << 16); // cell 3, the plain field
    ASSERT_TRUE(pane->PrepareDrag(frame, &data, 0, point));
    ASSERT_EQ(data.CountRecords(kDragItemType, 0), 2);
    int32_t first = -1, second = -1;
    uint32_t length = 4;
    // Drag items and records are counted from 1. The index is read into a 4-byte integer whose
    // size is passed by address.
    GetDragItem(&data, 1)->GetRecordData(kCellIndexType, 0, 1, &first, &length);
    GetDragItem(&data, 2)->GetRecordData(kCellIndexType, 0, 1, &second, &length);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 1);
    // The model is given the name of the element that was pressed, for the other selected cell as
    // well.
    EXPECT_EQ(model->putNames, (std::vector<std::string>{"Plain", "Plain"}));
    EXPECT_GT(GetDragItem(&data, 1)->CountAllRecords(), 2)
        << "cell index, the element's data and the model's";
    EXPECT_EQ(frame.top, 10 + 1 + 21 * 3) << "the cell in dialog coordinates";
    EXPECT_EQ(frame.left, 10 + 1);
    // The same data is used for a second drag, and its count of 1 holds only if the first two
    // items are gone.
    DeleteDragItems(&data);

    // An unselected pressed cell travels alone.
    ASSERT_TRUE(pane->PrepareDrag(frame, &data, 0, int32_t(uint32_t(1 + 21 * 2 + 5) | uint32_t(5) << 16)));
    EXPECT_EQ(data.CountRecords(kDragItemType, 0), 1);
    DeleteDragItems(&data);
}

TEST_F(ViewContainers, DropsAreClassifiedByZoneSourceAndModifiers)
{
    ViewContainerPaneDD* pane = Make(5);
    containers.push_back(std::make_unique<ViewContainerPaneDD>(UserItem(220, 10, 300, 100), &controller,
                                                               model.get(), layout.get(), &filler, nullptr));
    ViewContainerPaneDD* other = containers.back().get();
    pane->SetReorderAllowed(true);
    pane->SetCellDropAllowed(true);
    EXPECT_TRUE(pane->IsDropEnabled());
    CDataContainer data(&controller, "DataContainerREG");
    // An item that stands for cell 3, as a drag from the list would carry it. The model accepts
    // drops on 1 and 3, so the refusal on cell 3 below comes from the cell being its own source.
    CDataContainer* item = pane->NewDragItem(&data);
    const int32_t three = 3;
    item->AddRecord(kCellIndexType, 0, "", &three, 4);
    model->accepts = {1, 3};

    auto classify = [&](DragAndDropADMPane* source, int32_t row, int32_t into, int32_t modifiers) {
        ViewCellRecord record;
        PaneRect marker{};
        int32_t before = -1, after = -1;
        const int32_t point = int32_t(uint32_t(1 + 21 * row + into) | uint32_t(10) << 16);
        // The last three arguments are passed by reference and copied inside make_tuple, after
        // ClassifyDrop has filled them in. The order in which the arguments are evaluated
        // therefore does not matter.
        return std::make_tuple(
            pane->ClassifyDrop(source, &data, modifiers, record, marker, before, after, point), marker,
            before, after);
    };
    EXPECT_EQ(std::get<0>(classify(pane, 3, 10, 0)), kDropNone) << "a cell onto itself";
    EXPECT_EQ(std::get<0>(classify(pane, 1, 10, 0)), kDropOnCell);
    // Two pixels into row 2 is inside its upper insertion zone, so the drop is meant for the
    // boundary of cells 1 and 2, and the same source makes it a reorder.
    auto [kind, marker, before, after] = classify(pane, 2, 2, 0);
    EXPECT_EQ(kind, kDropReorder);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 2);
    EXPECT_EQ(marker.bottom - marker.top, 8) << "a bar 8 pixels thick across the boundary";
    EXPECT_EQ(std::get<0>(classify(pane, 2, 2, 64)), kDropNone) << "Control needs insert allowed";
    pane->SetInsertAllowed(true);
    EXPECT_EQ(std::get<0>(classify(pane, 2, 2, 64)), kDropInsert);
    // The modifiers are 0 again: coming from another pane is enough for an insertion, even though
    // both panes show the same model.
    EXPECT_EQ(std::get<0>(classify(other, 2, 2, 0)), kDropInsert) << "another source inserts";

    // Without a cell index no insertion is offered.
    CDataContainer plain(&controller, "DataContainerREG");
    // This item has no cell index, so the zone that gave an insertion a moment ago now gives
    // nothing.
    pane->NewDragItem(&plain);
    ViewCellRecord record;
    PaneRect m{};
    int32_t b = -1, a = -1;
    EXPECT_EQ(
        pane->ClassifyDrop(other, &plain, 0, record, m, b, a, int32_t(uint32_t(1 + 21 * 2 + 2) | 10u << 16)),
        kDropNone);
    // Control on the container needs the model to take the item.
    pane->SetContainerDropAllowed(true);
    // Only index 0 is accepted, while the point lies in the middle of cell 2. With Control the
    // drop therefore goes to the container and not to the cell below the pointer.
    model->accepts = {0};
    EXPECT_EQ(pane->ClassifyDrop(other, &plain, 64, record, m, b, a,
                                 int32_t(uint32_t(1 + 21 * 2 + 10) | 10u << 16)),
              kDropOnContainer);
    DeleteDragItems(&plain);
    DeleteDragItems(&data);
}

// A cell dragged from another list onto a cell: the model takes it (its answer 0 is the
// take) and the cell is announced changed (18075); a refused take changes and announces
// nothing. Onto an element that can take the dragged data (a colour chip, the dragged
// item carrying a colour): the model is asked first; where it refuses, the chip takes
// the colour, the filler stores it back for that cell and the cell is announced changed.
TEST_F(ViewContainers, ADropOnACellOrAnElementTakesStoresBackAndAnnounces)
{
    MakeModel(5);
    MakeLayout(kChipAndName);
    ColorFiller chips;
    containers.push_back(std::make_unique<ViewContainerPaneDD>(UserItem(10, 10, 210, 310), &controller,
                                                               model.get(), layout.get(), &chips, nullptr));
    ViewContainerPaneDD* pane = containers.back().get();
    pane->AddListener(&heard);
    pane->Init();
    containers.push_back(std::make_unique<ViewContainerPaneDD>(UserItem(220, 10, 300, 100), &controller,
                                                               model.get(), layout.get(), &chips, nullptr));
    ViewContainerPaneDD* other = containers.back().get();
    pane->SetCellDropAllowed(true);

    // An item of another list: its model record (from entry 7) and a red colour.
    CDataContainer data(&controller, "DataContainerREG");
    CDataContainer* item = pane->NewDragItem(&data);
    // The model's ReceiveDrop reads this 7 and looks it up in refusedFrom, which lets the test
    // switch between taking and refusing the same item.
    const int32_t from = 7;
    item->AddRecord(kModelType, 0, "", &from, 4);
    // Four floats of 4 bytes make the 16 bytes of the record. Full red, 1.0, comes back from the
    // chip as 255.
    const float red[4] = {1, 0, 0, 0};
    item->AddRecord(LayoutColorDataType('f', 0), 0, "Chip", red, 16);
    const auto at = [](int32_t row, int32_t h) {
        return int32_t(uint32_t(1 + 21 * row + 10) | uint32_t(h) << 16);
    };
    const auto drop = [&](int32_t point) {
        heard.Clear();
        // DragEnter classifies the drop, so it has to run before the kind is read and before the
        // drop is received. The log is cleared first, so changed sees this drop alone.
        pane->DragEnter(other, &data, 0, point);
        const int32_t kind = pane->GetDropKind();
        const bool done = pane->ReceiveDrop(other, &data, 0, point);
        return std::make_pair(kind, done);
    };
    const auto changed = [&] {
        std::vector<int32_t> cells;
        for (size_t i = 0; i < heard.messages.size(); ++i)
            if (heard.messages[i] == 18075)
                cells.push_back(heard.values[i]);
        return cells;
    };

    // On a cell, on its name field: the model's take.
    model->accepts = {1};
    const int saves = model->saves;
    EXPECT_EQ(drop(at(1, 30)), std::make_pair(int32_t(kDropOnCell), true));
    EXPECT_EQ(model->takes, (std::vector<int32_t>{1}));
    EXPECT_EQ(changed(), (std::vector<int32_t>{1}));
    EXPECT_GT(model->saves, saves) << "an undo state before the take";
    // Only the take is refused now. Cell 1 is still in accepts, so the drop is classified as
    // before and fails on receipt.
    model->refusedFrom = {7};
    EXPECT_EQ(drop(at(1, 30)), std::make_pair(int32_t(kDropOnCell), false));
    EXPECT_EQ(changed(), std::vector<int32_t>{}) << "a refused take announces nothing";

    // On cell 2's chip: the model refuses, the chip takes the red and it is stored back.
    model->takes.clear();
    // Cell 2 is not in accepts, so the kind comes from the chip, which covers the first 20 pixels
    // of the cell. The model's ReceiveDrop is still tried before the chip.
    EXPECT_EQ(drop(at(2, 10)), std::make_pair(int32_t(kDropOnElement), true));
    EXPECT_EQ(model->takes, (std::vector<int32_t>{2})) << "the model is asked first";
    EXPECT_EQ(chips.colors[2], (std::array<uint8_t, 4>{255, 0, 0, 0}));
    EXPECT_EQ(changed(), (std::vector<int32_t>{2}));
    // Where the model takes the item, the chip keeps its colour.
    model->refusedFrom.clear();
    EXPECT_EQ(drop(at(4, 10)), std::make_pair(int32_t(kDropOnElement), true));
    // No entry for cell 4 means the filler was never asked to store a colour for it.
    EXPECT_EQ(chips.colors.count(4), 0u);
    EXPECT_EQ(changed(), (std::vector<int32_t>{4}));
    DeleteDragItems(&data);
}

TEST_F(ViewContainers, MovingCellsKeepsTheirOrderAsOneBlock)
{
    ViewContainerPaneDD* pane = Make(5);
    CDataContainer data(&controller, "DataContainerREG");
    // The items are added in drag order, the pressed cell 3 before cell 1, to show that this order
    // does not decide the result.
    for (int32_t cell : {3, 1}) {
        CDataContainer* item = pane->NewDragItem(&data);
        item->AddRecord(kCellIndexType, 0, "", &cell, 4);
    }
    // The goal is the boundary between 3 and 4. Cells 1 and 3 are taken out and put back there
    // together in list order, giving 0, 2, 1, 3, 4. The messages carry the indexes from before the
    // move: entry 1 now stands at 2 but is reported as 1.
    EXPECT_TRUE(pane->MoveCells(&data, 0, 0, 3, 4));
    EXPECT_EQ(Order(), (std::vector<int32_t>{0, 2, 1, 3, 4}));
    EXPECT_EQ(heard.Pairs(), (Pairs{{18210, 1}, {18210, 3}}));
    // One undo state covers the whole block, so a single undo can bring both cells back.
    EXPECT_EQ(model->saves, 1);
    DeleteDragItems(&data);
}

TEST_F(ViewContainers, ADropOnTheContainerAnnouncesOnlyTheItemsTaken)
{
    ViewContainerPaneDD* pane = Make(5);
    // The reserved index is one past the five entries, and it is the cell number that the messages
    // for the container carry.
    model->reserved = 5;
    model->refusedFrom = {11};
    CDataContainer data(&controller, "DataContainerREG");
    for (int32_t from : {10, 11, 12}) {
        CDataContainer* item = pane->NewDragItem(&data);
        item->AddRecord(kModelType, 0, "", &from, 4);
    }
    // One refusal does not stop the others: 10 and 12 are taken, 11 is tried and refused, and the
    // drop as a whole still counts as done.
    EXPECT_TRUE(pane->DropOnContainer(&data, 64, 0));
    EXPECT_EQ(model->takes.size(), 3u);
    EXPECT_EQ(heard.Pairs(), (Pairs{{18211, 5}, {18211, 5}})) << "the refused item is not announced";
    DeleteDragItems(&data);
}

TEST_F(ViewContainers, AWholeDragReordersCellsInOneContainer)
{
    NoPointer pointer;
    // The source is set for the whole program, so it has to be reset at the end of the test,
    // before the local object goes.
    SetDragCursorSource(&pointer);
    ViewContainerPaneDD* pane = Make(5);
    pane->SetDragEnabled(true);
    pane->SetReorderAllowed(true);
    const wxPoint origin(10, 10); // the item's place in the dialog
    pointer.active = dialog->GetDialog();
    auto at = [&](int32_t row, int32_t into) { return wxPoint(10, 1 + 21 * row + into); };
    wxPoint p = at(0, 10);
    Mouse(pane, wxEVT_LEFT_DOWN, p.x, p.y);
    p = at(0, 16);
    // The cursor is moved before the event is sent, because the pane can ask for its position
    // while handling the motion. The event has item coordinates; the cursor adds the item's place
    // in the dialog.
    pointer.cursor = origin + p;
    Mouse(pane, wxEVT_MOTION, p.x, p.y);
    // A move of six pixels from the press has to start the drag. The check is fatal because the
    // steps below mean nothing without one.
    ASSERT_TRUE(pane->IsDragging());
    p = at(3, 2); // the boundary between 2 and 3
    pointer.cursor = origin + p;
    Mouse(pane, wxEVT_MOTION, p.x, p.y);
    EXPECT_EQ(pane->GetDropKind(), kDropReorder);
    Mouse(pane, wxEVT_LEFT_UP, p.x, p.y);
    // Entry 0 leaves the front and goes in after entry 2, so entries 1 and 2 each move up by one.
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2, 0, 3, 4}));
    SetDragCursorSource(nullptr);
}

// --- The check column ---------------------------------------------------------------

TEST_F(ViewContainers, TheCheckColumnPaintsItsStateDownTheRows)
{
    auto* pane = Make<ViewContainerCheckPaneDD>(5);
    pane->SetFillOrder(1);
    pane->SetColumns(3);      // rows map to model indexes one to one all the same
    const int32_t x = 1 + 10; // inside the 23-pixel column
    auto y = [](int32_t row) { return 1 + 21 * row + 10; };
    // Mark 2 is the check, kept apart from the selection, mark 1. It is set before the press so
    // that the first stroke starts on a checked row.
    model->Mark(1, 2);
    heard.Clear();
    Mouse(pane, wxEVT_LEFT_DOWN, x, y(1));
    EXPECT_FALSE(model->IsMarked(1, 2)) << "a press on a checked row unchecks it";
    Mouse(pane, wxEVT_MOTION, x, y(1));
    Mouse(pane, wxEVT_MOTION, x, y(2));
    Mouse(pane, wxEVT_LEFT_UP, x, y(2));
    // The press decides the state, here unchecked, and the moves repeat it on the rows they cross.
    // The press and the two moves report one row each; the release adds nothing.
    EXPECT_EQ(heard.Pairs(), (Pairs{{18207, 1}, {18207, 1}, {18207, 2}}))
        << "every move, also over the same row";

    heard.Clear();
    // Row 3 was unchecked, so this stroke checks, and it carries that state to row 4.
    Mouse(pane, wxEVT_LEFT_DOWN, x, y(3));
    Mouse(pane, wxEVT_MOTION, x, y(4));
    Mouse(pane, wxEVT_LEFT_UP, x, y(4));
    EXPECT_TRUE(model->IsMarked(3, 2));
    EXPECT_TRUE(model->IsMarked(4, 2));
    EXPECT_TRUE(Selected().empty()) << "presses in the column select nothing";

    // Alt-click on a cell: the only checked one, and selected.
    const int32_t cellX = 1 + 23 + 5;
    // The x of 29 is past the check column and 5 pixels into the cell, so the container handles
    // the click as well and selects the row.
    Mouse(pane, wxEVT_LEFT_DOWN, cellX, y(0), 128);
    Mouse(pane, wxEVT_LEFT_UP, cellX, y(0), 128);
    EXPECT_TRUE(model->IsMarked(0, 2));
    EXPECT_FALSE(model->IsMarked(3, 2));
    EXPECT_FALSE(model->IsMarked(4, 2));
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0}));

    // Below the last row: only the target, then the container's press (the timer).
    pane->RemapMessage(0, 19000);
    heard.Clear();
    // Five rows end at 1 + 5 x 21 = 106, so 250 hits no row. No check changes, and the hold
    // reports cell -1.
    Mouse(pane, wxEVT_LEFT_DOWN, x, 250);
    ViewContainerPaneDD::ClickTimerFired(pane->GetItem(), nullptr);
    EXPECT_EQ(heard.Pairs(), (Pairs{{19000, -1}}));
    Mouse(pane, wxEVT_LEFT_UP, x, 250);
    EXPECT_EQ(pane->GetCheckedMessage(), 18206);
    // The check pane's own message has to follow a remapping like those of the container it
    // extends.
    pane->RemapMessage(18206, 4000);
    EXPECT_EQ(pane->GetCheckedMessage(), 4000);
}
