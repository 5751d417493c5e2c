// The preview options button of the repeat family: its menu, what a choice sends and in
// which order, and the Ctrl+digit commands. Choices arrive as the dialog manager's
// notifiers and as key commands.
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/PaneText.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListMenu.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMMenuEntry.h"
#include "libs/adm/jovADMNotifier.h"
#include "plugins/repeatfamily/OndavelPrewOptionsPane.h"

#include <memory>
#include <string>
#include <vector>
#include <wx/control.h>

using namespace panetest;

namespace {

constexpr uint64_t kAll = 0x1ffffffffffffffull;

// Keeps each message's order and a copy of what it carried.
class ChoiceRecorder : public CListener
{
public:
    ChoiceRecorder() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        order.push_back(message);
        // The message number is the only guide to the type behind parameter, so each cast must
        // match what the pane sends with that number. Messages without a case leave just their
        // number in order.
        switch (message) {
        case OndavelPrewOptionsPane::kNameMessage:
            names.push_back(static_cast<const char*>(parameter));
            break;
        case OndavelPrewOptionsPane::kAsRGBMessage:
            asRGB = *static_cast<const uint8_t*>(parameter);
            break;
        case OndavelPrewOptionsPane::kSelectionMessage:
            selection = *static_cast<const ChannelSelection*>(parameter);
            break;
        case OndavelPrewOptionsPane::kModeMessage:
            mode = *static_cast<const int32_t*>(parameter);
            break;
        case OndavelPrewOptionsPane::kChoiceMessage:
            choice = *static_cast<const RepeatChannelChoice*>(parameter);
            break;
        }
    }
    std::vector<int32_t> order;
    std::vector<std::string> names;
    // 0xFF here and -2 below are values that no test expects, so a message that was never heard
    // shows up as a mismatch.
    uint8_t asRGB = 0xFF;
    int32_t mode = -2;
    ChannelSelection selection{};
    RepeatChannelChoice choice;
};

class OptionsPane : public DialogTest
{
protected:
    std::unique_ptr<OndavelPrewOptionsPane> Make(int32_t mode, std::vector<std::string> channels,
                                                 int32_t initial = -1)
    {
        wxControl* item = NewDialogItem(dialog->GetDialog(), "ADM User Type", 150, 40, 174, 64);
        auto pane = std::make_unique<OndavelPrewOptionsPane>(item, channels, mode, initial);
        // Attached after construction, so heard holds only what is sent from here on. A test that
        // wants the initial entry chosen calls Init itself.
        pane->AddListener(&heard);
        return pane;
    }
    // The user's choice of an entry in the menu.
    void Choose(OndavelPrewOptionsPane& pane, int32_t entry)
    {
        auto* menu = dynamic_cast<jovADMListMenu*>(sADMItem.GetList(pane.GetItem()));
        ASSERT_NE(menu, nullptr);
        // The notifier names the item but no entry, so the entry has to be active before the
        // notifier is sent.
        menu->SetActiveEntry(dynamic_cast<jovADMMenuEntry*>(jovADMListSuite().IndexEntry(menu, entry)));
        sADMItem.SendNotify(pane.GetItem(), kADMUserChangedNotifier);
    }
    std::string EntryText(OndavelPrewOptionsPane& pane, int32_t entry)
    {
        return GetEntryTextUTF8(jovADMListSuite().IndexEntry(sADMItem.GetList(pane.GetItem()), entry));
    }
    // The key goes in the upper 16 bits and the modifiers in the lower: Key('2', 64) is 50 << 16 |
    // 64 = 3276864.
    static uint32_t Key(int32_t key, int32_t modifiers) { return uint32_t(key) << 16 | uint32_t(modifiers); }
    ChoiceRecorder heard;
};

TEST_F(OptionsPane, TheMenuNamesTheModeAndTheChannelsWithTheirShortcuts)
{
    std::vector<std::string> channels;
    // Twelve channels go past the nine digits. Channel i sits at entry i + 2, so Ctrl+9 reaches
    // channel 8 at entry 10, and entries 11 to 13 have no shortcut.
    for (int i = 0; i < 12; ++i)
        channels.push_back("Canal " + std::to_string(i));
    auto pane = Make(4, channels);
    EXPECT_EQ(EntryText(*pane, 0), "Ctrl+0 - Color CMYK");
    EXPECT_EQ(EntryText(*pane, 2), "Ctrl+1 - Canal 0");
    EXPECT_EQ(EntryText(*pane, 10), "Ctrl+9 - Canal 8");
    EXPECT_EQ(EntryText(*pane, 11), "Canal 9");
    EXPECT_EQ(EntryText(*pane, 13), "Canal 11");

    // The name heard is the entry's text without its shortcut: entries from 11 on have
    // none and keep their whole text (12 and more included).
    for (int32_t entry : {0, 2, 10, 11, 12, 13})
        pane->ChooseEntry(entry);
    const std::vector<std::string> names = {"Color CMYK", "Canal 0",  "Canal 8",
                                            "Canal 9",    "Canal 10", "Canal 11"};
    EXPECT_EQ(heard.names, names);
}

TEST_F(OptionsPane, AChoiceIsBroadcastInItsOrder)
{
    auto pane = Make(4, {"Cian", "Magenta", "Amarillo", "Negro", "Plancha 1"});
    Choose(*pane, 2);
    // Written as numbers instead of the pane's constants, so the test holds the message numbers as
    // well as their order.
    const std::vector<int32_t> order = {18041, 17320, 18008, 18009, 16999};
    EXPECT_EQ(heard.order, order);
    EXPECT_EQ(pane->GetCurrentEntry(), 2);
    // Emptied so that the second choice of entry 2 is judged alone.
    heard.order.clear();
    Choose(*pane, 2);
    EXPECT_TRUE(heard.order.empty()) << "the chosen entry again changes nothing";
}

struct SelectionCase
{
    const char* what;
    int32_t mode;
    int32_t entry;
    uint8_t composite;
    uint8_t asRGB;
    int32_t shownMode;
    // The expected masks. rgb and color are checked together as one list; all is full for the
    // composite rows and 0 for a single channel.
    uint64_t rgb, color, all, extra;
};

TEST_F(OptionsPane, WhatEachEntrySelects)
{
    // Entry e from 2 on stands for channel e - 2, and the mode's colour channels come before the
    // extra ones. In CMYK, entry 5 is channel 3, so colour bit 3 gives 8, and entry 6 is channel
    // 4, the first extra one, so extra bit 0 gives 1. Multichannel has no colour channels: entry 3
    // is channel 1 and sets extra bit 1, which is 2. Grey has one, so the same entry sets extra
    // bit 0.
    const SelectionCase cases[] = {
        {"CMYK composite", 4, 0, 1, 0, 4, 0, kAll, kAll, 0},
        {"CMYK cyan", 4, 2, 0, 0, 4, 0, 1, 0, 0},
        {"CMYK black", 4, 5, 0, 0, 4, 0, 8, 0, 0},
        {"CMYK first extra channel", 4, 6, 0, 0, 4, 0, 0, 0, 1},
        {"multichannel composite shown as RGB", 7, 0, 1, 1, 3, 7, 0, kAll, 0},
        {"multichannel second channel", 7, 3, 0, 0, 7, 0, 0, 0, 2},
        {"grey extra channel", 1, 3, 0, 0, 1, 0, 0, 0, 1},
        {"a mode past 15 counts three colour channels", 20, 4, 0, 0, 20, 0, 4, 0, 0},
    };
    for (const SelectionCase& c : cases) {
        // Declared before the pane, so the pane is destroyed first and does not outlive its
        // listener. A new recorder for each case keeps one case's values out of the next.
        ChoiceRecorder one;
        auto pane = Make(c.mode, {"a", "b", "c", "d", "e", "f"});
        pane->AddListener(&one);
        pane->ChooseEntry(c.entry);
        EXPECT_EQ(one.choice.composite, c.composite) << c.what;
        EXPECT_EQ(one.asRGB, c.asRGB) << c.what;
        EXPECT_EQ(one.mode, c.shownMode) << c.what;
        EXPECT_EQ(one.selection.mode, c.shownMode) << c.what;
        // The RGB mask and the colour channels share the composite list.
        static_assert(kChoiceRGBMask == kChoiceColorMask);
        EXPECT_EQ(one.selection.mask[kChannelListComposite], c.rgb | c.color) << c.what;
        EXPECT_EQ(one.selection.mask[kChoiceAllMask], c.all) << c.what;
        EXPECT_EQ(one.selection.mask[kChoiceExtraMask], c.extra) << c.what;
    }
}

TEST_F(OptionsPane, CtrlDigitsChooseEntriesAndAreAlwaysHandled)
{
    auto pane = Make(3, {"Rojo", "Verde", "Azul"});
    // The cases run in order on one pane, so entry is the state after all the presses so far.
    // Digit 0 chooses entry 0 and digit d from 1 on entry d + 1. Three channels end at entry 4, so
    // digit 5, which would be entry 6, leaves the 3 in place. Keypad digits are 224 + d: 233 is 9
    // and also past the end, 227 is 3 and chooses entry 4.
    struct
    {
        int32_t key;
        int32_t modifiers;
        bool handled;
        int32_t entry;
    } const cases[] = {
        {'2', 64, true, 3},  {'0', 64, true, 0},     {226, 64, true, 3}, // keypad 2
        {'5', 64, true, 3},                      // past the three channels: handled, nothing changes
        {233, 64, true, 3},  {'1', 0, false, 3}, // without Ctrl
        {'A', 64, false, 3}, {224 + 3, 64, true, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pane->ObeyCommand(Key(c.key, c.modifiers), nullptr), c.handled) << c.key;
        EXPECT_EQ(pane->GetCurrentEntry(), c.entry) << c.key;
    }
}

TEST_F(OptionsPane, InitChoosesTheInitialEntry)
{
    auto pane = Make(3, {"Rojo", "Verde", "Azul"}, 3);
    // Nothing has been sent since the listener was attached: the choice comes with Init.
    EXPECT_TRUE(heard.order.empty());
    pane->Init();
    EXPECT_EQ(pane->GetCurrentEntry(), 3);
    ASSERT_EQ(heard.names.size(), 1u);
    EXPECT_EQ(heard.names[0], "Verde");
    // Entry 3 is channel 1, so the colour mask is 1 << 1 = 2.
    EXPECT_EQ(heard.selection.mask[kChoiceColorMask], 2u);
}

} // namespace
