// The mode, separation and channel popups and the Lab reference-colour chip of the
// filter editor on the items of the editor dialog, bound to filters of a test separation
// through the filter list's message.
#include "framework/cms/CStConvertColor.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/preview/EyedropperSample.h"
#include "framework/panes/ColorPickerDialog.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/separation/CSepFilterCMY.h"
#include "framework/separation/CSepFilterChannel.h"
#include "framework/separation/CSepFilterLAB.h"
#include "framework/separation/CSepFilterSeparation.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/tests/ADMTestSupport.h"
#include "libs/utilities/CBroadcaster.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/filterpanes/SepFilterChannelPopupPane.h"
#include "plugins/kalidor/filterpanes/SepFilterColorProfilePane.h"
#include "plugins/kalidor/filterpanes/SepFilterModePopupPane.h"
#include "plugins/kalidor/filterpanes/SepFilterSeparationPopupPane.h"
#include "plugins/kalidor/tests/EditorDialog.h"
#include "plugins/kalidor/tests/UndoStateCount.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <wx/control.h>
#include <wx/dialog.h>
#include <wx/timer.h>

using namespace panetest;
using M = KalidorMessages;

namespace {

// Each test binds a pane by broadcasting kFilterCurrent from the owner, then acts as the user
// would and compares the filter's values, the recorded messages and the number of undo states.
// Messages run one way: owner to pane, pane to recorder. Filters belong to the separation's items,
// and counting undo states rebuilds them, so a filter pointer must be read before the count and
// fetched and broadcast again after it. The popup tests share one fixture; the Lab chip tests
// extend it and drive the modal colour picker from a timer.
class FilterPopups : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The filter pages' items: mode 114, channel 96, separation 116, Lab colour 146.
        ASSERT_TRUE(kalidortest::OpenEditorDialog(page));
        // Five items give the separation popup seven entries, and the item at index i is entry i +
        // 2. The tests rely on these names and this order.
        for (const char* name : {"A", "B", "C", "D", "E"}) {
            CSeparationItem* item = separation.AddItem(nullptr);
            item->SetName(name);
        }
    }
    jovADMEntry* Entry(wxControl* item, int32_t index)
    {
        return jovADMListSuite().IndexEntry(sADMItem.GetList(item), index);
    }
    // Returns -1 when the list has no active entry, so that case stays distinct from entry 0, the
    // "none" choice.
    int32_t Active(wxControl* item)
    {
        jovADMEntry* active = jovADMListSuite().GetActiveEntry(sADMItem.GetList(item));
        return active ? jovADMEntrySuite().GetIndex(active) : -1;
    }
    // Acts out a user's choice: the entry is selected first and the notification follows, so the
    // pane finds the new entry active when it reacts. The index counts popup entries, not items or
    // channels.
    void Choose(wxControl* item, int32_t index)
    {
        jovADMEntrySuite().Select(Entry(item, index), 1);
        sADMItem.SendNotify(item, kADMUserChangedNotifier);
    }

    // Members are destroyed in reverse order, so the page and the owner outlive the separation.
    // The popups are locals of the test bodies and go before all of these.
    TestDialog page;
    CBroadcaster owner{GetGlobalDataController()};
    Recorder heard;
    CSeparation separation{GetGlobalDataController()};
};

TEST_F(FilterPopups, TheSeparationPopupOffersOnlyTheItemsBeforeTheFiltersOwn)
{
    SepFilterSeparationPopupPane popup(page.Item(116), &separation);
    // The chain under test: the owner's broadcast reaches the popup, and what the popup sends on
    // reaches the recorder.
    owner.AddListener(&popup);
    popup.AddListener(&heard);
    EXPECT_FALSE(sADMItem.IsEnabled(popup.GetItem()));
    // The filter sits on item 2 (C), so items 0 and 1 are its possible sources. Its own item and
    // the later ones stay listed but disabled, which keeps the entry numbers fixed.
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
    // Binding sends one readout, which carries the source item's index (-1 for none). The later
    // kSourceItem reports carry the popup entry instead.
    ASSERT_EQ(heard.heard.size(), 1u);
    EXPECT_EQ(heard.heard[0], std::make_pair(M::kSetReadout, -1));

    // Entry 3 less the two leading entries is item 1, B.
    Choose(item, 3);
    EXPECT_EQ(filter->GetSourceItem(), 1);
    Choose(item, 0);
    EXPECT_EQ(filter->GetSourceItem(), -1);
    // Choosing "none" again leaves the source at -1: no third undo state is recorded, yet the
    // choice is still reported, hence two equal reports at the end of the list.
    Choose(item, 0);
    EXPECT_EQ(UndoStateCount(separation), 2) << "only the choices that changed the source";
    const std::vector<std::pair<int32_t, int32_t>> reports = {
        {M::kSetReadout, -1}, {M::kSourceItem, 3}, {M::kSourceItem, 0}, {M::kSourceItem, 0}};
    EXPECT_EQ(heard.heard, reports);

    // This filter is fetched after the undo count, so it is not one of those the count replaced.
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

    // The popup is still unbound here, so the notification must pass without touching a filter.
    Choose(item, 1);
    EXPECT_TRUE(heard.heard.empty()) << "without a filter nothing is written or reported";

    auto* filter = separation.GetSepItem(0)->AddNewFilter(CSepFilterCMY::kType);
    // A direct SetMode leaves no undo state; the single state counted below comes from the choice
    // in the popup.
    filter->SetMode(1);
    owner.BroadcastMessage(M::kFilterCurrent, filter);
    EXPECT_TRUE(sADMItem.IsEnabled(item));
    EXPECT_EQ(Active(item), 1);
    // Modes need no offset: entry 0 is mode 0, and both the readout and the report carry that same
    // number.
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
    // The popup gets the address of the channel list, which is declared first and therefore
    // outlives it. The 2 is a document channel number, not a position in the list.
    SepFilterChannelPopupPane popup(page.Item(96), &channels, 2);
    owner.AddListener(&popup);
    popup.AddListener(&heard);
    wxControl* item = popup.GetItem();
    EXPECT_FALSE(sADMItem.IsEnabled(item));
    // Four names plus two leading entries.
    ASSERT_EQ(jovADMListSuite().NumberOfEntries(sADMItem.GetList(item)), 6);
    EXPECT_EQ(GetEntryTextUTF8(Entry(item, 0)), "Ninguno");

    auto* filter =
        static_cast<CSepFilterChannel*>(separation.GetSepItem(0)->AddNewFilter(CSepFilterChannel::kType));
    // Channel 3 lies after the excluded 2, so it moves down to list position 2, and the two
    // leading entries make that entry 4. The readout carries the list position, 2.
    filter->SetChannel(3);
    owner.BroadcastMessage(M::kFilterCurrent, filter);
    EXPECT_TRUE(sADMItem.IsEnabled(item));
    EXPECT_EQ(Active(item), 4) << "document channel 3 is the list's third name";
    EXPECT_EQ(GetEntryTextUTF8(Entry(item, 4)), "Negro");

    // The name field is a length byte followed by the characters, so the string is built from the
    // count in byte 0 and not from a terminator. The filter is captured by reference and read anew
    // at each call.
    auto name = [&] {
        uint8_t field[CSepFilterChannel::kNameField] = {};
        filter->GetChannelName(field);
        return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
    };
    // Entry 5 is list position 3; being at or past the excluded channel it moves up by one to
    // channel 4. Entry 3 is position 1, below the excluded channel, and stays channel 1.
    Choose(item, 5);
    EXPECT_EQ(filter->GetChannel(), 4);
    EXPECT_EQ(name(), "Plata");
    Choose(item, 3);
    EXPECT_EQ(filter->GetChannel(), 1) << "before the excluded channel";
    // Of the four choices this repeat changes nothing, which leaves three undo states but four
    // reports.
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
    // Channel 9 would be list position 8, while the list has four names, so the popup falls back
    // to entry 0.
    filter->SetChannel(9);
    owner.BroadcastMessage(M::kFilterCurrent, filter);
    EXPECT_EQ(Active(item), 0) << "a channel beyond the list shows none";
}

// Runs the step once the next modal run has started, looked for by a timer rather than in
// idle time (a busy shared display may hold idle events back): a run not seen within
// about 30 s fails the test, and a run the step leaves open is cancelled, so no test waits
// for a dialog without end.
class InNextModalRun : public wxTimer
{
public:
    // Must be created before the call that opens the dialog, since that call does not return until
    // the run ends. A dialog already modal at this point is remembered, so it is not taken for the
    // new one.
    explicit InNextModalRun(std::function<void(wxDialog*)> step)
        : m_step(std::move(step)), m_before(ModalDialog())
    {
        Start(20);
    }
    ~InNextModalRun() override { Stop(); }
    // Polls every 20 ms; 1500 polls make the 30 s limit.
    void Notify() override
    {
        wxDialog* dialog = ModalDialog();
        if (dialog && dialog != m_before) {
            // Stopped before the step, because the step may process events and a further tick
            // would run it a second time.
            Stop();
            ran = true;
            m_step(dialog);
            // A step that pressed a closing button has already ended the run, and it must not be
            // ended twice.
            if (dialog->IsModal())
                sADMDialog.EndModal(dialog, kColorPickerCancel, 1);
        } else if (++m_polls > 1500) {
            Stop();
            ADD_FAILURE() << "no modal run started";
        }
    }
    // Lets the caller notice that no dialog opened at all: without a modal loop the timer may
    // never tick, and then its own failure is not raised.
    bool ran = false;

private:
    std::function<void(wxDialog*)> m_step;
    wxDialog* m_before;
    int m_polls = 0;
};

// The Lab page's chip on a Lab filter whose reference colour lies far outside sRGB, with
// the colour picker the module's resource holds.
class LabChip : public FilterPopups
{
protected:
    void SetUp() override
    {
        FilterPopups::SetUp();
        prefs = std::make_unique<PrefsScope>("LabChip");
        separation.SetColorSpace(0, "sRGB test");
        chip = std::make_unique<SepFilterColorProfilePane>(page.Item(146));
        owner.AddListener(chip.get());
        chip->AddListener(&colors);
        chip->AddListener(&heard);
        // The first call to Lab() also creates the filter on item 0. The chip stays unbound until
        // a test broadcasts it.
        Lab()->SetReference(50, 100, 0);
    }
    void TearDown() override
    {
        // The chip is released before the preferences scope and the base teardown, so it does not
        // outlive the dialog set-up it was built on.
        chip.reset();
        prefs.reset();
        FilterPopups::TearDown();
    }
    // The item's Lab filter, taken again (undo and redo rebuild the filters).
    CSepFilterLAB* Lab()
    {
        CSeparationItem* item = separation.GetSepItem(0);
        if (!item->GetFilter(0))
            item->AddNewFilter(CSepFilterLAB::kType);
        return static_cast<CSepFilterLAB*>(item->GetFilter(0));
    }
    std::array<float, 3> Reference()
    {
        std::array<float, 3> lab{};
        Lab()->GetReference(lab[0], lab[1], lab[2]);
        return lab;
    }
    // Packs red, green, blue and the colour space into one value for comparison. The space starts
    // at -1, which becomes 255, so a call that leaves it unset cannot pass for RGB, 0.
    std::array<uint8_t, 4> Shown(std::string* profile = nullptr)
    {
        uint8_t c[4] = {};
        int16_t space = -1;
        char name[257] = {};
        chip->GetColor8(c, space, name, sizeof name);
        if (profile)
            *profile = name;
        return {c[0], c[1], c[2], uint8_t(space)};
    }
    void Release(std::array<uint8_t, 4> pixel, int32_t modifiers)
    {
        EyedropperSample sample;
        // Points into the by-value parameter, so the sample is valid for the length of this
        // broadcast.
        sample.values = pixel.data();
        sample.modifiers = modifiers;
        owner.BroadcastMessage(M::kImagePickRelease, &sample);
    }
    // A click on the chip; the steps run in the picker, which one button then ends.
    void PickWith(std::vector<std::string> hexColors, int32_t button)
    {
        // The timer is set up first because the notification below blocks while the picker is
        // open; the captured references stay valid for that whole time. An empty colour list goes
        // straight to the button.
        InNextModalRun picker([&](wxDialog* d) {
            for (const std::string& hex : hexColors)
                Type(d, 43, hex);
            Click(d, button);
        });
        sADMItem.SendNotify(chip->GetItem(), kADMUserChangedNotifier);
        EXPECT_TRUE(picker.ran) << "the colour picker opened";
    }

    CStConvertColor converter;
    std::unique_ptr<PrefsScope> prefs;
    std::unique_ptr<SepFilterColorProfilePane> chip;
    ColorSpecRecorder colors{SepFilterColorProfilePane::kColorMessage};
};

// sRGB green in CIE L*a*b* (D65).
constexpr std::array<float, 3> kGreenLab = {87.735f, -86.183f, 83.179f};
// sRGB blue, 0000FF, on the same D65 scale.
constexpr std::array<float, 3> kBlueLab = {32.297f, 79.188f, -107.860f};

// For converted colours, which carry rounding. Where the reference must be untouched, the tests
// compare exactly instead.
void ExpectLab(const std::array<float, 3>& lab, const std::array<float, 3>& expected)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(lab[i], expected[i], 0.01) << "component " << i;
}

TEST_F(LabChip, BindingShowsTheReferenceColourInTheSeparationsProfile)
{
    EXPECT_FALSE(sADMItem.IsEnabled(chip->GetItem()));
    // Replaces the fixture's out-of-range colour with one sRGB can show, so the expected bytes are
    // exact.
    Lab()->SetReference(100, 0, 0);
    owner.BroadcastMessage(M::kFilterCurrent, Lab());
    EXPECT_TRUE(sADMItem.IsEnabled(chip->GetItem()));
    std::string profile;
    EXPECT_EQ(Shown(&profile), (std::array<uint8_t, 4>{255, 255, 255, 0})) << "the D65 white, as RGB";
    EXPECT_EQ(profile, "sRGB test");
    EXPECT_TRUE(colors.specs.empty()) << "binding reports nothing";

    auto* cmy = separation.GetSepItem(1)->AddNewFilter(CSepFilterCMY::kType);
    owner.BroadcastMessage(M::kFilterCurrent, cmy);
    EXPECT_FALSE(sADMItem.IsEnabled(chip->GetItem()));
    // Both modifier bits are set, which would pick a colour on a bound chip; here the binding to a
    // filter of another kind has released the Lab filter.
    Release({0, 255, 0, 0}, 32 | 64);
    EXPECT_TRUE(colors.specs.empty()) << "no Lab filter, no pick";
}

TEST_F(LabChip, AShiftControlReleaseOverAPixelSetsTheReferenceColourWithOneUndoState)
{
    owner.BroadcastMessage(M::kFilterCurrent, Lab());
    Release({0, 255, 0, 0}, 32);
    Release({0, 255, 0, 0}, 64);
    EXPECT_EQ(Reference(), (std::array<float, 3>{50, 100, 0})) << "Shift or Ctrl alone picks nothing";
    EXPECT_TRUE(colors.specs.empty());

    // One release does it all: the pixel is converted to Lab for the filter, shown on the chip,
    // reported once and recorded as one state.
    Release({0, 255, 0, 0}, 32 | 64);
    ExpectLab(Reference(), kGreenLab);
    EXPECT_EQ(Shown(), (std::array<uint8_t, 4>{0, 255, 0, 0}));
    ASSERT_EQ(colors.colors.size(), 1u);
    EXPECT_EQ(colors.colors[0], (std::array<uint8_t, 4>{0, 255, 0, 0}));
    EXPECT_EQ(colors.specs[0].space, 0);
    EXPECT_EQ(UndoStateCount(separation), 1);
}

TEST_F(LabChip, ManyLiveChangesOfThePickerMakeOneUndoState)
{
    owner.BroadcastMessage(M::kFilterCurrent, Lab());
    PickWith({"FF0000", "00FF00", "0000FF"}, kColorPickerOk);
    ExpectLab(Reference(), kBlueLab);
    EXPECT_EQ(Shown(), (std::array<uint8_t, 4>{0, 0, 255, 0}));
    // Three typed colours plus the closing report make at least four; the picker may send more
    // while typing.
    ASSERT_GE(colors.colors.size(), 4u) << "every live change is passed on, then the chip reports";
    EXPECT_EQ(colors.colors.back(), (std::array<uint8_t, 4>{0, 0, 255, 0}));
    EXPECT_EQ(UndoStateCount(separation), 1);
}

TEST_F(LabChip, ACancelledPickerPutsTheReferenceColourBackExactly)
{
    owner.BroadcastMessage(M::kFilterCurrent, Lab());
    // Taken before the run as the clamped colour the chip shows, which differs from the Lab value
    // the filter stores. Putting back the shown colour would lose the original 50, 100, 0.
    const std::array<uint8_t, 4> before = Shown();
    PickWith({"00FF00", "0000FF"}, kColorPickerCancel);
    // The chip shows the colour clamped into sRGB; the filter keeps what it had.
    EXPECT_EQ(Reference(), (std::array<float, 3>{50, 100, 0}));
    EXPECT_EQ(Shown(), before);
    ASSERT_FALSE(colors.colors.empty());
    EXPECT_EQ(colors.colors.back(), before) << "the chip reports its colour after the run";
    EXPECT_EQ(UndoStateCount(separation), 1) << "the first live change's state stays";

    // Without this broadcast the chip would still be bound to the filter from before the count.
    owner.BroadcastMessage(M::kFilterCurrent, Lab()); // the count rebuilt the filter
    // Without a live change a cancel changes nothing and records nothing.
    PickWith({}, kColorPickerCancel);
    EXPECT_EQ(Reference(), (std::array<float, 3>{50, 100, 0}));
    // Still the one state from the first run; a second would mean that opening the picker alone
    // records something.
    EXPECT_EQ(UndoStateCount(separation), 1);
}

} // namespace
