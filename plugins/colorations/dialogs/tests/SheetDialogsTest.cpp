// The two small dialogs of the multicoloration sheet run modally on the plug-in's
// resource: "Options" (colour samples) and "Size" (sample area). Each broadcasts every
// change at once; the opener's run puts the record back on any close but OK and refreshes
// the sheet. A listener stands for the page set-up dialog: it copies each broadcast block
// into the record, as that dialog does.
#include "plugins/colorations/dialogs/MulticolorationColorSamplesOptionsDialog.h"
#include "plugins/colorations/dialogs/MulticolorationSampleSizeDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/utilities/CListener.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

using namespace panetest;

namespace {

// The page set-up dialog's side of the messages.
struct SheetOpener : CListener
{
    // Registers with the global controller, through which the dialogs' broadcasts arrive. The
    // record is held by reference, so it has to exist before the listener and outlive it.
    explicit SheetOpener(MulticolorationSheetSettings& r) : CListener(GetGlobalDataController()), record(r) {}
    // The parameter's real type depends on the message number, so it is cast only once the number
    // has been matched.
    void ListenToMessage(int32_t message, void* parameter) override
    {
        // Logged before anything is handled, so heard also counts messages that change nothing in
        // the record.
        heard.push_back(message);
        if (message == kColorSamplesOptionsMessage)
            static_cast<const SheetSamplesBlock*>(parameter)->StoreInto(record);
        if (message == kSampleSizeMessage)
            static_cast<const SheetSampleSizeBlock*>(parameter)->StoreInto(record);
    }
    MulticolorationSheetSettings& record;
    std::vector<int32_t> heard;
};

// Picks a popup row as a user would: select it, then send the notice that tells the dialog about
// the change. Rows count from zero.
void Choose(wxDialog* dialog, int32_t id, int32_t entry)
{
    SelectPopupEntry(sADMDialog.GetItem(dialog, id), entry);
    TellItem(dialog, id, kADMUserChangedNotifier);
}

// Sets the box to the given state rather than toggling it, then tells the dialog.
void Check(wxDialog* dialog, int32_t id, bool on)
{
    sADMItem.SetBooleanValue(sADMDialog.GetItem(dialog, id), on);
    TellItem(dialog, id, kADMUserChangedNotifier);
}

// Reads the rows of a popup. An item that is missing or is not a choice gives an empty list, so
// the caller's comparison fails instead of the test crashing.
std::vector<std::string> Entries(wxDialog* dialog, int32_t id)
{
    auto* choice = dynamic_cast<wxChoice*>(sADMDialog.GetItem(dialog, id));
    std::vector<std::string> out;
    for (unsigned i = 0; choice && i < choice->GetCount(); ++i)
        out.push_back(choice->GetString(i).utf8_string());
    return out;
}

// The selected row's text, or an empty string if the item is not a choice.
std::string Chosen(wxDialog* dialog, int32_t id)
{
    auto* choice = dynamic_cast<wxChoice*>(sADMDialog.GetItem(dialog, id));
    return choice ? choice->GetStringSelection().utf8_string() : std::string();
}

// 2400 x 1200 pixels at 150 ppi, sheet made at 300 ppi.
MulticolorationSheetSettings Record()
{
    // The starting record, with lengths picked for easy sums: 150 pixels of origin at 150 ppi and
    // 300 pixels of width at 300 ppi are one inch each. Position and justification count from one,
    // the popup rows from zero.
    MulticolorationSheetSettings s;
    s.documentInfo = {2400, 1200, 150};
    s.resolution = 300;
    s.position = 1;
    s.justification = 3;
    s.scale = 1.5;
    s.sampleOriginHPos = 150;
    s.sampleOriginHUnits = kLengthPixels;
    s.sampleOriginVPos = 10;
    s.sampleOriginVUnits = kLengthMillimetres;
    s.sampleWidthSize = 300;
    s.sampleWidthUnits = kLengthPixels;
    s.sampleHeightSize = 1;
    s.sampleHeightUnits = kLengthRepeats;
    s.sampleScale = 0.5;
    return s;
}

// Fixture that plays the opener. Both runs share one record, which the listener writes to during
// the run and the tests inspect during and after it.
class SheetDialogs : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("colorations", COLORATIONS_XRC));
    }
    // Queues the step, then runs the options dialog on the shared record. The callback only counts
    // how often the sheet would be refreshed.
    int32_t Samples(std::function<void(wxDialog*)> step, bool allowBackground = true)
    {
        WhenModal(std::move(step));
        return RunColorSamplesOptions(TestPlugin(), record, allowBackground, &opener,
                                      [this] { ++refreshed; });
    }
    // The same for the size dialog: the step is queued first because the run blocks until the
    // dialog closes.
    int32_t Size(std::function<void(wxDialog*)> step)
    {
        WhenModal(std::move(step));
        return RunSampleSizeDialog(TestPlugin(), record, &opener, [this] { ++refreshed; });
    }

    // Declared before the opener, which binds a reference to it; members are built in this order.
    MulticolorationSheetSettings record = Record();
    SheetOpener opener{record};
    int refreshed = 0;
};

TEST_F(SheetDialogs, AnotherSideKeepsTheJustificationNumberWithItsNewMeaning)
{
    // The record starts at position 1 with justification 3, shown as "Arriba" and "Derecha".
    // Moving to the left side changes the meaning of the three justifications but keeps the
    // number, so 3 now reads "Abajo".
    std::vector<std::string> before, after;
    std::string chosen;
    EXPECT_EQ(Samples([&](wxDialog* dialog) {
                  before = Entries(dialog, MulticolorationColorSamplesOptionsDialog::kJustification);
                  EXPECT_EQ(Chosen(dialog, MulticolorationColorSamplesOptionsDialog::kLocation), "Arriba");
                  EXPECT_EQ(Chosen(dialog, MulticolorationColorSamplesOptionsDialog::kJustification),
                            "Derecha");
                  Choose(dialog, MulticolorationColorSamplesOptionsDialog::kLocation, 2); // "Izquierda"
                  after = Entries(dialog, MulticolorationColorSamplesOptionsDialog::kJustification);
                  chosen = Chosen(dialog, MulticolorationColorSamplesOptionsDialog::kJustification);
                  Click(dialog, MulticolorationColorSamplesOptionsDialog::kOk);
              }),
              1);
    EXPECT_EQ(before, (std::vector<std::string>{"Izquierda", "Centrado", "Derecha"}));
    EXPECT_EQ(after, (std::vector<std::string>{"Arriba", "Centrado", "Abajo"}));
    EXPECT_EQ(chosen, "Abajo");
    // Row 2 was chosen, and the record counts from one.
    EXPECT_EQ(record.position, 3);
    EXPECT_EQ(record.justification, 3);
    // The change of side makes one broadcast; refilling the justification popup adds none.
    EXPECT_EQ(opener.heard, (std::vector<int32_t>{16042}));
    EXPECT_EQ(refreshed, 0) << "OK keeps what the broadcasts put in the record";
}

TEST_F(SheetDialogs, TheSamplesFactorIsHeldToItsLimits)
{
    // The text is a percentage and the record holds a factor: 37.5 becomes 0.375. Values out of
    // range are held to 5 % and 995 %, so 2000 gives 9.95 and 1 gives 0.05.
    struct Case
    {
        const char* typed;
        double scale;
    };
    const Case cases[] = {{"100", 1.0}, {"37.5", 0.375}, {"2000", 9.95}, {"1", 0.05}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Only the log is cleared between cases. The record keeps the previous factor, and each
        // typed value differs from it.
        opener.heard.clear();
        EXPECT_EQ(Samples([&](wxDialog* dialog) {
                      Type(dialog, MulticolorationColorSamplesOptionsDialog::kFactor, c.typed);
                      Click(dialog, MulticolorationColorSamplesOptionsDialog::kOk);
                  }),
                  1);
        EXPECT_NEAR(record.scale, c.scale, 1e-6);
        EXPECT_EQ(opener.heard.size(), 1u);
    }
}

TEST_F(SheetDialogs, CancellingTheSamplesOptionsPutsTheRecordBack)
{
    // A copy of the whole record, taken before the listener writes any broadcast into it.
    const MulticolorationSheetSettings before = record;
    EXPECT_EQ(Samples([&](wxDialog* dialog) {
                  Choose(dialog, MulticolorationColorSamplesOptionsDialog::kLocation, 3);
                  Choose(dialog, MulticolorationColorSamplesOptionsDialog::kJustification, 1);
                  Type(dialog, MulticolorationColorSamplesOptionsDialog::kFactor, "250");
                  Check(dialog, MulticolorationColorSamplesOptionsDialog::kHideInactive, true);
                  Check(dialog, MulticolorationColorSamplesOptionsDialog::kHideBackground, true);
                  // Row 3 is stored as 4. Checking this before Cancel proves that there really is
                  // something to put back.
                  EXPECT_EQ(record.position, 4) << "the record follows while the dialog is open";
                  EXPECT_EQ(record.backOutOfSamples, 1);
                  Click(dialog, MulticolorationColorSamplesOptionsDialog::kCancel);
              }),
              2);
    // Five changes, five messages: putting the record back is not broadcast to the listener.
    EXPECT_EQ(opener.heard.size(), 5u);
    EXPECT_TRUE(record == before);
    // Cancel refreshes the sheet once, since the sheet has followed the changes that are now
    // undone.
    EXPECT_EQ(refreshed, 1);
}

TEST_F(SheetDialogs, ABackgroundTheColorationsKeepCannotBeHidden)
{
    // The record says the background is not hidden, yet the box must show as ticked, because the
    // run below is told that the background is not allowed.
    record.backOutOfSamples = 0;
    bool checked = false, enabled = true;
    EXPECT_EQ(Samples(
                  [&](wxDialog* dialog) {
                      wxControl* box = sADMDialog.GetItem(
                          dialog, MulticolorationColorSamplesOptionsDialog::kHideBackground);
                      checked = sADMItem.GetBooleanValue(box);
                      enabled = sADMItem.IsEnabled(box);
                      // Told straight to the dialog, past the disabled box.
                      sADMItem.SetBooleanValue(box, false);
                      jovADMNotifier notifier;
                      notifier.item = box;
                      notifier.dialog = dialog;
                      notifier.type = kADMUserChangedNotifier;
                      // Calls the dialog's handler directly, to check that the handler itself
                      // ignores the change and does not rely on the box being disabled.
                      DialogObject<MulticolorationColorSamplesOptionsDialog>(dialog)->Notify(&notifier);
                      Click(dialog, MulticolorationColorSamplesOptionsDialog::kOk);
                  },
                  false),
              1);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(enabled);
    // The forced tick is display only: nothing is broadcast and the record keeps its 0.
    EXPECT_TRUE(opener.heard.empty());
    EXPECT_EQ(record.backOutOfSamples, 0);
}

// At an output of 300 ppi and a source of 150 ppi: sizes convert at the output's
// resolution, origins at the source's, repeats against the source's sides.
TEST_F(SheetDialogs, AUnitChangeConvertsTheValueAndBroadcastsNothing)
{
    // A unit popup, the unit to choose in it and the number its edit must then show. For the
    // width, 300 pixels / 300 ppi is one inch, or 25.4 mm; for the origin, 150 pixels / 150 ppi
    // gives the same.
    struct Case
    {
        const char* what;
        int32_t popup;
        int32_t unit;
        double expected; // the edit's value in the new unit
    };
    const Case cases[] = {
        {"300 pixels of width at the output resolution", MulticolorationSampleSizeDialog::kWidthUnit,
         kLengthMillimetres, 25.4},
        {"150 pixels of origin at the source resolution", MulticolorationSampleSizeDialog::kOriginHUnit,
         kLengthMillimetres, 25.4},
        {"one repeat of height is the source's height", MulticolorationSampleSizeDialog::kHeightUnit,
         kLengthPixels, 1200},
        {"10 mm of origin in inches", MulticolorationSampleSizeDialog::kOriginVUnit, kLengthInches,
         10 / 25.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigned in place, so the listener's reference still points to the record in use.
        record = Record();
        opener.heard.clear();
        float shown = 0;
        EXPECT_EQ(Size([&](wxDialog* dialog) {
                      Choose(dialog, c.popup, c.unit);
                      // Each unit popup's item number is five above that of its edit, so the edit
                      // is found from the popup. Renumbering the items would break this.
                      shown = sADMItem.GetFloatValue(sADMDialog.GetItem(dialog, c.popup - 5));
                      Click(dialog, MulticolorationSampleSizeDialog::kOk);
                  }),
                  1);
        // The edit gives a float, so the comparison allows a small difference.
        EXPECT_NEAR(shown, c.expected, 0.01);
        EXPECT_TRUE(opener.heard.empty());
        EXPECT_TRUE(record == Record()) << "nothing reached the record";
    }
}

TEST_F(SheetDialogs, TypedSizesAreBroadcastWithinTheEditsLimits)
{
    // The field is a pointer to member, so one loop can check whichever value of the record a row
    // is about.
    struct Case
    {
        const char* what;
        int32_t edit;
        const char* typed;
        double MulticolorationSheetSettings::*field;
        double expected;
    };
    const Case cases[] = {
        {"an origin", MulticolorationSampleSizeDialog::kOriginV, "12.5",
         &MulticolorationSheetSettings::sampleOriginVPos, 12.5},
        {"a width below one pixel", MulticolorationSampleSizeDialog::kWidth, "0",
         &MulticolorationSheetSettings::sampleWidthSize, 1},
        {"a width past the host's largest side", MulticolorationSampleSizeDialog::kWidth, "9999999",
         &MulticolorationSheetSettings::sampleWidthSize, 300000},
        {"a factor of 150 %", MulticolorationSampleSizeDialog::kFactor, "150",
         &MulticolorationSheetSettings::sampleScale, 1.0},
        {"a factor of 0.5 %", MulticolorationSampleSizeDialog::kFactor, "0.5",
         &MulticolorationSheetSettings::sampleScale, 0.01},
        {"a factor of 42 %", MulticolorationSampleSizeDialog::kFactor, "42",
         &MulticolorationSheetSettings::sampleScale, 0.42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting again from the same record keeps the units known: the width limits of 1 and
        // 300000 are in pixels, and the origin of 12.5 is in millimetres.
        record = Record();
        opener.heard.clear();
        EXPECT_EQ(Size([&](wxDialog* dialog) {
                      Type(dialog, c.edit, c.typed);
                      Click(dialog, MulticolorationSampleSizeDialog::kOk);
                  }),
                  1);
        // Factors are typed as percentages and held between 1 % and 100 %: 150 is stored as 1.0,
        // 0.5 as 0.01 and 42 as 0.42.
        EXPECT_NEAR(record.*c.field, c.expected, 1e-4);
        // One typed value makes exactly one message, even when the value had to be held to a
        // limit.
        EXPECT_EQ(opener.heard, (std::vector<int32_t>{16041}));
    }
}

TEST_F(SheetDialogs, CancellingTheSizePutsBackUnitsAndValues)
{
    const MulticolorationSheetSettings before = record;
    EXPECT_EQ(Size([&](wxDialog* dialog) {
                  // Changing the unit sends nothing by itself, so the record still has pixels
                  // after this step.
                  Choose(dialog, MulticolorationSampleSizeDialog::kWidthUnit, kLengthMillimetres);
                  // Typing a height broadcasts the whole block, and the pending width goes with
                  // it: 300 pixels have become 25.4 mm in the record, which gives Cancel both a
                  // unit and values to undo.
                  Type(dialog, MulticolorationSampleSizeDialog::kHeight, "0.5");
                  EXPECT_EQ(record.sampleWidthUnits, kLengthMillimetres) << "carried by the next broadcast";
                  EXPECT_NEAR(record.sampleWidthSize, 25.4, 0.01);
                  Click(dialog, MulticolorationSampleSizeDialog::kCancel);
              }),
              2);
    // Compares the whole record, so the units must come back together with the numbers.
    EXPECT_TRUE(record == before);
    EXPECT_EQ(refreshed, 1);
}

} // namespace
