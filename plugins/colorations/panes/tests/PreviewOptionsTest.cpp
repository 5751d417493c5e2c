// The preview's proofing entry and the colour read-out's menu of spaces: the entry toggles
// the current coloration's proofing and tells everyone with 17123 (nothing stored without
// a coloration), its mark follows 17321 and 17322; the read-out's right-click menu checks
// the space shown and switches to the chosen one, and a left click opens no menu.
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/StdContextualPopup.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListMenu.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMMenuEntry.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/color/NColoration.h"
#include "libs/utilities/CListener.h"
#include "plugins/colorations/panes/ColorationsPreviewOptionsPane.h"
#include "plugins/colorations/panes/ColorationsTextColorValuePane.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace panetest;

namespace {

using Options = ColorationsPreviewOptionsPane;
using ValueField = ColorationsTextColorValuePane;

// Keeps each message with its bare parameter pointer and never looks behind it, so a test can
// check that the very same coloration, or null, was sent.
class Heard : public CListener
{
public:
    Heard() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        heard.emplace_back(message, parameter);
    }
    std::vector<std::pair<int32_t, void*>> heard;
};

// Reads "Y" or "N" straight from the coloration's proofing record, so the tests can tell what was
// stored from what the menu mark shows.
std::string Active(NColoration& coloration)
{
    NString active;
    coloration.GetProofing().GetString("Active", active);
    return active.GetUtf8();
}

// The pane sits over the dialog's menu button with a listener attached from the start. The
// listener is destroyed before the pane's pointer, which does no harm because TearDown has already
// dropped the pane.
class PreviewOptions : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        options = std::make_unique<Options>(dialog->Item(kMenuButtonID), true);
        options->AddListener(&heard);
    }
    void TearDown() override
    {
        // Before the base class, because the pane holds an item of the dialog.
        options.reset();
        DialogTest::TearDown();
    }
    // The user's choice of the entry.
    void Choose(int32_t entry)
    {
        wxControl* item = options->GetItem();
        auto* menu = dynamic_cast<jovADMListMenu*>(sADMItem.GetList(item));
        ASSERT_NE(menu, nullptr);
        // The entry is made active before the notifier goes out, as after a real choice, since the
        // notifier does not name the entry.
        menu->SetActiveEntry(dynamic_cast<jovADMMenuEntry*>(jovADMListSuite().IndexEntry(menu, entry)));
        sADMItem.SendNotify(item, kADMUserChangedNotifier);
    }
    std::unique_ptr<Options> options;
    Heard heard;
};

TEST_F(PreviewOptions, TheEntryTogglesTheCurrentColorationsProofing)
{
    jovADMList* list = sADMItem.GetList(options->GetItem());
    ASSERT_EQ(jovADMListSuite().NumberOfEntries(list), 1);
    char text[256] = {};
    jovADMEntrySuite().GetText(jovADMListSuite().IndexEntry(list, 0), text, sizeof text);
    EXPECT_NE(std::string(text).find("Ajustes de prueba..."), std::string::npos) << text;
    EXPECT_NE(std::string(text).find("Y"), std::string::npos) << "with its shortcut: " << text;

    NColoration coloration(0, nullptr);
    // A known "N" to start from, so that the first choice has to give "Y" and the second "N"
    // again.
    coloration.GetProofing().SetCString("Active", "N");
    // The pane learns its coloration only by this message, so it has to come before the choice.
    options->ListenToMessage(Options::kCurrentColoration, &coloration);
    Choose(Options::kProofEntry);
    EXPECT_EQ(Active(coloration), "Y");
    EXPECT_TRUE(options->IsChecked(Options::kProofEntry));
    ASSERT_EQ(heard.heard.size(), 1u);
    // The parameter is compared by address: listeners must get the coloration that was changed,
    // not a copy.
    EXPECT_EQ(heard.heard[0],
              std::make_pair(int32_t(Options::kColorationChanged), static_cast<void*>(&coloration)));
    Choose(Options::kProofEntry);
    EXPECT_EQ(Active(coloration), "N") << "twice: back to off";
    EXPECT_FALSE(options->IsChecked(Options::kProofEntry));
    // The channel view's answer sets the mark again from the record.
    options->ListenToMessage(Options::kProofingOn, nullptr);
    EXPECT_TRUE(options->IsChecked(Options::kProofEntry));
    options->ListenToMessage(Options::kProofingOff, nullptr);
    EXPECT_FALSE(options->IsChecked(Options::kProofEntry));
    // Ctrl+Y is the window's: the pane claims no command.
    EXPECT_FALSE(options->ObeyCommand(uint32_t('Y') << 16 | 0x40, nullptr));
}

TEST_F(PreviewOptions, WithoutAColorationTheMarkGoesOnAndNothingIsStored)
{
    NColoration other(0, nullptr);
    // Taken before the choice and compared after it, so the test does not depend on what a new
    // coloration's record holds.
    const std::string before = Active(other);
    options->ListenToMessage(Options::kCurrentColoration, &other);
    // The pane hears the same number it sends. With a null parameter it drops the coloration it
    // had, which sets up the case without one.
    options->ListenToMessage(Options::kColorationChanged, nullptr);
    EXPECT_EQ(options->Current(), nullptr);
    Choose(Options::kProofEntry);
    EXPECT_TRUE(options->IsChecked(Options::kProofEntry));
    ASSERT_EQ(heard.heard.size(), 1u);
    EXPECT_EQ(heard.heard[0],
              std::make_pair(int32_t(Options::kColorationChanged), static_cast<void*>(nullptr)));
    EXPECT_EQ(Active(other), before) << "the coloration no longer current keeps its record";
}

TEST_F(PreviewOptions, InitLeavesTheButtonAsItIs)
{
    // Disabled beforehand, because an Init that enabled the button would go unnoticed on one that
    // was enabled already.
    sADMItem.Enable(options->GetItem(), 0);
    options->Init();
    EXPECT_FALSE(sADMItem.IsEnabled(options->GetItem()));
}

// --- The colour read-out -----------------------------------------------------------------

class ValueMenu : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        field = std::make_unique<ValueField>(dialog->Item(kMenuButtonID), nullptr);
        field->Init();
        // The hook takes the place of showing the menu. It gets the finished menu and its
        // position, notes what the user would see, and its return value counts as the entry
        // chosen. It captures the fixture, so the field must go first, as it does in TearDown.
        field->SetMenuShow([this](StdContextualPopup& menu, int32_t h, int32_t v) {
            ++shown;
            where = {h, v};
            // Emptied on each call, so after several clicks both lists describe the last menu
            // alone.
            checked.clear();
            texts.clear();
            jovADMList* list = menu.GetList();
            for (int32_t i = 0; i < jovADMListSuite().NumberOfEntries(list); ++i) {
                jovADMEntry* entry = jovADMListSuite().IndexEntry(list, i);
                if (jovADMEntrySuite().IsChecked(entry))
                    checked.push_back(i);
                char text[128] = {};
                jovADMEntrySuite().GetText(entry, text, sizeof text);
                // Entry texts come marked as UTF-8.
                const std::string marked = text;
                // rfind with position 0 can match only at the very start, so this is a test for
                // the prefix. The mark is three bytes long, hence substr(3).
                texts.push_back(marked.rfind("\xEF\xBB\xBF", 0) == 0 ? marked.substr(3) : marked);
            }
            return choice;
        });
    }
    void TearDown() override
    {
        field.reset();
        DialogTest::TearDown();
    }
    std::unique_ptr<ValueField> field;
    int shown = 0;
    std::pair<int32_t, int32_t> where;
    std::vector<int32_t> checked;
    std::vector<std::string> texts;
    // The entry the hook returns as the user's pick, where -1 means the menu was closed without
    // one.
    int32_t choice = -1;
};

TEST_F(ValueMenu, TheRightClickMenuChecksTheSpaceShownAndSwitchesToTheChosenOne)
{
    struct Case
    {
        int16_t space;
        int32_t checkedEntry;
        int32_t choice;
        int16_t after;
    };
    // Menu order is not the order of the space numbers, so both directions need the mapping: space
    // 4 is entry 2, space 2 is entry 4 and space 3 is entry 7, while entry 3 gives space 0 and
    // entry 8 gives space 6. Entry 0 is kNative and entry 1 is a separator.
    const Case cases[] = {
        {5, 5, 8, 6},                   // HSL shown, XYZ chosen
        {ValueField::kNative, 0, 3, 0}, // its own space, RGB chosen
        {4, 2, -1, 4},                  // grey, no choice
        {2, 4, 1, 2},                   // the separator changes nothing
        {3, 7, 0, ValueField::kNative},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        // Set anew for each case, so no case depends on what the one before it chose.
        field->SetComposition(c.space);
        choice = c.choice;
        const int before = shown;
        _t_ADMRect bounds{};
        sADMItem.GetBoundsRect(field->GetItem(), &bounds);
        TrackAt(*field, kADMRightButtonUpAction, 5, 6);
        // Exactly one menu for each click. It has to be an ASSERT, because without a new menu the
        // checks below would read the values left by the previous case.
        ASSERT_EQ(shown, before + 1);
        // The click is given relative to the item, while the menu wants dialog coordinates, so the
        // item's left and top are added.
        EXPECT_EQ(where, std::make_pair(bounds.left + 5, bounds.top + 6)) << "at the click, in the dialog";
        EXPECT_EQ(checked, std::vector<int32_t>{c.checkedEntry});
        EXPECT_EQ(field->GetComposition(), c.after);
    }
    // These are the texts of the last menu shown, which has the separator among its entries:
    // kEntries counts that too.
    EXPECT_EQ(texts.size(), size_t(ValueField::kEntries));
    EXPECT_EQ(texts[2], "Escala de grises");
    EXPECT_EQ(texts[8], "XYZ");
}

TEST_F(ValueMenu, ALeftClickOpensNoMenu)
{
    // Both halves of the click are sent, so neither pressing nor releasing the left button may
    // open the menu.
    TrackAt(*field, kADMButtonDownAction, 5, 6);
    TrackAt(*field, kADMButtonUpAction, 5, 6);
    EXPECT_EQ(shown, 0);
}

} // namespace
