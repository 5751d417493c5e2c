// The sliders and number fields of the filter editor on the items of the editor dialog,
// bound to filters of a separation through the filter list's message and driven with the
// dialog manager's notifiers.
#include "framework/colorfilters/CColorIndexedItem.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/EditTextIntValuePane.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/separation/CSepFilterCMY.h"
#include "framework/separation/CSepFilterLAB.h"
#include "framework/separation/CSepFilterMedian.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/tests/ADMTestSupport.h"
#include "libs/utilities/CBroadcaster.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/filterpanes/SepFilterETextFuzzinessPane.h"
#include "plugins/kalidor/filterpanes/SepFilterETextIntensPane.h"
#include "plugins/kalidor/filterpanes/SepFilterETextMedianPane.h"
#include "plugins/kalidor/filterpanes/SepFilterPaletteSliderIntensPane.h"
#include "plugins/kalidor/filterpanes/SepFilterSliderCianPane.h"
#include "plugins/kalidor/filterpanes/SepFilterSliderFuzzinessPane.h"
#include "plugins/kalidor/filterpanes/SepFilterSliderIntensityPane.h"
#include "plugins/kalidor/filterpanes/SepFilterSliderMedianPane.h"
#include "plugins/kalidor/filterpanes/SepFilterValue.h"
#include "plugins/kalidor/tests/EditorDialog.h"
#include "plugins/kalidor/tests/UndoStateCount.h"

#include <gtest/gtest.h>

#include <string>
#include <wx/control.h>

using namespace panetest;
using M = KalidorMessages;

namespace {

// Slider and field listen to each other and the owner hands both the filter.
void Link(CBroadcaster& owner, ItemPane& slider, ItemPane& field)
{
    // The owner's messages reach both panes, and the crossed links carry a value either way: a
    // moved slider updates its field, a typed number its slider.
    owner.AddListener(&slider);
    owner.AddListener(&field);
    slider.AddListener(&field);
    field.AddListener(&slider);
}

// Each test of this fixture starts from a separation with one item holding a CMY, a median and a
// LAB filter, and creates its own panes on the dialog's items. Pointers to the filters hold only
// until the next undo, redo or undo count.
class FilterSliders : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The filter pages' items: intensity 52/53, cyan 40/46, median 136/137, tolerance
        // 143/144, palette 130/131.
        ASSERT_TRUE(kalidortest::OpenEditorDialog(page));
        item = separation.AddItem(nullptr);
        // The order fixes the indices that Refetch uses: 0 for CMY, 1 for median, 2 for LAB. The
        // chain of && stops at the first kind that cannot be added.
        ASSERT_TRUE(item->AddNewFilter(CSepFilterCMY::kType) && item->AddNewFilter(CSepFilterMedian::kType) &&
                    item->AddNewFilter(CSepFilterLAB::kType));
        Refetch();
    }
    // Undo and redo rebuild the items and filters from their snapshots: the pointers
    // are taken again after each.
    void Refetch()
    {
        item = separation.GetSepItem(0);
        // The casts are unchecked, so a filter added or moved in SetUp needs its index changed
        // here as well.
        cmy = static_cast<CSepFilterCMY*>(item->GetFilter(0));
        median = static_cast<CSepFilterMedian*>(item->GetFilter(1));
        lab = static_cast<CSepFilterLAB*>(item->GetFilter(2));
    }
    void Bind(CSeparationFilter* filter) { owner.BroadcastMessage(M::kFilterCurrent, filter); }
    void Notify(wxControl* control, const char* type) { sADMItem.SendNotify(control, type); }
    // The slider moved to value by the user, as a drag step or as its end.
    void Move(ItemADMPane& slider, int32_t value, const char* type)
    {
        // The notifier carries no value, so the item must hold the new one before it is sent.
        sADMItem.SetIntValue(slider.GetItem(), value);
        Notify(slider.GetItem(), type);
    }
    int Value(wxControl* control) { return sADMItem.GetIntValue(control); }
    bool Enabled(wxControl* control) { return sADMItem.IsEnabled(control) != 0; }
    int UndoStates()
    {
        // The count rebuilds the filters, so the fixture's pointers are refreshed at once. Panes
        // are not rebound: a test that goes on using them calls Bind again.
        const int n = UndoStateCount(separation);
        Refetch();
        return n;
    }

    TestDialog page;
    CBroadcaster owner{GetGlobalDataController()};
    Recorder heard;
    CSeparation separation{GetGlobalDataController()};
    CSeparationItem* item = nullptr;
    CSepFilterCMY* cmy = nullptr;
    CSepFilterMedian* median = nullptr;
    CSepFilterLAB* lab = nullptr;
};

TEST_F(FilterSliders, BindingEnablesForTheKindsAndShowsTheFiltersValue)
{
    SepFilterSliderIntensityPane intensity(page.Item(52));
    SepFilterETextIntensPane intensityField(page.Item(53));
    SepFilterSliderCianPane cyan(page.Item(40));
    EditTextIntValuePane cyanField(page.Item(46), nullptr);
    // This general field reports edits as kPaneValueChanged; the renaming turns them into the cyan
    // component, the message that the cyan slider itself sends on release.
    cyanField.ChangeMessage(kPaneValueChanged, M::kCyanComponent);
    Link(owner, intensity, intensityField);
    Link(owner, cyan, cyanField);
    EXPECT_FALSE(Enabled(intensity.GetItem())) << "unbound panes start disabled";
    EXPECT_EQ(sADMItem.GetMinIntValue(cyan.GetItem()), -200);
    EXPECT_EQ(sADMItem.GetMaxIntValue(cyan.GetItem()), 200);
    EXPECT_EQ(cyan.GetParts(), 4);

    cmy->SetCyan(-35);
    cmy->SetIntensity(80);
    Bind(cmy);
    EXPECT_TRUE(Enabled(intensity.GetItem()));
    EXPECT_EQ(Value(intensity.GetItem()), 80);
    EXPECT_EQ(Value(intensityField.GetItem()), 80);
    EXPECT_TRUE(Enabled(cyan.GetItem()));
    EXPECT_EQ(Value(cyan.GetItem()), -35);
    EXPECT_EQ(Value(cyanField.GetItem()), -35) << "the CMY slider tells its field";
    // Showing a value in the items must not count as an edit, or merely choosing a filter would
    // fill the undo history.
    EXPECT_EQ(UndoStates(), 0) << "binding records nothing";
    EXPECT_EQ(cmy->GetCyan(), -35);

    Bind(median);
    EXPECT_FALSE(Enabled(intensity.GetItem()));
    EXPECT_FALSE(Enabled(intensityField.GetItem()));
    // The field is emptied as well as disabled, so the 80 of the CMY filter does not linger.
    EXPECT_EQ(GetItemTextUTF8(intensityField.GetItem()), "") << "a median filter has no intensity";
    EXPECT_FALSE(Enabled(cyan.GetItem()));
    Bind(nullptr);
    EXPECT_FALSE(Enabled(cyan.GetItem()));
}

// A drag only previews: the slider passes each step to the field through kSetReadout, and the
// filter is touched at the release, which saves the undo state before it writes.
TEST_F(FilterSliders, ADragFollowsTheFieldAndTheReleaseWritesWithOneUndoState)
{
    SepFilterSliderCianPane cyan(page.Item(40));
    EditTextIntValuePane cyanField(page.Item(46), nullptr);
    cyanField.ChangeMessage(kPaneValueChanged, M::kCyanComponent);
    Link(owner, cyan, cyanField);
    cyan.AddListener(&heard);
    separation.SaveUndoState(true);
    separation.Undo(); // something to redo, which the release must clear
    ASSERT_TRUE(separation.CanRedo());
    // Undo rebuilt the filters; binding the earlier pointer would tie the panes to a filter the
    // separation no longer holds.
    Refetch();
    Bind(cmy);

    Move(cyan, 30, kADMIntermediateChangedNotifier);
    EXPECT_EQ(Value(cyanField.GetItem()), 30);
    EXPECT_EQ(cmy->GetCyan(), 0) << "a drag step writes nothing";
    EXPECT_FALSE(separation.CanUndo());

    Move(cyan, 50, kADMUserChangedNotifier);
    EXPECT_EQ(cmy->GetCyan(), 50);
    EXPECT_FALSE(separation.CanRedo());
    EXPECT_EQ(UndoStates(), 1);
    separation.Undo();
    Refetch();
    EXPECT_EQ(cmy->GetCyan(), 0) << "the undo state is the one before the write";
    // Binding told the field the filter's value; the drag step, the field; the release, everyone.
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {M::kSetReadout, 0}, {M::kSetReadout, 30}, {M::kCyanComponent, 50}};
    // The recorder listens to the slider alone. The release sends only kCyanComponent, no further
    // readout, and neither the count nor the undo after it makes the slider speak.
    EXPECT_EQ(heard.heard, expected);
}

// The median slider writes on drag steps too, unlike cyan, which waits for the release. None of
// its writes, the release included, saves an undo state.
TEST_F(FilterSliders, TheMedianSliderWritesAtEveryStepWithoutUndo)
{
    SepFilterSliderMedianPane radius(page.Item(136));
    SepFilterETextMedianPane radiusField(page.Item(137));
    Link(owner, radius, radiusField);
    Bind(median);
    EXPECT_TRUE(Enabled(radiusField.GetItem()));
    for (int32_t step : {3, 7})
        Move(radius, step, kADMIntermediateChangedNotifier);
    EXPECT_EQ(median->GetRadius(), 7);
    EXPECT_EQ(Value(radiusField.GetItem()), 7);
    Move(radius, 10, kADMUserChangedNotifier);
    EXPECT_EQ(median->GetRadius(), 10);
    EXPECT_EQ(UndoStates(), 0);
}

// The field does not write the filter itself: it reports the number, and the slider takes it over,
// writes it and saves the single undo state.
TEST_F(FilterSliders, ATypedToleranceSetsTheSliderAndWritesOnceWithoutEcho)
{
    SepFilterSliderFuzzinessPane tolerance(page.Item(143));
    SepFilterETextFuzzinessPane toleranceField(page.Item(144));
    Link(owner, tolerance, toleranceField);
    toleranceField.AddListener(&heard);
    tolerance.AddListener(&heard);
    // The filter keeps a float and the items whole numbers, so 200.4 is shown as 200.
    lab->SetTolerance(200.4f);
    Bind(lab);
    EXPECT_EQ(Value(tolerance.GetItem()), 200);
    EXPECT_EQ(Value(toleranceField.GetItem()), 200) << "the field binds itself";

    sADMItem.SetIntValue(toleranceField.GetItem(), 120);
    Notify(toleranceField.GetItem(), kADMUserChangedNotifier);
    EXPECT_EQ(Value(tolerance.GetItem()), 120);
    EXPECT_FLOAT_EQ(lab->GetTolerance(), 120.0f);
    EXPECT_EQ(UndoStates(), 1);
    EXPECT_FLOAT_EQ(lab->GetTolerance(), 120.0f);
    Bind(lab); // the filters were rebuilt by the count
    // The field reports, the slider writes and reports back; the field ignores the echo.
    EXPECT_EQ(heard.Count(M::kLabTolerance), 2);

    // A number reaching a slider bound to a filter of another kind writes nothing.
    Bind(median);
    // The owner sends the number itself, so it reaches the slider without any field edit. LAB
    // keeps its 120, and the one undo state is still that of the typed number.
    int32_t value = 300;
    heard.heard.clear();
    owner.BroadcastMessage(M::kLabTolerance, &value);
    EXPECT_FLOAT_EQ(lab->GetTolerance(), 120.0f);
    EXPECT_EQ(UndoStates(), 1);
}

TEST(PaletteIntensity, PercentRoundsHalvesAwayFromZero)
{
    // (255 - i) x 100 / 255: 0 -> 100, 128 -> 49.8 -> 50, 254 -> 0.39 -> 0, 253 -> 0.78 -> 1.
    const std::pair<int, int> cases[] = {{0, 100}, {128, 50}, {255, 0}, {254, 0},
                                         {253, 1}, {127, 50}, {1, 100}};
    // 127 gives 50.2 and 128 gives 49.8, so both meet at 50, while 1 gives 99.6 and already counts
    // as 100.
    for (const auto& [intensity, percent] : cases)
        EXPECT_EQ(PercentFromPaletteIntensity(intensity), percent) << intensity;
}

// The palette slider takes its value from the selected colour, not from a filter. Selecting a row
// also enables it, and from then on the selection count turns it off and on.
TEST_F(FilterSliders, ThePaletteSliderFollowsTheListsSelection)
{
    SepFilterPaletteSliderIntensPane palette(page.Item(130));
    EditTextIntValuePane paletteField(page.Item(131), nullptr);
    paletteField.ChangeMessage(kPaneValueChanged, M::kPaletteIntensity);
    Link(owner, palette, paletteField);
    palette.AddListener(&heard);
    heard.valueBytes = 1; // the enable message carries a byte; the percentages fit in one
    EXPECT_EQ(sADMItem.GetMaxIntValue(palette.GetItem()), 100);

    CColorIndexedItem colour(GetGlobalDataController(), nullptr);
    colour.SetIndex(128); // its ink intensity; SetIntensity is the filter percentage
    owner.BroadcastMessage(M::kPaletteRowSelected, &colour);
    EXPECT_EQ(Value(palette.GetItem()), 50);
    EXPECT_TRUE(Enabled(palette.GetItem()));
    EXPECT_EQ(Value(paletteField.GetItem()), 50);
    const std::vector<std::pair<int32_t, int32_t>> selected = {{M::kPaletteIntensity, 50}, {kPaneEnable, 1}};
    EXPECT_EQ(heard.heard, selected);
    owner.BroadcastMessage(M::kPaletteRowSelected, nullptr);
    EXPECT_EQ(Value(palette.GetItem()), 50) << "no row: ignored";

    // The count travels by address, so the same variable is changed and sent again. Zero disables
    // slider and field; two, more than a single row, enables both again.
    int32_t count = 0;
    owner.BroadcastMessage(M::kPaletteSelectionCount, &count);
    EXPECT_FALSE(Enabled(palette.GetItem()));
    EXPECT_FALSE(Enabled(paletteField.GetItem())) << "the field follows the enable message";
    count = 2;
    owner.BroadcastMessage(M::kPaletteSelectionCount, &count);
    EXPECT_TRUE(Enabled(palette.GetItem()));
    EXPECT_TRUE(Enabled(paletteField.GetItem()));
}

} // namespace
