// The filter editor's pages on the module's own main dialog (resource 16000): every page
// group, both palette lists and the tab strip made on its items and wired to a filter list
// as the main dialog wires them; a separation item with one filter of every kind is walked
// through the tabs, each page's menu is run through the tab menu button, and the filter and
// the separation's undo history are read after each entry.
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/colorfilters/CColorIndexed.h"
#include "framework/colorfilters/CColorIndexedItem.h"
#include "framework/filters/THistogramHSLB.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/preview/EyedropperSample.h"
#include "framework/host/tiles/tests/CountingController.h"
#include "framework/layout/CLayout.h"
#include "framework/panes/BaseADMDialog.h"
#include "framework/panes/BaseADMItem.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneMessages.h"
#include "framework/panes/TabMenuButtonPane.h"
#include "framework/panes/TabPane.h"
#include "framework/separation/CColorIndexedMarked.h"
#include "framework/separation/CSepFilterCMY.h"
#include "framework/separation/CSepFilterChannel.h"
#include "framework/separation/CSepFilterColorIndexed.h"
#include "framework/separation/CSepFilterHSB.h"
#include "framework/separation/CSepFilterHSL.h"
#include "framework/separation/CSepFilterK.h"
#include "framework/separation/CSepFilterLAB.h"
#include "framework/separation/CSepFilterMedian.h"
#include "framework/separation/CSepFilterSeparation.h"
#include "framework/separation/CSepFilterW.h"
#include "framework/separation/CSepFilterWithLevels.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/geometric/CCurveBright.h"
#include "libs/geometric/CCurveHue256.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/geometric/CCurveLight.h"
#include "libs/geometric/CCurveSaturation.h"
#include "plugins/kalidor/KalidorAutoDialog.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/SepItemViewListPane.h"
#include "plugins/kalidor/filterpanes/SepFilterValue.h"
#include "plugins/kalidor/indexed/SepOptionsTabPane.h"
#include "plugins/kalidor/pages/SepFilterCMYViewGroup.h"
#include "plugins/kalidor/pages/SepFilterChannelViewGroup.h"
#include "plugins/kalidor/pages/SepFilterColorIndexedIntensityViewGroup.h"
#include "plugins/kalidor/pages/SepFilterColorIndexedViewGroup.h"
#include "plugins/kalidor/pages/SepFilterHSBViewGroup.h"
#include "plugins/kalidor/pages/SepFilterHSLViewGroup.h"
#include "plugins/kalidor/pages/SepFilterIntensityViewGroup.h"
#include "plugins/kalidor/pages/SepFilterKViewGroup.h"
#include "plugins/kalidor/pages/SepFilterLABViewGroup.h"
#include "plugins/kalidor/pages/SepFilterLevelViewGroup.h"
#include "plugins/kalidor/pages/SepFilterMedianViewGroup.h"
#include "plugins/kalidor/pages/SepFilterSaturationViewGroup.h"
#include "plugins/kalidor/pages/SepFilterSeparationViewGroup.h"
#include "plugins/kalidor/pages/SepFilterWViewGroup.h"
#include "plugins/kalidor/tests/EditorDialog.h"
#include "plugins/kalidor/tests/LayoutRows.h"
#include "plugins/kalidor/tests/UndoStateCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <wx/control.h>
#include <wx/dialog.h>

using namespace panetest;
using M = KalidorMessages;
using kalidortest::kColorCell;
using kalidortest::kNameRow;
using kalidortest::NoFill;

namespace {

// The filters of the edited item, one row each, in this order.
enum Row : int32_t { kHSL, kHSB, kCMY, kBlack, kWhite, kChannel, kSeparation, kIndexed, kLab, kMedian };
// The entries must follow Row one by one: SetUp adds the filters in this order, so a Row value is
// at once the filter's index in the item and its row in the filter list. Putting a kind in the
// middle means changing both.
constexpr std::array<uint32_t, 10> kKinds{CSepFilterHSL::kType,        CSepFilterHSB::kType,
                                          CSepFilterCMY::kType,        CSepFilterK::kType,
                                          CSepFilterW::kType,          CSepFilterChannel::kType,
                                          CSepFilterSeparation::kType, CSepFilterColorIndexed::kType,
                                          CSepFilterLAB::kType,        CSepFilterMedian::kType};

_t_ADMRect Bounds(wxControl* item)
{
    _t_ADMRect r{};
    sADMItem.GetBoundsRect(item, &r);
    return r;
}

// Every item a group holds: its plain items (the frame first) and its panes' items.
std::vector<wxControl*> ItemsOf(SepFilterViewGroup& group)
{
    std::vector<wxControl*> items;
    for (int32_t i = 0; i < group.CountItemIDs(); ++i)
        items.push_back(group.Item(group.GetItemID(i)));
    // A pane that is no BaseADMItem gives a null cast and is passed over, since it can't name a
    // dialog item here.
    for (int32_t i = 0; i < group.CountPanes(); ++i)
        if (auto* pane = dynamic_cast<BaseADMItem*>(group.GetPane(i)))
            items.push_back(pane->GetItem());
    return items;
}

// The pages made on the editor dialog.
class MainDialogTest : public kalidortest::EditorDialogTest
{
protected:
    // The panes sit on items of the dialog, so the pages go first, while the base class still has
    // the dialog open. The pointers in groups are dead from here on.
    void TearDown() override
    {
        pages.clear();
        kalidortest::EditorDialogTest::TearDown();
    }
    wxControl* Item(int32_t id) const { return sADMDialog.GetItem(main->GetDialog(), id); }
    // All fourteen groups, in the main dialog's order.
    void MakePages()
    {
        // Both palettes get the same four colours, so a row number means the same colour in either
        // list.
        for (CColorIndexed* p : {&paletteA, &paletteB})
            for (const std::array<uint8_t, 3>& c : kPalette)
                kalidortest::AppendPaletteColor(*p, c);
        // An ASSERT leaves only MakePages, not the test that called it; a caller that can't go on
        // without the pages has to check for the failure itself, as FilterPages::SetUp does.
        ASSERT_EQ(cellLayout.ParseTemplate(kColorCell, nullptr), 0);
        for (double& v : histograms.hue)
            v = 1.0;
        // The page data points at the fixture's histograms, which therefore have to outlive the
        // pages.
        const SepFilterPageData data{&histograms, nullptr, nullptr};
        BaseADMDialog* d = main.get();
        groups.intensity = Add(new SepFilterIntensityViewGroup(d));
        groups.hsl = Add(new SepFilterHSLViewGroup(d, data));
        groups.hsb = Add(new SepFilterHSBViewGroup(d, data));
        groups.cmy = Add(new SepFilterCMYViewGroup(d));
        groups.black = Add(new SepFilterKViewGroup(d, data));
        groups.white = Add(new SepFilterWViewGroup(d, data));
        groups.channel = Add(new SepFilterChannelViewGroup(d, &channels, -1));
        groups.separation = Add(new SepFilterSeparationViewGroup(d, &separation));
        groups.saturation = Add(new SepFilterSaturationViewGroup(d, data));
        groups.level = Add(new SepFilterLevelViewGroup(d));
        // The two palette pages have a marked list each, markedA here and markedB below, so a row
        // marked in one isn't thereby marked in the other. They share the cell layout and the
        // fill.
        groups.indexed = Add(new SepFilterColorIndexedViewGroup(
            d, SepPaletteListSource{GetGlobalDataController(), &markedA, &cellLayout, &fill}));
        groups.indexedIntensity = Add(new SepFilterColorIndexedIntensityViewGroup(
            d, SepPaletteListSource{GetGlobalDataController(), &markedB, &cellLayout, &fill}));
        groups.median = Add(new SepFilterMedianViewGroup(d));
        groups.lab = Add(new SepFilterLABViewGroup(d));
    }
    // Takes ownership in pages and hands the pointer back with its own type, so that groups can
    // reach members the common base lacks. The pointer is good until pages is cleared.
    template <class Group> Group* Add(Group* group)
    {
        pages.emplace_back(group);
        return group;
    }

    CSeparation separation{GetGlobalDataController()};
    std::vector<PopupChannelRecord> channels{{"Rojo"}, {"Verde"}, {"Azul"}};
    THistogramHSLB histograms{};
    // Rows 0 and 2 share red.
    static constexpr std::array<std::array<uint8_t, 3>, 4> kPalette{
        {{255, 0, 0}, {0, 255, 0}, {255, 0, 0}, {0, 0, 255}}};
    // The marked lists below are built on the addresses of these palettes, so the palettes must be
    // declared first; they are then also destroyed last.
    CColorIndexed paletteA{GetGlobalDataController()}, paletteB{GetGlobalDataController()};
    CColorIndexedMarked markedA{&paletteA}, markedB{&paletteB};
    CLayout cellLayout{GetGlobalDataController(), nullptr};
    NoFill fill;
    // Owns the groups. It is declared after what the pages point at, so it would go before them
    // even without TearDown.
    std::vector<std::unique_ptr<SepFilterViewGroup>> pages;
    // The same groups by page, held as the main dialog holds them.
    KalidorAutoDialog::FilterGroups groups;
};

using FilterPageGroups = MainDialogTest;

TEST_F(FilterPageGroups, OnlyTheFrameStaysHiddenAndThePageKeepsItsLayoutWhereverItGoes)
{
    MakePages();
    ASSERT_EQ(pages.size(), 14u);
    for (auto& page : pages) {
        SepFilterViewGroup& group = *page;
        SCOPED_TRACE(group.GetFrameID());
        const std::vector<wxControl*> items = ItemsOf(group);
        // The frame alone would make the visibility and offset loops below run over nothing, so a
        // page must have at least one more item.
        ASSERT_GT(items.size(), 1u);
        for (wxControl* item : items)
            ASSERT_NE(item, nullptr) << "every item of the page is in the resource";
        wxControl* frame = items[0];
        // The frame item must be hidden in either state; it only gives the page its rectangle. The
        // other items follow the page.
        const auto visible = [&](bool expected) {
            EXPECT_FALSE(sADMItem.IsVisible(frame));
            for (size_t i = 1; i < items.size(); ++i)
                EXPECT_EQ(sADMItem.IsVisible(items[i]) != 0, expected) << sADMItem.GetID(items[i]);
        };

        EXPECT_TRUE(group.IsVisible());
        visible(true);
        group.Hide();
        EXPECT_FALSE(group.IsVisible());
        visible(false);
        group.Show(true);
        EXPECT_TRUE(group.IsVisible());
        visible(true);

        const _t_ADMRect frameBounds = Bounds(frame);
        // A page's bounds are those of its frame item, hidden or not.
        PaneRect bounds{};
        group.GetBounds(bounds);
        EXPECT_EQ(bounds.left, frameBounds.left);
        EXPECT_EQ(bounds.top, frameBounds.top);
        EXPECT_EQ(bounds.right, frameBounds.right);
        EXPECT_EQ(bounds.bottom, frameBounds.bottom);

        // Taken before the first move. Later positions are compared with these and not with the
        // previous place, so a drift from one move to the next would show.
        std::vector<_t_ADMRect> before;
        for (wxControl* item : items)
            before.push_back(Bounds(item));
        group.MoveTo(frameBounds.left, frameBounds.top);
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(Bounds(items[i]).left, before[i].left) << "a move to where the page is moves nothing";

        // Under the tab strip, and far off the dialog as the main dialog parks its pages.
        for (const auto& [h, v] : {std::pair{4, 314}, std::pair{-30000, -30000}}) {
            // MoveTo names the frame's new corner and the rest keeps its distance to it: with the
            // frame at 10 and an item at 25, a move to 4 must put the item at 19. The second move
            // starts from the first one's place and goes to negative coordinates.
            group.MoveTo(h, v);
            EXPECT_EQ(Bounds(frame).left, h);
            EXPECT_EQ(Bounds(frame).top, v);
            for (size_t i = 1; i < items.size(); ++i) {
                const _t_ADMRect r = Bounds(items[i]);
                EXPECT_EQ(r.left - h, before[i].left - frameBounds.left) << sADMItem.GetID(items[i]);
                EXPECT_EQ(r.top - v, before[i].top - frameBounds.top) << sADMItem.GetID(items[i]);
                EXPECT_EQ(r.right - r.left, before[i].right - before[i].left) << "pages are never resized";
            }
        }
        // A resize request is taken without effect: the frame is as wide afterwards as it was
        // before the moves.
        group.ResizeBy(30, 30);
        EXPECT_EQ(Bounds(frame).right - Bounds(frame).left, frameBounds.right - frameBounds.left);
    }
}

TEST_F(FilterPageGroups, CaptionsAreRightJustifiedAndPaletteListsAreSixteenCellsAcross)
{
    MakePages();
    // Item numbers of the captions that stand before a field or slider; the style bit is tested
    // alone, since a caption may have other styles.
    for (int32_t caption :
         {57, 58, 61, 62, 105, 110, 125, 79, 87, 94, 43, 97, 117, 132, 142, 145, 135, 65, 54, 80})
        EXPECT_EQ(Item(caption)->GetWindowStyle() & wxALIGN_RIGHT, wxALIGN_RIGHT) << caption;
    EXPECT_EQ(Item(55)->GetWindowStyle() & wxALIGN_RIGHT, 0) << "a unit label keeps its own";
    const std::array<SepFilterColorIndexedListPane*, 2> lists{groups.indexed->GetList(),
                                                              groups.indexedIntensity->GetList()};
    for (SepFilterColorIndexedListPane* list : lists) {
        EXPECT_EQ(list->GetColumns(), 16);
        EXPECT_EQ(list->GetFillOrder(), 1) << "the cells run across, row after row";
        const _t_ADMRect r = Bounds(list->GetItem());
        // The 257 units are scaled to the dialog's panel and rounded to whole pixels: at a scale
        // of 1.5 they make 385.5, so 386.
        EXPECT_EQ(r.right - r.left, std::lround(257 * GetPanelScaleX()));
        EXPECT_EQ(r.bottom - r.top, std::lround(257 * GetPanelScaleY()));
    }
}

// A negative hue gets 255 added once: -1 gives 254 and -128 gives 127; 0 and above stay. The -129
// that a pane reports without a marker turns into 126, an ordinary hue, so a caller has to look
// for a missing marker before it converts.
TEST(FilterPagePresets, AReportedHueGoesRoundOnceWhenNegative)
{
    const struct
    {
        int32_t reported, preset;
    } cases[] = {{-129, 126}, {-128, 127}, {-1, 254}, {0, 0}, {126, 126}};
    for (const auto& c : cases)
        EXPECT_EQ(SepFilterViewGroup::PresetHue(c.reported), c.preset) << c.reported;
}

TEST_F(FilterPageGroups, APresetWhoseUndoStateCouldNotBeSavedDropsNoEarlierStep)
{
    MakePages();
    // Declared before the separation that allocates through it, so it is destroyed after it.
    CountingController memory;
    CSeparation own(&memory);
    ASSERT_NE(own.AddItem(nullptr), nullptr);
    ASSERT_NE(own.GetSepItem(0)->AddNewFilter(CSepFilterW::kType), nullptr);
    // This fixture wires no filter list, so the filter is given to the white page's curve pane
    // directly, with the message the list would send.
    const auto bind = [&] {
        groups.white->GetCurve()->ListenToMessage(M::kFilterCurrent, own.GetSepItem(0)->GetFilter(0));
    };
    bind();
    // Two different presets one after the other, so at least one of them changes the curve and
    // leaves a step. The curve ends on entry 0's preset, which the refused run then repeats.
    groups.white->RunMenuEntry(1);
    groups.white->RunMenuEntry(0);
    const int steps = UndoStateCount(own);
    ASSERT_GE(steps, 1);
    bind(); // reading the history rebuilt the filter
    // Only the separation's snapshot is refused: the same preset again changes nothing.
    memory.refuseAbove = own.GetStreamSize() - 1;
    groups.white->RunMenuEntry(0);
    // The limit is lifted before counting, which needs memory of its own to walk the history.
    memory.refuseAbove = INT32_MAX;
    // A page that took the newest step away after an unchanged preset, without noticing that its
    // own save had failed, would leave steps - 1 here.
    EXPECT_EQ(UndoStateCount(own), steps) << "the earlier step stays";
}

// Every page on the main dialog, wired to a filter list and a tab strip as the main dialog
// wires them; the stand-in of the separation list tells the filter list which item to show
// and which row to select, and a recorder stands in for the preview chain.
class FilterPages : public MainDialogTest
{
protected:
    // The order matters: the pages first, then the filter list and the tab strip that work on
    // them, then the wiring, and the item last, since showing it sends messages that the wired
    // panes must hear.
    void SetUp() override
    {
        MainDialogTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(MakePages());
        // An item in front of the edited one, so that the separation filter has an item 0 to take
        // as its source. The edited item is therefore number 1.
        CSeparationItem* source = separation.AddItem(nullptr);
        ASSERT_NE(source, nullptr);
        CSeparationItem* item = separation.AddItem(nullptr);
        const uint8_t red[4] = {255, 0, 0, 0};
        item->SetColor(red, 0);
        // Adds the filters in the order of Row, so FilterAt can use a Row value as index.
        for (uint32_t kind : kKinds)
            ASSERT_NE(item->AddNewFilter(kind), nullptr);

        ASSERT_EQ(rowLayout.ParseTemplate(kNameRow, nullptr), 0);
        filters = std::make_unique<SepItemViewListPane>(
            Item(26), GetGlobalDataController(), &rowLayout, &fill,
            std::array<std::string, 10>{"HSL", "HSB", "CMY", "Negro", "Blanco", "Canal", "Sep.", "Indx.",
                                        "Mediana", "Lab"},
            "Copia");
        filters->Init();
        // The pages start hidden and far off the dialog, and the tab strip fetches the one it
        // shows. The intensity page stays in its place, because it is shown beside the tabs and is
        // not one of them.
        for (auto& page : pages) {
            page->Hide();
            if (page.get() != groups.intensity)
                page->MoveTo(-30000, -30000);
        }
        tabs = std::make_unique<SepOptionsTabPane>(
            Item(140), Item(139),
            SepOptionsTabPane::MakeSets(KalidorAutoDialog::TabPages(groups), TestPlugin()), 16300, 16301,
            16302, true);
        Wire();
        ShowItem();
    }
    // Taken down against the order of creation: the tab strip knows the pages and the list sends
    // to them, so both go before the base class destroys the pages.
    void TearDown() override
    {
        tabs.reset();
        filters.reset();
        MainDialogTest::TearDown();
    }
    void Wire()
    {
        // The curves and the bars under them hear both lists.
        const std::vector<CListener*> curvesAndBars{
            groups.hsl->GetHueCurve(),          groups.hsl->GetToneCurve(),
            groups.hsl->GetSpectrum(),          groups.hsl->GetToneBar(),
            groups.hsb->GetHueCurve(),          groups.hsb->GetToneCurve(),
            groups.hsb->GetSpectrum(),          groups.hsb->GetToneBar(),
            groups.black->GetLightCurve(),      groups.black->GetLightBar(),
            groups.black->GetSaturationCurve(), groups.black->GetSaturationBar(),
            groups.white->GetCurve(),           groups.white->GetBar(),
            groups.saturation->GetCurve(),      groups.saturation->GetBar(),
            groups.level->GetLevelCurve()};
        // What has to learn of a newly selected filter. The chain is among them, so selecting a
        // row is recorded too, and tests clear the record after a Select or UndoSteps before they
        // count messages.
        std::vector<CListener*> hearFilterList{groups.intensity,
                                               groups.intensity->GetSlider(),
                                               groups.intensity->GetField(),
                                               groups.intensity->GetModePopup(),
                                               groups.cmy->GetSlider(0),
                                               groups.cmy->GetSlider(1),
                                               groups.cmy->GetSlider(2),
                                               groups.channel->GetPopup(),
                                               groups.separation->GetPopup(),
                                               groups.median->GetSlider(),
                                               groups.median->GetField(),
                                               groups.indexed->GetList(),
                                               groups.indexedIntensity->GetList(),
                                               tabs.get(),
                                               &chain};
        hearFilterList.insert(hearFilterList.end(), curvesAndBars.begin(), curvesAndBars.end());
        for (CListener* listener : hearFilterList)
            filters->AddListener(listener);
        // Joined both ways, so a value set on either side reaches the other. This is done here for
        // the median page alone; the tests expect the CMY, Lab and intensity pairs to follow each
        // other without it.
        groups.median->GetSlider()->AddListener(groups.median->GetField());
        groups.median->GetField()->AddListener(groups.median->GetSlider());
        const std::array<ItemPane*, 3> labPanes{groups.lab->GetSlider(), groups.lab->GetField(),
                                                groups.lab->GetChip()};
        // The three Lab panes both hear the filter list and report to the chain, so they are kept
        // out of the two long lists.
        for (ItemPane* pane : labPanes) {
            filters->AddListener(pane);
            pane->AddListener(&chain);
        }
        // The palette lists hear each other, because a colour taken into the filter on one page
        // has to turn up on the other, where its intensity is set.
        groups.indexed->GetList()->AddListener(groups.indexedIntensity->GetList());
        groups.indexedIntensity->GetList()->AddListener(groups.indexed->GetList());
        // The palette intensity list also hears the common intensity slider, which belongs to
        // another page.
        groups.intensity->GetSlider()->AddListener(groups.indexedIntensity->GetList());
        std::vector<CListener*> hearSeparationList{filters.get(), groups.indexedIntensity->GetList()};
        hearSeparationList.insert(hearSeparationList.end(), curvesAndBars.begin(), curvesAndBars.end());
        // The item message and the eyedropper samples go to the same listeners; that is how a
        // curve pane gets both its base marker and its current one.
        for (CBroadcaster* sender : {&separationList, &eyedropper})
            for (CListener* listener : hearSeparationList)
                sender->AddListener(listener);
        // The panes whose edits ask for a new preview. A pane left out here would still change its
        // filter, but the tests that count codes on the chain would find none.
        const std::vector<CBroadcaster*> chainHears{
            groups.intensity->GetSlider(), groups.intensity->GetModePopup(),   groups.hsl->GetHueCurve(),
            groups.hsl->GetToneCurve(),    groups.hsb->GetHueCurve(),          groups.hsb->GetToneCurve(),
            groups.cmy->GetSlider(0),      groups.cmy->GetSlider(1),           groups.cmy->GetSlider(2),
            groups.black->GetLightCurve(), groups.black->GetSaturationCurve(), groups.white->GetCurve(),
            groups.channel->GetPopup(),    groups.separation->GetPopup(),      groups.saturation->GetCurve(),
            groups.level->GetLevelCurve(), groups.median->GetSlider(),         groups.median->GetField(),
            groups.indexed->GetList(),     groups.indexedIntensity->GetList()};
        for (CBroadcaster* sender : chainHears)
            sender->AddListener(&chain);
    }
    CSeparationItem* EditedItem() const { return separation.GetSepItem(1); }
    // The cast is unchecked: the class given must be the one that kKinds puts at that row. The
    // pointer is dead after an undo or a count of the steps.
    template <class Filter = CSeparationFilter> Filter* FilterAt(int32_t row) const
    {
        return static_cast<Filter*>(EditedItem()->GetFilter(row));
    }
    // The separation list makes the item current: the filter list shows its filters.
    void ShowItem()
    {
        separationList.BroadcastMessage(M::kSepCurrentItem, EditedItem());
        Select(m_row);
    }
    void Select(int32_t row)
    {
        // Kept so that ShowItem can select the same row again after the filters were rebuilt.
        m_row = row;
        // The address of a local goes with the message, so a listener must read the row during the
        // broadcast and not keep the pointer. A row of -1 selects no filter.
        separationList.BroadcastMessage(M::kFilterSelectRow, &row);
    }
    // The steps on the undo history. Reading it rebuilds the items and filters, so the item
    // is shown and its filter selected again afterwards, as the lists do after an undo.
    int UndoSteps()
    {
        const int n = UndoStateCount(separation);
        ShowItem();
        return n;
    }
    void Undo()
    {
        ASSERT_EQ(separation.Undo(), 0);
        ShowItem();
    }
    // The entry of the tab menu, chosen as the user chooses it.
    void Choose(int32_t entry) { tabs->GetMenuButton()->BroadcastMessage(kPaneEntryChosen, &entry); }
    // Counts the entries in the menu as it stands for the tab now shown, separators included.
    int32_t MenuEntries() const
    {
        return jovADMListSuite().NumberOfEntries(sADMItem.GetList(tabs->GetMenuButton()->GetItem()));
    }
    TabPane* Tabs() const { return tabs->GetTabPane(); }

    CLayout rowLayout{GetGlobalDataController(), nullptr};
    std::unique_ptr<SepItemViewListPane> filters;
    std::unique_ptr<SepOptionsTabPane> tabs;
    CBroadcaster separationList{GetGlobalDataController()};
    CBroadcaster eyedropper{GetGlobalDataController()};
    Recorder chain;
    // What the chain heard, in order.
    std::vector<int32_t> Heard() const
    {
        std::vector<int32_t> codes;
        for (const auto& [message, value] : chain.heard)
            codes.push_back(message);
        return codes;
    }
    // The two vectors are filled side by side, so they are cleared together: params[0] must belong
    // to the first message heard.
    void ClearChain()
    {
        chain.heard.clear();
        chain.params.clear();
    }
    // SetUp shows the item before any test selects a row, so this first value is the row the tests
    // start on.
    int32_t m_row = kHSL;
};

TEST_F(FilterPages, EachKindBringsItsPagesUnderTheStripAndHidesTheOthers)
{
    // Height of the tab strip in pixels, 20 units times the panel scale and rounded: 30 at a scale
    // of 1.5. A page's frame must start right below it.
    const int32_t strip = int32_t(std::lround(20.0 * GetPanelScaleY()));
    const _t_ADMRect area = Bounds(Item(140));
    // For each kind, its pages in tab order and the number of entries in each page's menu. The
    // counts take in separators: the first HSL page has entries 0 to 6, and entry 4 is one that
    // does nothing.
    const struct
    {
        Row row;
        std::vector<SepFilterViewGroup*> tabs;
        std::vector<int32_t> menuEntries;
    } kinds[] = {
        {kHSL, {groups.hsl, groups.saturation, groups.level}, {7, 2, 1}},
        {kHSB, {groups.hsb, groups.saturation, groups.level}, {7, 2, 1}},
        {kCMY, {groups.cmy, groups.level}, {1, 1}},
        {kBlack, {groups.black, groups.level}, {5, 1}},
        {kWhite, {groups.white, groups.level}, {2, 1}},
        {kChannel, {groups.channel, groups.level}, {1, 1}},
        {kSeparation, {groups.separation, groups.level}, {1, 1}},
        {kIndexed, {groups.indexed, groups.indexedIntensity, groups.level}, {1, 1, 1}},
        {kLab, {groups.lab, groups.level}, {1, 1}},
        {kMedian, {groups.median}, {1}},
    };
    for (const auto& kind : kinds) {
        Select(kind.row);
        SCOPED_TRACE(kind.row);
        ASSERT_EQ(Tabs()->GetTabCount(), int32_t(kind.tabs.size()));
        for (size_t tab = 0; tab < kind.tabs.size(); ++tab) {
            Tabs()->SelectTab(int32_t(tab));
            SepFilterViewGroup* shown = kind.tabs[tab];
            EXPECT_TRUE(shown->IsVisible()) << tab;
            const _t_ADMRect frame = Bounds(shown->Item(shown->GetFrameID()));
            EXPECT_EQ(frame.left, area.left) << tab;
            EXPECT_EQ(frame.top, area.top + strip) << tab;
            EXPECT_FALSE(sADMItem.IsVisible(shown->Item(shown->GetFrameID())));
            for (auto& page : pages) {
                // The intensity page is left out, because it stays visible beside the tabs; it is
                // checked once for the kind, below the tab loop.
                if (page.get() != shown && page.get() != groups.intensity) {
                    EXPECT_FALSE(page->IsVisible()) << page->GetFrameID() << " behind tab " << tab;
                }
            }
            EXPECT_EQ(MenuEntries(), kind.menuEntries[tab]) << "the page's menu texts, tab " << tab;
        }
        EXPECT_EQ(groups.intensity->IsVisible(), kind.row != kMedian) << "the median filter has no intensity";
    }
    // The median filter came last in the table and hid the intensity page, so going on to Lab
    // shows that the page comes back and isn't just left standing.
    Select(kLab);
    EXPECT_TRUE(groups.intensity->IsVisible()) << "a Lab filter after the median shows the strip again";
    Select(-1);
    EXPECT_FALSE(groups.intensity->IsVisible());
}

TEST_F(FilterPages, ReadOutsAnswerTheirOwnCurveOnly)
{
    // The code is the first of three that a curve uses, so the codes in one page lie three apart:
    // 16251 to 16253 for the HSL page's hue curve, then 16254 for its tone curve.
    const struct
    {
        CurvePane* curve;
        int32_t code, input, output;
    } rows[] = {
        {groups.hsl->GetHueCurve(), 16251, 59, 60},     {groups.hsl->GetToneCurve(), 16254, 63, 64},
        {groups.hsb->GetHueCurve(), 16501, 107, 108},   {groups.hsb->GetToneCurve(), 16504, 111, 112},
        {groups.black->GetLightCurve(), 16351, 77, 76}, {groups.black->GetSaturationCurve(), 16354, 85, 84},
        {groups.white->GetCurve(), 16401, 92, 91},      {groups.saturation->GetCurve(), 16651, 123, 122},
        {groups.level->GetLevelCurve(), 16211, 67, 68},
    };
    // A number the read-outs aren't expected to show, so a field that still has it was not written
    // to.
    constexpr int32_t kUntouched = -999;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        // All read-outs are reset for each curve, since the curve before has written into its own.
        for (const auto& other : rows)
            for (int32_t id : {other.input, other.output})
                sADMItem.SetIntValue(Item(id), kUntouched);
        ClearChain();
        // The position gives two messages and the curve one, in this order: for the code 16251 the
        // chain must hear 16252, 16253 and then 16251.
        row.curve->BroadcastPosition(128, 40);
        row.curve->BroadcastCurve();
        const std::vector<int32_t> expected{row.code + 1, row.code + 2, row.code};
        EXPECT_EQ(Heard(), expected) << "the page's own codes, not the curve pane's";
        EXPECT_NE(sADMItem.GetIntValue(Item(row.input)), kUntouched);
        EXPECT_NE(sADMItem.GetIntValue(Item(row.output)), kUntouched);
        // The addresses tell the rows apart, which works because both loops refer to elements of
        // the same array.
        for (const auto& other : rows)
            if (&other != &row) {
                for (int32_t id : {other.input, other.output})
                    EXPECT_EQ(sADMItem.GetIntValue(Item(id)), kUntouched) << id;
            }
    }
}

TEST_F(FilterPages, SlidersAndFieldsOfAPageFollowEachOther)
{
    Select(kCMY);
    auto* filter = FilterAt<CSepFilterCMY>(kCMY);
    const int32_t cyan = 40, magentaField = 47;
    // Setting the item's value reaches no listener here, so the message that the slider would send
    // is sent by hand afterwards.
    sADMItem.SetIntValue(Item(cyan), 35); // the user moves the slider
    groups.cmy->GetSlider(0)->Broadcast(35);
    EXPECT_EQ(filter->GetCyan(), 35);
    EXPECT_EQ(sADMItem.GetIntValue(Item(46)), 35) << "the field follows its slider";
    EXPECT_EQ(chain.Count(M::kCyanComponent), 1);
    // Here only the field speaks. That the filter and slider 41 both end at -120 shows the way the
    // value takes: field, slider, filter.
    groups.cmy->GetField(1)->Broadcast(-120);
    EXPECT_EQ(filter->GetMagenta(), -120) << "a typed number goes through the slider into the filter";
    EXPECT_EQ(sADMItem.GetIntValue(Item(41)), -120);
    EXPECT_EQ(sADMItem.GetIntValue(Item(cyan)), 35) << "and reaches its own slider only";
    (void)magentaField;

    Select(kLab);
    groups.lab->GetField()->Broadcast(250);
    EXPECT_FLOAT_EQ(FilterAt<CSepFilterLAB>(kLab)->GetTolerance(), 250.0f);
    EXPECT_EQ(sADMItem.GetIntValue(Item(143)), 250);
    EXPECT_TRUE(sADMItem.IsEnabled(Item(146))) << "the colour chip takes the Lab filter";

    // The intensity page serves any kind that has an intensity, so its value is read through
    // SepFilterValue and not through a getter of the HSL class.
    Select(kHSL);
    groups.intensity->GetField()->Broadcast(-80);
    EXPECT_EQ(SepFilterValue::Intensity().read(*FilterAt(kHSL)), -80);
    EXPECT_EQ(sADMItem.GetIntValue(Item(52)), -80);
}

TEST_F(FilterPages, CurvePagesRunTheirPresetsAsOneUndoStepEach)
{
    using Getter = std::function<CCurveBezier*()>;
    // The getters look the curve up at each call. UndoSteps and Undo rebuild the filters, so a
    // pointer kept across one of them would point at a destroyed curve.
    const Getter hslHue = [&] { return FilterAt<CSepFilterHSL>(kHSL)->GetHueCurve(); };
    const Getter hslLight = [&] { return FilterAt<CSepFilterHSL>(kHSL)->GetLightCurve(); };
    const Getter hslSaturation = [&] { return FilterAt<CSepFilterHSL>(kHSL)->GetSaturationCurve(); };
    const Getter hslLevel = [&] { return FilterAt<CSepFilterWithLevels>(kHSL)->GetLevelCurve(); };
    const Getter hsbHue = [&] { return FilterAt<CSepFilterHSB>(kHSB)->GetHueCurve(); };
    const Getter hsbBright = [&] { return FilterAt<CSepFilterHSB>(kHSB)->GetBrightnessCurve(); };
    const Getter hsbSaturation = [&] { return FilterAt<CSepFilterHSB>(kHSB)->GetSaturationCurve(); };
    const Getter kLight = [&] { return FilterAt<CSepFilterK>(kBlack)->GetLightCurve(); };
    const Getter kSaturation = [&] { return FilterAt<CSepFilterK>(kBlack)->GetSaturationCurve(); };
    const Getter wLight = [&] { return FilterAt<CSepFilterW>(kWhite)->GetLightCurve(); };
    const Getter cmyLevel = [&] { return FilterAt<CSepFilterWithLevels>(kCMY)->GetLevelCurve(); };

    // The image preview's eyedropper over green gives the hue curves their current marker
    // (85); the red item gives them 0 as base.
    std::array<uint8_t, 4> green{0, 255, 0, 0};
    EyedropperSample sample;
    sample.values = green.data();
    // Must come before the steps: entry 3 selects the hues around the current marker and needs
    // green's 85 there, where entry 2 uses the red item's 0.
    eyedropper.BroadcastMessage(M::kImagePickPress, &sample);

    // The preset and the value say what the menu entry should amount to when run by hand. The hue
    // curves have tables of 257 entries and the other free-hand curves 256; a 0 marks the levels
    // curves, which are neither set to free hand nor rebuilt.
    const struct
    {
        Row row;
        int32_t tab, entry;
        const Getter* curve;
        int32_t preset, value, tableEntries; // tableEntries 0: no rebuild
        int32_t code;
    } steps[] = {
        {kHSL, 0, 1, &hslHue, 2, 0, 257, 16251},        {kHSL, 0, 0, &hslHue, 1, 0, 257, 16251},
        {kHSL, 0, 2, &hslHue, 3, 0, 257, 16251},        {kHSL, 0, 3, &hslHue, 3, 85, 257, 16251},
        {kHSL, 0, 6, &hslLight, 2, 0, 256, 16254},      {kHSL, 0, 5, &hslLight, 1, 0, 256, 16254},
        {kHSL, 1, 1, &hslSaturation, 2, 0, 256, 16651}, {kHSL, 1, 0, &hslSaturation, 1, 0, 256, 16651},
        {kHSL, 2, 0, &hslLevel, 1, 0, 0, 16211},        {kHSB, 0, 1, &hsbHue, 2, 0, 257, 16501},
        {kHSB, 0, 3, &hsbHue, 3, 85, 257, 16501},       {kHSB, 0, 6, &hsbBright, 2, 0, 256, 16504},
        {kHSB, 0, 5, &hsbBright, 1, 0, 256, 16504},     {kHSB, 1, 1, &hsbSaturation, 2, 0, 256, 16651},
        {kBlack, 0, 1, &kLight, 2, 0, 256, 16351},      {kBlack, 0, 0, &kLight, 1, 0, 256, 16351},
        {kBlack, 0, 4, &kSaturation, 2, 0, 256, 16354}, {kBlack, 0, 3, &kSaturation, 1, 0, 256, 16354},
        {kWhite, 0, 1, &wLight, 2, 0, 256, 16401},      {kWhite, 0, 0, &wLight, 1, 0, 256, 16401},
        {kCMY, 1, 0, &cmyLevel, 1, 0, 0, 16211},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message()
                     << "row " << step.row << " tab " << step.tab << " entry " << step.entry);
        Select(step.row);
        Tabs()->SelectTab(step.tab);
        CCurveBezier* curve = (*step.curve)();
        if (step.tableEntries)
            curve->SetMode(1); // drawn free hand: a preset takes it back to points
        // The preset run by hand on the curve itself (it has the kind's presets), then put back.
        const CCurveBezier backup(*curve);
        curve->SetMode(0);
        CurvePresetParameters parameters;
        parameters.p0 = step.value;
        curve->SetPreset(step.preset, parameters);
        // The table must be rebuilt from the new points as the page does it, or the comparison
        // with the page's result would fail.
        if (step.tableEntries)
            SepFilterViewGroup::RebuildTable(*curve, step.tableEntries);
        const CCurveBezier expected(*curve);
        curve->CopyFrom(backup);
        // The curve is back at its start here, so this asks whether the preset will alter
        // anything. Points and mode are compared apart, so a preset that only takes the curve from
        // free hand back to points counts as a change. For a levels curve already at its preset
        // the answer is no, and no step may appear.
        const bool changes = !curve->CList::IsEqual(expected) || curve->GetMode() != expected.GetMode();
        // This rebuilds the filters, so curve is dead until it is fetched again below. It also
        // sends messages, so the chain is cleared after it. The row is selected anew, and the test
        // counts on the tab staying where it was.
        const int before = UndoSteps();
        ClearChain();
        Choose(step.entry);
        curve = (*step.curve)();
        EXPECT_TRUE(curve->IsEqual(expected));
        EXPECT_EQ(chain.Count(step.code), 1) << "the preview is asked again";
        EXPECT_EQ(UndoSteps(), before + (changes ? 1 : 0));
        // The curve now is what the preset makes of it, so a second run may add no step, whatever
        // the first one did.
        Choose(step.entry);
        EXPECT_EQ(UndoSteps(), before + (changes ? 1 : 0)) << "the same preset again changes nothing";
        if (changes) {
            // The steps are left undone, so the next entry for the same curve doesn't start from
            // this one's result.
            Undo();
            EXPECT_FALSE((*step.curve)()->IsEqual(expected)) << "one undo takes the preset back";
        }
    }

    // The separators and entries past the menu do nothing.
    Select(kHSL);
    Tabs()->SelectTab(0);
    const CCurveBezier hue(*hslHue());
    const int before = UndoSteps();
    ClearChain();
    // In the menu of 7 entries, 4 is a separator, 7 is one past the last and -1 is no entry at
    // all.
    for (int32_t entry : {4, 7, -1})
        Choose(entry);
    EXPECT_TRUE(hslHue()->IsEqual(hue));
    EXPECT_TRUE(chain.heard.empty());
    EXPECT_EQ(UndoSteps(), before);
}

TEST_F(FilterPages, HuesAroundTheEyedroppersColourNeedAColourUnderTheEyedropper)
{
    // No sample is sent in this test, so the hue panes have no current marker. Both pages use the
    // same entry number for the command, taken from the HSL group.
    for (Row row : {kHSL, kHSB}) {
        SCOPED_TRACE(row);
        Select(row);
        Tabs()->SelectTab(0);
        CCurveBezier* hue = row == kHSL ? FilterAt<CSepFilterHSL>(row)->GetHueCurve()
                                        : FilterAt<CSepFilterHSB>(row)->GetHueCurve();
        // Copied before the steps are counted, since counting rebuilds the filter and with it the
        // curve that hue points to.
        const CCurveBezier before(*hue);
        const int steps = UndoSteps();
        Choose(SepFilterHSLViewGroup::kSelectCurrentHue);
        hue = row == kHSL ? FilterAt<CSepFilterHSL>(row)->GetHueCurve()
                          : FilterAt<CSepFilterHSB>(row)->GetHueCurve();
        EXPECT_TRUE(hue->IsEqual(before)) << "no marker, no hues to select";
        EXPECT_EQ(UndoSteps(), steps);
    }
}

TEST_F(FilterPages, APageWithoutItsCurveStillRedrawsAndAsksThePreview)
{
    Select(kCMY); // no hue, tone or saturation curve
    const int before = UndoSteps();
    const struct
    {
        SepFilterViewGroup* page;
        int32_t entry, code;
    } cases[] = {{groups.hsl, 0, 16251},
                 {groups.hsb, 5, 16504},
                 {groups.black, 3, 16354},
                 {groups.white, 1, 16401},
                 {groups.saturation, 0, 16651}};
    for (const auto& c : cases) {
        ClearChain();
        // Sent to the page itself, because the tab menu would reach only the page of the tab now
        // shown. The message takes a plain pointer, hence the cast away from the constant table;
        // the page must only read the entry.
        c.page->ListenToMessage(kPaneEntryChosen, const_cast<int32_t*>(&c.entry));
        // Fatal on failure, because the next line reads params[0], which exists only if a message
        // was heard.
        ASSERT_EQ(chain.Count(c.code), 1) << c.code;
        EXPECT_EQ(chain.params[0], nullptr) << "no curve goes with it";
    }
    // The other kinds have a levels curve, so the level page without one can be tried only on the
    // median filter.
    Select(kMedian);
    ClearChain();
    groups.level->RunMenuEntry(0);
    EXPECT_EQ(chain.Count(16211), 1) << "a median filter has no level curve";
    EXPECT_EQ(UndoSteps(), before) << "nothing to undo";
}

TEST_F(FilterPages, TheComponentsRestoreIsOneUndoStepForAllThree)
{
    Select(kCMY);
    auto* filter = FilterAt<CSepFilterCMY>(kCMY);
    // Set on the filter directly and not through the sliders, so no undo step is made; the row is
    // then selected again to let the sliders and fields take the values over.
    filter->SetCyan(10);
    filter->SetMagenta(-20);
    filter->SetYellow(30);
    Select(kCMY);
    const int before = UndoSteps();
    ClearChain();
    Choose(0);
    // Counting the steps rebuilt the filters, so the pointer from the start of the test can't be
    // used any more.
    filter = FilterAt<CSepFilterCMY>(kCMY);
    EXPECT_EQ(filter->GetCyan(), 0);
    EXPECT_EQ(filter->GetMagenta(), 0);
    EXPECT_EQ(filter->GetYellow(), 0);
    for (int32_t id : {40, 41, 42, 46, 47, 48})
        EXPECT_EQ(sADMItem.GetIntValue(Item(id)), 0) << id;
    // Three messages but one step: each component asks for the preview once, while a single undo
    // must bring back all of 10, -20 and 30.
    EXPECT_EQ(chain.Count(M::kCyanComponent), 1);
    EXPECT_EQ(chain.Count(M::kMagentaComponent), 1);
    EXPECT_EQ(chain.Count(M::kYellowComponent), 1);
    EXPECT_EQ(UndoSteps(), before + 1);
    Undo();
    filter = FilterAt<CSepFilterCMY>(kCMY);
    EXPECT_EQ(filter->GetCyan(), 10);
    EXPECT_EQ(filter->GetMagenta(), -20);
    EXPECT_EQ(filter->GetYellow(), 30);

    // After the undo the history stands at before again. The first run adds a step and the second
    // finds the components at 0, so the total is before + 1 and not before + 2.
    Choose(0);
    Choose(0);
    EXPECT_EQ(UndoSteps(), before + 1) << "components already at 0 leave no step";
}

TEST_F(FilterPages, AComponentsRestoreThatChangesNothingKeepsWhatCanBeRedone)
{
    Select(kCMY);
    // Sent through the slider, as a user's edit, so that it leaves a step for the undo below to
    // take back.
    groups.cmy->GetSlider(0)->Broadcast(10);
    ASSERT_EQ(FilterAt<CSepFilterCMY>(kCMY)->GetCyan(), 10);
    Undo();
    ASSERT_EQ(FilterAt<CSepFilterCMY>(kCMY)->GetCyan(), 0);
    ASSERT_TRUE(separation.CanRedo());
    const int before = UndoSteps();
    ClearChain();
    // Cyan is already 0 after the undo, so this run changes nothing. If it saved a state all the
    // same, the edit waiting to be redone would be lost.
    Choose(0);
    EXPECT_EQ(chain.Count(M::kCyanComponent), 1) << "the preview is asked again all the same";
    EXPECT_EQ(UndoSteps(), before);
    ASSERT_TRUE(separation.CanRedo());
    // The redo rebuilds the filters as an undo does, so the item is shown again before the value
    // is read.
    ASSERT_EQ(separation.Redo(), 0);
    ShowItem();
    EXPECT_EQ(FilterAt<CSepFilterCMY>(kCMY)->GetCyan(), 10);
}

TEST_F(FilterPages, PopupPagesRestoreTheirFirstEntry)
{
    // Both are set directly, without an undo step, to values other than -1, so that the restore
    // has something to change. Source 0 is the item SetUp adds in front of the edited one.
    FilterAt<CSepFilterChannel>(kChannel)->SetChannel(1);
    FilterAt<CSepFilterSeparation>(kSeparation)->SetSourceItem(0);
    const struct
    {
        Row row;
        int32_t code;
        // A function and not a value, because the filter is a new object after each count and
        // undo.
        std::function<int32_t()> value;
    } cases[] = {
        {kChannel, M::kFilterChannel, [&] { return FilterAt<CSepFilterChannel>(kChannel)->GetChannel(); }},
        {kSeparation, M::kSourceItem,
         [&] { return FilterAt<CSepFilterSeparation>(kSeparation)->GetSourceItem(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        Select(c.row);
        EXPECT_EQ(c.value(), c.row == kChannel ? 1 : 0);
        const int before = UndoSteps();
        ClearChain();
        Choose(0);
        EXPECT_EQ(c.value(), -1) << "none";
        EXPECT_EQ(chain.Count(c.code), 1);
        EXPECT_EQ(UndoSteps(), before + 1);
        Choose(0);
        EXPECT_EQ(UndoSteps(), before + 1) << "already none: no step";
        // Counting leaves the history where it was, so a single undo reaches the restore, and the
        // second run, which left no step, doesn't get in between.
        Undo();
        EXPECT_EQ(c.value(), c.row == kChannel ? 1 : 0);
    }
}

TEST_F(FilterPages, PalettePagesRestoreColoursAndIntensities)
{
    Select(kIndexed);
    // Red by the palette's first row: both red rows are one filter colour.
    groups.indexed->GetList()->BroadcastCellSelected(0);
    // Row 3 is blue. With red from row 0 that makes two filter colours; row 2 is red as well and
    // adds none.
    groups.indexed->GetList()->BroadcastCellSelected(3);
    CColorIndexed* colours = FilterAt<CSepFilterColorIndexed>(kIndexed)->GetSelectedColors();
    ASSERT_EQ(colours->GetCount(), 2);
    // Moves red's intensity away from its default, so that the restore on the second tab has
    // something to put back.
    colours->GetItemAt(0)->SetIndex(3);

    Tabs()->SelectTab(1);
    int before = UndoSteps();
    ClearChain();
    Choose(0);
    colours = FilterAt<CSepFilterColorIndexed>(kIndexed)->GetSelectedColors();
    // Lightness is the middle of the largest and smallest component: (255 + 0) / 2 = 127 in whole
    // numbers, the same for red and for blue.
    EXPECT_EQ(colours->GetItemAt(0)->GetIndex(), 127) << "red's own lightness";
    EXPECT_EQ(colours->GetItemAt(1)->GetIndex(), 127);
    EXPECT_EQ(chain.Count(M::kIndexedColors), 1);
    EXPECT_EQ(UndoSteps(), before) << "default intensities are no undo step";

    Tabs()->SelectTab(0);
    // Counted afresh after the tab change; the first page's restore takes the colours out, which
    // does make a step, unlike the intensities above.
    before = UndoSteps();
    ClearChain();
    Choose(0);
    EXPECT_EQ(FilterAt<CSepFilterColorIndexed>(kIndexed)->GetSelectedColors()->GetCount(), 0);
    EXPECT_EQ(chain.Count(M::kIndexedColors), 1);
    EXPECT_EQ(UndoSteps(), before + 1);
    Choose(0);
    EXPECT_EQ(UndoSteps(), before + 1) << "nothing left to take out";
    Undo();
    EXPECT_EQ(FilterAt<CSepFilterColorIndexed>(kIndexed)->GetSelectedColors()->GetCount(), 2);
}

TEST_F(FilterPages, ThePaletteIntensityFieldSetsTheSelectedColours)
{
    Select(kIndexed);
    groups.indexed->GetList()->BroadcastCellSelected(1); // green into the filter
    Tabs()->SelectTab(1);
    const int before = UndoSteps();
    // The user picks green's row in the intensity list.
    markedB.Mark(1, CContainerMarked::kSelected);
    groups.indexedIntensity->GetList()->BroadcastCellSelected(1);
    // The slider runs against the stored value: 127 is (255 - 127) / 255, about 50 %, and 100 % is
    // stored as 0.
    EXPECT_EQ(sADMItem.GetIntValue(Item(130)), 50) << "green's own lightness 127 is 50 % on the slider";
    EXPECT_EQ(UndoSteps(), before) << "picking a row changes no intensity";
    // The count above showed the item again with rebuilt filters, so the row is marked and picked
    // once more before the field is used.
    markedB.Mark(1, CContainerMarked::kSelected);
    groups.indexedIntensity->GetList()->BroadcastCellSelected(1);
    groups.indexedIntensity->GetField()->Broadcast(100);
    EXPECT_EQ(sADMItem.GetIntValue(Item(130)), 100) << "the slider follows the field";
    EXPECT_EQ(FilterAt<CSepFilterColorIndexed>(kIndexed)->GetSelectedColors()->GetItemAt(0)->GetIndex(), 0)
        << "100 % is full ink";
    EXPECT_EQ(UndoSteps(), before + 1);
}

TEST_F(FilterPages, LabAndMedianPagesIgnoreTheirRestore)
{
    // Both pages have one menu entry, so entry 0 exists and is chosen through the tab menu; still
    // neither the preview nor the undo history may notice it.
    for (Row row : {kLab, kMedian}) {
        Select(row);
        const int before = UndoSteps();
        ClearChain();
        Choose(0);
        EXPECT_TRUE(chain.heard.empty()) << row;
        EXPECT_EQ(UndoSteps(), before) << row;
    }
}

} // namespace
