// The layout view pane: its paint without and with a layout, right-clicks and double-clicks
// over the layout's items, the scroll positions and what the scroll bars are told, the
// editor's answers written back, the Tab move to the next field, the hold messages, the
// field colouring and the background rule. Tracker events go straight to the pane; timers
// are fired by calling their procedures.
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ScrollBarHPane.h"
#include "framework/panes/ScrollBarVPane.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/panes/tests/ViewContainerFixtures.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/colorations/panes/ViewItemPane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace panetest;

namespace {

constexpr int32_t kDoubleClick = 2048;

// Every message with its record or its 32-bit value; edit requests accepted on demand.
class Heard : public CListener
{
public:
    Heard() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        messages.push_back(message);
        if (message == 18204 || message == 18205 || message == 18075) {
            auto* record = static_cast<ViewCellRecord*>(parameter);
            records.push_back(*record);
            if (message == 18204 && accept)
                record->accepted = 1;
            values.push_back(record->element.index);
        } else {
            values.push_back(parameter ? *static_cast<int32_t*>(parameter) : -1);
        }
    }
    int Count(int32_t message) const { return int(std::count(messages.begin(), messages.end(), message)); }
    int32_t Last(int32_t message) const
    {
        for (size_t i = messages.size(); i-- > 0;)
            if (messages[i] == message)
                return values[i];
        return -2;
    }
    void Clear()
    {
        messages.clear();
        values.clear();
        records.clear();
    }
    std::vector<int32_t> messages;
    std::vector<int32_t> values;
    std::vector<ViewCellRecord> records;
    bool accept = false;
};

// A 60 x 200 body: user, system and plain-named fields between two plain items, the
// last user field far below the pane's 58 visible rows.
const char kFields[] =
    "<BODY WIDTH=\"60\" HEIGHT=\"200\" "
    "<FIELD NAME=\"__USR_DOC_A\" TYPE=\"19\" LEFT=\"0\" TOP=\"0\" WIDTH=\"50\" HEIGHT=\"12\">"
    "<FIELD NAME=\"__DOC_B\" TYPE=\"19\" LEFT=\"0\" TOP=\"14\" WIDTH=\"50\" HEIGHT=\"12\">"
    "<ITEM LEFT=\"0\" TOP=\"28\" WIDTH=\"50\" HEIGHT=\"12\">"
    "<FIELD NAME=\"__USR_DOC_C\" TYPE=\"19\" LEFT=\"0\" TOP=\"42\" WIDTH=\"50\" HEIGHT=\"12\">"
    "<FIELD NAME=\"__SYS_D\" TYPE=\"19\" LEFT=\"0\" TOP=\"56\" WIDTH=\"50\" HEIGHT=\"12\">"
    "<FIELD NAME=\"Plain\" TYPE=\"19\" LEFT=\"0\" TOP=\"70\" WIDTH=\"50\" HEIGHT=\"12\">"
    "<ITEM LEFT=\"0\" TOP=\"84\" WIDTH=\"50\" HEIGHT=\"12\">"
    "<FIELD NAME=\"__USR_SYS_F\" TYPE=\"19\" LEFT=\"0\" TOP=\"150\" WIDTH=\"50\" HEIGHT=\"12\">>";

// A body smaller than the pane.
const char kSmall[] =
    "<BODY WIDTH=\"20\" HEIGHT=\"10\" "
    "<FIELD NAME=\"__USR_DOC_A\" TYPE=\"19\" LEFT=\"0\" TOP=\"0\" WIDTH=\"20\" HEIGHT=\"10\">>";

class LayoutView : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        dialog->GetDialog()->Show(); // hidden items draw nothing
        layout = Parse(kFields);
    }
    void TearDown() override
    {
        pane.reset();
        DialogTest::TearDown();
    }
    std::unique_ptr<CLayout> Parse(const char* text)
    {
        auto parsed = std::make_unique<CLayout>(&controller, nullptr);
        EXPECT_EQ(parsed->ParseTemplate(text, nullptr), 0);
        return parsed;
    }
    // A 100 x 60 pane (content 98 x 58 inside its frame) listened to by heard.
    ViewItemPane& Make(CLayout* shown, CLayoutFillData* fills)
    {
        pane = std::make_unique<ViewItemPane>(AddUserItem(dialog->GetDialog(), 10, 10, 110, 70), &controller,
                                              shown, fills, nullptr);
        pane->AddListener(&heard);
        return *pane;
    }
    ViewItemPane& Make() { return Make(layout.get(), &filler); }
    // An accepted edit of item index, open on the pane.
    ViewCellRecord OpenEdit(int32_t index)
    {
        heard.accept = true;
        ViewCellRecord record;
        EXPECT_EQ(pane->FillEditRecordForItem(index, 0, record), index);
        pane->StartEdit(record);
        EXPECT_TRUE(pane->IsEditing());
        heard.Clear();
        return record;
    }

    CNewDataController controller;
    std::unique_ptr<CLayout> layout;
    TestFiller filler;
    Heard heard;
    std::unique_ptr<ViewItemPane> pane;
};

TEST_F(LayoutView, WithoutALayoutItPaintsAClearedFrameAndIgnoresClicks)
{
    ViewItemPane& view = Make(nullptr, nullptr);
    OffscreenDrawer canvas(100, 60, 0xFF00FF00u);
    view.Draw(canvas.drawer);
    const _t_ADMRGBColor frame = *GetPanelColor(11);
    for (const auto& [x, y] : {std::pair{0, 30}, std::pair{99, 30}, std::pair{50, 0}, std::pair{50, 59}})
        EXPECT_EQ(Red(canvas.Pixel(x, y)), frame.red >> 8) << x << "," << y;
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{50, 30}, std::pair{98, 58}})
        EXPECT_NE(canvas.Pixel(x, y), 0xFF00FF00u) << "cleared at " << x << "," << y;

    for (const int32_t action : {kADMButtonDownAction, kADMRightButtonUpAction, kADMButtonUpAction})
        TrackAt(view, action, 10, 5, kDoubleClick);
    EXPECT_FALSE(view.IsHoldTimerRunning());
    EXPECT_TRUE(heard.messages.empty());
    EXPECT_EQ(view.GetExtentWidth(), 0);
}

TEST_F(LayoutView, ItPaintsTheLayoutOnTheShadedBackground)
{
    ViewItemPane& view = Make();
    view.SetBackgroundColor(_t_ADMRGBColor{0, 65535, 0});
    ASSERT_NE(view.GetBackgroundColor(), nullptr);
    EXPECT_EQ(view.GetBackgroundColor()->green, 55705);
    OffscreenDrawer canvas(100, 60, 0xFFFF0000u);
    view.Draw(canvas.drawer);
    ASSERT_NE(view.GetPainter(), nullptr) << "the first paint made the painter";
    EXPECT_EQ(view.GetPainter()->GetFrameColor().red, GetPanelColor(11)->red);
    // Right of the items, inside the body: the shaded background, not the canvas.
    const uint32_t inside = canvas.Pixel(80, 30);
    EXPECT_EQ(Red(inside), 0);
    EXPECT_EQ(Green(inside), 55705 >> 8);
    EXPECT_EQ(Red(canvas.Pixel(0, 30)), GetPanelColor(11)->red >> 8) << "the frame";
}

TEST_F(LayoutView, RightClicksReportTheItemUnderThePointer)
{
    ViewItemPane& view = Make();
    struct Case
    {
        int32_t scrollV;
        int32_t h, v; // item-local
        int32_t item;
    };
    const Case cases[] = {
        {0, 5, 5, 0},   // the first field, one pixel inside the frame
        {0, 55, 5, -1}, // beside it: no item
        {0, 5, 30, 2},  // a plain item is reported too
        {40, 5, 5, 3},  // scrolled by 40: layout row 44
        {40, 5, 17, 4}, // layout row 56, where field 4 begins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.v << " scrolled " << c.scrollV);
        view.ScrollBy(0, c.scrollV - view.GetScrollV());
        heard.Clear();
        TrackAt(view, kADMRightButtonUpAction, c.h, c.v);
        ASSERT_EQ(heard.Count(18205), 1);
        const ViewCellRecord& record = heard.records.back();
        EXPECT_EQ(record.element.index, c.item);
        EXPECT_EQ(record.cell, 0);
        // The layout lies at the content's corner less the scroll.
        EXPECT_EQ(record.cellRect.top, 1 - c.scrollV);
        EXPECT_EQ(record.cellRect.bottom - record.cellRect.top, 201) << "the extent with its margin";
    }
    const ViewCellRecord& first = heard.records.front();
    EXPECT_EQ(first.itemBounds.left, 10);
    EXPECT_EQ(first.itemBounds.bottom, 70);

    // The field's value comes with the report; the frame itself is outside the view area.
    view.ScrollBy(0, -view.GetScrollV());
    heard.Clear();
    TrackAt(view, kADMRightButtonUpAction, 5, 5);
    EXPECT_STREQ(heard.records.back().element.dataName, "__USR_DOC_A");
    EXPECT_NE(std::string(heard.records.back().value.text).find("__USR_DOC_A:0"), std::string::npos);
    heard.Clear();
    TrackAt(view, kADMRightButtonUpAction, 100, 5);
    EXPECT_TRUE(heard.messages.empty());
}

TEST_F(LayoutView, DoubleClicksOpenTheEditorOnFieldsTheSettingsAllow)
{
    ViewItemPane& view = Make();
    struct Case
    {
        bool userFieldsOnly, editingAllowed;
        int32_t v; // item-local row of the field
        bool asked;
    };
    const Case cases[] = {
        {true, true, 5, true},    // __USR_DOC_A
        {true, true, 19, false},  // __DOC_B
        {true, true, 75, false},  // Plain: no scope
        {false, true, 19, true},  // __DOC_B, any field
        {false, false, 5, false}, // editing not allowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        view.SetUserFieldsOnly(c.userFieldsOnly);
        view.SetEditingAllowed(c.editingAllowed);
        heard.Clear();
        TrackAt(view, kADMButtonUpAction, 5, c.v, kDoubleClick);
        EXPECT_EQ(heard.Count(18204), c.asked ? 1 : 0);
        EXPECT_FALSE(view.IsEditing()) << "nobody took the edit";
    }
    // A plain release opens nothing; an accepted request keeps the edit open and the
    // paint away from the editor.
    view.SetUserFieldsOnly(true);
    view.SetEditingAllowed(true);
    heard.Clear();
    TrackAt(view, kADMButtonUpAction, 5, 5);
    EXPECT_TRUE(heard.messages.empty());
    heard.accept = true;
    TrackAt(view, kADMButtonUpAction, 5, 5, kDoubleClick);
    ASSERT_EQ(heard.Count(18204), 1);
    EXPECT_EQ(heard.records.back().element.index, 0);
    EXPECT_TRUE(view.IsEditing());

    // Scrolling while an edit is open cancels it first.
    heard.Clear();
    int32_t position = 30;
    view.ListenToMessage(18021, &position);
    ASSERT_FALSE(heard.messages.empty());
    EXPECT_EQ(heard.messages.front(), 18076);
    EXPECT_EQ(view.GetScrollV(), 30);
    EXPECT_EQ(heard.Last(18021), 30);
}

TEST_F(LayoutView, AnswersAreWrittenIntoTheItemAndTheRecord)
{
    ViewItemPane& view = Make();
    ViewCellRecord record = OpenEdit(3);
    record.changeFlags = 0;
    std::strcpy(record.value.text, "Ignored");
    view.ListenToMessage(18075, &record);
    EXPECT_FALSE(view.IsEditing());
    EXPECT_TRUE(heard.messages.empty()) << "nothing to apply";
    EXPECT_TRUE(filler.stored.empty());

    record = OpenEdit(3);
    record.changeFlags = 1;
    std::strcpy(record.value.text, "Nuevo");
    view.ListenToMessage(18075, &record);
    EXPECT_FALSE(view.IsEditing());
    EXPECT_EQ(filler.stored["0__USR_DOC_C"], "Nuevo");
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{18075})) << "sent on";
    EXPECT_FALSE(view.IsNextFieldTimerRunning());
    auto* field = dynamic_cast<CLayoutFieldItem*>(layout->GetBody()->GetChild(3));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetTextUTF8(), "Nuevo");
}

TEST_F(LayoutView, ATabAnswerOpensTheNextFieldAfterScrollingItIntoView)
{
    ViewItemPane& view = Make();
    view.SetUserFieldsOnly(true);
    // From the plain-named field 5 the next is the user field 7 (6 is no field).
    ViewCellRecord record = OpenEdit(5);
    record.changeFlags = 2;
    std::strcpy(record.value.text, "Plain text");
    view.ListenToMessage(18075, &record);
    ASSERT_TRUE(view.IsNextFieldTimerRunning());
    EXPECT_EQ(heard.Count(18204), 0) << "the next field waits for the timer";

    // Field 7 (rows 150 to 162) lies below the view: the first tick scrolls it in, so
    // that its grown box ends at the view's last row, and the editor opens at the next.
    EXPECT_EQ(ViewItemPane::NextFieldTimerFired(view.GetItem(), nullptr), 1);
    EXPECT_EQ(view.GetScrollV(), 162 + 3 - 58);
    EXPECT_EQ(heard.Count(18204), 0);
    EXPECT_EQ(ViewItemPane::NextFieldTimerFired(view.GetItem(), nullptr), 0);
    ASSERT_EQ(heard.Count(18204), 1);
    EXPECT_EQ(heard.records.back().element.index, 7);
    EXPECT_EQ(heard.records.back().cellRect.top, 1 - view.GetScrollV()) << "the positions after the scroll";
    EXPECT_TRUE(view.IsEditing());
    EXPECT_FALSE(view.IsNextFieldTimerRunning());

    // From the last user field the search wraps to the first, scrolled back to the top.
    record = heard.records.back();
    record.changeFlags = 2;
    heard.Clear();
    view.ListenToMessage(18075, &record);
    EXPECT_EQ(ViewItemPane::NextFieldTimerFired(view.GetItem(), nullptr), 1);
    EXPECT_EQ(view.GetScrollV(), 0);
    EXPECT_EQ(ViewItemPane::NextFieldTimerFired(view.GetItem(), nullptr), 0);
    EXPECT_EQ(heard.Last(18204), 0);
}

TEST_F(LayoutView, TheNextFieldSearchWrapsAndVisitsEachFieldOnce)
{
    ViewItemPane& view = Make();
    struct Case
    {
        bool userFieldsOnly;
        int32_t from, next;
    };
    // User fields 0, 3 and 7; with user fields only, names without a scope count too.
    const Case cases[] = {
        {true, 0, 3},  {true, 3, 5},  {true, 5, 7},  {true, 7, 0},  {true, -1, 0},
        {false, 0, 1}, {false, 1, 3}, {false, 7, 0}, {false, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.userFieldsOnly << " from " << c.from);
        view.SetUserFieldsOnly(c.userFieldsOnly);
        ViewCellRecord record;
        ASSERT_TRUE(view.FindNextField(c.from, 64, record));
        EXPECT_EQ(record.element.index, c.next);
        EXPECT_EQ(record.modifiers, 64);
    }

    // One field only: the search ends at itself; none: no editor, and the timer ends.
    auto single = Parse(kSmall);
    view.SetLayout(single.get(), &filler);
    ViewCellRecord record;
    ASSERT_TRUE(view.FindNextField(0, 0, record));
    EXPECT_EQ(record.element.index, 0);
    auto none = Parse("<BODY WIDTH=\"20\" HEIGHT=\"10\" <ITEM WIDTH=\"2\" HEIGHT=\"2\">>");
    view.SetLayout(none.get(), &filler);
    EXPECT_FALSE(view.FindNextField(0, 0, record));
    heard.Clear();
    view.StartNextFieldTimer(0, 0);
    EXPECT_EQ(ViewItemPane::NextFieldTimerFired(view.GetItem(), nullptr), 0);
    EXPECT_FALSE(view.IsNextFieldTimerRunning());
    EXPECT_EQ(heard.Count(18204), 0);
    view.SetLayout(layout.get(), &filler);
}

TEST_F(LayoutView, ScrollPositionsAndWhatTheScrollBarsAreTold)
{
    ViewItemPane& view = Make();
    EXPECT_FALSE(view.ScrollBy(0, 0));
    EXPECT_TRUE(heard.messages.empty());
    EXPECT_TRUE(view.ScrollBy(-5, 500)) << "unclamped";
    EXPECT_EQ(heard.Last(18020), -5);
    EXPECT_EQ(heard.Last(18021), 500);
    view.ClampScroll();
    EXPECT_EQ(view.GetScrollH(), 0);
    EXPECT_EQ(view.GetScrollV(), 200 - 58);

    // Real bars: the tall layout enables the vertical one, the narrow body leaves the
    // horizontal one off with its negative maximum; a layout smaller than the pane
    // keeps both positions at 0 and both bars off.
    wxDialog* window = dialog->GetDialog();
    ScrollBarHPane across(NewDialogItem(window, "ADM Scrollbar Type", 10, 72, 110, 80), nullptr);
    ScrollBarVPane down(NewDialogItem(window, "ADM Scrollbar Type", 112, 10, 120, 70), nullptr);
    view.AddListener(&across);
    view.AddListener(&down);
    view.SetLayout(layout.get(), &filler);
    EXPECT_EQ(heard.Last(18024), 60 - 98);
    EXPECT_EQ(heard.Last(18025), 200 - 58);
    EXPECT_EQ(heard.Last(18027), 58);
    EXPECT_EQ(heard.Last(18029), 4);
    EXPECT_FALSE(sADMItem.IsEnabled(across.GetItem()));
    EXPECT_TRUE(sADMItem.IsEnabled(down.GetItem()));
    auto small = Parse(kSmall);
    heard.Clear();
    view.SetLayout(small.get(), &filler);
    EXPECT_EQ(view.GetScrollH(), 0);
    EXPECT_EQ(view.GetScrollV(), 0);
    EXPECT_EQ(heard.Last(18024), 20 - 98);
    EXPECT_EQ(heard.Last(18025), 10 - 58);
    EXPECT_EQ(across.GetMaximum(), 20 - 98);
    EXPECT_FALSE(sADMItem.IsEnabled(across.GetItem()));
    EXPECT_FALSE(sADMItem.IsEnabled(down.GetItem()));
    EXPECT_EQ(heard.Count(18209), 1);
    view.RemoveListener(&across);
    view.RemoveListener(&down);
    view.SetLayout(layout.get(), &filler);
}

TEST_F(LayoutView, TheHoldIsToldOnceAndReplacedMessagesAreSent)
{
    ViewItemPane& view = Make();
    view.ReplaceMessage(0, 18300);
    EXPECT_EQ(view.GetMessages().holdStarted, 18300);
    EXPECT_EQ(view.GetMessages().holdEnded, 18300);
    EXPECT_EQ(view.GetMessages().scrollH, 18020) << "only equal numbers change";

    TrackAt(view, kADMButtonDownAction, 5, 5);
    EXPECT_TRUE(view.IsHoldTimerRunning());
    ViewItemPane::HoldTimerFired(view.GetItem(), nullptr);
    ViewItemPane::HoldTimerFired(view.GetItem(), nullptr);
    EXPECT_FALSE(view.IsHoldTimerRunning());
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{18300})) << "started once";
    TrackAt(view, kADMButtonUpAction, 5, 5);
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{18300, 18300})) << "and ended at the release";

    // A release before the time is up tells nothing.
    heard.Clear();
    TrackAt(view, kADMButtonDownAction, 5, 5);
    TrackAt(view, kADMButtonUpAction, 5, 5);
    EXPECT_FALSE(view.IsHoldTimerRunning());
    EXPECT_TRUE(heard.messages.empty());
}

TEST_F(LayoutView, AClonedPaneKeepsTheSettingsAndTheLayout)
{
    ViewItemPane& view = Make();
    view.ReplaceMessage(18205, 19205);
    view.SetInsets(2, 3, 4, 5);
    view.SetBackgroundColor(_t_ADMRGBColor{100, 200, 0});
    std::unique_ptr<ViewItemPane> clone(dynamic_cast<ViewItemPane*>(view.Clone()));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->GetItem(), view.GetItem());
    EXPECT_EQ(clone->GetLayout(), layout.get());
    EXPECT_EQ(clone->GetFiller(), &filler);
    EXPECT_EQ(clone->GetMessages().itemContext, 19205);
    EXPECT_EQ(clone->GetContentRectLocal().top, 2);
    EXPECT_EQ(clone->GetContentRectLocal().left, 3);
    ASSERT_NE(clone->GetBackgroundColor(), nullptr);
    EXPECT_EQ(clone->GetBackgroundColor()->red, 85) << "copied as stored, not shaded again";

    // The clone's timers find the clone.
    TrackAt(*clone, kADMButtonDownAction, 5, 5);
    EXPECT_TRUE(clone->IsHoldTimerRunning());
    EXPECT_FALSE(view.IsHoldTimerRunning());
    ViewItemPane::HoldTimerFired(clone->GetItem(), nullptr);
    EXPECT_FALSE(clone->IsHoldTimerRunning());
}

TEST_F(LayoutView, FieldsAreColouredBySystemOrUserScope)
{
    struct Case
    {
        bool editingAllowed;
        std::vector<bool> coloured; // fields 0, 1, 3, 4, 5, 7
    };
    const Case cases[] = {
        {true, {false, true, false, true, false, false}},
        {false, {true, true, true, true, true, true}},
    };
    const int32_t fields[] = {0, 1, 3, 4, 5, 7};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editingAllowed);
        auto fresh = Parse(kFields);
        ViewItemPane& view = Make(nullptr, nullptr);
        view.SetEditingAllowed(c.editingAllowed);
        view.SetColourFields(true);
        view.SetFieldTextColor(_t_ADMRGBColor{1000, 2000, 3000});
        view.SetLayout(fresh.get(), &filler);
        for (size_t i = 0; i < std::size(fields); ++i) {
            auto* field = dynamic_cast<CLayoutFieldItem*>(fresh->GetBody()->GetChild(fields[i]));
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->GetForeColor() == (NRGBColor{1000, 2000, 3000}), c.coloured[i]) << fields[i];
        }
        pane.reset();
    }
}

TEST(LayoutViewBackground, EachChannelKeepsEightyFivePercent)
{
    const std::pair<uint16_t, uint16_t> cases[] = {
        {65535, 55705}, {100, 85}, {200, 170}, {0, 0}, {1, 1}, {7, 6}, {20, 17}, {32768, 27853},
    };
    for (const auto& [component, shaded] : cases)
        EXPECT_EQ(ViewItemPane::ShadeBackgroundComponent(component), shaded) << component;
}

} // namespace
