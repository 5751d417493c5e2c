// The preferences dialog on the module's resource, run modally under the toolkit over a
// preferences file of the test's own: what it shows with nothing stored and with stored
// values, the unit change of the square side, the selection colour taken in RGB, what
// OK writes and tells the preview, and that Cancel writes and tells nothing.

#include "plugins/drapescope/ui/DrapescopePreferencesDialog.h"

#include "framework/cms/CStConvertColor.h"
#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/ColorPane.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMEntry.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/tests/ADMTestSupport.h"
#include "plugins/drapescope/CPILayerDrapescope.h"
#include "plugins/drapescope/tests/DrapescopeDialogTest.h"
#include "plugins/drapescope/ui/DrapescopePreferences.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace panetest;
using Dialog = DrapescopePreferencesDialog;

// Every message the preview is told, with the values of the five it takes.
struct PreviewRecorder : CListener
{
    PreviewRecorder() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        // The number is kept before it is looked at, so a message outside the five decoded below
        // still lands in the list and shows up when the whole list is compared.
        messages.push_back(message);
        // The parameter carries no type: the number alone decides the cast, so a number and its
        // type must change together here and where the message is sent. The values are copied out
        // because the tests read them after the broadcast has returned.
        if (message == 17307)
            size = *static_cast<const DrapescopeSquareSize*>(parameter);
        else if (message == 17308)
            color1 = *static_cast<const DrapescopeColor*>(parameter);
        else if (message == 17309)
            color2 = *static_cast<const DrapescopeColor*>(parameter);
        else if (message == 18042)
            for (int k = 0; k < 3; ++k)
                selection[k] = static_cast<const uint16_t*>(parameter)[k];
        else if (message == 18001)
            scale = *static_cast<const double*>(parameter);
    }
    std::vector<int32_t> messages;
    DrapescopeSquareSize size;
    DrapescopeColor color1, color2;
    uint16_t selection[3] = {};
    double scale = 0;
};

// A test stores what it needs, calls Run to open the dialog and press a button, then checks the
// preferences and told. The dialog lives only inside Run, so whatever is wanted from its items has
// to be read in the step.
class PreferencesDialogTest : public DrapescopeDialogTest
{
protected:
    void SetUp() override
    {
        // A fatal assertion returns only from the function it stands in. The wrapper makes a
        // failed base set-up end this one too, before the preferences file is made.
        ASSERT_NO_FATAL_FAILURE(DrapescopeDialogTest::SetUp());
        const auto path = ProcessFolder("drapeprefsdialog") / "Cv Drapescope.xprf";
        // The path is the same for the tests of this fixture, so a file left by one would give the
        // next stored values where it expects defaults.
        std::filesystem::remove(path);
        file = std::make_unique<CStPrefFileXML>(NPath(path.string().c_str()));
    }
    void TearDown() override
    {
        // The preferences object goes first, before the base fixture takes down what it set up.
        file.reset();
        DrapescopeDialogTest::TearDown();
    }
    // Runs the dialog at the resolution with step done once it is open, then the button
    // pressed; what the preview was told after it.
    bool Run(double resolution, const std::function<void(wxDialog*, Dialog&)>& step, int32_t button)
    {
        Dialog prefs(file.get());
        prefs.resolution = resolution;
        // The step has to be registered before the dialog runs, because the call below returns
        // only once the dialog has ended. The lambda may hold locals by reference for the same
        // reason: they outlive the modal run.
        WhenModal([&](wxDialog* d) {
            step(d, prefs);
            Click(d, button);
            // If the button did not close the dialog, the modal call would not return and the test
            // would hang, so the dialog is ended here.
            if (d->IsModal())
                sADMDialog.EndModal(d, 2, 1);
        });
        const bool ok = RunDrapescopePreferences(TestPlugin(), prefs);
        // The broadcast depends on the answer: when it is false, told stays as it was.
        if (ok) {
            CBroadcaster preview(GetGlobalDataController());
            preview.AddListener(&told);
            BroadcastDrapescopePreferences(prefs, preview);
            // told is a member of the fixture and preview a local, so the listener is taken off
            // before the broadcaster goes out of scope.
            preview.RemoveListener(&told);
        }
        return ok;
    }
    static float Value(wxDialog* d, int32_t id) { return sADMItem.GetFloatValue(sADMDialog.GetItem(d, id)); }
    // The index of the popup's active entry, or -1 when the item has no list or the list no active
    // entry.
    static int32_t Selected(wxDialog* d, int32_t id)
    {
        jovADMList* list = sADMItem.GetList(sADMDialog.GetItem(d, id));
        jovADMEntry* active = list ? jovADMListSuite().GetActiveEntry(list) : nullptr;
        return active ? jovADMEntrySuite().GetIndex(active) : -1;
    }
    static std::string Chosen(wxDialog* d, int32_t id)
    {
        jovADMList* list = sADMItem.GetList(sADMDialog.GetItem(d, id));
        jovADMEntry* active = list ? jovADMListSuite().GetActiveEntry(list) : nullptr;
        // Zeroed, so that without an active entry the result is an empty string.
        char text[256] = {};
        if (active)
            active->GetText(text, sizeof text);
        // Entry texts carry the UTF-8 mark.
        const std::string entry = text;
        // Searching backwards from position 0 can match only at the very start, so the three bytes
        // of the mark are cut there and nowhere else in the text.
        return entry.rfind("\xEF\xBB\xBF", 0) == 0 ? entry.substr(3) : entry;
    }
    static void Choose(wxDialog* d, int32_t popup, int32_t entry)
    {
        // The entry is made active first and the notifier sent second, so the dialog's handler
        // already finds the new choice when it is told of the change.
        SelectPopupEntry(sADMDialog.GetItem(d, popup), entry);
        TellItem(d, popup, kADMUserChangedNotifier);
    }
    // The four bytes the swatch holds, with their colour space left in space. The colour's name is
    // fetched too, as the call takes a buffer for it, but is dropped.
    static std::array<uint8_t, 4> Swatch(Dialog& prefs, int32_t item, int16_t& space)
    {
        std::array<uint8_t, 4> bytes{};
        char name[257] = {};
        prefs.Swatch(item)->GetColor8(bytes.data(), space, name, sizeof name);
        return bytes;
    }

    std::unique_ptr<CStPrefFileXML> file;
    PreviewRecorder told;
};

TEST_F(PreferencesDialogTest, ShowsTheDefaultsAndCancelWritesAndTellsNothing)
{
    // Filled in the step and checked after the dialog is gone. The starting values differ from the
    // expected ones where a number could mislead, such as -1 for an entry whose expected index is
    // 0, so a step that did not run fails the test.
    struct Shown
    {
        float size = 0, scale = 0;
        int32_t unit = -1, picker = -1, repeat = -1, screen = -1;
        std::array<uint8_t, 4> color1{}, color2{}, selection{};
        std::string title;
    } shown;
    EXPECT_FALSE(Run(
        300,
        [&](wxDialog* d, Dialog& prefs) {
            shown.title = d->GetTitle().utf8_str().data();
            shown.size = Value(d, Dialog::kSize);
            shown.scale = Value(d, Dialog::kScale);
            shown.unit = Selected(d, Dialog::kUnits);
            shown.picker = Selected(d, Dialog::kPicker);
            shown.repeat = Selected(d, Dialog::kRepeat);
            shown.screen = Selected(d, Dialog::kScreen);
            int16_t space = -1;
            shown.color1 = Swatch(prefs, Dialog::kColor1, space);
            shown.color2 = Swatch(prefs, Dialog::kColor2, space);
            shown.selection = Swatch(prefs, Dialog::kSelection, space);
            EXPECT_EQ(Chosen(d, Dialog::kRepeat), "Infinito");
            EXPECT_EQ(Chosen(d, Dialog::kScreen), "Primaria");
            // Changes made and then cancelled.
            Type(d, Dialog::kSize, "20");
            Choose(d, Dialog::kPicker, 1);
            Type(d, Dialog::kScale, "50");
        },
        Dialog::kCancel));
    EXPECT_EQ(shown.title, "Preferences");
    EXPECT_EQ(shown.size, 10.0f);
    EXPECT_EQ(shown.unit, 4) << "cm";
    EXPECT_EQ(shown.scale, 25.0f);
    EXPECT_EQ(shown.picker, 0);
    EXPECT_EQ(shown.repeat, 0);
    EXPECT_EQ(shown.screen, 0);
    EXPECT_EQ(shown.color1, (std::array<uint8_t, 4>{255, 255, 0, 255}));
    EXPECT_EQ(shown.color2, (std::array<uint8_t, 4>{255, 255, 255, 255}));
    // These are the high bytes of the 16-bit default 0x0000, 0x8000, 0xFFFF, followed by 255.
    EXPECT_EQ(shown.selection, (std::array<uint8_t, 4>{0x00, 0x80, 0xFF, 255}));

    EXPECT_TRUE(told.messages.empty());
    double value = 0;
    std::string word;
    // The step typed 20 and 50 into these two fields, so a value found here would mean that Cancel
    // had stored them.
    for (const char* key : {"Simulation.Square.Size.Value", Dialog::kScaleKey})
        EXPECT_FALSE(PrefGetDouble(key, &value)) << key;
    EXPECT_FALSE(PrefGetString("Simulation.Square.Size.Units", &word));
    int32_t number = 0;
    EXPECT_FALSE(PrefGetLong(Dialog::kPickerKey, &number));
}

TEST_F(PreferencesDialogTest, UnitChangeConvertsTheSideAndItsLimits)
{
    struct
    {
        float pixels = 0, minimum = 0, maximum = 0, cmMinimum = 0, cmMaximum = 0;
    } seen;
    ASSERT_TRUE(Run(
        300,
        [&](wxDialog* d, Dialog&) {
            wxControl* size = sADMDialog.GetItem(d, Dialog::kSize);
            // The limits in centimetres are read before the unit changes, since the same control
            // then holds the limits in pixels.
            seen.cmMinimum = sADMItem.GetMinFloatValue(size);
            seen.cmMaximum = sADMItem.GetMaxFloatValue(size);
            // Entry 0 is pixels: the popup's index is also the unit code that is stored and told
            // further down.
            Choose(d, Dialog::kUnits, 0);
            seen.pixels = Value(d, Dialog::kSize);
            seen.minimum = sADMItem.GetMinFloatValue(size);
            seen.maximum = sADMItem.GetMaxFloatValue(size);
        },
        Dialog::kOK));
    // 10 cm at 300 ppi: 1181 whole pixels.
    EXPECT_EQ(seen.pixels, 1181.0f);
    EXPECT_EQ(seen.minimum, 10.0f);
    EXPECT_EQ(seen.maximum, 4096.0f);
    // The limits are 10 and 4096 pixels whatever the unit. At 300 ppi that makes 10 x 2.54 / 300 =
    // 0.0847 cm and 4096 x 2.54 / 300 = 34.68 cm, compared with a tolerance because the item holds
    // floats.
    EXPECT_NEAR(seen.cmMinimum, 10 * 2.54 / 300, 1e-4);
    EXPECT_NEAR(seen.cmMaximum, 4096 * 2.54 / 300, 1e-3);
    double value = 0;
    int32_t unit = -1;
    EXPECT_TRUE(ReadSquareSize(file.get(), value, unit));
    // 10 / 2.54 x 300 is 1181.1, and the rounded number shown is what gets stored, not the exact
    // conversion.
    EXPECT_EQ(value, 1181.0);
    EXPECT_EQ(unit, 0);
    EXPECT_EQ(told.size.value, 1181.0);
    EXPECT_EQ(told.size.unit, 0);
}

TEST_F(PreferencesDialogTest, StoredValuesAreShownAndOkWritesAndTellsThemInOrder)
{
    PrefSetDouble("Simulation.Square.Size.Value", 2.5);
    // A Spanish unit word, read as unit 2. The unit is not touched in the dialog, yet OK stores it
    // again as "inch", checked below.
    PrefSetString("Simulation.Square.Size.Units", "Pulgadas");
    const uint8_t green[4] = {0, 200, 0, 255};
    WriteSquareColor2(file.get(), green, 0);
    // These three keys hold the index of the popup entry, counted from 0.
    PrefSetULong(Dialog::kPickerKey, 1);
    PrefSetULong(Dialog::kRepeatKey, 2);
    PrefSetULong(Dialog::kScreenKey, 1);
    // Stored as a factor and shown as a percentage: 0.5 appears as 50, and the 125 typed below is
    // stored and told as 1.25.
    PrefSetDouble(Dialog::kScaleKey, 0.5);
    const CStConvertColor converter;

    ASSERT_TRUE(Run(
        150,
        [&](wxDialog* d, Dialog& prefs) {
            EXPECT_EQ(Value(d, Dialog::kSize), 2.5f);
            EXPECT_EQ(Selected(d, Dialog::kUnits), 2) << "inches";
            EXPECT_EQ(Value(d, Dialog::kScale), 50.0f);
            EXPECT_EQ(Selected(d, Dialog::kPicker), 1);
            EXPECT_EQ(Chosen(d, Dialog::kRepeat), "Rapport completo");
            EXPECT_EQ(Chosen(d, Dialog::kScreen), "Secundaria");
            int16_t space = -1;
            EXPECT_EQ(Swatch(prefs, Dialog::kColor2, space), (std::array<uint8_t, 4>{0, 200, 0, 255}));
            // A CMYK selection colour (bytes are 255 minus the ink): full cyan.
            const uint8_t cyan[4] = {0, 255, 255, 255};
            prefs.Swatch(Dialog::kSelection)->SetColor8(cyan, 2, nullptr, nullptr, nullptr);
            // Broadcast comes after the colour is set, so whatever listens to the swatch finds the
            // new colour in it.
            prefs.Swatch(Dialog::kSelection)->Broadcast();
            // A CMYK first square colour is kept as it is.
            const uint8_t ink[4] = {10, 20, 30, 40};
            prefs.Swatch(Dialog::kColor1)->SetColor8(ink, 2, nullptr, nullptr, nullptr);
            prefs.Swatch(Dialog::kColor1)->Broadcast();
            Choose(d, Dialog::kRepeat, 1);
            Choose(d, Dialog::kScreen, 0);
            Type(d, Dialog::kScale, "125");
        },
        Dialog::kOK));

    // The whole list is compared, so a message missing, repeated, added or out of order fails
    // here.
    EXPECT_EQ(told.messages, (std::vector<int32_t>{17307, 17308, 17309, 18042, 18001}));
    EXPECT_EQ(told.size.value, 2.5);
    EXPECT_EQ(told.size.unit, 2);
    // A square colour is told with its own bytes and space, whereas the selection colour below is
    // turned into RGB first.
    EXPECT_EQ(told.color1.bytes, (std::array<uint8_t, 4>{10, 20, 30, 40}));
    EXPECT_EQ(told.color1.space, 2);
    EXPECT_EQ(told.color2.bytes, (std::array<uint8_t, 4>{0, 200, 0, 255}));
    EXPECT_EQ(told.scale, 1.25);
    // Cyan in RGB, each byte x 256.
    EXPECT_EQ(told.selection[0], 0);
    // 255 x 256 is 65280, so a full byte does not reach 65535.
    EXPECT_EQ(told.selection[1], 65280);
    EXPECT_EQ(told.selection[2], 65280);

    uint16_t rgb[3] = {};
    EXPECT_TRUE(ReadSelectionColor(file.get(), rgb));
    EXPECT_EQ(rgb[1], 65280);
    uint8_t bytes[4] = {};
    int16_t space = -1;
    EXPECT_TRUE(ReadSquareColor1(file.get(), bytes, space));
    EXPECT_EQ(space, 2);
    std::string word;
    EXPECT_TRUE(PrefGetString("Simulation.Square.Size.Units", &word));
    // The word stored before was "Pulgadas", so this one was written by OK.
    EXPECT_EQ(word, "inch");
    int32_t repeat = -1, screen = -1;
    EXPECT_TRUE(PrefGetLong(Dialog::kRepeatKey, &repeat));
    EXPECT_TRUE(PrefGetLong(Dialog::kScreenKey, &screen));
    EXPECT_EQ(repeat, 1);
    // The key held 1 before, so the 0 shows that the first entry is written like any other choice
    // and not left out as a default.
    EXPECT_EQ(screen, 0);
    double scale = 0;
    EXPECT_TRUE(PrefGetDouble(Dialog::kScaleKey, &scale));
    EXPECT_DOUBLE_EQ(scale, 1.25);
}

TEST_F(PreferencesDialogTest, UnitsThePopupLacksAreShownInPixels)
{
    // 5 cm stored in metres, shown as whole pixels at 100 ppi.
    PrefSetDouble("Simulation.Square.Size.Value", 0.05);
    // Read as unit 7, which has no entry in the popup, so the dialog falls back to entry 0 and
    // converts the side to match.
    PrefSetString("Simulation.Square.Size.Units", "metros");
    float shown = 0;
    int32_t unit = -1;
    EXPECT_FALSE(Run(
        100,
        [&](wxDialog* d, Dialog&) {
            shown = Value(d, Dialog::kSize);
            unit = Selected(d, Dialog::kUnits);
        },
        Dialog::kCancel));
    EXPECT_EQ(unit, 0);
    // 0.05 / 0.0254 x 100 is 196.85 and the field shows a whole number, 197, so the tolerance of
    // half a pixel covers the rounding.
    EXPECT_NEAR(shown, 0.05 / 0.0254 * 100, 0.5);
}

} // namespace
