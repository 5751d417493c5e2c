// The coloration list's synchronise button: enabled only with an open library, its two
// entries only with a current coloration, and the entry chosen sent as 17112.
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/color/NColoration.h"
#include "libs/utilities/CBroadcaster.h"
#include "plugins/colorations/panes/ColorationsSyncBtnPane.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace panetest;

namespace {

// Fixture that puts the pane under test between two ends: owner broadcasts to it as a coloration
// list would, and heard records what the pane sends on.
class SyncButton : public DialogTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the pane is built on an item of its dialog.
        DialogTest::SetUp();
        pane = std::make_unique<ColorationsSyncBtnPane>(dialog->Item(kMenuButtonID), 31, 32, 33);
        owner.AddListener(pane.get());
        pane->AddListener(&heard);
        pane->Init();
    }
    void TearDown() override
    {
        // The pane is dropped while the dialog holding its item, the broadcaster and the recorder
        // all still exist.
        pane.reset();
        DialogTest::TearDown();
    }
    std::vector<bool> Entries()
    {
        // Reads the enabled flag of each entry from the popup's own list, so the tests see what
        // the user would see and not the pane's record of it.
        jovADMListSuite lists;
        jovADMEntrySuite entries;
        jovADMList* list = sADMItem.GetList(pane->GetItem());
        std::vector<bool> enabled;
        for (int32_t i = 0; i < lists.NumberOfEntries(list); ++i)
            enabled.push_back(entries.IsEnabled(lists.IndexEntry(list, i)) != 0);
        return enabled;
    }
    bool Enabled() { return sADMItem.IsEnabled(pane->GetItem()) != 0; }

    CBroadcaster owner{GetGlobalDataController()};
    std::unique_ptr<ColorationsSyncBtnPane> pane;
    Recorder heard;
};

} // namespace

TEST_F(SyncButton, EnabledByTheLibraryEntriesByTheColoration)
{
    EXPECT_FALSE(Enabled()) << "no library open yet";
    EXPECT_EQ(GetPopupEntryCount(pane->GetItem()), 2);

    NColoration coloration(0, nullptr);
    // A coloration as the list sends it; -1 and -2: the window telling that a library is
    // open or closed.
    constexpr int32_t kOpen = -1, kClosed = -2;
    // The steps run in order on one pane, so each starts from the state the last one left. The
    // first two show this: the coloration sent while no library is open is remembered, and both
    // entries are enabled as soon as one opens.
    struct Step
    {
        const char* what;
        int32_t message;
        void* parameter;
        bool enabled;
        std::vector<bool> entries;
    };
    const Step steps[] = {
        {"a coloration, no library", kCurrentColorationMessage, &coloration, false, {}},
        {"a library opens", kOpen, nullptr, true, {true, true}},
        {"no coloration", kCurrentColorationMessage, nullptr, true, {false, false}},
        {"a coloration again", kCurrentColorationMessage, &coloration, true, {true, true}},
        {"the library closes", kClosed, nullptr, false, {}},
        {"a coloration after the close", kCurrentColorationMessage, &coloration, false, {}},
    };
    for (const Step& s : steps) {
        // The two negative codes are never broadcast; they only pick the direct call.
        if (s.message == kOpen || s.message == kClosed)
            pane->SetLibraryOpen(s.message == kOpen);
        else
            owner.BroadcastMessage(s.message, s.parameter);
        EXPECT_EQ(Enabled(), s.enabled) << s.what;
        EXPECT_EQ(pane->IsButtonEnabled(), s.enabled) << s.what;
        // Entries are compared only while the button is enabled, so an empty list in a row means
        // unchecked, not an empty popup.
        if (s.enabled) {
            EXPECT_EQ(Entries(), s.entries) << s.what;
        }
    }
}

TEST_F(SyncButton, AChoiceSendsItsIndex)
{
    for (int32_t index : {0, 1}) {
        // Without this the second pass would count two messages.
        heard.heard.clear();
        pane->Broadcast(index);
        // A fatal check, so that back() is not called on an empty list.
        ASSERT_EQ(heard.Count(kSyncWithLibraryMessage), 1);
        EXPECT_EQ(heard.heard.back().second, index);
    }
}
