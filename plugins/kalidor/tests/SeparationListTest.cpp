// The separation list on a real dialog: its commands and their undo steps, selection and
// check messages, keys through the command chain, picked colours, loading and the menu's
// labels and enabling. A listener records every broadcast.
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/preview/EyedropperSample.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/panes/CommanderDialog.h"
#include "framework/panes/DragRegistry.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/StdContextualPopup.h"
#include "framework/separation/CSepFilterCMY.h"
#include "framework/separation/CSepFilterColorIndexed.h"
#include "framework/separation/CSepFilterHSB.h"
#include "framework/separation/CSepFilterHSL.h"
#include "framework/separation/CSepFilterK.h"
#include "framework/separation/CSepFilterW.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationFilter.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/CSeparationMarked.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/geometric/CCurveBezier.h"
#include "libs/geometric/CCurveHue256.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/kalidor/ChannelChangeColor.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/SepItemNewBtnPane.h"
#include "plugins/kalidor/SepItemValues.h"
#include "plugins/kalidor/SepItemViewListPane.h"
#include "plugins/kalidor/SeparationAutomaticDialog.h"
#include "plugins/kalidor/SeparationContrastBtnPane.h"
#include "plugins/kalidor/SeparationContrastDialog.h"
#include "plugins/kalidor/SeparationNewBtnPane.h"
#include "plugins/kalidor/SeparationViewGroup.h"
#include "plugins/kalidor/SeparationViewListPane.h"
#include "plugins/kalidor/SeparationViewMenus.h"
#include "plugins/kalidor/filterpanes/SepFilterCurves.h"
#include "plugins/kalidor/tests/AreaHistogramRun.h"
#include "plugins/kalidor/tests/EditorTestSupport.h"
#include "plugins/kalidor/tests/UndoStateCount.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include <wx/app.h>
#include <wx/control.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>

using namespace panetest;
using kalidortest::WithModal;
using Msg = KalidorMessages;

namespace {

// Records broadcasts in three vectors that run in parallel: index i in each belongs to the same
// message. Tests usually clear it just before the action they check, then ask for the last
// parameter, a count or the sequence of codes.
struct Heard : CListener
{
    Heard() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        messages.push_back(message);
        parameters.push_back(parameter);
        // The integer is copied while the message is being delivered, because the pointer may
        // address a local of the sender and need not outlive the broadcast. It is read for these
        // two messages alone; other parameters are objects and count as 0 here.
        values.push_back(parameter && (message == Msg::kFilterSelectRow || message == Msg::kFilterCommand)
                             ? *static_cast<int32_t*>(parameter)
                             : 0);
    }
    // The parameter of the last message of the code, or null.
    void* Last(int32_t message) const
    {
        // Testing before decrementing lets the unsigned index run down to 0 without wrapping, and
        // an empty record skips the loop.
        for (size_t i = messages.size(); i-- > 0;)
            if (messages[i] == message)
                return parameters[i];
        // Null means either that the message was not heard or that it was heard with a null
        // parameter. Count tells the two apart.
        return nullptr;
    }
    int32_t LastValue(int32_t message) const
    {
        for (size_t i = messages.size(); i-- > 0;)
            if (messages[i] == message)
                return values[i];
        // A value apart from the -1 that means no row, so a test expecting -1 also proves that the
        // message was sent.
        return -999;
    }
    int Count(int32_t message) const { return int(std::count(messages.begin(), messages.end(), message)); }
    // Only the messages within the separation editor's numbers.
    std::vector<int32_t> Codes() const
    {
        // Leaving out the general pane messages lets a test compare the complete sequence of
        // editor messages, order included, without depending on redraw or geometry traffic.
        std::vector<int32_t> out;
        for (int32_t m : messages)
            if (m >= 16100 && m < 17000)
                out.push_back(m);
        return out;
    }
    void Clear()
    {
        // The three are emptied together; clearing one alone would break the shared index.
        messages.clear();
        parameters.clear();
        values.clear();
    }
    std::vector<int32_t> messages;
    std::vector<void*> parameters;
    std::vector<int32_t> values;
};

// Answers a question alert (Yes 1, No 0) without showing it.
class QuestionHook : public wxModalDialogHook
{
public:
    // The hook is active from construction to destruction, so the block around it sets which
    // dialogs it answers. The answer is the dialog's return code, wxID_YES or wxID_NO in these
    // tests.
    explicit QuestionHook(int answer) : m_answer(answer) { Register(); }
    ~QuestionHook() override { Unregister(); }
    int Enter(wxDialog*) override
    {
        ++shown;
        // A result other than wxID_NONE makes wxWidgets skip the dialog and return this code from
        // ShowModal, so the test does not wait for a user.
        return m_answer;
    }
    // The base class declares it pure virtual, so it has to exist; there is nothing to undo.
    void Exit(wxDialog*) override {}
    int shown = 0;

private:
    int m_answer;
};

// The separation list alone on the editor's dialog, with a recorder attached. In the model's marks
// bit 1 is the selection and bit 2 the check. Helpers change the separation or the marks directly,
// while Command goes through the pane as a menu choice would; only the latter route is expected to
// leave undo steps and messages.
class SeparationList : public kalidortest::EditorListsTest
{
protected:
    SeparationList() : EditorListsTest("seplist") {}
    void SetUp() override
    {
        // Runs first because the pane is built from the dialog, model, layout and controller of
        // the base fixture.
        EditorListsTest::SetUp();
        // The separation list's item of the editor's dialog.
        pane = std::make_unique<SeparationViewListPane>(
            Item(20), &controller, data.get(), layout.get(), &fill,
            SeparationViewListPane::Texts{"S", "Copia", kalidortest::TestAutoNames()},
            std::vector<std::string>{}, -1);
        // As the editor's group sets the list up: rows dragged and dropped on.
        StyleEditorList(*pane);
        // Attached before Init so that the first message, the one saying there is no current item,
        // is recorded; StartsWithNoCurrentItem depends on this order.
        pane->AddListener(&heard);
        pane->Init();
    }
    void TearDown() override
    {
        // The pane holds raw pointers to the base fixture's model and layout, so it must be gone
        // before they are.
        pane.reset();
        EditorListsTest::TearDown();
    }
    void Add(const std::vector<std::string>& names)
    {
        // The items go straight into the separation and leave no undo step. Tests rely on this
        // when they expect CanUndo to be false after Add, or count only the steps of their
        // commands.
        for (const std::string& n : names)
            separation->AddItem(nullptr)->SetName(n.c_str());
        pane->UpdateScrollBars();
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < separation->GetCount(); ++i)
            out.push_back(separation->GetSepItem(i)->Name());
        return out;
    }
    std::vector<int32_t> Marked(int32_t bits) const
    {
        std::vector<int32_t> out;
        // Walks the marked rows through the model until it answers -1, so the result is empty when
        // no row carries the bits.
        for (int32_t r = data->FirstMarked(bits); r != -1; r = data->NextMarked(r, bits))
            out.push_back(r);
        return out;
    }
    void Select(const std::vector<int32_t>& rows)
    {
        // Replaces the selection in the model and sends no message. A test that needs the
        // listeners to follow calls BroadcastCellSelected afterwards.
        data->Unmark(CContainerMarked::kAllEntries, 1);
        for (int32_t r : rows)
            data->Mark(r, 1);
    }
    // The parameter is the address of this argument, valid only during the call, which is why
    // Heard copies command values.
    void Command(int32_t index) { pane->ListenToMessage(Msg::kSepCommand, &index); }
    // Every step back until nothing is left to undo.
    int UndoSteps()
    {
        int steps = 0;
        // Also stops when an undo fails, so a refused step cannot keep the loop running. The
        // separation is left in its oldest state, which tests then inspect.
        while (separation->CanUndo() && separation->Undo() == 0)
            ++steps;
        return steps;
    }

    Heard heard;
    std::unique_ptr<SeparationViewListPane> pane;
};

TEST_F(SeparationList, StartsWithNoCurrentItem)
{
    ASSERT_FALSE(heard.messages.empty());
    EXPECT_EQ(heard.messages.back(), Msg::kSepCurrentItem);
    EXPECT_EQ(heard.parameters.back(), nullptr);
}

// Names come from the words given to the pane: "S" makes S-1 and S-2, and "Copia" marks copies.
// The test then checks which row is selected after each command and that each command is one undo
// step.
TEST_F(SeparationList, NewAndDuplicateNameSelectAndAnnounce)
{
    heard.Clear();
    Command(SeparationViewListPane::kNew);
    Command(SeparationViewListPane::kNew);
    EXPECT_EQ(Names(), (std::vector<std::string>{"S-1", "S-2"}));
    EXPECT_EQ(Marked(1), std::vector<int32_t>{1});
    EXPECT_EQ(heard.Last(Msg::kSepItemAdded), separation->GetSepItem(1));
    EXPECT_EQ(heard.Last(Msg::kSepCurrentItem), separation->GetSepItem(1));
    EXPECT_EQ(heard.LastValue(Msg::kFilterSelectRow), 0);

    // Copies of copies: the copy word and what follows it are cut before the counter.
    separation->GetSepItem(0)->SetName("Rojo");
    // Renamed directly, so these names add no step to the count at the end.
    separation->GetSepItem(1)->SetName("Rojo Copia");
    Add({"Rojo Copia 1"});
    Select({2});
    Command(SeparationViewListPane::kDuplicate);
    EXPECT_EQ(Names().back(), "Rojo Copia 2");
    // Both sources reduce to "Rojo": the first has no copy word, the second loses it. With Copia,
    // Copia 1 and Copia 2 taken, the two copies become Copia 3 and Copia 4.
    Select({0, 1});
    Command(SeparationViewListPane::kDuplicate);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Rojo", "Rojo Copia", "Rojo Copia 1", "Rojo Copia 2",
                                                 "Rojo Copia 3", "Rojo Copia 4"}));
    EXPECT_EQ(Marked(1), std::vector<int32_t>{5}) << "only the last copy is selected";
    // Two new items and two duplications. Undoing the first one returns to the empty list, so the
    // row put in by Add disappears as well although it had no step.
    EXPECT_EQ(UndoSteps(), 4) << "each command one step";
    EXPECT_TRUE(Names().empty());
}

// The limit is checked twice: in the answer that enables the menu entries, and in the commands
// themselves, which can also arrive by message without passing the menu.
TEST_F(SeparationList, ThirtyOneItemsAtMost)
{
    std::vector<std::string> names(30, "x");
    Add(names);
    Select({0});
    EXPECT_TRUE(pane->IsCommandEnabled(SeparationViewListPane::kNew));
    EXPECT_TRUE(pane->IsCommandEnabled(SeparationViewListPane::kDuplicate));
    // Two selected with room for one: one copy.
    Select({0, 1});
    Command(SeparationViewListPane::kDuplicate);
    EXPECT_EQ(separation->GetCount(), 31);
    EXPECT_FALSE(pane->IsCommandEnabled(SeparationViewListPane::kNew));
    EXPECT_FALSE(pane->IsCommandEnabled(SeparationViewListPane::kDuplicate));
    const bool couldUndo = separation->CanUndo();
    separation->ClearRedo();
    int steps = 0;
    // The steps are counted by undoing them, then the same number is redone to bring the 31 items
    // back for the second half.
    for (; separation->CanUndo(); ++steps)
        separation->Undo();
    for (int i = 0; i < steps; ++i)
        separation->Redo();
    ASSERT_TRUE(couldUndo);
    // Reached another way, both add nothing and leave no undo step.
    Command(SeparationViewListPane::kDuplicate);
    Command(SeparationViewListPane::kNew);
    EXPECT_EQ(separation->GetCount(), 31);
    // Counted the same way as before. An equal number shows that the two refused commands did not
    // store a state.
    int after = 0;
    for (; separation->CanUndo(); ++after)
        separation->Undo();
    EXPECT_EQ(after, steps);
}

// The clicks go through the control's real event handling. One selected row makes its item current
// and the filter list is told to select row 0; two selected rows give a null item and row -1.
TEST_F(SeparationList, SelectionMessagesFollowTheClicks)
{
    Add({"a", "b", "c"});
    auto click = [this](int32_t row, bool ctrl) {
        wxControl* item = pane->GetItem();
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.SetEventObject(item);
            event.SetId(item->GetId());
            event.m_x = 1 + 22 + 30;
            // Rows are 21 pixels high below a border of one, so this lands in the middle: row 1
            // starts at 22 and is clicked at 32, row 2 starts at 43 and is clicked at 53.
            event.m_y = 1 + 21 * row + 10;
            // wxWidgets gives the button state after the event, so the left button counts as down
            // in the press but no longer in the release.
            event.m_leftDown = type == wxEVT_LEFT_DOWN;
            event.m_controlDown = ctrl;
            item->GetEventHandler()->ProcessEvent(event);
        }
    };
    heard.Clear();
    click(1, false);
    EXPECT_EQ(Marked(1), std::vector<int32_t>{1});
    EXPECT_EQ(heard.Last(Msg::kSepCurrentItem), separation->GetSepItem(1));
    EXPECT_EQ(heard.LastValue(Msg::kFilterSelectRow), 0);
    click(2, true);
    EXPECT_EQ(Marked(1), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(heard.Last(Msg::kSepCurrentItem), nullptr);
    EXPECT_EQ(heard.LastValue(Msg::kFilterSelectRow), -1);
}

// Each case starts again from a, b, c, d with an empty history. Selected rows move together and
// keep their order; a move that would change nothing must leave neither a step nor a kSepChanged
// message.
TEST_F(SeparationList, MovesAndTheirUndoSteps)
{
    Add({"a", "b", "c", "d"});
    struct Case
    {
        std::vector<int32_t> selected;
        int32_t command;
        std::vector<std::string> order; // empty: blocked, nothing moves, no step
    };
    // For rows 1 and 3 moved up, b passes a and d passes c, giving b, a, d, c. Rows 0 and 2 moved
    // down reach the same order from the other side. Rows 2 and 3 sent to the start stay c before
    // d.
    const std::vector<Case> cases = {
        {{0}, SeparationViewListPane::kUp, {}},
        {{3}, SeparationViewListPane::kDown, {}},
        {{1, 3}, SeparationViewListPane::kUp, {"b", "a", "d", "c"}},
        {{0, 2}, SeparationViewListPane::kDown, {"b", "a", "d", "c"}},
        {{2, 3}, SeparationViewListPane::kToStart, {"c", "d", "a", "b"}},
        {{0, 1}, SeparationViewListPane::kToEnd, {"c", "d", "a", "b"}},
        {{0, 1}, SeparationViewListPane::kToStart, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::vector<std::string> before = {"a", "b", "c", "d"};
        // Undoing the previous case restores the order, and dropping the redo states keeps its
        // history out of this case. Names are then set by row, so the start is the same whatever
        // came before.
        while (separation->CanUndo())
            separation->Undo();
        separation->ClearRedo();
        for (int32_t i = 0; i < 4; ++i)
            separation->GetSepItem(i)->SetName(before[size_t(i)].c_str());
        Select(c.selected);
        heard.Clear();
        Command(c.command);
        if (c.order.empty()) {
            EXPECT_EQ(Names(), before);
            EXPECT_FALSE(separation->CanUndo());
            EXPECT_EQ(heard.Count(Msg::kSepChanged), 0);
        } else {
            EXPECT_EQ(Names(), c.order);
            EXPECT_TRUE(separation->CanUndo());
            EXPECT_EQ(heard.Last(Msg::kSepChanged), separation.get());
        }
    }
}

TEST_F(SeparationList, DeleteOnlyOnYes)
{
    Add({"a", "b", "c"});
    // Two rows with a gap between them, so the deletion has to cope with row numbers that shift
    // once the first item is gone.
    Select({0, 2});
    {
        QuestionHook no(wxID_NO);
        Command(SeparationViewListPane::kDelete);
        EXPECT_EQ(no.shown, 1);
    }
    EXPECT_EQ(separation->GetCount(), 3);
    EXPECT_FALSE(separation->CanUndo());
    heard.Clear();
    {
        QuestionHook yes(wxID_YES);
        Command(SeparationViewListPane::kDelete);
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"b"});
    // One message for each deleted item, which lets listeners let go of it. Both deletions still
    // form a single step, as the one undo below shows.
    EXPECT_EQ(heard.Count(Msg::kSepItemDeleting), 2);
    EXPECT_EQ(heard.Last(Msg::kSepCurrentItem), nullptr);
    EXPECT_EQ(heard.LastValue(Msg::kFilterSelectRow), -1);
    ASSERT_EQ(separation->Undo(), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(SeparationList, UndoAndRedoAnnounceTheirResult)
{
    Command(SeparationViewListPane::kNew);
    heard.Clear();
    Command(SeparationViewListPane::kUndo);
    EXPECT_TRUE(Names().empty());
    // The exact order matters: the current item is announced before the undo and the general
    // change. Redo announces the same three messages in the same order.
    EXPECT_EQ(heard.Codes(), (std::vector<int32_t>{Msg::kSepCurrentItem, Msg::kSepUndone, Msg::kSepChanged}));
    heard.Clear();
    Command(SeparationViewListPane::kRedo);
    EXPECT_EQ(Names(), std::vector<std::string>{"S-1"});
    EXPECT_EQ(heard.Codes(), (std::vector<int32_t>{Msg::kSepCurrentItem, Msg::kSepUndone, Msg::kSepChanged}));
    // Nothing left to redo: nothing announced.
    heard.Clear();
    Command(SeparationViewListPane::kRedo);
    EXPECT_TRUE(heard.Codes().empty());
}

// Key is given a character or key code and modifier bits: 0x20 is Shift, 0x40 Ctrl and 0x80 Alt.
// Codes 30 and 31 are Up and Down, 4 is Home and 29 is Right. Its result tells whether the key was
// taken, which decides if another pane may still get it.
TEST_F(SeparationList, KeysThroughTheCommandChain)
{
    Add({"a", "b", "c"});
    // Ctrl+digit beyond the last row is taken and does nothing.
    Select({0});
    EXPECT_TRUE(Key('5', 0x40));
    EXPECT_EQ(Marked(1), std::vector<int32_t>{0});
    EXPECT_EQ(Marked(2), (std::vector<int32_t>{0, 1, 2}));
    // Ctrl+Alt+2: row 1 selected and the only one checked.
    heard.Clear();
    // Digits count from one, so 2 means row 1. The other two items lose their check, each with its
    // own message, and a lost check also disables the item itself.
    EXPECT_TRUE(Key('2', 0x40 | 0x80));
    EXPECT_EQ(Marked(1), std::vector<int32_t>{1});
    EXPECT_EQ(Marked(2), std::vector<int32_t>{1});
    EXPECT_FALSE(separation->GetSepItem(0)->IsEnabled());
    EXPECT_EQ(heard.Count(Msg::kSepItemUnchecked), 2);
    // Up and Down walk the rows and stop at the ends; with Alt they are not ours.
    EXPECT_TRUE(Key(30, 0));
    EXPECT_EQ(Marked(1), std::vector<int32_t>{0});
    // Already on the first row, so the key is not taken and is left for others, unlike the digit
    // beyond the last row above.
    EXPECT_FALSE(Key(30, 0));
    EXPECT_FALSE(Key(31, 0x80));
    Select({});
    EXPECT_TRUE(Key(30, 0));
    EXPECT_EQ(Marked(1), std::vector<int32_t>{2}) << "Up with nothing selected takes the last row";
    // Ctrl+Up moves; Ctrl+Home to the start.
    EXPECT_TRUE(Key(30, 0x40));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_TRUE(Key(4, 0x40));
    EXPECT_EQ(Names(), (std::vector<std::string>{"c", "a", "b"}));
    heard.Clear();
    // The plain Right arrow changes nothing in this list; it is taken and passed on as a message.
    EXPECT_TRUE(Key(29, 0));
    EXPECT_EQ(heard.Codes(), std::vector<int32_t>{Msg::kSepRightArrow});
}

// A picked colour does different things according to its modifiers: Shift hands it to the filter
// list, Ctrl sets the colour of the selected items, Alt their level, and a plain double click
// makes a new item.
TEST_F(SeparationList, PickedColours)
{
    Add({"a", "b", "c"});
    Select({0, 2});
    uint8_t bytes[EyedropperSample::kMaxChannels] = {200, 100, 50};
    EyedropperSample sample;
    // The sample points at the array and keeps no copy, so overwriting the bytes further down
    // changes the colour of later picks.
    sample.values = bytes;
    sample.colorType = 0;
    auto pick = [&](int32_t modifiers, bool twice) {
        sample.modifiers = modifiers;
        pane->ListenToMessage(twice ? Msg::kImagePickDoubleRelease : Msg::kImagePickRelease, &sample);
    };
    // Shift reaches only the filter list.
    heard.Clear();
    pick(0x20, false);
    EXPECT_EQ(heard.Codes(), std::vector<int32_t>{Msg::kFilterPick});
    EXPECT_EQ(heard.Last(Msg::kFilterPick), &sample);
    EXPECT_FALSE(separation->CanUndo());
    // Ctrl recolours every selected item in one step.
    heard.Clear();
    pick(0x40, false);
    for (int32_t row : {0, 2}) {
        uint8_t c[4];
        separation->GetSepItem(row)->GetColor(c);
        EXPECT_EQ(c[0], 200);
        EXPECT_EQ(c[2], 50);
    }
    EXPECT_EQ(heard.Count(Msg::kSepItemColor), 2);
    // One undo empties the history, which proves that the two recoloured items shared a step. The
    // rows are selected again afterwards because the undo restores the separation.
    ASSERT_EQ(separation->Undo(), 0);
    EXPECT_FALSE(separation->CanUndo());
    Select({0, 2});
    // Ctrl+Alt also sets the level to the colour's lightness, (200 + 50) / 2.
    pick(0x40 | 0x80, false);
    // Lightness is the mean of the largest and smallest channel, so the middle value 100 plays no
    // part. Row 1 was not selected and keeps 0.
    EXPECT_EQ(separation->GetSepItem(0)->GetContrast(), 125);
    EXPECT_EQ(separation->GetSepItem(1)->GetContrast(), 0);
    // The record was last cleared before the Ctrl pick, so a count of two also shows that Ctrl
    // alone sent no level message.
    EXPECT_EQ(heard.Count(Msg::kSepItemLevel), 2);
    // A double click with a modifier does nothing; without one it adds an item of the
    // colour and asks for the default filter (11 when no preference says otherwise).
    heard.Clear();
    pick(0x40, true);
    EXPECT_EQ(separation->GetCount(), 3);
    pick(0, true);
    ASSERT_EQ(separation->GetCount(), 4);
    EXPECT_EQ(Names().back(), "S-4");
    uint8_t c[4];
    separation->GetSepItem(3)->GetColor(c);
    EXPECT_EQ(c[1], 100);
    EXPECT_EQ(heard.LastValue(Msg::kFilterCommand), 11);
    EXPECT_EQ(heard.Last(Msg::kSepItemAdded), separation->GetSepItem(3));
    // Black as a picked colour: lightness 0, no division anywhere.
    bytes[0] = bytes[1] = bytes[2] = 0;
    Select({0});
    // Alt alone is enough to set the level: row 0 had 125 from the earlier pick and must now read
    // 0.
    pick(0x80, false);
    EXPECT_EQ(separation->GetSepItem(0)->GetContrast(), 0);
}

// Loading replaces the whole list as one undo step, or fails and leaves everything as it was. A
// separation saved from a second object serves as the good file, and damaged copies of it as the
// bad ones.
TEST_F(SeparationList, LoadingAFile)
{
    namespace fs = std::filesystem;
    // The process number keeps test runs that go on at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("tvrk-seplist-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // The second item has an indexed-colour filter whose levels curve was edited: it must
    // come back as it was saved.
    CSeparation saved(&controller);
    saved.AddItem(nullptr)->SetName("x");
    CSeparationItem* y = saved.AddItem(nullptr);
    y->SetName("y");
    auto* indexed = static_cast<CSepFilterColorIndexed*>(y->AddNewFilter(CSepFilterColorIndexed::kType));
    ASSERT_NE(indexed, nullptr);
    // An edited curve, so a loader that just built the filter with its default curve would fail
    // the comparison below.
    indexed->GetLevelCurve()->SetPreset(2, CurvePresetParameters{40, 200});
    ASSERT_EQ(saved.SaveToFile((folder / "two.spt").c_str()), 0);
    {
        // A separation cut inside its second item, and one whose item count is more than
        // its bytes can hold.
        std::ifstream good((folder / "two.spt").string(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());
        std::ofstream((folder / "cut.spt").string(), std::ios::binary) << bytes.substr(0, bytes.size() - 100);
        // Changed after the cut copy was written, so count.spt has its full length and differs
        // from the good file only in this one byte, 1031, the last of the four that start at 1028.
        bytes[1032 - 4 + 3] = 100;
        std::ofstream((folder / "count.spt").string(), std::ios::binary) << bytes;
    }
    // This item comes without an undo step and the next one with a step. The failed loads must not
    // add to that, so the final count is two: the new item and the good load.
    Add({"a"});
    Command(SeparationViewListPane::kNew);
    // A file that cannot be read leaves the list and its history alone.
    for (const char* name : {"cut.spt", "count.spt", "missing.spt"}) {
        EXPECT_NE(pane->LoadFile((folder / name).string()), 0) << name;
        EXPECT_EQ(Names(), (std::vector<std::string>{"a", "S-2"}));
    }
    heard.Clear();
    EXPECT_EQ(pane->LoadFile((folder / "two.spt").string()), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"x", "y"}));
    // The cast checks that the filter came back as its own class and not merely as some filter.
    const auto* loaded = dynamic_cast<const CSepFilterColorIndexed*>(separation->GetSepItem(1)->GetFilter(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->GetLevelCurve()->IsEqual(*indexed->GetLevelCurve()));
    // The loaded items must belong to the list's separation; an item still pointing at a
    // separation used for reading would lead to the wrong owner.
    EXPECT_EQ(separation->GetSepItem(1)->GetSeparation(), separation.get());
    EXPECT_EQ(heard.Last(Msg::kSepChanged), separation.get());
    EXPECT_EQ(heard.LastValue(Msg::kFilterSelectRow), -1);
    EXPECT_EQ(UndoSteps(), 2) << "the new item and the load";
    EXPECT_EQ(Names(), std::vector<std::string>{"a"});
    fs::remove_all(folder);
}

TEST_F(SeparationList, MenuLabelsAndEnabling)
{
    StdContextualPopup popup(dialog->GetDialog());
    Add({"a"});
    Select({});
    // Enabling is asked entry by entry while the menu is filled, so the selection has to be set
    // before this call. Entry positions serve as command numbers, separators included, which is
    // why the tests use the same indexes for both.
    FillListMenu(popup.GetList(), TestPlugin(), ListMenu::Separation,
                 [this](int32_t i) { return pane->IsCommandEnabled(i); });
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    ASSERT_EQ(lists.NumberOfEntries(popup.GetList()), 17);
    auto text = [&](int32_t i) { return GetEntryTextUTF8(lists.IndexEntry(popup.GetList(), i)); };
    auto enabled = [&](int32_t i) { return entries.IsEnabled(lists.IndexEntry(popup.GetList(), i)) != 0; };
    EXPECT_EQ(text(0), "Ctrl+N - Nuevo");
    EXPECT_EQ(text(2), "Del - Eliminar");
    EXPECT_EQ(text(5), "Ctrl+Shift+Z - Rehacer");
    EXPECT_EQ(text(7), "Ctrl+Inicio - Mover al inicio");
    EXPECT_EQ(text(15), "Ctrl+Shift+A - Separación automática...");
    EXPECT_TRUE(entries.IsSeparator(lists.IndexEntry(popup.GetList(), 3)));
    // Nothing selected: duplicate, delete and the moves off; nothing to undo or redo.
    for (int32_t i : {1, 2, 4, 5, 7, 8, 9, 10})
        EXPECT_FALSE(enabled(i)) << i;
    for (int32_t i : {0, 12, 13, 15, 16})
        EXPECT_TRUE(enabled(i)) << i;
    // Save needs an item.
    separation->DeleteAllItems();
    EXPECT_FALSE(pane->IsCommandEnabled(SeparationViewListPane::kSave));
}

// The dialog changes the selected items while it is open, so Cancel has to put back what each one
// had. Two items with the different levels 10 and 200 show that they are not given one common
// value.
TEST_F(SeparationList, ContrastDialogCancelGivesEachItemItsOwnValues)
{
    Add({"a", "b", "c"});
    separation->GetSepItem(0)->SetContrast(10);
    separation->GetSepItem(2)->SetContrast(200);
    Select({0, 2});
    auto contrast = [&](int32_t percent, int32_t answer) {
        int32_t shown = -1;
        WithModal(
            [&](wxDialog* d) {
                auto* dialog = DialogObject<SeparationContrastDialog>(d);
                ASSERT_NE(dialog, nullptr);
                // Taken before the test changes the field, so this is the percentage with which
                // the dialog opened.
                shown = dialog->contrast;
                // What the slider or the plain-ink box does: the item changes at once.
                dialog->contrast = percent;
                dialog->plainInk = 1;
                dialog->Apply();
                sADMDialog.EndModal(d, answer, answer == SeparationContrastDialog::kCancel);
            },
            [&] { pane->ListenToMessage(Msg::kSepContrast, nullptr); });
        return shown;
    };
    heard.Clear();
    EXPECT_EQ(contrast(50, SeparationContrastDialog::kCancel), LevelToContrast(200))
        << "the last selected item's";
    // The dialog showed the value of row 2, yet row 0 returns to its own 10.
    EXPECT_EQ(separation->GetSepItem(0)->GetContrast(), 10);
    EXPECT_EQ(separation->GetSepItem(2)->GetContrast(), 200);
    EXPECT_FALSE(separation->GetSepItem(2)->IsPlainInk());
    EXPECT_EQ(heard.Last(Msg::kSepItemLevel), separation->GetSepItem(2)) << "the restored item is announced";
    EXPECT_FALSE(separation->CanUndo());
    // OK keeps what the dialog did, as one step.
    contrast(50, SeparationContrastDialog::kOK);
    EXPECT_EQ(separation->GetSepItem(2)->GetContrast(), ContrastToLevel(50));
    EXPECT_TRUE(separation->GetSepItem(2)->IsPlainInk());
    ASSERT_EQ(separation->Undo(), 0);
    EXPECT_EQ(separation->GetSepItem(2)->GetContrast(), 200);
    // The first undo restored the items and used up the history, so OK stored one step for the
    // whole selection and the cancelled run stored none.
    EXPECT_FALSE(separation->CanUndo());
}

// Black, white and two colour areas on a 100 x 100 document.
std::vector<kalidortest::Area> FourAreas()
{
    // The last number of each area is its pixel count. They add up to 3000 + 2000 + 2500 + 2500 =
    // 10000, the 100 x 100 size the test sets, so each colour area is 25% as its item's name says.
    return {
        {0, 0, 2, 2, 3000}, {0, 0, 253, 253, 2000}, {20, 200, 128, 220, 2500}, {170, 200, 100, 180, 2500}};
}

// Items flagged automatic are replaced by a new run, while the one made by hand stays first. The
// cases go from a cancelled dialog to a full run and then to a run that fails, and the final undo
// walks back through both runs.
TEST_F(SeparationList, AutomaticSeparationReplacesTheEarlierAutomaticItems)
{
    auto run = std::make_unique<kalidortest::AreaHistogramRun>(FourAreas());
    // The pane takes ownership below; this plain pointer lets the test read the counters and set
    // the failure later, and is good as long as the pane keeps the run.
    kalidortest::AreaHistogramRun* areas = run.get();
    SeparationViewListPane::DocumentAnalysis document;
    document.histograms = kalidortest::ImageHistogram(FourAreas());
    document.width = document.height = 100;
    document.palette.paletteCount = 40; // too many colours for plain ink
    pane->SetDocument(document, std::move(run));
    Add({"hand", "old"});
    separation->GetSepItem(1)->SetAutomatic(true);
    auto automatic = [&](int32_t button) {
        WithModal([&](wxDialog* d) { Click(d, button); },
                  [&] { Command(SeparationViewListPane::kAutoSeparate); });
    };

    automatic(SeparationAutomaticDialog::kCancel);
    EXPECT_EQ(Names(), (std::vector<std::string>{"hand", "old"}));
    EXPECT_FALSE(separation->CanUndo());

    heard.Clear();
    automatic(SeparationAutomaticDialog::kOK);
    EXPECT_EQ(Names(), (std::vector<std::string>{"hand", "Auto-Black 33%", "Auto-White 22%",
                                                 "Auto-20-197 25%", "Auto-170-197 25%"}));
    EXPECT_EQ(pane->AutoOptions().mode, 1) << "the dialog chose gradients for a large palette";
    EXPECT_EQ(heard.Count(Msg::kSepItemDeleting), 1);
    EXPECT_EQ(heard.messages.back(), Msg::kSepChanged);
    // What the run reserved must have been given back by the time the command ends.
    EXPECT_EQ(areas->reserved, areas->released);
    // A failing run still takes out the automatic items, as one step of its own.
    areas->failAt = int(areas->requests.size()) + 1;
    areas->failCode = -36;
    // Called directly, so no options dialog opens and the failure code can be checked as the
    // result.
    EXPECT_EQ(pane->RunAutoSeparation(), -36);
    EXPECT_EQ(Names(), std::vector<std::string>{"hand"});
    // The successful run and the failed one are a step each. Going back over both brings the
    // original automatic item back.
    EXPECT_EQ(UndoSteps(), 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"hand", "old"}));
}

// With three palette colours the dialog settles on plain ink, in contrast to the palette of 40 in
// the previous test. Each colour left in becomes one item named by its red, green and blue values.
TEST_F(SeparationList, AutomaticSeparationOfThePalette)
{
    SeparationViewListPane::DocumentAnalysis document;
    const uint8_t colours[][3] = {{255, 255, 255}, {200, 10, 30}, {0, 90, 0}};
    for (int i = 0; i < 3; ++i) {
        document.palette.red[i] = colours[i][0];
        document.palette.green[i] = colours[i][1];
        document.palette.blue[i] = colours[i][2];
    }
    document.palette.paletteCount = 3;
    // No histogram run is given: the palette alone supplies the colours in this mode.
    pane->SetDocument(document, nullptr);
    pane->AutoOptions().separateWhite = 0;
    // Set to a value that plain ink has no use for, to see that accepting the dialog puts it back
    // to 0.
    pane->AutoOptions().intensities = 3;
    WithModal([&](wxDialog* d) { Click(d, SeparationAutomaticDialog::kOK); },
              [&] { Command(SeparationViewListPane::kAutoSeparate); });
    EXPECT_EQ(Names(), (std::vector<std::string>{"Auto-200,10,30", "Auto-0,90,0"})) << "white left out";
    EXPECT_EQ(pane->AutoOptions().intensities, 0) << "no bands in plain ink";
    for (int32_t i = 0; i < separation->GetCount(); ++i) {
        ASSERT_EQ(separation->GetSepItem(i)->GetCount(), 1);
        EXPECT_EQ(separation->GetSepItem(i)->GetFilter(0)->GetFilterType(), FourCC("sCID"));
        EXPECT_TRUE(separation->GetSepItem(i)->IsPlainInk());
    }
}

// An item without filters gets one that suits its colour: equal channels give a black filter, a
// clear hue an HSL filter. An item that already has a filter is left alone.
TEST_F(SeparationList, RebuildGivesColourFiltersInOneStep)
{
    Add({"grey", "red", "own"});
    const uint8_t grey[4] = {128, 128, 128, 0}, red[4] = {220, 20, 20, 0};
    separation->GetSepItem(0)->SetColor(grey, 0);
    separation->GetSepItem(1)->SetColor(red, 0);
    separation->GetSepItem(2)->SetColor(red, 0);
    separation->GetSepItem(2)->AddNewFilter(CSepFilterHSL::kType);
    heard.Clear();
    Command(SeparationViewListPane::kRebuild);
    // Collected by item name, so the check does not depend on the order of the rows after the
    // rebuild.
    std::map<std::string, std::vector<uint32_t>> kinds;
    for (int32_t i = 0; i < separation->GetCount(); ++i) {
        const CSeparationItem* item = separation->GetSepItem(i);
        for (int32_t f = 0; f < item->GetCount(); ++f)
            kinds[item->Name()].push_back(item->GetFilter(f)->GetFilterType());
    }
    EXPECT_EQ(kinds["grey"], std::vector<uint32_t>{CSepFilterK::kType});
    EXPECT_EQ(kinds["red"], std::vector<uint32_t>{CSepFilterHSL::kType});
    EXPECT_EQ(kinds["own"], std::vector<uint32_t>{CSepFilterHSL::kType}) << "no second filter";
    EXPECT_EQ(heard.Last(Msg::kSepChanged), separation.get());
    EXPECT_EQ(UndoSteps(), 1);
    // UndoSteps has just taken the rebuild back, so the two items that were given filters must be
    // empty again.
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(separation->GetSepItem(i)->GetCount(), 0);
}

// The colour picker as the test answers it.
struct PickerAnswer
{
    // Follows the picker's contract as the test needs it: 0 means a colour was chosen and is
    // written to the caller; with another result the caller's colour stays untouched.
    static int32_t Run(SPPlugin*, uint8_t color[4], int16_t* type, char[256], CListener*)
    {
        ++calls;
        if (result == 0) {
            std::copy(chosen, chosen + 4, color);
            *type = 0;
        }
        return result;
    }
    // Static because the picker is a plain function pointer with nowhere to carry an object. The
    // values last beyond one test, so each case sets them before use.
    static inline int32_t result = 0;
    static inline uint8_t chosen[4] = {};
    static inline int calls = 0;
};

TEST_F(SeparationList, ColourChipChoiceIsOneStepOrNone)
{
    Add({"a", "b"});
    ChannelChangeColor::SetPicker(&PickerAnswer::Run);
    const uint8_t before[4] = {10, 20, 30, 0};
    separation->GetSepItem(1)->SetColor(before, 0);
    ViewCellRecord chip;
    chip.cell = 1;
    // The field name tells the list which part of the row is being edited; this one leads to the
    // colour picker and not to the name editor.
    std::strcpy(chip.element.dataName, "ColorBase");
    struct Case
    {
        int32_t result;
        uint8_t expected[3];
        bool step;
    };
    // The cancelled case has to come first: it expects an empty history, and the accepted case
    // leaves a step behind.
    for (const Case& c : {Case{-128, {10, 20, 30}, false}, Case{0, {1, 2, 3}, true}}) {
        PickerAnswer::result = c.result;
        PickerAnswer::chosen[0] = 1, PickerAnswer::chosen[1] = 2, PickerAnswer::chosen[2] = 3;
        heard.Clear();
        pane->BroadcastItemEdit(chip);
        uint8_t now[4];
        separation->GetSepItem(1)->GetColor(now);
        EXPECT_EQ(std::vector<int>(now, now + 3), std::vector<int>(c.expected, c.expected + 3)) << c.result;
        EXPECT_EQ(separation->CanUndo(), c.step) << c.result;
        // The message is expected in both cases, even when the picker was cancelled and the colour
        // did not change.
        EXPECT_EQ(heard.Last(Msg::kSepItemColor), separation->GetSepItem(1)) << "passed on to the editor";
    }
    EXPECT_EQ(PickerAnswer::calls, 2);
    // The picker is a global setting, so it is put back for the tests that follow.
    ChannelChangeColor::SetPicker(nullptr);
}

} // namespace

namespace {

// Adds the filter list to the separation list and shows item "a" in it. The two lists are not
// linked here, so a test changes the shown item with ShowItem. One recorder listens to both lists,
// and undo steps are those of the shared separation.
class FilterList : public SeparationList
{
protected:
    void SetUp() override
    {
        SeparationList::SetUp();
        Add({"a", "b"});
        // The filter list's item of the editor's dialog.
        filters = std::make_unique<SepItemViewListPane>(
            Item(26), &controller, layout.get(), &fill,
            std::array<std::string, 10>{"HSL", "HSB", "CMY", "Negro", "Blanco", "Canal", "Sep.", "Indx.",
                                        "Mediana", "Lab"},
            "Copia");
        filters->AddListener(&heard);
        filters->Init();
        ShowItem(0);
    }
    void TearDown() override
    {
        // The filter list works on items of the separation, so it goes before the base fixture
        // takes that away.
        filters.reset();
        SeparationList::TearDown();
    }
    void ShowItem(int32_t row)
    {
        // A negative row sends a null item, the way the separation list reports that no single
        // item is current.
        filters->ListenToMessage(Msg::kSepCurrentItem, row < 0 ? nullptr : separation->GetSepItem(row));
    }
    void FilterCommand(int32_t index) { filters->ListenToMessage(Msg::kFilterCommand, &index); }
    std::vector<std::string> FilterNames(int32_t row = 0) const
    {
        std::vector<std::string> out;
        const CSeparationItem* item = separation->GetSepItem(row);
        for (int32_t i = 0; i < item->GetCount(); ++i)
            out.push_back(item->GetFilter(i)->Name());
        return out;
    }
    void SelectFilters(const std::vector<int32_t>& rows)
    {
        // The filter list has a model of its own, apart from the separation list's marks that
        // Select changes. As there, no message is sent.
        CContainerMarked* model = filters->GetModel();
        model->Unmark(CContainerMarked::kAllEntries, 1);
        for (int32_t r : rows)
            model->Mark(r, 1);
    }

    std::unique_ptr<SepItemViewListPane> filters;
};

TEST_F(FilterList, ShowsTheCurrentItemAndPassesItOn)
{
    heard.Clear();
    ShowItem(1);
    EXPECT_EQ(filters->GetShownItem(), separation->GetSepItem(1));
    // The test called the filter list directly, so the recorder can have this message only because
    // the list broadcast it again.
    EXPECT_EQ(heard.Last(Msg::kSepCurrentItem), separation->GetSepItem(1));
    ShowItem(-1);
    EXPECT_EQ(filters->GetShownItem(), nullptr);
    for (int32_t c : {0, 4, 12})
        EXPECT_FALSE(filters->IsCommandEnabled(c)) << "no item shown: every entry off";
    // Sent although the entry is off, so the command itself has to cope with no item. Item 0,
    // shown before, must not receive the filter.
    FilterCommand(SepItemViewListPane::kAddHsl);
    EXPECT_EQ(separation->GetSepItem(0)->GetCount(), 0);
}

TEST_F(FilterList, AddedFiltersTakeTheLowestFreeName)
{
    heard.Clear();
    FilterCommand(SepItemViewListPane::kAddHsl);
    FilterCommand(SepItemViewListPane::kAddHsl);
    FilterCommand(SepItemViewListPane::kAddLab);
    EXPECT_EQ(FilterNames(), (std::vector<std::string>{"HSL-1", "HSL-2", "Lab-1"}));
    EXPECT_EQ(separation->GetSepItem(0)->GetFilter(2)->GetFilterType(), FourCC("sLAB"));
    EXPECT_EQ(heard.Last(Msg::kFilterCurrent), separation->GetSepItem(0)->GetFilter(2));
    SelectFilters({0});
    {
        QuestionHook yes(wxID_YES);
        FilterCommand(SepItemViewListPane::kDelete);
    }
    EXPECT_EQ(heard.Count(Msg::kFilterDeleting), 1);
    FilterCommand(SepItemViewListPane::kAddHsl);
    // Deleting HSL-1 freed its number. The next HSL filter takes 1 again and not 3, but it still
    // goes to the end of the list.
    EXPECT_EQ(FilterNames(), (std::vector<std::string>{"HSL-2", "Lab-1", "HSL-1"}));
    EXPECT_EQ(UndoSteps(), 5) << "four adds and a delete";
}

// One history runs through the whole test, so its parts depend on their order: the duplicates are
// undone before the keys are tried, and the last undo must meet the move to the start.
TEST_F(FilterList, SelectionDuplicateMoves)
{
    for (int i = 0; i < 3; ++i)
        FilterCommand(SepItemViewListPane::kAddHsb);
    heard.Clear();
    SelectFilters({0, 1});
    // Marking rows sends nothing, so the list is asked to announce the selection as a click would.
    filters->BroadcastCellSelected(1);
    EXPECT_EQ(heard.Last(Msg::kFilterCurrent), nullptr) << "two filters: none is edited";
    // Duplicates named by the shared rule, the last copy selected and checked.
    FilterCommand(SepItemViewListPane::kDuplicate);
    EXPECT_EQ(FilterNames(),
              (std::vector<std::string>{"HSB-1", "HSB-2", "HSB-3", "HSB-1 Copia", "HSB-2 Copia"}));
    EXPECT_EQ(Marked(1), std::vector<int32_t>{}) << "the separation list's marks are not touched";
    // Alt+Up from the first row wraps to the last.
    ASSERT_EQ(separation->Undo(), 0);
    // The undo rebuilt the items, so the filter list has to be given the new one before it is used
    // again.
    ShowItem(0);
    SelectFilters({0});
    EXPECT_TRUE(Key(30, 0x80));
    EXPECT_EQ(filters->GetModel()->FirstMarked(1), 2);
    EXPECT_TRUE(Key(31, 0x80)) << "at the last row: taken, nothing moves";
    EXPECT_EQ(filters->GetModel()->FirstMarked(1), 2);
    FilterCommand(SepItemViewListPane::kToStart);
    EXPECT_EQ(FilterNames(), (std::vector<std::string>{"HSB-3", "HSB-1", "HSB-2"}));
    // A blocked move leaves no step: one undo takes back the move to the start.
    FilterCommand(SepItemViewListPane::kUp);
    ASSERT_EQ(separation->Undo(), 0);
    EXPECT_EQ(FilterNames(), (std::vector<std::string>{"HSB-1", "HSB-2", "HSB-3"}));
}

// The clipboard belongs to the filter list and outlives a change of the shown item. Pasted filters
// keep their names, so pasting twice gives the same names twice, unlike duplicating.
TEST_F(FilterList, PasteIntoAnotherItem)
{
    FilterCommand(SepItemViewListPane::kAddHsl);
    FilterCommand(SepItemViewListPane::kAddBlack);
    SelectFilters({0, 1});
    FilterCommand(SepItemViewListPane::kCopy);
    EXPECT_EQ(filters->ClipboardCount(), 2);
    ShowItem(1);
    FilterCommand(SepItemViewListPane::kPaste);
    FilterCommand(SepItemViewListPane::kPaste);
    EXPECT_EQ(FilterNames(1), (std::vector<std::string>{"HSL-1", "Negro-1", "HSL-1", "Negro-1"}));
    EXPECT_EQ(filters->ClipboardCount(), 2) << "the clipboard keeps its filters";
    EXPECT_EQ(FilterNames(0).size(), 2u);
    ASSERT_EQ(separation->Undo(), 0);
    // The undo took back the second paste alone, so a paste is one step however many filters it
    // brings.
    EXPECT_EQ(separation->GetSepItem(1)->GetCount(), 2);
}

// A picked colour's record as the eyedropper sends it.
struct Pick
{
    explicit Pick(uint8_t r, uint8_t g, uint8_t b, int32_t modifiers)
    {
        bytes[0] = r, bytes[1] = g, bytes[2] = b;
        // The sample points into this same object. A copied Pick would still refer to the bytes of
        // the original, so the tests use it where it was made.
        sample.values = bytes;
        sample.colorType = 0;
        sample.modifiers = modifiers;
    }
    uint8_t bytes[EyedropperSample::kMaxChannels] = {};
    EyedropperSample sample;
};

std::vector<int> Table(const CCurveBezier* curve)
{
    return std::vector<int>(curve->GetTable(), curve->GetTable() + 256);
}

// A curve edited through its table, every entry at one value.
void FillTable(CCurveBezier* curve, uint8_t value)
{
    // The curve has to be in table mode before its entries can be set. If that fails, the
    // assertion ends this helper but not the test that called it.
    ASSERT_TRUE(curve->SetMode(1));
    std::vector<uint8_t> table(CCurveBezier::kTableSize, value);
    curve->SetTableBytes(table.data(), int32_t(table.size()));
}

// The curve starts at 0 throughout, so after the pick its table is the added profile itself and
// can be compared entry by entry. The test then takes the profile away and tries a locked curve.
TEST_F(FilterList, PickedColourAddsItsProfileAroundTheHue)
{
    FilterCommand(SepItemViewListPane::kAddHsl);
    CSeparationFilter* hsl = separation->GetSepItem(0)->GetFilter(0);
    CCurveBezier* hue = SepFilterCurve(hsl, SepCurveAxis::kHue);
    CCurveBezier* light = SepFilterCurve(hsl, SepCurveAxis::kLightness);
    FillTable(hue, 0);
    // (255, 20, 0) has the hue 3: the profile wraps past 255.
    Pick pick(255, 20, 0, 0x20);
    heard.Clear();
    filters->ListenToMessage(Msg::kFilterPick, &pick.sample);
    std::vector<int> expected(256, 0);
    const int profile[] = {25, 63, 127, 191, 229, 255, 255, 255, 255, 255, 255, 255, 229, 191, 127, 63, 25};
    for (int i = 0; i < 17; ++i)
        expected[size_t((3 - 8 + i + 256) % 256)] = profile[i];
    // The profile has 17 entries with its middle, index 8, on the hue. For hue 3 the first one
    // lands on (3 - 8 + 256) % 256 = 251 and the last on 11, so five entries lie before the wrap.
    EXPECT_EQ(Table(hue), expected);
    EXPECT_EQ(heard.Last(Msg::kHslHueCurve), hue);
    EXPECT_EQ(heard.Last(Msg::kHslLightnessCurve), light);
    EXPECT_EQ(heard.Last(Msg::kSaturationCurve), SepFilterCurve(hsl, SepCurveAxis::kSaturation));
    EXPECT_EQ(separation->GetSepItem(0)->GetCount(), 1);

    // With Alt it is taken away again.
    Pick alt(255, 20, 0, 0x20 | 0x80);
    filters->ListenToMessage(Msg::kFilterPick, &alt.sample);
    // Taking away returns exactly to 0 because nothing was cut off at the upper limit when the
    // profile was added to an empty table.
    EXPECT_EQ(Table(hue), std::vector<int>(256, 0));

    // A locked curve stays as it is; the others of the filter still change.
    hue->Activate();
    const std::vector<int> lightBefore = Table(light);
    filters->ListenToMessage(Msg::kFilterPick, &pick.sample);
    EXPECT_EQ(Table(hue), std::vector<int>(256, 0));
    EXPECT_NE(Table(light), lightBefore);
}

// A pick that alters no curve must be neither announced nor stored. The cases reach that in three
// ways: a filter that picks do not affect, a table that cannot go higher, and no selected filter.
TEST_F(FilterList, PickedColoursThatChangeNothingLeaveNoStep)
{
    FilterCommand(SepItemViewListPane::kAddCmy);
    FilterCommand(SepItemViewListPane::kAddWhite);
    const int steps = UndoStateCount(*separation);
    struct Case
    {
        std::vector<int32_t> selected;
        const char* what;
    };
    for (const Case& c :
         {Case{{0}, "a CMY filter only"}, Case{{1}, "a full white table"}, Case{{}, "nothing"}}) {
        // Counting the steps rebuilt the filters (their tables from their points): the
        // list shows them again.
        ShowItem(0);
        // Filled anew in each round, because the rebuild made the tables from the curve points and
        // lost this direct edit. Filling it this way adds no step.
        FillTable(SepFilterCurve(separation->GetSepItem(0)->GetFilter(1), SepCurveAxis::kLightness), 255);
        SelectFilters(c.selected);
        heard.Clear();
        Pick pick(240, 240, 240, 0x20);
        filters->ListenToMessage(Msg::kFilterPick, &pick.sample);
        EXPECT_EQ(heard.Count(Msg::kWhiteLightnessCurve), 0) << c.what;
        EXPECT_EQ(UndoStateCount(*separation), steps) << c.what;
    }
}

TEST_F(FilterList, PickedBlackReachesABlackFilter)
{
    FilterCommand(SepItemViewListPane::kAddBlack);
    CSeparationFilter* black = separation->GetSepItem(0)->GetFilter(0);
    CCurveBezier* light = SepFilterCurve(black, SepCurveAxis::kLightness);
    CCurveBezier* saturation = SepFilterCurve(black, SepCurveAxis::kSaturation);
    FillTable(light, 0);
    FillTable(saturation, 0);
    heard.Clear();
    Pick pick(0, 0, 0, 0x20);
    filters->ListenToMessage(Msg::kFilterPick, &pick.sample);
    // Lightness and saturation 0, no division by zero.
    EXPECT_EQ(light->GetTable()[0], 255);
    // The profile is centred on lightness 0, so its first entry falls at -8, which wraps to 248
    // and has the edge value 25.
    EXPECT_EQ(light->GetTable()[248], 25);
    EXPECT_EQ(saturation->GetTable()[0], 255);
    EXPECT_EQ(heard.Last(Msg::kBlackLightnessCurve), light);
    EXPECT_EQ(heard.Last(Msg::kBlackSaturationCurve), saturation);
}

// With no filter to change, the pick first makes an HSL filter and then shapes its curves. Both
// must be undone together, or one undo would leave a filter with default curves.
TEST_F(FilterList, PickedColourGivesAnItemWithoutFiltersAnHslFilter)
{
    Pick pick(20, 200, 40, 0x20);
    heard.Clear();
    filters->ListenToMessage(Msg::kFilterPick, &pick.sample);
    EXPECT_EQ(FilterNames(), std::vector<std::string>{"HSL-1"});
    EXPECT_EQ(heard.Last(Msg::kFilterCurrent), separation->GetSepItem(0)->GetFilter(0));
    EXPECT_EQ(UndoSteps(), 1) << "the new filter and its curves one step";
    EXPECT_TRUE(FilterNames().empty());
    // No item shown: nothing.
    ShowItem(-1);
    filters->ListenToMessage(Msg::kFilterPick, &pick.sample);
    EXPECT_EQ(separation->GetSepItem(0)->GetCount(), 0);
}

// Drops on a row of the separation list: filters from the filter list merge into the
// row's item, the list's own item moved with Shift+Ctrl, anything else refused.
TEST_F(FilterList, DropsOnASeparationRow)
{
    Add({"c"});
    FilterCommand(SepItemViewListPane::kAddHsl);
    const int steps = UndoStateCount(*separation);
    ShowItem(0); // counting the steps rebuilt the items
    auto drop = [&](DragAndDropADMPane* source, CDataContainer& data, int32_t modifiers, int32_t row) {
        // The point packs y in the low 16 bits and x in the high 16. Row 1 gives y = 1 + 21 + 10 =
        // 32, the middle of the row, which means a drop on it and not between two rows.
        const int32_t point = int32_t(uint32_t(1 + 21 * row + 10) | uint32_t(60) << 16);
        // A real drag enters the list before it drops, so the helper keeps that order.
        pane->DragEnter(source, &data, modifiers, point);
        return pane->ReceiveDrop(source, &data, modifiers, point);
    };

    // A container of no list of this module: refused, nothing changes.
    CDataContainer foreign(&controller, kDragDataName);
    foreign.AddRecord(kDragItemType, 0, kDragDataName, "12345678", 8);
    EXPECT_FALSE(drop(filters.get(), foreign, 0, 1));
    EXPECT_EQ(UndoStateCount(*separation), steps);
    ShowItem(0);

    // The filter of item "a" dropped on "b" with Shift: merged as a copy, one undo step.
    {
        CDataContainer data(&controller, kDragDataName);
        // The drag item is made in the container and filled with filter 0 of the shown item.
        // DeleteDragItems has to run before the container goes, since the items were made for this
        // drag.
        ASSERT_EQ(filters->GetModel()->AddDragData(0, *filters->NewDragItem(&data)), 0);
        EXPECT_TRUE(drop(filters.get(), data, 0x20, 1));
        DeleteDragItems(&data);
    }
    EXPECT_EQ(FilterNames(1), std::vector<std::string>{"HSL-1"});
    EXPECT_EQ(FilterNames(0), std::vector<std::string>{"HSL-1"}) << "the source keeps its filter";
    EXPECT_EQ(UndoStateCount(*separation), steps + 1);

    // Item "a" dragged onto "c" with Shift and Ctrl: merged there and moved away from its row.
    ShowItem(-1);
    {
        CDataContainer data(&controller, kDragDataName);
        PaneRect frame{};
        Select({0});
        ASSERT_TRUE(pane->PrepareDrag(frame, &data, 0, int32_t(uint32_t(1 + 10) | uint32_t(60) << 16)));
        heard.Clear();
        EXPECT_TRUE(drop(pane.get(), data, 0x20 | 0x40, 2));
        DeleteDragItems(&data);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(heard.Count(Msg::kSepItemDeleting), 1);
    // The target was row 2 when the drop came; removing "a" above it made it row 1.
    EXPECT_EQ(Marked(1), std::vector<int32_t>{1}) << "the target row selected";
    EXPECT_EQ(heard.Last(Msg::kSepCurrentItem), separation->GetSepItem(1));
}

// Both lists as the editor's groups set them up: a row of the list's own dragged without
// Shift or Ctrl onto the boundary of two rows is moved there by the base list's drop
// (an undo step of the separation for the separation list; the filter list's model keeps
// no undo of its own); drag data of no list of this module (an item record whose address
// is no item made here) is refused by each list and changes nothing.
TEST_F(FilterList, OwnRowsMoveByDragAndForeignItemsAreRefused)
{
    StyleEditorList(*filters);
    Add({"c"});
    for (int32_t kind :
         {SepItemViewListPane::kAddHsl, SepItemViewListPane::kAddHsb, SepItemViewListPane::kAddCmy})
        FilterCommand(kind);
    ShowItem(0);
    // Row 2, two pixels in: the boundary between rows 1 and 2.
    const int32_t boundary = int32_t(uint32_t(1 + 21 * 2 + 2) | uint32_t(60) << 16);
    // Drags row 0 from its middle, y = 11, within one list, so the list is both source and target.
    // It returns whether the drop was accepted and frees the drag items in either case.
    const auto dragFirstRow = [&](SeparationEditorListPane& list) {
        list.GetModel()->Unmark(CContainerMarked::kAllEntries, 1);
        CDataContainer data(&controller, kDragDataName);
        PaneRect frame{};
        EXPECT_TRUE(list.PrepareDrag(frame, &data, 0, int32_t(uint32_t(1 + 10) | uint32_t(60) << 16)));
        list.DragEnter(&list, &data, 0, boundary);
        const bool done = list.ReceiveDrop(&list, &data, 0, boundary);
        DeleteDragItems(&data);
        return done;
    };
    struct Case
    {
        const char* what;
        SeparationEditorListPane* list;
        // A function and not a stored result, since the rows have to be read again after each drop
        // and after the rebuild that counting steps causes.
        std::function<std::vector<std::string>()> rows;
        std::vector<std::string> moved;
        int undoSteps;
    };
    const Case cases[] = {
        {"separation list", pane.get(), [&] { return Names(); }, {"b", "a", "c"}, 1},
        {"filter list", filters.get(), [&] { return FilterNames(1); }, {"HSB-1", "HSL-1", "CMY-1"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> before = c.rows();
        const int steps = UndoStateCount(*separation);
        ShowItem(c.list == filters.get() ? 1 : 0); // counting the steps rebuilt the items

        CDataContainer foreign(&controller, kDragDataName);
        foreign.AddRecord(kDragItemType, 0, kDragDataName, "12345678", 8);
        // Without modifiers the drop would be a move, with Shift a merge and with Shift and Ctrl a
        // merge that removes the source. The foreign record must be refused on each of these
        // paths.
        for (const int32_t modifiers : {0, 0x20, 0x20 | 0x40}) {
            c.list->DragEnter(c.list, &foreign, modifiers, boundary);
            EXPECT_FALSE(c.list->ReceiveDrop(c.list, &foreign, modifiers, boundary)) << modifiers;
        }
        EXPECT_EQ(c.rows(), before);
        EXPECT_EQ(UndoStateCount(*separation), steps);
        ShowItem(c.list == filters.get() ? 1 : 0);

        EXPECT_TRUE(dragFirstRow(*c.list));
        EXPECT_EQ(c.rows(), c.moved);
        EXPECT_EQ(UndoStateCount(*separation), steps + c.undoSteps);
        ShowItem(c.list == filters.get() ? 1 : 0);
    }
}

} // namespace

namespace {

std::vector<bool> EntriesEnabled(wxControl* item)
{
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    jovADMList* list = sADMItem.GetList(item);
    std::vector<bool> out;
    // One flag for each entry, separators included, so the indexes match the entry numbers the
    // tests use.
    for (int32_t i = 0; i < lists.NumberOfEntries(list); ++i)
        out.push_back(entries.IsEnabled(lists.IndexEntry(list, i)) != 0);
    return out;
}

// The tests here build each button on its own dialog item and connect it by hand. What a button
// knows comes from the list it was given or from messages it hears, so the order of connecting and
// announcing matters.
class Buttons : public FilterList
{
protected:
    // The editor's buttons: new separation 23, contrast 24, new filter 29.
};

TEST_F(Buttons, NewSeparationButtonMenuAndKeys)
{
    SeparationNewBtnPane button(Item(23), &controller, 1, 2, 3);
    // The list given here answers which entries are on; the listener link below is what carries
    // the chosen commands to it. Both are needed.
    button.SetList(pane.get());
    button.AddListener(pane.get());
    button.AddListener(&heard);
    const std::vector<std::string> labels = [&] {
        jovADMListSuite lists;
        std::vector<std::string> out;
        jovADMList* list = sADMItem.GetList(button.GetItem());
        for (int32_t i = 0; i < lists.NumberOfEntries(list); ++i)
            out.push_back(GetEntryTextUTF8(lists.IndexEntry(list, i)));
        return out;
    }();
    ASSERT_EQ(labels.size(), 17u);
    EXPECT_EQ(labels[1], "Ctrl+D - Duplicar");
    EXPECT_EQ(labels[10], "Ctrl+Final - Mover al final");
    EXPECT_EQ(labels[16], "Ctrl+Shift+M - Reconstruir separaciones");

    // Two items, none selected, nothing to undo.
    Select({});
    // The entries do not follow the list by themselves in this test, so they are brought up to
    // date after each change and before the flags are read.
    button.UpdateEntries();
    std::vector<bool> on = EntriesEnabled(button.GetItem());
    for (int32_t i : {0, 12, 13, 15, 16})
        EXPECT_TRUE(on[size_t(i)]) << i;
    for (int32_t i : {1, 2, 4, 5, 7, 8, 9, 10})
        EXPECT_FALSE(on[size_t(i)]) << i;
    // Keys: each sends the command to the list, which runs it.
    heard.Clear();
    EXPECT_TRUE(Key('N', 0x40));
    EXPECT_EQ(heard.Count(Msg::kSepCommand), 1);
    EXPECT_EQ(separation->GetCount(), 3);
    button.UpdateEntries();
    on = EntriesEnabled(button.GetItem());
    // Entries 1, 2 and 4 are duplicate, delete and undo. The new item is selected and left a step,
    // so they have come on.
    EXPECT_TRUE(on[1] && on[2] && on[4]) << "a selected item and an undo step";
    EXPECT_FALSE(Key('S', 0x40 | 0x80)) << "Ctrl+Alt+S is not the button's";
    EXPECT_FALSE(Key(127, 0x80));
    // 31 items: new and duplicate off.
    Add(std::vector<std::string>(28, "x"));
    button.UpdateEntries();
    on = EntriesEnabled(button.GetItem());
    EXPECT_FALSE(on[0]);
    EXPECT_FALSE(on[1]);
}

TEST_F(Buttons, NewFilterButtonFollowsTheItemAndTheFilter)
{
    SepItemNewBtnPane button(Item(29), &controller, 1, 2, 3);
    button.SetList(filters.get());
    button.Init();
    // The links go both ways: the list tells the button the current item and filter, and the
    // button sends its commands to the list. The list already showed item "a" before this, but the
    // button had not heard it, so it is still off.
    filters->AddListener(&button);
    button.AddListener(filters.get());
    EXPECT_FALSE(sADMItem.IsEnabled(button.GetItem())) << "no item yet";
    ShowItem(0);
    EXPECT_TRUE(sADMItem.IsEnabled(button.GetItem()));
    // Keys add filters; the last one added is the one being edited.
    EXPECT_TRUE(Key('L', 0x40 | 0x80));
    // A small letter is accepted like a capital one.
    EXPECT_TRUE(Key('b', 0x40 | 0x80));
    EXPECT_EQ(FilterNames(), (std::vector<std::string>{"HSL-1", "HSB-1"}));
    EXPECT_EQ(button.GetCurrentFilter(), separation->GetSepItem(0)->GetFilter(1));
    button.UpdateEntries();
    std::vector<bool> on = EntriesEnabled(button.GetItem());
    EXPECT_TRUE(on[0] && on[1] && on[3] && on[6]);
    EXPECT_FALSE(on[4]) << "empty clipboard";
    // Two filters selected: none is current, and the filter entries go off.
    SelectFilters({0, 1});
    // The button learns of the changed selection only through this broadcast, which reports no
    // current filter.
    filters->BroadcastCellSelected(1);
    EXPECT_EQ(button.GetCurrentFilter(), nullptr);
    // The same letter with Ctrl alone copies, and with Ctrl and Alt adds a filter, as the later
    // line shows. Copying works with two filters selected, although neither of them is current.
    EXPECT_TRUE(Key('C', 0x40)) << "copy";
    EXPECT_EQ(filters->ClipboardCount(), 2);
    button.UpdateEntries();
    on = EntriesEnabled(button.GetItem());
    for (int32_t i : {0, 1, 3, 6, 7, 8, 9})
        EXPECT_FALSE(on[size_t(i)]) << i;
    EXPECT_TRUE(on[4]);
    EXPECT_TRUE(on[12]);
    EXPECT_TRUE(Key('C', 0x40 | 0x80)) << "Ctrl+Alt+C adds a CMY filter";
    EXPECT_EQ(FilterNames().back(), "CMY-1");
    ShowItem(-1);
    EXPECT_FALSE(sADMItem.IsEnabled(button.GetItem()));
}

TEST_F(Buttons, ContrastButtonOnlyWithOneItem)
{
    SeparationContrastBtnPane button(Item(24), 1, 2, 3);
    button.Init();
    pane->AddListener(&button);
    button.AddListener(&heard);
    EXPECT_FALSE(sADMItem.IsEnabled(button.GetItem()));
    // Selecting in the model is silent, so the broadcast after it is what switches the button.
    Select({1});
    pane->BroadcastCellSelected(1);
    EXPECT_TRUE(sADMItem.IsEnabled(button.GetItem()));
    Select({0, 1});
    pane->BroadcastCellSelected(0);
    EXPECT_FALSE(sADMItem.IsEnabled(button.GetItem()));
    heard.Clear();
    // The recorder is the button's sole listener here, so no dialog opens. In the list this
    // message starts the contrast dialog that an earlier test drives.
    button.Broadcast();
    EXPECT_EQ(heard.Codes(), std::vector<int32_t>{Msg::kSepContrast});
}

} // namespace
