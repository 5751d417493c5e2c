// The separation list on a real dialog: its commands and their undo steps, selection and
// check messages, keys through the command chain, picked colours, loading and the menu's
// labels and enabling. A listener records every broadcast.
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/cms/separation/CSeparation.h"
#include "framework/cms/separation/CSeparationFilter.h"
#include "framework/cms/separation/CSeparationItem.h"
#include "framework/cms/separation/CSeparationMarked.h"
#include "framework/host/ADMSuiteObjects.h"
#include "framework/host/EyedropperSample.h"
#include "framework/host/GlobalDataController.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/panes/CommanderDialog.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/StdContextualPopup.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/SepItemNewBtnPane.h"
#include "plugins/kalidor/SepItemViewListPane.h"
#include "plugins/kalidor/SeparationContrastBtnPane.h"
#include "plugins/kalidor/SeparationNewBtnPane.h"
#include "plugins/kalidor/SeparationViewListPane.h"
#include "plugins/kalidor/SeparationViewMenus.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include <wx/app.h>
#include <wx/control.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>

using namespace panetest;
using Msg = KalidorMessages;

namespace {

struct Heard : CListener
{
    Heard() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        messages.push_back(message);
        parameters.push_back(parameter);
        values.push_back(parameter && (message == Msg::kFilterSelectRow || message == Msg::kFilterCommand)
                             ? *static_cast<int32_t*>(parameter)
                             : 0);
    }
    // The parameter of the last message of the code, or null.
    void* Last(int32_t message) const
    {
        for (size_t i = messages.size(); i-- > 0;)
            if (messages[i] == message)
                return parameters[i];
        return nullptr;
    }
    int32_t LastValue(int32_t message) const
    {
        for (size_t i = messages.size(); i-- > 0;)
            if (messages[i] == message)
                return values[i];
        return -999;
    }
    int Count(int32_t message) const { return int(std::count(messages.begin(), messages.end(), message)); }
    // Only the messages within the separation editor's numbers.
    std::vector<int32_t> Codes() const
    {
        std::vector<int32_t> out;
        for (int32_t m : messages)
            if (m >= 16100 && m < 17000)
                out.push_back(m);
        return out;
    }
    void Clear()
    {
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
    explicit QuestionHook(int answer) : m_answer(answer) { Register(); }
    ~QuestionHook() override { Unregister(); }
    int Enter(wxDialog*) override
    {
        ++shown;
        return m_answer;
    }
    void Exit(wxDialog*) override {}
    int shown = 0;

private:
    int m_answer;
};

struct NoFill : CLayoutFillData
{
    void SetSource(void*) override {}
    bool FillItem(int32_t, CLayoutElement*, int32_t, int32_t) override { return true; }
};

const char kRow[] = "<BODY WIDTH=\"100\" HEIGHT=\"20\" "
                    "<FIELD NAME=\"Name\" TYPE=\"19\" LEFT=\"0\" TOP=\"0\" WIDTH=\"100\" HEIGHT=\"20\">>";

class SeparationList : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        dialog->GetDialog()->Show();
        wxTheApp->Yield(true);
        separation = std::make_unique<CSeparation>(&controller);
        data = std::make_unique<CSeparationMarked>(separation.get());
        layout = std::make_unique<CLayout>(&controller, nullptr);
        ASSERT_EQ(layout->ParseTemplate(kRow, nullptr), 0);
        const _t_ADMRect r{10, 10, 210, 300};
        const int32_t id = FindHighestItemID(dialog->GetDialog()) + 1;
        wxControl* item =
            sADMDialog.CreateItem(dialog->GetDialog(), id, "ADM User Type", &r, nullptr, nullptr, 0);
        pane = std::make_unique<SeparationViewListPane>(item, &controller, data.get(), layout.get(), &fill,
                                                        SeparationViewListPane::Texts{"S", "Copia"},
                                                        std::vector<std::string>{}, -1);
        pane->AddListener(&heard);
        pane->Init();
    }
    void TearDown() override
    {
        pane.reset();
        DialogTest::TearDown();
    }
    void Add(const std::vector<std::string>& names)
    {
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
        for (int32_t r = data->FirstMarked(bits); r != -1; r = data->NextMarked(r, bits))
            out.push_back(r);
        return out;
    }
    void Select(const std::vector<int32_t>& rows)
    {
        data->Unmark(CContainerMarked::kAllEntries, 1);
        for (int32_t r : rows)
            data->Mark(r, 1);
    }
    void Command(int32_t index) { pane->ListenToMessage(Msg::kSepCommand, &index); }
    static bool Key(uint16_t key, uint32_t modifiers)
    {
        return CCommander::DispatchCommand(KeyStrokeCommand(key, modifiers), nullptr);
    }
    // Every step back until nothing is left to undo.
    int UndoSteps()
    {
        int steps = 0;
        while (separation->CanUndo() && separation->Undo() == 0)
            ++steps;
        return steps;
    }

    CNewDataController controller;
    std::unique_ptr<CSeparation> separation;
    std::unique_ptr<CSeparationMarked> data;
    std::unique_ptr<CLayout> layout;
    NoFill fill;
    Heard heard;
    std::unique_ptr<SeparationViewListPane> pane;
};

TEST_F(SeparationList, StartsWithNoCurrentItem)
{
    ASSERT_FALSE(heard.messages.empty());
    EXPECT_EQ(heard.messages.back(), Msg::kSepCurrentItem);
    EXPECT_EQ(heard.parameters.back(), nullptr);
}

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
    separation->GetSepItem(1)->SetName("Rojo Copia");
    Add({"Rojo Copia 1"});
    Select({2});
    Command(SeparationViewListPane::kDuplicate);
    EXPECT_EQ(Names().back(), "Rojo Copia 2");
    Select({0, 1});
    Command(SeparationViewListPane::kDuplicate);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Rojo", "Rojo Copia", "Rojo Copia 1", "Rojo Copia 2",
                                                 "Rojo Copia 3", "Rojo Copia 4"}));
    EXPECT_EQ(Marked(1), std::vector<int32_t>{5}) << "only the last copy is selected";
    EXPECT_EQ(UndoSteps(), 4) << "each command one step";
    EXPECT_TRUE(Names().empty());
}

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
    for (; separation->CanUndo(); ++steps)
        separation->Undo();
    for (int i = 0; i < steps; ++i)
        separation->Redo();
    ASSERT_TRUE(couldUndo);
    // Reached another way, both add nothing and leave no undo step.
    Command(SeparationViewListPane::kDuplicate);
    Command(SeparationViewListPane::kNew);
    EXPECT_EQ(separation->GetCount(), 31);
    int after = 0;
    for (; separation->CanUndo(); ++after)
        separation->Undo();
    EXPECT_EQ(after, steps);
}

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
            event.m_y = 1 + 21 * row + 10;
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

TEST_F(SeparationList, MovesAndTheirUndoSteps)
{
    Add({"a", "b", "c", "d"});
    struct Case
    {
        std::vector<int32_t> selected;
        int32_t command;
        std::vector<std::string> order; // empty: blocked, nothing moves, no step
    };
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
    EXPECT_TRUE(Key('2', 0x40 | 0x80));
    EXPECT_EQ(Marked(1), std::vector<int32_t>{1});
    EXPECT_EQ(Marked(2), std::vector<int32_t>{1});
    EXPECT_FALSE(separation->GetSepItem(0)->IsEnabled());
    EXPECT_EQ(heard.Count(Msg::kSepItemUnchecked), 2);
    // Up and Down walk the rows and stop at the ends; with Alt they are not ours.
    EXPECT_TRUE(Key(30, 0));
    EXPECT_EQ(Marked(1), std::vector<int32_t>{0});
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
    EXPECT_TRUE(Key(29, 0));
    EXPECT_EQ(heard.Codes(), std::vector<int32_t>{Msg::kSepRightArrow});
}

TEST_F(SeparationList, PickedColours)
{
    Add({"a", "b", "c"});
    Select({0, 2});
    uint8_t bytes[EyedropperSample::kMaxChannels] = {200, 100, 50};
    EyedropperSample sample;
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
    ASSERT_EQ(separation->Undo(), 0);
    EXPECT_FALSE(separation->CanUndo());
    Select({0, 2});
    // Ctrl+Alt also sets the level to the colour's lightness, (200 + 50) / 2.
    pick(0x40 | 0x80, false);
    EXPECT_EQ(separation->GetSepItem(0)->GetContrast(), 125);
    EXPECT_EQ(separation->GetSepItem(1)->GetContrast(), 0);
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
    pick(0x80, false);
    EXPECT_EQ(separation->GetSepItem(0)->GetContrast(), 0);
}

TEST_F(SeparationList, LoadingAFile)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("tvrk-seplist-" + std::to_string(getpid()));
    fs::create_directories(folder);
    {
        CSeparation saved(&controller);
        saved.AddItem(nullptr)->SetName("x");
        saved.AddItem(nullptr)->SetName("y");
        ASSERT_EQ(saved.SaveToFile((folder / "two.spt").c_str()), 0);
    }
    {
        // A separation cut inside its second item, and one whose item count is more than
        // its bytes can hold.
        std::ifstream good((folder / "two.spt").string(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());
        std::ofstream((folder / "cut.spt").string(), std::ios::binary) << bytes.substr(0, bytes.size() - 100);
        bytes[1032 - 4 + 3] = 100;
        std::ofstream((folder / "count.spt").string(), std::ios::binary) << bytes;
    }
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

} // namespace

namespace {

class FilterList : public SeparationList
{
protected:
    void SetUp() override
    {
        SeparationList::SetUp();
        Add({"a", "b"});
        const _t_ADMRect r{220, 10, 320, 300};
        const int32_t id = FindHighestItemID(dialog->GetDialog()) + 1;
        wxControl* item =
            sADMDialog.CreateItem(dialog->GetDialog(), id, "ADM User Type", &r, nullptr, nullptr, 0);
        filters = std::make_unique<SepItemViewListPane>(
            item, &controller, layout.get(), &fill,
            std::array<std::string, 10>{"HSL", "HSB", "CMY", "Negro", "Blanco", "Canal", "Sep.", "Indx.",
                                        "Mediana", "Lab"},
            "Copia");
        filters->AddListener(&heard);
        filters->Init();
        ShowItem(0);
    }
    void TearDown() override
    {
        filters.reset();
        SeparationList::TearDown();
    }
    void ShowItem(int32_t row)
    {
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
    EXPECT_EQ(heard.Last(Msg::kSepCurrentItem), separation->GetSepItem(1));
    ShowItem(-1);
    EXPECT_EQ(filters->GetShownItem(), nullptr);
    for (int32_t c : {0, 4, 12})
        EXPECT_FALSE(filters->IsCommandEnabled(c)) << "no item shown: every entry off";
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
    EXPECT_EQ(FilterNames(), (std::vector<std::string>{"HSL-2", "Lab-1", "HSL-1"}));
    EXPECT_EQ(UndoSteps(), 5) << "four adds and a delete";
}

TEST_F(FilterList, SelectionDuplicateMoves)
{
    for (int i = 0; i < 3; ++i)
        FilterCommand(SepItemViewListPane::kAddHsb);
    heard.Clear();
    SelectFilters({0, 1});
    filters->BroadcastCellSelected(1);
    EXPECT_EQ(heard.Last(Msg::kFilterCurrent), nullptr) << "two filters: none is edited";
    // Duplicates named by the shared rule, the last copy selected and checked.
    FilterCommand(SepItemViewListPane::kDuplicate);
    EXPECT_EQ(FilterNames(),
              (std::vector<std::string>{"HSB-1", "HSB-2", "HSB-3", "HSB-1 Copia", "HSB-2 Copia"}));
    EXPECT_EQ(Marked(1), std::vector<int32_t>{}) << "the separation list's marks are not touched";
    // Alt+Up from the first row wraps to the last.
    ASSERT_EQ(separation->Undo(), 0);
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
    EXPECT_EQ(separation->GetSepItem(1)->GetCount(), 2);
}

} // namespace

namespace {

std::vector<bool> EntriesEnabled(wxControl* item)
{
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    jovADMList* list = sADMItem.GetList(item);
    std::vector<bool> out;
    for (int32_t i = 0; i < lists.NumberOfEntries(list); ++i)
        out.push_back(entries.IsEnabled(lists.IndexEntry(list, i)) != 0);
    return out;
}

class Buttons : public FilterList
{
protected:
    wxControl* NewItem()
    {
        const _t_ADMRect r{10, 310, 34, 334};
        const int32_t id = FindHighestItemID(dialog->GetDialog()) + 1;
        return sADMDialog.CreateItem(dialog->GetDialog(), id, "ADM User Type", &r, nullptr, nullptr, 0);
    }
};

TEST_F(Buttons, NewSeparationButtonMenuAndKeys)
{
    SeparationNewBtnPane button(NewItem(), &controller, 1, 2, 3);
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
    SepItemNewBtnPane button(NewItem(), &controller, 1, 2, 3);
    button.SetList(filters.get());
    button.Init();
    filters->AddListener(&button);
    button.AddListener(filters.get());
    EXPECT_FALSE(sADMItem.IsEnabled(button.GetItem())) << "no item yet";
    ShowItem(0);
    EXPECT_TRUE(sADMItem.IsEnabled(button.GetItem()));
    // Keys add filters; the last one added is the one being edited.
    EXPECT_TRUE(Key('L', 0x40 | 0x80));
    EXPECT_TRUE(Key('b', 0x40 | 0x80));
    EXPECT_EQ(FilterNames(), (std::vector<std::string>{"HSL-1", "HSB-1"}));
    EXPECT_EQ(button.GetCurrentFilter(), separation->GetSepItem(0)->GetFilter(1));
    button.UpdateEntries();
    std::vector<bool> on = EntriesEnabled(button.GetItem());
    EXPECT_TRUE(on[0] && on[1] && on[3] && on[6]);
    EXPECT_FALSE(on[4]) << "empty clipboard";
    // Two filters selected: none is current, and the filter entries go off.
    SelectFilters({0, 1});
    filters->BroadcastCellSelected(1);
    EXPECT_EQ(button.GetCurrentFilter(), nullptr);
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
    SeparationContrastBtnPane button(NewItem(), 1, 2, 3);
    button.Init();
    pane->AddListener(&button);
    button.AddListener(&heard);
    EXPECT_FALSE(sADMItem.IsEnabled(button.GetItem()));
    Select({1});
    pane->BroadcastCellSelected(1);
    EXPECT_TRUE(sADMItem.IsEnabled(button.GetItem()));
    Select({0, 1});
    pane->BroadcastCellSelected(0);
    EXPECT_FALSE(sADMItem.IsEnabled(button.GetItem()));
    heard.Clear();
    button.Broadcast();
    EXPECT_EQ(heard.Codes(), std::vector<int32_t>{Msg::kSepContrast});
}

} // namespace
