// The panel list on a dialog item: the current panel it tells, duplicates named and
// selected, deletion choosing the next row, a drawn grid becoming a named panel through
// its settings dialog, an eyedropper colour on a grouped panel, the arrow keys and a model
// file appended when the user keeps the panels.

#include "plugins/drapescope/ui/DrapescopePanelList.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayout.h"
#include "framework/panes/PaneText.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/geometric/GridRecords.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/drapescope/CDrapescopeDataMarked.h"
#include "plugins/drapescope/tests/ChannelRecords.h"
#include "plugins/drapescope/tests/DrapescopeDialogTest.h"
#include "plugins/drapescope/tests/NamedPanels.h"
#include "plugins/drapescope/tools/CPIGridCreatorComponent.h"
#include "plugins/drapescope/ui/CLayoutFillFromDrapescope.h"
#include "plugins/drapescope/ui/DrapescopeBars.h"
#include "plugins/drapescope/ui/DrapescopeNewPanelDialog.h"
#include "plugins/drapescope/ui/DrapescopePanelCommands.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace panetest;

namespace {

// Drives the panel list pane with the messages and key commands it takes from the dialog, then
// checks the model and what the pane tells. Most tests fill the fixture's model first, then List()
// builds the pane on item 33 and attaches the recorder, and Pick and Command act on it through
// ListenToMessage. The model, marked data, layout and filler are handed to the pane by address, so
// they have to outlive it. Answers to modal dialogs are set up before the call that opens them,
// since that call does not return until the dialog has closed.
const char kListResources[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="DrapescopeListTest">
    <size>300,400</size>
    <object class="jovCustomCtrl" name="33"><pos>10,10</pos><size>200,300</size></object>
    <object class="wxScrollBar" name="34"><pos>210,10</pos><size>16,300</size><style>wxSB_VERTICAL</style></object>
    <object class="wxTextCtrl" name="35"><pos>10,350</pos><size>100,19</size></object>
    <object class="jovCustomCtrl" name="37"><pos>0,0</pos><size>24,20</size></object>
    <object class="jovCustomCtrl" name="38"><pos>0,0</pos><size>24,20</size></object>
    <object class="wxStaticText" name="39"><pos>10,340</pos><size>200,14</size></object>
  </object>
</resource>
)";

// The list's messages with the panel or value they came with.
struct Told : CListener
{
    Told() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        // Every message is recorded, but the parameter is kept for 17213 alone, where it is the
        // current panel. A null is kept too, so a lost selection shows as an entry {nullptr} and
        // not as an empty list.
        messages.push_back(message);
        if (message == 17213)
            current.push_back(static_cast<CDrapescopePanel*>(parameter));
    }
    void Clear()
    {
        messages.clear();
        current.clear();
    }
    // Counts over everything since the last Clear, whatever the order; tests that care about order
    // compare the whole vector instead.
    int Count(int32_t message) const { return int(std::count(messages.begin(), messages.end(), message)); }
    std::vector<int32_t> messages;
    std::vector<CDrapescopePanel*> current;
};

class PanelListTest : public DrapescopeDialogTest
{
protected:
    PanelListTest() : model(&controller, 400, 300, 150.0), marked(&model), layout(&controller, nullptr) {}
    void SetUp() override
    {
        // A failed ASSERT returns from the function it stands in and no further, so without this
        // wrapper a failure in the base SetUp would let this one run on.
        ASSERT_NO_FATAL_FAILURE(DrapescopeDialogTest::SetUp());
        // A function-local static, so the resource text is loaded once per process and later tests
        // reuse the result; a failed load then fails each of them at the next line.
        static const bool loaded = admtest::LoadResourceText("drapescopelist", kListResources);
        ASSERT_TRUE(loaded);
        // The row template goes into the layout before List() hands the layout's address to a
        // pane.
        ASSERT_EQ(layout.ParseTemplate(DrapescopePanelRowTemplate(), nullptr), 0);
        holder = std::make_unique<TestDialog>();
        ASSERT_NE(holder->Create(TestPlugin(), "DrapescopeListTest", 0, 0, 0, nullptr), nullptr);
        // The information before a new panel is not shown in these tests.
        prefs = std::make_unique<PrefsScope>("drapelist");
        ASSERT_TRUE(PrefSetBool(kNewPanelInfoKey, true));
    }
    void TearDown() override
    {
        // The pane stands on an item of the holder's dialog, so it goes before the dialog, and
        // both go before the base class takes down what it set up.
        list.reset();
        holder.reset();
        prefs.reset();
        DrapescopeDialogTest::TearDown();
    }
    // The fixture owns the pane and returns a reference to it. A second call would destroy the
    // first pane and leave the earlier reference dangling. The recorder is attached after
    // construction, so anything told while the pane is built is not in told.
    DrapescopeViewContainerPane& List(std::vector<PSChannelInfo> channels = {})
    {
        DrapescopeListSources sources;
        sources.plugin = TestPlugin();
        sources.channels = std::move(channels);
        list = std::make_unique<DrapescopeViewContainerPane>(holder->Item(33), &controller, &model, &marked,
                                                             &layout, &filler, sources);
        list->AddListener(&told);
        return *list;
    }
    CDrapescopePanel* Add(const char* name, int32_t group = 0) { return AddNamedPanel(model, name, group); }
    std::vector<std::string> Names() const { return PanelNames(model); }
    // The pane gets the address of this by-value parameter, which is good just for the length of
    // the call. The tests use code 0 to start drawing a panel, 1 to duplicate and 2 to delete.
    void Command(int32_t code) { list->ListenToMessage(drapescope_list::kMenuCommand, &code); }
    void Pick(int32_t row) { list->ListenToMessage(drapescope_list::kPickRow, &row); }

    // The order of these members matters: they are constructed from the top down, and the model
    // takes the controller's address, the marked data the model's, and the layout the
    // controller's.
    CNewDataController controller;
    CDrapescopeData model;
    CDrapescopeDataMarked marked;
    CLayout layout;
    CLayoutFillFromDrapescope filler;
    std::unique_ptr<PrefsScope> prefs;
    std::unique_ptr<TestDialog> holder;
    std::unique_ptr<DrapescopeViewContainerPane> list;
    Told told;
};

TEST_F(PanelListTest, DuplicatesAreNamedAndSelected)
{
    CDrapescopePanel* manga = Add("Manga");
    auto& pane = List();
    Pick(0);
    EXPECT_EQ(told.current, (std::vector<CDrapescopePanel*>{manga}));
    EXPECT_EQ(pane.Current(), manga);
    Command(1);
    // The copy became current after the first duplication, so row 0 has to be picked again to copy
    // the original a second time.
    Pick(0);
    Command(1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Manga", "Manga Copia", "Manga Copia 1"}));
    Pick(1);
    // Cleared after the pick, so the counts below belong to the duplication alone.
    told.Clear();
    Command(1);
    // Copying "Manga Copia" does not give "Manga Copia Copia": the suffix is recognised and the
    // numbering goes on, 1 being taken, with 2.
    EXPECT_EQ(Names().back(), "Manga Copia 2");
    EXPECT_EQ(told.Count(17401), 1);
    EXPECT_EQ(told.Count(17217), 1);
    EXPECT_EQ(told.current.back(), model.GetPanel(3)) << "the copy is current";
    // The model's own selection is checked apart from the message: the copy must be selected and
    // the panel it was made from no longer.
    EXPECT_EQ(SelectedPanels(model), (std::vector<CDrapescopePanel*>{model.GetPanel(3)}));
}

TEST_F(PanelListTest, DeletingTheLastRowSelectsTheOneBefore)
{
    Add("A");
    CDrapescopePanel* b = Add("B");
    Add("C");
    List();
    // Row 2 is the last of three. Once it is deleted that row is gone, so the selection has to
    // fall back to row 1, which is B.
    Pick(2);
    told.Clear();
    wxTEST_DIALOG(Command(2), wxExpectModal<wxMessageDialog>(wxID_OK));
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(told.Count(17216), 1);
    // Stops the test here if nothing was told, because back() on an empty vector is undefined.
    ASSERT_FALSE(told.current.empty());
    EXPECT_EQ(told.current.back(), b);
    // Cancelled: nothing goes.
    wxTEST_DIALOG(Command(2), wxExpectModal<wxMessageDialog>(wxID_CANCEL));
    EXPECT_EQ(model.GetCount(), 2);
    // Deletes A and leaves B as row 0, so that the next deletion takes the only panel.
    Pick(0);
    wxTEST_DIALOG(Command(2), wxExpectModal<wxMessageDialog>(wxID_OK));
    Pick(0);
    // Cleared after the pick so that the list compared below holds just what the deletion tells:
    // one 17213 with null.
    told.Clear();
    wxTEST_DIALOG(Command(2), wxExpectModal<wxMessageDialog>(wxID_OK));
    EXPECT_EQ(model.GetCount(), 0);
    EXPECT_EQ(told.current, (std::vector<CDrapescopePanel*>{nullptr}))
        << "the only panel leaves no selection";
}

TEST_F(PanelListTest, ArrowsStopAtTheEnds)
{
    for (const char* name : {"A", "B", "C"})
        Add(name);
    auto& pane = List();
    // A key command carries the key code from bit 16 upward and the modifiers below it; here no
    // modifier is set.
    const auto up = uint32_t(30) << 16, down = uint32_t(31) << 16;
    EXPECT_TRUE(pane.ObeyCommand(up, nullptr));
    EXPECT_EQ(told.current.back(), model.GetPanel(2)) << "up with nothing selected: the last row";
    told.Clear();
    // The pane returns true although the selection cannot move: a key it knows counts as handled
    // even at the end of the list.
    EXPECT_TRUE(pane.ObeyCommand(down, nullptr));
    EXPECT_TRUE(told.current.empty()) << "the end holds";
    EXPECT_TRUE(pane.ObeyCommand(up, nullptr));
    EXPECT_TRUE(pane.ObeyCommand(up, nullptr));
    EXPECT_TRUE(pane.ObeyCommand(up, nullptr));
    // Three presses from row 2 give two entries, rows 1 and 0; the third press meets the top and
    // tells nothing.
    EXPECT_EQ(told.current, (std::vector<CDrapescopePanel*>{model.GetPanel(1), model.GetPanel(0)}));
    EXPECT_FALSE(pane.ObeyCommand(uint32_t('x') << 16, nullptr));
}

TEST_F(PanelListTest, EyedropperColoursTheGroup)
{
    CDrapescopePanel* a = Add("A", 3);
    CDrapescopePanel* b = Add("B", 3);
    CDrapescopePanel* c = Add("C", 0);
    List();
    // The 16-bit components arrive at the panel as bytes: 10000 in the first becomes 255, and 0 in
    // the second becomes 128, the middle of the byte range.
    const uint16_t lab[4] = {10000, 0, 0, 0};
    DrapescopeEyedropperColor color{5, lab, 3, 16};
    list->ListenToMessage(drapescope_list::kEyedropperColor, &color);
    // The first colour is sent before any row is picked, so it has no panel to go to and must be
    // dropped.
    EXPECT_EQ(a->GetFillMode(), 0) << "no current panel";
    Pick(0);
    told.Clear();
    list->ListenToMessage(drapescope_list::kEyedropperColor, &color);
    // Only A was picked, but B shares its group 3 and must get the same colour and fill mode. C
    // has group 0 and stays as it was.
    for (CDrapescopePanel* p : {a, b}) {
        uint8_t bytes[4] = {};
        int16_t space = -1;
        p->GetColor(bytes, space);
        EXPECT_EQ(bytes[0], 255);
        EXPECT_EQ(bytes[1], 128);
        EXPECT_EQ(space, 3);
        EXPECT_EQ(p->GetFillMode(), 2);
    }
    EXPECT_EQ(c->GetFillMode(), 0);
    // Two panels changed, yet 17213 and 17400 come once each, so a listener must not take 17400 as
    // a count of changed panels.
    EXPECT_EQ(told.messages, (std::vector<int32_t>{17213, 17400}));
}

TEST_F(PanelListTest, DrawnGridBecomesANamedPanel)
{
    const std::vector<PSChannelInfo> channels = {MarkedChannel("Rojo", false), MarkedChannel("Verde", false),
                                                 MarkedChannel("Azul", false), MarkedChannel("Manga", true)};
    for (const char* name : {"A", "B", "C"})
        Add(name);
    auto& pane = List(channels);
    // Command 0 puts the pane into its drawing state and tells 17218; the panel itself comes with
    // kDrawingEnded.
    Command(0);
    EXPECT_TRUE(pane.Creating());
    EXPECT_EQ(told.messages.back(), 17218);

    // A square outline of 3 points a side.
    CList top(&controller, sizeof(PointF), 0), right(&controller, sizeof(PointF), 0),
        bottom(&controller, sizeof(PointF), 0), left(&controller, sizeof(PointF), 0);
    const auto put = [](CList& side, std::vector<PointF> points) {
        for (const PointF& p : points)
            side.AddItems(&p, 1);
    };
    // The sides run round the outline, each starting at the point where the one before it ended,
    // so the corners stand in two lists. The first coordinate is the vertical one: the top side
    // keeps it at 0 while the second goes from 0 to 100.
    put(top, {{0, 0}, {0, 50}, {0, 100}});
    put(right, {{0, 100}, {50, 100}, {100, 100}});
    put(bottom, {{100, 100}, {100, 50}, {100, 0}});
    put(left, {{100, 0}, {50, 0}, {0, 0}});
    DrapescopeCreatorResult result;
    // The result holds the addresses of these local lists, and it is sent three times below, so
    // the lists have to live to the end of the test.
    result.sides[0] = &top, result.sides[1] = &right, result.sides[2] = &bottom, result.sides[3] = &left;

    std::string shownName;
    // Registered before the message that opens the dialog. The name is read inside the handler,
    // while the dialog and its items still exist.
    WhenModal([&](wxDialog* d) {
        shownName = ItemText(d, DrapescopeNewPanelDialog::kName);
        Click(d, DrapescopeNewPanelDialog::kOK);
    });
    told.Clear();
    list->ListenToMessage(drapescope_list::kDrawingEnded, &result);
    EXPECT_FALSE(pane.Creating());
    ASSERT_EQ(model.GetCount(), 4);
    CDrapescopePanel* fourth = model.GetPanel(3);
    // Three panels were there before, so the new one has index 3, and channel index 3 is "Manga".
    // The name field and the mask index must both point to it.
    EXPECT_EQ(shownName, "Manga") << "the name of channel index 3";
    EXPECT_EQ(fourth->GetMaskIndex(), 3);
    EXPECT_EQ(told.current.back(), fourth);
    EXPECT_EQ(told.messages.back(), 17217);

    // Cancelled settings take the panel back; a cancelled drawing adds nothing.
    WhenModal([&](wxDialog* d) { Click(d, DrapescopeNewPanelDialog::kCancel); });
    list->ListenToMessage(drapescope_list::kDrawingEnded, &result);
    EXPECT_EQ(model.GetCount(), 4);
    // With status -128 no settings dialog is expected, so no handler is registered for it.
    result.status = -128;
    list->ListenToMessage(drapescope_list::kDrawingEnded, &result);
    EXPECT_EQ(model.GetCount(), 4);
}

TEST_F(PanelListTest, LoadingAndKeepingThePanelsAppends)
{
    Add("Propio");
    DrapescopeListSources sources;
    sources.plugin = TestPlugin();
    int checked = 0;
    sources.checkLoaded = [&](CDrapescopeData& loaded) {
        // The callback receives the pane's own model, already holding what was read, and not a
        // temporary one.
        EXPECT_EQ(&loaded, &model);
        ++checked;
    };
    list = std::make_unique<DrapescopeViewContainerPane>(holder->Item(33), &controller, &model, &marked,
                                                         &layout, &filler, sources);
    list->AddListener(&told);
    const std::string file = std::string(TVRK_TEST_DATA) + "/two-panels.xvm";
    int32_t status = -1;
    // Answering No keeps the panel that is there: 1 of its own and 2 from the file make 3.
    wxTEST_DIALOG(status = list->Load(file), wxExpectModal<wxMessageDialog>(wxID_NO));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(model.GetCount(), 3);
    EXPECT_EQ(told.Count(17300), 1);
    // Answering Yes replaces: the 3 panels go and the 2 from the file remain.
    wxTEST_DIALOG(status = list->Load(file), wxExpectModal<wxMessageDialog>(wxID_YES));
    EXPECT_EQ(model.GetCount(), 2);
    wxString text;
    // Two boxes are expected in this order: the question about keeping the panels, then the error.
    // The question is therefore asked before the file is found to be missing.
    wxTEST_DIALOG(status = list->Load(file + ".none"), wxExpectModal<wxMessageDialog>(wxID_NO),
                  ExpectMessage(&text));
    EXPECT_EQ(status, -43);
    EXPECT_EQ(checked, 2) << "each model read is checked against the document, a failed one not";
    // rfind from position 0 is a test for a prefix; what follows the sentence in the message is
    // left open.
    EXPECT_EQ(text.utf8_string().rfind("Se ha producido un error importando el archivo.", 0), 0u)
        << text.utf8_string();
}

TEST_F(PanelListTest, GroupPlacesItsButtonsAndPassesTheMenuOn)
{
    DrapescopeListItems items;
    items.list = holder->Item(33);
    items.scrollBar = holder->Item(34);
    items.editField = holder->Item(35);
    items.newButton = holder->Item(37);
    items.preferencesButton = holder->Item(38);
    items.information = holder->Item(39);
    DrapescopeListSources sources;
    sources.plugin = TestPlugin();
    DrapescopeViewGroup group(holder.get(), items, &controller, &model, &marked, &layout, &filler, sources,
                              nullptr, 150);
    const auto at = [&](int32_t id) {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(holder->Item(id), &r);
        return std::array<int32_t, 4>{r.left, r.top, r.right, r.bottom};
    };
    // The list covers 10 to 210 across and 10 to 310 down. The 24 wide button ends at 210 and so
    // starts at 186, 2 pixels below the list; the other one ends at 187, one pixel inside its
    // neighbour.
    EXPECT_EQ(at(37), (std::array<int32_t, 4>{186, 312, 210, 332})) << "under the list's right end";
    EXPECT_EQ(at(38), (std::array<int32_t, 4>{163, 312, 187, 332})) << "borders overlapping";
    EXPECT_EQ(ItemText(holder->GetDialog(), 39), "Longitud medida:  --     Longitud real:  -- ");

    // The list grows both ways, from 200 x 300 to 230 x 340. The scroll bar moves 30 right and
    // grows 40, while the buttons move down 40 and keep their horizontal place.
    group.ResizeBy(30, 40);
    EXPECT_EQ(at(33), (std::array<int32_t, 4>{10, 10, 240, 350}));
    EXPECT_EQ(at(34), (std::array<int32_t, 4>{240, 10, 256, 350}));
    EXPECT_EQ(at(37), (std::array<int32_t, 4>{186, 352, 210, 372}));
    EXPECT_EQ(at(39)[1], 380);

    // Control+N on the button starts a new panel in the list.
    Told heard;
    group.list->AddListener(&heard);
    // The letter goes above bit 16 and 64 is the Control bit. The button takes the key, but the
    // list is what enters the drawing state and tells 17218.
    EXPECT_TRUE(group.newButton->ObeyCommand((uint32_t('N') << 16) | 64, nullptr));
    EXPECT_TRUE(group.list->Creating());
    EXPECT_EQ(heard.messages.back(), 17218);
    // Removed by hand because heard is destroyed before the group it listens to.
    group.list->RemoveListener(&heard);
}

TEST_F(PanelListTest, ContextMenuOffersAndDoes)
{
    using Menu = DrapescopeContextMenu;
    CDrapescopePanel* a = Add("A", 1);
    for (int32_t g = 2; g <= 5; ++g)
        Add("G", g);
    const Menu five = ContextMenuFor(model, a);
    EXPECT_EQ(five.groupEntries, 6) << "five groups in use offer groups 1 to 6";
    // The group entries follow kNoGroup directly, so group g is entry kNoGroup + g; the same sum
    // picks group 3 below.
    EXPECT_EQ(five.checkedEntry, Menu::kNoGroup + 1);
    EXPECT_TRUE(five.duplicate);
    EXPECT_FALSE(five.undo);
    const Menu none = ContextMenuFor(model, nullptr);
    EXPECT_FALSE(none.undo || none.redo || none.duplicate || none.groups);
    CDrapescopeData empty(&controller, 10, 10, 72);
    EXPECT_EQ(ContextMenuFor(empty, nullptr).groupEntries, 5) << "none in use offers 1 to 5";

    // Grouping: the panel takes the fill of the group it joins; each change is told, then
    // the regrouped model.
    CDrapescopePanel* colored = model.GetPanel(2); // group 3
    const uint8_t green[4] = {0, 180, 0, 255};
    colored->SetColor(green, 0);
    colored->SetFillMode(2);
    auto& pane = List();
    Pick(0);
    told.Clear();
    pane.ActOnContextChoice(Menu::kNoGroup + 3, a);
    EXPECT_EQ(a->GetGroupID(), 3);
    EXPECT_EQ(a->GetFillMode(), 2);
    // One 17400 for the panel, then 17215 once the model is regrouped.
    EXPECT_EQ(told.messages, (std::vector<int32_t>{17400, 17215}));
    told.Clear();
    pane.ActOnContextChoice(Menu::kNoGroup + 3, a);
    EXPECT_TRUE(told.messages.empty()) << "its own group changes nothing";
    pane.ActOnContextChoice(Menu::kNoGroup, a);
    EXPECT_EQ(a->GetGroupID(), 0);
    // No Clear is needed before this step, as the choice of its own group left the record empty.
    EXPECT_EQ(told.messages, (std::vector<int32_t>{17400, 17215}));

    // Undo and redo of the panel, told for the selected panels.
    ASSERT_EQ(a->SaveUndoState(), 0);
    a->SetLight(40);
    told.Clear();
    pane.ActOnContextChoice(Menu::kUndo, a);
    EXPECT_EQ(a->GetLight(), 0);
    EXPECT_EQ(told.messages, (std::vector<int32_t>{17400}));
    EXPECT_TRUE(ContextMenuFor(model, a).redo);
    pane.ActOnContextChoice(Menu::kRedo, a);
    EXPECT_EQ(a->GetLight(), 40);
    // Duplicate through the menu.
    pane.ActOnContextChoice(Menu::kDuplicate, a);
    // The menu's duplicate follows the same naming as command 1: the first copy of "A" has no
    // number.
    EXPECT_EQ(Names().back(), "A Copia");
}

} // namespace
