// The mode and separation popups of the filter editor, bound to filters of a test
// separation through the filter list's message.
#include "framework/cms/separation/CSepFilterCMY.h"
#include "framework/cms/separation/CSepFilterChannel.h"
#include "framework/cms/separation/CSepFilterSeparation.h"
#include "framework/cms/separation/CSeparation.h"
#include "framework/cms/separation/CSeparationItem.h"
#include "framework/host/ADMSuiteObjects.h"
#include "framework/host/GlobalDataController.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/tests/ADMTestSupport.h"
#include "libs/utilities/CBroadcaster.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/SepFilterChannelPopupPane.h"
#include "plugins/kalidor/SepFilterModePopupPane.h"
#include "plugins/kalidor/SepFilterSeparationPopupPane.h"
#include "plugins/kalidor/tests/UndoStateCount.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <wx/control.h>

using namespace panetest;
using M = KalidorMessages;

namespace {

const char kResources[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="FilterPopups">
    <size>300,120</size>
    <object class="wxChoice" name="114"><pos>10,10</pos><size>160,22</size></object>
    <object class="wxChoice" name="96"><pos>10,70</pos><size>160,22</size></object>
  </object>
</resource>
)";

class FilterPopups : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(admtest::LoadResourceText("filterpopups", kResources));
        ASSERT_NE(page.Create(TestPlugin(), "FilterPopups", 0, 0, 0, nullptr), nullptr);
        for (const char* name : {"A", "B", "C", "D", "E"}) {
            CSeparationItem* item = separation.AddItem(nullptr);
            item->SetName(name);
        }
    }
    jovADMEntry* Entry(wxControl* item, int32_t index)
    {
        return jovADMListSuite().IndexEntry(sADMItem.GetList(item), index);
    }
    int32_t Active(wxControl* item)
    {
        jovADMEntry* active = jovADMListSuite().GetActiveEntry(sADMItem.GetList(item));
        return active ? jovADMEntrySuite().GetIndex(active) : -1;
    }
    void Choose(wxControl* item, int32_t index)
    {
        jovADMEntrySuite().Select(Entry(item, index), 1);
        sADMItem.SendNotify(item, kADMUserChangedNotifier);
    }

    TestDialog page;
    CBroadcaster owner{GetGlobalDataController()};
    Recorder heard;
    CSeparation separation{GetGlobalDataController()};
};

TEST_F(FilterPopups, TheSeparationPopupOffersOnlyTheItemsBeforeTheFiltersOwn)
{
    // A popup menu item of the dialog manager: its entries can be disabled one by one.
    const _t_ADMRect r{10, 40, 170, 62};
    wxControl* menu =
        sADMDialog.CreateItem(page.GetDialog(), 116, "ADM Popup Menu Type", &r, nullptr, nullptr, 0);
    ASSERT_NE(menu, nullptr);
    SepFilterSeparationPopupPane popup(menu, &separation);
    owner.AddListener(&popup);
    popup.AddListener(&heard);
    EXPECT_FALSE(sADMItem.IsEnabled(popup.GetItem()));
    auto* filter = static_cast<CSepFilterSeparation*>(
        separation.GetSepItem(2)->AddNewFilter(CSepFilterSeparation::kType));
    ASSERT_NE(filter, nullptr);

    owner.BroadcastMessage(M::kFilterCurrent, filter);
    wxControl* item = popup.GetItem();
    ASSERT_EQ(jovADMListSuite().NumberOfEntries(sADMItem.GetList(item)), 7);
    EXPECT_EQ(GetEntryTextUTF8(Entry(item, 0)), "Ninguna");
    EXPECT_EQ(GetEntryTextUTF8(Entry(item, 2)), "A");
    const bool enabled[] = {true, true, false, false, false}; // A, B; C (its own), D, E
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(jovADMEntrySuite().IsEnabled(Entry(item, i + 2)) != 0, enabled[i]) << i;
    EXPECT_EQ(Active(item), 0) << "no source item";
    EXPECT_TRUE(sADMItem.IsEnabled(item));
    ASSERT_EQ(heard.heard.size(), 1u);
    EXPECT_EQ(heard.heard[0], std::make_pair(M::kSetReadout, -1));

    Choose(item, 3);
    EXPECT_EQ(filter->GetSourceItem(), 1);
    Choose(item, 0);
    EXPECT_EQ(filter->GetSourceItem(), -1);
    Choose(item, 0);
    EXPECT_EQ(UndoStateCount(separation), 2) << "only the choices that changed the source";
    const std::vector<std::pair<int32_t, int32_t>> reports = {
        {M::kSetReadout, -1}, {M::kSourceItem, 3}, {M::kSourceItem, 0}, {M::kSourceItem, 0}};
    EXPECT_EQ(heard.heard, reports);

    auto* cmy = separation.GetSepItem(0)->AddNewFilter(CSepFilterCMY::kType);
    owner.BroadcastMessage(M::kFilterCurrent, cmy);
    EXPECT_FALSE(sADMItem.IsEnabled(item)) << "a filter of another kind";
}

TEST_F(FilterPopups, TheModePopupRecordsAndReportsTheChosenMode)
{
    SepFilterModePopupPane popup(page.Item(114));
    owner.AddListener(&popup);
    popup.AddListener(&heard);
    wxControl* item = popup.GetItem();
    EXPECT_FALSE(sADMItem.IsEnabled(item));

    Choose(item, 1);
    EXPECT_TRUE(heard.heard.empty()) << "without a filter nothing is written or reported";

    auto* filter = separation.GetSepItem(0)->AddNewFilter(CSepFilterCMY::kType);
    filter->SetMode(1);
    owner.BroadcastMessage(M::kFilterCurrent, filter);
    EXPECT_TRUE(sADMItem.IsEnabled(item));
    EXPECT_EQ(Active(item), 1);
    Choose(item, 0);
    EXPECT_EQ(filter->GetMode(), 0);
    EXPECT_EQ(UndoStateCount(separation), 1);
    const std::vector<std::pair<int32_t, int32_t>> reports = {{M::kSetReadout, 1}, {M::kFilterMode, 0}};
    EXPECT_EQ(heard.heard, reports);
}

TEST_F(FilterPopups, TheChannelPopupSkipsTheExcludedChannel)
{
    // Document channels 0, 1, 3 and 4: channel 2 is the one the page leaves out.
    const std::vector<PopupChannelRecord> channels = {{"Cian"}, {"Magenta"}, {"Negro"}, {"Plata"}};
    SepFilterChannelPopupPane popup(page.Item(96), &channels, 2);
    owner.AddListener(&popup);
    popup.AddListener(&heard);
    wxControl* item = popup.GetItem();
    EXPECT_FALSE(sADMItem.IsEnabled(item));
    ASSERT_EQ(jovADMListSuite().NumberOfEntries(sADMItem.GetList(item)), 6);
    EXPECT_EQ(GetEntryTextUTF8(Entry(item, 0)), "Ninguno");

    auto* filter =
        static_cast<CSepFilterChannel*>(separation.GetSepItem(0)->AddNewFilter(CSepFilterChannel::kType));
    filter->SetChannel(3);
    owner.BroadcastMessage(M::kFilterCurrent, filter);
    EXPECT_TRUE(sADMItem.IsEnabled(item));
    EXPECT_EQ(Active(item), 4) << "document channel 3 is the list's third name";
    EXPECT_EQ(GetEntryTextUTF8(Entry(item, 4)), "Negro");

    auto name = [&] {
        uint8_t field[CSepFilterChannel::kNameField] = {};
        filter->GetChannelName(field);
        return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
    };
    Choose(item, 5);
    EXPECT_EQ(filter->GetChannel(), 4);
    EXPECT_EQ(name(), "Plata");
    Choose(item, 3);
    EXPECT_EQ(filter->GetChannel(), 1) << "before the excluded channel";
    Choose(item, 3);
    Choose(item, 0);
    EXPECT_EQ(filter->GetChannel(), -1);
    EXPECT_EQ(name(), "");
    EXPECT_EQ(UndoStateCount(separation), 3) << "the same channel and name again record nothing";
    const std::vector<std::pair<int32_t, int32_t>> reports = {{M::kSetReadout, 2},
                                                              {M::kFilterChannel, 5},
                                                              {M::kFilterChannel, 3},
                                                              {M::kFilterChannel, 3},
                                                              {M::kFilterChannel, 0}};
    EXPECT_EQ(heard.heard, reports);

    filter = static_cast<CSepFilterChannel*>(separation.GetSepItem(0)->GetFilter(0)); // rebuilt by the count
    filter->SetChannel(9);
    owner.BroadcastMessage(M::kFilterCurrent, filter);
    EXPECT_EQ(Active(item), 0) << "a channel beyond the list shows none";
}

} // namespace
