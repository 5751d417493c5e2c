// The main dialog's bars and small dialogs: the grid density change on both grids of a
// panel or on neither, the preferences button by click and by Control+K, the new
// panel's information shown until its box is ticked once, and the new panel's settings
// with the mask and shadows popups.

#include "plugins/drapescope/ui/DrapescopeBars.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMEntry.h"
#include "libs/adm/jovADMList.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/geometric/CFGridSelection.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/drapescope/DrapescopeDialogItems.h"
#include "plugins/drapescope/tests/ChannelRecords.h"
#include "plugins/drapescope/tests/DrapescopeDialogTest.h"
#include "plugins/drapescope/ui/DrapescopeNewPanelDialog.h"
#include "plugins/drapescope/ui/DrapescopePreferencesDialog.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>

#include <cstdio>
#include <vector>

namespace {

using namespace panetest;
using namespace drapescope_density;

// A rows x cols grid with node (r, c) at (v, h) = (10 r, 10 c + offset).
void Fill(CFGridSelection& grid, int32_t rows, int32_t cols, float offset)
{
    // The size is set before the nodes because SetNode addresses them by row and column inside it.
    // With offset 1000, node (2, 3) lands at v = 20, h = 1030.
    grid.SetSize(rows, cols);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
            grid.SetNode(r, c, PointF{10.0f * float(r), 10.0f * float(c) + offset});
}

// Turns the two out-parameters into one pair, rows first, so that a grid's size can be compared
// directly with the table's entries.
std::pair<int32_t, int32_t> Size(const CFGridSelection& grid)
{
    int32_t rows = 0, cols = 0;
    grid.GetSize(rows, cols);
    return {rows, cols};
}

// The table shows the rule by its numbers. Halving needs an odd count n and leaves (n + 1) / 2, so
// 5 becomes 3, 3 becomes 2 and 4 is refused. Doubling gives 2n - 1, so 3 becomes 5 and 4 becomes
// 7. The two grids may differ in size, but both must be able to take the change.
TEST(DrapescopeGridDensity, BothGridsOrNeither)
{
    CNewDataController controller;
    const struct
    {
        // Holds one of the density messages. The last case passes 17300, which is none of those
        // used above it, and expects false with both grids as they were.
        int32_t message;
        std::pair<int32_t, int32_t> model, texture; // rows, columns before
        bool changed;
        std::pair<int32_t, int32_t> modelAfter, textureAfter;
    } cases[] = {
        {kHalveColumns, {3, 4}, {3, 4}, false, {3, 4}, {3, 4}},
        {kHalveColumns, {3, 5}, {3, 5}, true, {3, 3}, {3, 3}},
        {kDoubleRows, {3, 2}, {3, 2}, true, {5, 2}, {5, 2}},
        {kDoubleColumns, {2, 3}, {2, 4}, true, {2, 5}, {2, 7}},
        {kHalveRows, {5, 2}, {3, 2}, true, {3, 2}, {2, 2}},
        // The model grid could take it, the texture grid not: neither changes.
        {kHalveColumns, {3, 5}, {3, 4}, false, {3, 5}, {3, 4}},
        {kHalveRows, {4, 2}, {5, 2}, false, {4, 2}, {5, 2}},
        {17300, {3, 3}, {3, 3}, false, {3, 3}, {3, 3}},
    };
    for (const auto& c : cases) {
        // The model and panel are built anew for each case, so no grid size or undo state passes
        // from one row of the table to the next.
        CDrapescopeData model(&controller, 400, 300, 150.0);
        CDrapescopePanel* panel = model.AddPanelWithRect(VRect{0, 0, 100, 100});
        ASSERT_NE(panel, nullptr);
        Fill(panel->GetModelGrid(), c.model.first, c.model.second, 0);
        Fill(panel->GetTextureGrid(), c.texture.first, c.texture.second, 1000);
        // Drops the undo states the setup may have left. Without this, CanUndo below could be true
        // even when the density change was refused.
        panel->ClearUndo();
        EXPECT_EQ(ChangeGridDensity(*panel, c.message), c.changed) << c.message;
        EXPECT_EQ(Size(panel->GetModelGrid()), c.modelAfter) << c.message;
        EXPECT_EQ(Size(panel->GetTextureGrid()), c.textureAfter) << c.message;
        // An undo state only for a change made.
        EXPECT_EQ(panel->CanUndo(), c.changed) << c.message;
        if (c.changed) {
            // One Undo has to bring back both grids, so the change must be stored as a single
            // state and not as one state per grid.
            panel->Undo();
            EXPECT_EQ(Size(panel->GetModelGrid()), c.model) << "undone " << c.message;
            EXPECT_EQ(Size(panel->GetTextureGrid()), c.texture) << "undone " << c.message;
        }
    }
}

// Checks where the nodes lie after a change, not only how many there are. The doubling works on
// the result of the halving, so the order of the two calls matters for the expected numbers.
TEST(DrapescopeGridDensity, KeptAndNewLines)
{
    CNewDataController controller;
    CDrapescopeData model(&controller, 400, 300, 150.0);
    CDrapescopePanel* panel = model.AddPanelWithRect(VRect{0, 0, 100, 100});
    Fill(panel->GetModelGrid(), 2, 5, 0);
    Fill(panel->GetTextureGrid(), 2, 5, 0);
    // Halving 5 columns keeps columns 0, 2 and 4.
    ASSERT_TRUE(ChangeGridDensity(*panel, kHalveColumns));
    // Row 1 has v = 10 throughout. New column c is old column 2c, whose h was 10 * 2c, hence 0, 20
    // and 40.
    for (int32_t c = 0; c < 3; ++c) {
        PointF p{};
        panel->GetModelGrid().GetNode(1, c, p);
        EXPECT_EQ(p.h, 20.0f * float(c));
        EXPECT_EQ(p.v, 10.0f);
    }
    // Doubling 2 rows puts the midpoints between them.
    ASSERT_TRUE(ChangeGridDensity(*panel, kDoubleRows));
    // After doubling, row 1 is the new one between the old rows at v = 0 and v = 10, so v = 5.
    // Column 2 is old column 4, hence h = 40, which also shows that the halving reached the
    // texture grid.
    PointF mid{};
    panel->GetTextureGrid().GetNode(1, 2, mid);
    EXPECT_EQ(mid.v, 5.0f);
    EXPECT_EQ(mid.h, 40.0f);
}

// Every message heard, in order.
struct Heard : CListener
{
    // Also registers with the global data controller through the base class. To hear a pane it
    // must still be added with AddListener.
    Heard() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        // The message is recorded whatever it is, but the parameter is read as an int32_t only for
        // kChosen. With other messages it may point to something else, so it is left alone.
        messages.push_back(message);
        if (message == DrapescopeNewBtnPane::kChosen)
            entries.push_back(*static_cast<const int32_t*>(parameter));
    }
    // The entries are copied values in the order of the choices. They line up one to one with the
    // messages only while nothing but kChosen is heard.
    std::vector<int32_t> messages, entries;
};

// Adds a preference file to the dialog fixture. The panes get only a raw pointer to it, so a pane
// has to be gone before TearDown; the tests make theirs as local objects.
class BarsTest : public DrapescopeDialogTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp only returns from that function. The macro makes
        // this one stop as well, instead of going on without a dialog.
        ASSERT_NO_FATAL_FAILURE(DrapescopeDialogTest::SetUp());
        const auto path = ProcessFolder("drapebars") / "Cv Drapescope.xprf";
        // A file already at this path would bring its stored values into the test, so it is
        // removed before the preference object is made.
        std::filesystem::remove(path);
        file = std::make_unique<CStPrefFileXML>(NPath(path.string().c_str()));
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the preference file goes first, then what the
        // base class set up.
        file.reset();
        DrapescopeDialogTest::TearDown();
    }
    std::unique_ptr<CStPrefFileXML> file;
};

TEST_F(BarsTest, PreferencesButtonByClickAndControlK)
{
    DrapescopePrefBtnPane pane(dialog->Item(kButtonID), TestPlugin(), file.get(), 300, 0, 0, 0);
    Heard heard;
    pane.AddListener(&heard);

    // Control+K opens the dialog; OK tells the five values in order.
    std::string title;
    // The step is handed over before the command is given, because ObeyCommand does not return
    // until the dialog has been closed. The title is copied out here since the dialog is gone when
    // it is checked.
    WhenModal([&](wxDialog* d) {
        title = d->GetTitle().utf8_str().data();
        Click(d, DrapescopePreferencesDialog::kOK);
    });
    // A command holds the character in its upper 16 bits and the modifiers in the lower ones. 'K'
    // is 75 and Control is 64, so this is 75 * 65536 + 64 = 4915264.
    EXPECT_TRUE(pane.ObeyCommand((uint32_t('K') << 16) | 64, nullptr));
    EXPECT_EQ(title, "Preferences");
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{17307, 17308, 17309, 18042, 18001}));

    // Lower-case k the same; Cancel tells nothing.
    heard.messages.clear();
    // Emptied so that the title left from the first dialog cannot satisfy the check after the
    // second.
    title.clear();
    WhenModal([&](wxDialog* d) {
        title = d->GetTitle().utf8_str().data();
        Click(d, DrapescopePreferencesDialog::kCancel);
    });
    EXPECT_TRUE(pane.ObeyCommand((uint32_t('k') << 16) | 64, nullptr));
    EXPECT_EQ(title, "Preferences");
    EXPECT_TRUE(heard.messages.empty());

    // Alt+K, K with Control and Alt, other keys: not handled, no dialog.
    for (const uint32_t command : {(uint32_t('K') << 16) | 128, (uint32_t('K') << 16) | 192,
                                   (uint32_t('J') << 16) | 64, uint32_t('K') << 16})
        EXPECT_FALSE(pane.ObeyCommand(command, nullptr)) << std::hex << command;

    // A click opens it as well.
    WhenModal([&](wxDialog* d) { Click(d, DrapescopePreferencesDialog::kOK); });
    // Broadcast plays the click. The list was empty after Cancel and the refused keys, so the five
    // messages counted next come from this dialog alone.
    pane.Broadcast();
    EXPECT_EQ(heard.messages.size(), 5u);
    // The listener was declared after the pane and is destroyed before it, so it is taken off
    // while both still exist.
    pane.RemoveListener(&heard);
}

// The stored preference decides whether the dialog opens. The three calls go through the states in
// order: left unticked, ticked, already stored.
TEST_F(BarsTest, NewPanelInformationUntilTicked)
{
    int shown = 0;
    std::string text;
    // Continue without the box: shown again next time.
    WhenModal([&](wxDialog* d) {
        ++shown;
        text = ItemText(d, 3);
        Click(d, DrapescopeMessageInfoDialog::kContinue);
    });
    ShowInfoOnce(TestPlugin(), kNewPanelInfoDialog, kNewPanelInfoKey);
    EXPECT_EQ(shown, 1);
    // A search backwards from position 0 can only match at the start, so this tests how the text
    // begins and leaves the rest of it open.
    EXPECT_EQ(text.rfind("To create a new panel", 0), 0u) << text;
    bool set = false;
    // Passes both when the key cannot be read and when it holds false, since either one leads to
    // the dialog being shown again.
    EXPECT_FALSE(PrefGetBool(kNewPanelInfoKey, &set) && set);

    // Ticked once: stored, and never shown again.
    WhenModal([&](wxDialog* d) {
        ++shown;
        // The user's tick takes two steps here: the box gets its value, then the dialog is told
        // that the user changed it.
        sADMItem.SetBooleanValue(sADMDialog.GetItem(d, DrapescopeMessageInfoDialog::kDoNotShow), 1);
        TellItem(d, DrapescopeMessageInfoDialog::kDoNotShow, kADMUserChangedNotifier);
        Click(d, DrapescopeMessageInfoDialog::kContinue);
    });
    ShowInfoOnce(TestPlugin(), kNewPanelInfoDialog, kNewPanelInfoKey);
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(PrefGetBool(kNewPanelInfoKey, &set) && set);
    // With the preference set nothing opens (a dialog would wait here for a step).
    ShowInfoOnce(TestPlugin(), kNewPanelInfoDialog, kNewPanelInfoKey);
    EXPECT_EQ(shown, 2);
}

} // namespace

namespace {

// Picks the getter by number: 0 for the panel's name, 1 for the mask's, and whatever else for the
// shadows'. The zeroed buffer gives an empty string if a getter writes nothing.
std::string PanelName(const CDrapescopePanel& panel, int which)
{
    char text[256] = {};
    if (which == 0)
        panel.GetName(text, sizeof text);
    else if (which == 1)
        panel.GetMaskName(text, sizeof text);
    else
        panel.GetShadowsName(text, sizeof text);
    return text;
}

// Three numberings meet here: the popup entry, the place among the alpha channels and the place in
// the document. The panel must store the last one. "Manga" is mask entry 2, the first alpha
// channel and document channel 3.
TEST_F(BarsTest, NewPanelSettingsStoreTheChannelsPlaceInTheDocument)
{
    using Dialog = DrapescopeNewPanelDialog;
    // The document indices are 0 to 4 in this order. Only the last two are alpha channels, and
    // only those are offered in the popups.
    const std::vector<PSChannelInfo> channels = {MarkedChannel("Rojo", false), MarkedChannel("Verde", false),
                                                 MarkedChannel("Azul", false), MarkedChannel("Manga", true),
                                                 MarkedChannel("Cuello", true)};
    CNewDataController controller;
    CDrapescopeData model(&controller, 400, 300, 150.0);
    CDrapescopePanel* panel = model.AddPanelWithRect(VRect{0, 0, 100, 100});
    panel->SetName("Panel 1");
    // Set without the leading mark that the channel record carries, and with no index. The dialog
    // still has to find the entry, so the mark must not count in the comparison.
    panel->SetMaskName("Cuello");
    panel->SetShadowsName("ShadowsImage");

    // Filled while the dialog is open and checked after it has closed, when its items can no
    // longer be asked.
    struct
    {
        std::string name;
        int32_t mask = -1, shadows = -1, maskEntries = 0, shadowsEntries = 0;
    } shown;
    WhenModal([&](wxDialog* d) {
        shown.name = ItemText(d, Dialog::kName);
        shown.mask = PopupSelection(sADMDialog.GetItem(d, Dialog::kMask));
        shown.shadows = PopupSelection(sADMDialog.GetItem(d, Dialog::kShadows));
        shown.maskEntries = GetPopupEntryCount(sADMDialog.GetItem(d, Dialog::kMask));
        shown.shadowsEntries = GetPopupEntryCount(sADMDialog.GetItem(d, Dialog::kShadows));
        // "Ninguno", -, "Manga", "Cuello" and "Ninguno", -, "Original", -, "Manga", "Cuello".
        SelectPopupEntry(sADMDialog.GetItem(d, Dialog::kMask), 2);
        TellItem(d, Dialog::kMask, kADMUserChangedNotifier);
        // The shadows popup has two more lines before the channels than the mask popup, so
        // "Cuello" is entry 5 here and entry 3 there.
        SelectPopupEntry(sADMDialog.GetItem(d, Dialog::kShadows), 5);
        TellItem(d, Dialog::kShadows, kADMUserChangedNotifier);
        // Types 70 characters to reach the limit on names; 63 of them are stored.
        Type(d, Dialog::kName, std::string(70, 'n'));
        Click(d, Dialog::kOK);
    });
    Dialog settings(*panel, channels);
    EXPECT_EQ(settings.Modal(TestPlugin(), nullptr, Dialog::kDialogID, 0, 0, nullptr), Dialog::kOK);
    EXPECT_EQ(shown.name, "Panel 1");
    EXPECT_EQ(shown.mask, 3) << "Cuello";
    EXPECT_EQ(shown.shadows, 2) << "Original";
    EXPECT_EQ(shown.maskEntries, 4);
    EXPECT_EQ(shown.shadowsEntries, 6);
    EXPECT_EQ(PanelName(*panel, 0), std::string(63, 'n'));
    EXPECT_EQ(PanelName(*panel, 1), "Manga");
    EXPECT_EQ(panel->GetMaskIndex(), 3) << "the channel's place in the document";
    EXPECT_EQ(PanelName(*panel, 2), "Cuello");
    // Popup entry 5 becomes 4, the index of "Cuello" in the channel list.
    EXPECT_EQ(panel->GetShadowsIndex(), 4);

    // Without alpha channels: only "Ninguno" for the mask, three entries for the shadows;
    // "Ninguno" stores no mask and "ShadowsNone".
    const std::vector<PSChannelInfo> plain = {MarkedChannel("Gris", false)};
    // This dialog ends with Cancel, yet the checks below expect the popup choices in the panel.
    // Telling the dialog of a popup change is enough to store it.
    WhenModal([&](wxDialog* d) {
        shown.maskEntries = GetPopupEntryCount(sADMDialog.GetItem(d, Dialog::kMask));
        shown.shadowsEntries = GetPopupEntryCount(sADMDialog.GetItem(d, Dialog::kShadows));
        SelectPopupEntry(sADMDialog.GetItem(d, Dialog::kMask), 0);
        TellItem(d, Dialog::kMask, kADMUserChangedNotifier);
        SelectPopupEntry(sADMDialog.GetItem(d, Dialog::kShadows), 0);
        TellItem(d, Dialog::kShadows, kADMUserChangedNotifier);
        Click(d, Dialog::kCancel);
    });
    Dialog again(*panel, plain);
    EXPECT_EQ(again.Modal(TestPlugin(), nullptr, Dialog::kDialogID, 0, 0, nullptr), Dialog::kCancel);
    EXPECT_EQ(shown.maskEntries, 1);
    // Entries 0 to 2 are "Ninguno", the separator and "Original". With no alpha channel the second
    // separator is left out too, as the mask popup's only one is.
    EXPECT_EQ(shown.shadowsEntries, 3);
    EXPECT_EQ(PanelName(*panel, 1), "");
    EXPECT_EQ(panel->GetMaskIndex(), -1);
    EXPECT_EQ(PanelName(*panel, 2), "ShadowsNone");
    // No shadows is -2, unlike no mask, which is -1. The two values must not be swapped, as -1
    // goes with "ShadowsImage" elsewhere.
    EXPECT_EQ(panel->GetShadowsIndex(), -2);
}

} // namespace

namespace {

// The result is the menu entry's index, or -1 for a key that is not handled. Entries 1 and 2 need
// a panel; 0, 4 and 5 do not. Alt blocks a key even together with Control, while Control does not
// block 127.
TEST(DrapescopeNewMenuKeys, EntriesOfKeys)
{
    const uint32_t control = 64, alt = 128;
    const struct
    {
        uint32_t key, modifiers;
        bool panel;
        int32_t entry;
    } cases[] = {
        {8, 0, true, 2},          {127, 0, true, 2},         {127, control, true, 2},
        {127, alt, true, -1},     {8, 0, false, -1},         {'D', control, true, 1},
        {'d', control, true, 1},  {'D', control, false, -1}, {'D', 0, true, -1},
        {'N', control, false, 0}, {'n', control, true, 0},   {'L', control, false, 4},
        {'s', control, false, 5}, {'S', alt, false, -1},     {'N', control | alt, true, -1},
        {'K', control, true, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewMenuEntryForKey((c.key << 16) | c.modifiers, c.panel), c.entry)
            << c.key << " " << c.modifiers << " " << c.panel;
}

// The results fit rounding down to a multiple of 20 and giving 0 when too little is left: 639
// becomes 620, 260 stays, but 259 falls to 240 and so to 0. A maximum of 0 sets no limit, and one
// of 240 leaves no preview.
TEST(DrapescopeTexturePreview, SizeRule)
{
    const struct
    {
        int32_t proposed, maximum, size;
    } cases[] = {
        {639, 0, 620},    {640, 0, 640},  {260, 0, 260}, {259, 0, 0}, {249, 0, 0},
        {1000, 700, 700}, {1000, 240, 0}, {-40, 0, 0},   {251, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TexturePreviewSize(c.proposed, c.maximum), c.size) << c.proposed << " " << c.maximum;
}

TEST_F(BarsTest, NewMenuOffersPanelEntriesOnlyWithAPanel)
{
    DrapescopeNewBtnPane pane(dialog->Item(kMenuButtonID), 0, 0, 0);
    Heard heard;
    pane.AddListener(&heard);
    jovADMList* list = sADMItem.GetList(dialog->Item(kMenuButtonID));
    ASSERT_NE(list, nullptr);
    // Reads the list afresh at each call, so one helper serves before and after a message. Entry 3
    // is left out whatever its state.
    auto enabled = [&] {
        std::vector<int32_t> on;
        for (int32_t k = 0; k < 6; ++k)
            if (jovADMEntry* entry = list->IndexEntry(k); entry && entry->IsEnabled() && k != 3)
                on.push_back(k);
        return on;
    };
    EXPECT_EQ(enabled(), (std::vector<int32_t>{0, 4, 5})) << "Nuevo, Cargar modelo..., Guardar modelo...";

    CNewDataController controller;
    CDrapescopeData model(&controller, 400, 300, 150.0);
    CDrapescopePanel* panel = model.AddPanelWithRect(VRect{0, 0, 10, 10});
    // The message is handed straight to the pane. 17213 with a panel turns entries 1 and 2 on, and
    // 17216 below turns them off again.
    pane.ListenToMessage(17213, panel);
    EXPECT_EQ(enabled(), (std::vector<int32_t>{0, 1, 2, 4, 5}));
    EXPECT_TRUE(pane.ObeyCommand((uint32_t('d') << 16) | 64, nullptr));
    EXPECT_TRUE(pane.ObeyCommand(uint32_t(127) << 16, nullptr));
    pane.ListenToMessage(17216, panel);
    EXPECT_EQ(enabled(), (std::vector<int32_t>{0, 4, 5}));
    // The same key was obeyed two steps earlier. Refused now, it must tell nothing, which is why
    // only three choices are counted below.
    EXPECT_FALSE(pane.ObeyCommand(uint32_t(127) << 16, nullptr));
    EXPECT_TRUE(pane.ObeyCommand((uint32_t('S') << 16) | 64, nullptr));
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{17211, 17211, 17211}));
    EXPECT_EQ(heard.entries, (std::vector<int32_t>{1, 2, 5}));
    pane.RemoveListener(&heard);
}

} // namespace

namespace {

// A measured length of 0 puts dashes in both places and drops the units, even with a real length
// of 12.5. Otherwise at most three decimals are kept and trailing zeros go: 10.12345 gives 10.123,
// 354.0 gives 354 and 0.0004 gives 0.
TEST(DrapescopeRuleInformation, MeasuredAndRealLengths)
{
    const struct
    {
        double measured, real;
        std::string text;
    } cases[] = {
        {0, 12.5, "Medida:  --     Real:  -- "},
        {354.0, 3.0, "Medida: 354 píxeles    Real: 3 cm"},
        {10.12345, 0.5, "Medida: 10.123 píxeles    Real: 0.5 cm"},
        {2.1, 0.0004, "Medida: 2.1 píxeles    Real: 0 cm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RuleInformationText("Medida:", c.measured, "píxeles", "Real:", c.real, "cm"), c.text)
            << c.measured;
}

} // namespace
