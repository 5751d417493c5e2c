// The preferences dialog modal on the plug-in's resource: what it shows for stored
// values and settings records, what Ok writes, and the live instrument through a
// factory of recording instruments, put back by Cancel.

#include "plugins/colorations/preferences/ColorationsPreferencesDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/panes/tests/ScriptedSpectrometer.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/core/NColorationSettingsFolder.h"
#include "plugins/colorations/preferences/ColorationsSpectrometer.h"

#include <gtest/gtest.h>
#include <wx/control.h>
#include <wx/dialog.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace panetest;
namespace K = ColorationsKeys;
namespace P = ColorationsPrefs;

namespace {

using D = ColorationsPreferencesDialog;

using Popup = PopupEntries;

int32_t Active(wxDialog* dialog, int32_t id)
{
    return ReadPopup(dialog, id).active;
}

// Presses the item and answers the alert it shows; the alert's text, empty for none.
std::string PressWithAlert(wxDialog* dialog, int32_t id, int eventType = 0)
{
    wxString shown;
    // Optional lets the press pass without an alert. The text then stays empty, so a caller can
    // expect an alert or its absence with one string comparison.
    wxTEST_DIALOG(Click(dialog, id, eventType), ExpectMessage(&shown).Optional());
    return shown.utf8_string();
}

// The entry is selected first and the event is sent through PressWithAlert, because the alert
// comes up while the dialog is still handling the change and has to be answered there.
std::string ChooseWithAlert(wxDialog* dialog, int32_t id, int32_t index)
{
    SelectPopupEntry(sADMDialog.GetItem(dialog, id), index);
    return PressWithAlert(dialog, id, wxEVT_COMBOBOX);
}

// The tests compare whole alert texts, so a change of wording in the program has to be repeated in
// these three constants.
constexpr char kNotice[] = "Algunos cambios tendrán efecto la próxima vez que se inicie el módulo.";
constexpr char kNotSaved[] = "No ha sido posible guardar los ajustes de colorido por defecto.";
constexpr char kNotMade[] = "No ha sido posible abrir el espectrofotómetro.";

// An instrument of one kind that keeps every parameter it is given.
class RecordingInstrument : public spectrotest::ScriptedSpectrometer
{
public:
    // A factory has to hand out an instrument that is not current yet. Clearing the pointer here
    // keeps that promise, and ColorationsSpectrometer::Replace makes the instrument current
    // afterwards.
    explicit RecordingInstrument(int32_t kind) : m_kind(kind) { CStSpectrometer::SetCurrent(nullptr); }
    int32_t GetInstrumentType() override { return m_kind; }
    int32_t SetParameter(int32_t index, int32_t value) override
    {
        set.emplace_back(index, value);
        // The qualified call stores the value in the base class's own parameters, where Value
        // reads it back.
        return CStSpectrometer::SetParameter(index, value);
    }
    int32_t GetParameter(int32_t index, int32_t* value) override
    {
        return CStSpectrometer::GetParameter(index, value);
    }
    void ResetCalibration() override { ++resets; }
    int32_t Value(int32_t index)
    {
        // If the base class leaves the output alone, -1 comes back, which matches none of the
        // values the tests expect.
        int32_t value = -1;
        CStSpectrometer::GetParameter(index, &value);
        return value;
    }
    std::vector<std::pair<int32_t, int32_t>> set;
    int resets = 0;

private:
    int32_t m_kind;
};

// Stands in for the drivers' factory. It makes an instrument for whatever kind it is asked for, so
// a test that expects no instrument for a kind has to look at the list of requests.
class RecordingFactory : public SpectrometerFactory
{
public:
    std::unique_ptr<CStSpectrometer> Create(int32_t kind) override
    {
        // Recorded before the failure check, so the list holds attempts and not successes: a kind
        // that fails twice appears twice.
        made.push_back(kind);
        if (failing.count(kind) != 0)
            return nullptr;
        return std::make_unique<RecordingInstrument>(kind);
    }
    std::vector<int32_t> made;
    std::set<int32_t> failing;
};

// Null both when there is no instrument and when the held one is not a recording one, so tests
// assert on it before they read parameters.
RecordingInstrument* Current()
{
    return dynamic_cast<RecordingInstrument*>(ColorationsSpectrometer::Get());
}

// Gives each test its own folder, preference store, settings record and scheme folder. The
// instrument is different: it lives in a process-wide holder and passes from one Run to the next
// within a test, until TearDown destroys it.
class PreferencesDialog : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        std::ifstream file(COLORATIONS_XRC, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        ASSERT_TRUE(admtest::LoadResourceText("colorations", text.str()));
        // The folder carries the running test's name, so tests do not read each other's
        // preferences or records.
        folder = ProcessFolder("preferences-dialog") /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(folder);
        prefs = std::make_unique<PrefsScope>((folder / "prefs.xprf").string());
        // The second path is the record's file, so Ok in these tests also saves to disk. Tests
        // that need a record without a file, or one that cannot be saved, replace the holder.
        holder = std::make_unique<NColorationSettingsFolder>(
            NPath(), NPath((folder / "default.xml").string()), nullptr);
        // The global pointer refers to a member of the fixture, so TearDown has to clear it before
        // the fixture is destroyed.
        NInkSchemeFolder::SetGlobal(&schemes);
    }
    void TearDown() override
    {
        // The held instrument would outlive the test and be the live one when the next test opens
        // the dialog.
        ColorationsSpectrometer::Destroy();
        NInkSchemeFolder::SetGlobal(nullptr);
        prefs.reset();
        DialogTest::TearDown();
    }

    // Asks the holder on each call, so it follows a test that replaces the holder. A reference
    // kept across such a replacement would dangle.
    NColorationSettings& Record() { return *holder->GetHeldColoration(); }

    // Runs one whole life of the dialog. The step is registered before Modal because Modal returns
    // only once the dialog is closed, so the step itself has to press Ok or Cancel. The result is
    // 1 for Ok and 2 for Cancel.
    int32_t Run(std::function<void(wxDialog*)> step, uint32_t flags = kPreferencesLocalFolderUsable)
    {
        WhenModal(std::move(step));
        ColorationsPreferencesDialog dialog(TestPlugin(), holder.get(), flags, factory);
        return dialog.Modal(TestPlugin(), nullptr, kColorationsPreferencesDialogID, 0, 0, nullptr);
    }

    std::filesystem::path folder;
    std::unique_ptr<PrefsScope> prefs;
    std::unique_ptr<NColorationSettingsFolder> holder;
    NInkSchemeFolder schemes;
    // The list of requests is not cleared between runs, so a test with several runs sees them all
    // in one sequence.
    RecordingFactory factory;
};

TEST_F(PreferencesDialog, AnEmptyStoreOpensWithTheDefaultsAndOkWritesThem)
{
    std::map<int32_t, int32_t> active;
    std::map<int32_t, bool> checked, enabled;
    Popup engines, formats, devices, depths;
    // Starts as a text no alert has, so the empty string expected below proves that Ok was pressed
    // and showed nothing.
    std::string notice = "-";
    EXPECT_EQ(Run([&](wxDialog* d) {
                  for (int32_t id :
                       {D::kColorDelta, D::kEngine, D::kPickerType, D::kOutputDepth, D::kGradients,
                        D::kDevice, D::kMode, D::kReadCount, D::kSaveFormat, D::kScreen, D::kRepeatPreview})
                      active[id] = Active(d, id);
                  for (int32_t id : {D::kUseComposite, D::kHideBackground, D::kUsePhotoshop, D::kAutoSave,
                                     D::kAutoUpdate, D::kAutoInstall, D::kEmbeddedProfiles})
                      checked[id] = ItemChecked(d, id);
                  for (int32_t id : {D::kConfigure, D::kCalibrate, D::kMode, D::kReadCount})
                      enabled[id] = ItemEnabled(d, id);
                  engines = ReadPopup(d, D::kEngine);
                  formats = ReadPopup(d, D::kSaveFormat);
                  devices = ReadPopup(d, D::kDevice);
                  depths = ReadPopup(d, D::kOutputDepth);
                  EXPECT_EQ(d->GetTitle().ToStdString(), "Preferences");
                  notice = PressWithAlert(d, D::kOk);
              }),
              1);
    // These are entry positions, not stored values. Measuring mode 2 is entry 1, a count of 1 is
    // entry 0, 8 bits is entry 0 and device kind 1 is entry 0, while the save format's value and
    // position are the same number.
    EXPECT_EQ(active, (std::map<int32_t, int32_t>{{D::kColorDelta, 0},
                                                  {D::kEngine, 0},
                                                  {D::kPickerType, 0},
                                                  {D::kOutputDepth, 0},
                                                  {D::kGradients, 0},
                                                  {D::kDevice, 0},
                                                  {D::kMode, 1},
                                                  {D::kReadCount, 0},
                                                  {D::kSaveFormat, 1},
                                                  {D::kScreen, 0},
                                                  {D::kRepeatPreview, 0}}));
    EXPECT_EQ(checked, (std::map<int32_t, bool>{{D::kUseComposite, true},
                                                {D::kHideBackground, false},
                                                {D::kUsePhotoshop, false},
                                                {D::kAutoSave, false},
                                                {D::kAutoUpdate, false},
                                                {D::kAutoInstall, false},
                                                {D::kEmbeddedProfiles, false}}));
    // Without a device there is nothing to configure, calibrate or measure with, so all four
    // controls are off.
    EXPECT_EQ(
        enabled,
        (std::map<int32_t, bool>{
            {D::kConfigure, false}, {D::kCalibrate, false}, {D::kMode, false}, {D::kReadCount, false}}));
    EXPECT_EQ(engines.texts, (std::vector<std::string>{"Rodovarerov 6.5 CMM", "Adobe CMM", "Microsoft CMM"}));
    // An entry's position is also the engine number that gets stored. The middle entry is listed
    // but cannot be chosen, which is why a stored engine 1 needs a rule of its own.
    EXPECT_EQ(engines.enabled, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(formats.texts, (std::vector<std::string>{"XCL", "XCM"}));
    EXPECT_EQ(formats.enabled, (std::vector<bool>{false, true}));
    // Five entries serve four device kinds: the tests use 0 for none, 2 for the i1, 3 for the
    // SpectroPad and 4 for the X-Rite.
    EXPECT_EQ(devices.texts.size(), 5u);
    EXPECT_EQ(devices.texts[2], "Eye One");
    EXPECT_EQ(depths.texts, (std::vector<std::string>{"8 bits", "16 bits"}));
    EXPECT_EQ(notice, "") << "nothing that needs a restart changed";
    // The store was empty at opening, so finding these values shows that Ok writes the defaults
    // out even though nothing was edited.
    EXPECT_EQ(P::FindInt(K::kSaveFormat), 1);
    EXPECT_EQ(P::FindInt(K::kSpectroType), 1);
    // The depth is stored in bits, so entry 0 is saved as 8 and entry 1 as 16.
    EXPECT_EQ(P::FindInt(K::kOutputDepth), 8);
    EXPECT_EQ(P::FindText(K::kUseCompositeChannels), "Y");
    EXPECT_EQ(P::FindInt(P::Composite(K::kMainDialog, K::kRepeatPreview)), 0);
    EXPECT_EQ(P::FindInt(P::Composite(K::kMainDialog, K::kMainScreen)), 0);
    EXPECT_EQ(factory.made, std::vector<int32_t>{}) << "no device: nothing was made";
}

// Two rules are told apart. A value that names a disabled entry is replaced by a usable one, and
// Ok saves the replacement. A value that names no entry at all is shown as a default but saved
// back unchanged, so a setting the popups do not know survives a visit to the dialog.
TEST_F(PreferencesDialog, StoredValuesOutsideTheEntriesAreShownAndSavedAsTheRulesSay)
{
    // Engine 1 is shown and saved as 0, which counts as a change and brings the restart notice.
    // Engine 7 is also shown as 0, but 7 is saved and there is no notice. Format 0 becomes 1
    // silently, because the format needs no restart.
    struct Case
    {
        const char* what;
        const char* key;
        int32_t stored;
        int32_t item;
        int32_t shown;
        int32_t saved;
        bool notice;
    } cases[] = {
        {"engine 1 is the disabled entry", K::kCMM, 1, D::kEngine, 0, 0, true},
        {"engine 2", K::kCMM, 2, D::kEngine, 2, 2, false},
        {"engine 7", K::kCMM, 7, D::kEngine, 0, 7, false},
        {"format 0 is the disabled entry", K::kSaveFormat, 0, D::kSaveFormat, 1, 1, false},
        {"format 5", K::kSaveFormat, 5, D::kSaveFormat, 0, 5, false},
        {"device 9", K::kSpectroType, 9, D::kDevice, 0, 9, false},
        {"mode 4", K::kSpectroMode, 4, D::kMode, 1, 4, false},
        {"count 2", K::kSpectroReadCount, 2, D::kReadCount, 0, 2, false},
        {"depth 16", K::kOutputDepth, 16, D::kOutputDepth, 1, 16, false},
    };
    // Each row opens the dialog twice on the same stored value: first with Cancel, to show that a
    // replacement made at opening stays in memory, then with Ok, to see what is saved.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        P::WriteInt(c.key, c.stored);
        int32_t shown = -1;
        std::string notice;
        // Cancel writes nothing back.
        EXPECT_EQ(Run([&](wxDialog* d) { Click(d, D::kCancel); }), 2);
        EXPECT_EQ(P::FindInt(c.key), c.stored);
        EXPECT_EQ(Run([&](wxDialog* d) {
                      shown = Active(d, c.item);
                      notice = PressWithAlert(d, D::kOk);
                  }),
                  1);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(P::FindInt(c.key), c.saved);
        EXPECT_EQ(notice, c.notice ? kNotice : "");
        // Later rows expect the default for this key. A kept value such as engine 7 would
        // otherwise still be stored when they run.
        P::Remove(c.key);
    }
    EXPECT_EQ(factory.made, std::vector<int32_t>{}) << "an unknown device is no instrument";
}

TEST_F(PreferencesDialog, OnlyTheValuesThatNeedARestartShowTheNotice)
{
    // A null key means the row checks only the notice, because its setting is not a plain integer
    // under a single key. The hide background flag, for one, is stored as text and checked after
    // the loop.
    struct Case
    {
        const char* what;
        std::function<void(wxDialog*)> edit;
        bool notice;
        const char* key;
        int32_t saved;
    } cases[] = {
        {"the formula", [](wxDialog* d) { ChooseEntry(d, D::kColorDelta, 4); }, false, K::kColorDelta, 4},
        {"the repeat preview", [](wxDialog* d) { ChooseEntry(d, D::kRepeatPreview, 2); }, false, nullptr, 0},
        {"the screen", [](wxDialog* d) { ChooseEntry(d, D::kScreen, 1); }, true, nullptr, 0},
        {"the engine", [](wxDialog* d) { ChooseEntry(d, D::kEngine, 2); }, true, K::kCMM, 2},
        {"the gradients", [](wxDialog* d) { ChooseEntry(d, D::kGradients, 1); }, true, K::kGradientsMode, 1},
        {"hide background", [](wxDialog* d) { ToggleCheck(d, D::kHideBackground); }, true, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old scope has to end first: a plain assignment would construct the new one while the
        // old was still alive. A fresh file per row also means that each edit is compared with the
        // defaults and not with the previous row's result.
        prefs.reset();
        prefs = std::make_unique<PrefsScope>((folder / (std::string(c.what) + ".xprf")).string());
        std::string notice;
        EXPECT_EQ(Run([&](wxDialog* d) {
                      c.edit(d);
                      notice = PressWithAlert(d, D::kOk);
                  }),
                  1);
        EXPECT_EQ(notice, c.notice ? kNotice : "");
        if (c.key) {
            EXPECT_EQ(P::FindInt(c.key), c.saved);
        }
    }
    // Reads the store of the last row, so the hide background row has to stay last in the table.
    EXPECT_EQ(P::FindText(K::kHideBackground), "Y");
}

// Goes through RunColorationsPreferencesDialog, which creates the dialog itself, so the step is
// registered directly and not through Run.
TEST_F(PreferencesDialog, OkReportsTheOpenerWhatItPublishes)
{
    WhenModal([](wxDialog* d) {
        ChooseEntry(d, D::kColorDelta, 3);
        ChooseEntry(d, D::kRepeatPreview, 1);
        Click(d, D::kOk);
    });
    const PreferencesOutcome outcome =
        RunColorationsPreferencesDialog(TestPlugin(), holder.get(), 0, factory);
    EXPECT_EQ(outcome.result, 1);
    // The preview opened at 0 from an empty store and was set to 1, which is what makes it count
    // as changed.
    EXPECT_TRUE(outcome.repeatPreviewChanged);
    EXPECT_EQ(outcome.repeatPreview, 1);
    EXPECT_EQ(P::FindInt(P::Composite(K::kMainDialog, K::kRepeatPreview)), 1);
}

TEST_F(PreferencesDialog, TheDeviceKindSetsWhichInstrumentControlsWork)
{
    // The entry order is not the kind order: entry 3 is kind 7 and entry 4 is kind 5. Only the i1
    // has a choice of measuring mode, and the SpectroPad has no calibration button.
    struct Case
    {
        int32_t entry;
        int32_t kind;
        bool configure, calibrate, mode, count;
    } cases[] = {
        {2, 3, true, true, true, true},
        {4, 5, true, true, false, true},
        {3, 7, true, false, false, true},
        {0, 1, false, false, false, false},
    };
    std::vector<std::vector<bool>> states;
    std::vector<int32_t> kinds;
    EXPECT_EQ(Run([&](wxDialog* d) {
                  for (const Case& c : cases) {
                      ChooseEntry(d, D::kDevice, c.entry);
                      states.push_back({ItemEnabled(d, D::kConfigure), ItemEnabled(d, D::kCalibrate),
                                        ItemEnabled(d, D::kMode), ItemEnabled(d, D::kReadCount)});
                      kinds.push_back(ColorationsSpectrometer::Kind());
                  }
                  // The last row left no device, so this choice has to make the serial instrument
                  // a second time.
                  ChooseEntry(d, D::kDevice, 4);
                  Click(d, D::kOk);
              }),
              1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].kind);
        EXPECT_EQ(states[i],
                  (std::vector<bool>{cases[i].configure, cases[i].calibrate, cases[i].mode, cases[i].count}));
        EXPECT_EQ(kinds[i], cases[i].kind) << "the live instrument follows at once";
    }
    // Choosing no device asks the factory for nothing, so four rows and the final choice give four
    // requests and not five.
    EXPECT_EQ(factory.made, (std::vector<int32_t>{3, 5, 7, 5}));
    EXPECT_EQ(P::FindInt(K::kSpectroType), 5);
    ASSERT_NE(Current(), nullptr) << "Ok keeps the chosen instrument";
    // Parameters 2 and 3 carry the serial port and speed. With nothing stored they are the
    // defaults of InstrumentSettings, port 0 and speed 9600.
    EXPECT_EQ(Current()->Value(2), 0);
    EXPECT_EQ(Current()->Value(3), 9600);
}

// The instrument of the opening: an i1 with its own illuminant, observer, UV filter and
// count, in emission mode.
class PreferencesWithInstrument : public PreferencesDialog
{
protected:
    void SetUp() override
    {
        PreferencesDialog::SetUp();
        auto instrument = std::make_unique<RecordingInstrument>(3);
        // The qualified calls go past the recording override, so the instrument's list holds only
        // what the dialog sets later. Index 0 is the illuminant, 1 the observer, 5 the UV filter
        // and 4 the count.
        instrument->CStSpectrometer::SetParameter(0, 5);
        instrument->CStSpectrometer::SetParameter(1, 1);
        instrument->CStSpectrometer::SetParameter(5, 1);
        instrument->CStSpectrometer::SetParameter(4, 3);
        ColorationsSpectrometer::Replace(std::move(instrument));
        // The measuring mode belongs to the process and not to the instrument, so destroying the
        // instrument does not reset it, and TearDown puts back 2 for the tests that follow.
        SetSpectrometerMeasuringMode(1);
        // The stored kind, mode and count agree with the live instrument, so the dialog opens on
        // its kind and has no reason to make another.
        P::WriteInt(K::kSpectroType, 3);
        P::WriteInt(K::kSpectroMode, 1);
        P::WriteInt(K::kSpectroReadCount, 3);
    }
    void TearDown() override
    {
        SetSpectrometerMeasuringMode(2);
        PreferencesDialog::TearDown();
    }
    // Checks values and not identity, because Cancel may have made a new instrument. The assertion
    // leaves only this helper on failure, and the calling test goes on.
    void ExpectTheOpeningInstrument()
    {
        RecordingInstrument* instrument = Current();
        ASSERT_NE(instrument, nullptr);
        EXPECT_EQ(CStSpectrometer::GetCurrent(), instrument);
        EXPECT_EQ(instrument->GetInstrumentType(), 3);
        EXPECT_EQ(instrument->Value(0), 5);
        EXPECT_EQ(instrument->Value(1), 1);
        EXPECT_EQ(instrument->Value(5), 1);
        EXPECT_EQ(instrument->Value(4), 3);
        EXPECT_EQ(GetSpectrometerMeasuringMode(), 1);
    }
};

TEST_F(PreferencesWithInstrument, CancelMakesTheInstrumentOfTheOpeningAgain)
{
    int32_t shownMode = -1, shownCount = -1;
    EXPECT_EQ(Run([&](wxDialog* d) {
                  shownMode = Active(d, D::kMode);
                  shownCount = Active(d, D::kReadCount);
                  ChooseEntry(d, D::kDevice, 4);
                  EXPECT_EQ(ColorationsSpectrometer::Kind(), 5);
                  ChooseEntry(d, D::kReadCount, 0);
                  // Entry 0 is a count of 1. It reaches the live instrument while the dialog is
                  // still open, which is the change Cancel has to undo.
                  EXPECT_EQ(Current()->Value(4), 1);
                  Click(d, D::kCancel);
              }),
              2);
    // Stored mode 1 is entry 0, and a stored count of 3 is entry 1.
    EXPECT_EQ(shownMode, 0);
    EXPECT_EQ(shownCount, 1);
    // Kind 5 is made for the choice and kind 3 for Cancel. The count change between them makes
    // nothing, because the kind stayed the same.
    EXPECT_EQ(factory.made, (std::vector<int32_t>{5, 3}));
    ExpectTheOpeningInstrument();
    EXPECT_EQ(P::FindInt(K::kSpectroType), 3) << "Cancel stores nothing";
    EXPECT_EQ(P::FindInt(K::kSpectroReadCount), 3);
}

TEST_F(PreferencesWithInstrument, AnInstrumentThatCannotBeMadeLeavesNoneAndCancelStillRestores)
{
    factory.failing = {7};
    std::string alert;
    bool none = false;
    EXPECT_EQ(Run([&](wxDialog* d) {
                  ChooseEntry(d, D::kDevice, 4);
                  alert = ChooseWithAlert(d, D::kDevice, 3);
                  // Read while the dialog is open, because Cancel fills the holder again. The
                  // X-Rite chosen before is gone as well: a failed choice does not fall back to
                  // the previous instrument.
                  none =
                      ColorationsSpectrometer::Get() == nullptr && CStSpectrometer::GetCurrent() == nullptr;
                  // Each later change tries again, and the parameters reach no instrument.
                  EXPECT_EQ(ChooseWithAlert(d, D::kReadCount, 0), kNotMade);
                  Click(d, D::kCancel);
              }),
              2);
    EXPECT_EQ(alert, kNotMade);
    EXPECT_TRUE(none);
    // The second 7 comes from the count change, which finds no instrument of the chosen kind and
    // asks for one again. The final 3 is Cancel.
    EXPECT_EQ(factory.made, (std::vector<int32_t>{5, 7, 7, 3}));
    ExpectTheOpeningInstrument();

    // When even the instrument of the opening cannot be made again, there is none.
    factory.failing = {3, 7};
    // This run opens on the i1 that the first Cancel restored. Moving to the X-Rite destroys it,
    // so Cancel has to ask for kind 3, which now fails. The dialog still closes with 2.
    EXPECT_EQ(Run([&](wxDialog* d) {
                  ChooseEntry(d, D::kDevice, 4);
                  alert = PressWithAlert(d, D::kCancel);
              }),
              2);
    EXPECT_EQ(alert, kNotMade);
    EXPECT_EQ(ColorationsSpectrometer::Get(), nullptr);
    EXPECT_EQ(CStSpectrometer::GetCurrent(), nullptr);
}

TEST_F(PreferencesWithInstrument, TheSettingsDialogOfTheDeviceReachesTheInstrument)
{
    EXPECT_EQ(Run([&](wxDialog* d) {
                  // Registered before the press, because the button opens the device's own dialog
                  // modally and the press returns only after that dialog is closed. Items 4 and 1
                  // are numbers of that inner dialog, not of D::Item.
                  WhenModal([](wxDialog* settings) {
                      EXPECT_EQ(settings->GetTitle().ToStdString(), "Eye One");
                      ChooseEntry(settings, 4, 2);
                      Click(settings, 1);
                  });
                  Click(d, D::kConfigure);
                  Click(d, D::kOk);
              }),
              1);
    ASSERT_NE(Current(), nullptr);
    // The chosen entry 2 arrives as parameter 0, the illuminant, and Ok on the outer dialog stores
    // the same number.
    EXPECT_EQ(Current()->Value(0), 2);
    EXPECT_EQ(factory.made, std::vector<int32_t>{}) << "the same kind: the instrument stays";
    EXPECT_EQ(P::FindInt(K::kI1Luminace), 2);
}

TEST_F(PreferencesDialog, TheColourSpaceAndProfileComeFromTheRecord)
{
    // An ink-set record while the scheme folder is empty: its entry stays selected.
    Record().GetProfile().SetSpace(kSpaceCMYK);
    // The ink-set name is what selects an entry with special colours: CMYK with a name opens on
    // entry 4 and not on entry 1.
    Record().GetInkSetting().SetString("Name", NString("Generic CMYK Inkset"));
    Popup spaces, profiles;
    EXPECT_EQ(Run([&](wxDialog* d) {
                  spaces = ReadPopup(d, D::kColorSpace);
                  profiles = ReadPopup(d, D::kProfile);
                  Click(d, D::kOk);
              }),
              1);
    EXPECT_EQ(spaces.texts, (std::vector<std::string>{"RGB", "CMYK", "Lab", "RGB+Colores especiales",
                                                      "CMYK+Colores especiales"}));
    // With no schemes the ink-set entries cannot be chosen, yet the record's entry stays active
    // although it is disabled. Falling back to plain CMYK would lose the ink set on Ok.
    EXPECT_EQ(spaces.enabled, (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(spaces.active, 4);
    EXPECT_EQ(profiles.texts, std::vector<std::string>{"Generic CMYK Inkset"});
    EXPECT_EQ(profiles.active, 0);
    NString name;
    Record().GetInkSetting().GetString("Name", name);
    EXPECT_EQ(name.GetStdString(), "Generic CMYK Inkset");
}

TEST_F(PreferencesDialog, ChangingTheSpaceClearsTheProfileSoThatOkStoresTheWorkingOne)
{
    Record().GetProfile().SetSpace(kSpaceRGB);
    Record().GetProfile().SetCString("ProfileName", "Some RGB profile");
    Popup profiles;
    EXPECT_EQ(Run([&](wxDialog* d) {
                  EXPECT_EQ(Active(d, D::kColorSpace), 0);
                  // Entry 1 is CMYK. The RGB profile named in the record does not fit it, so the
                  // popup starts again at its first entry, the working profile.
                  ChooseEntry(d, D::kColorSpace, 1);
                  profiles = ReadPopup(d, D::kProfile);
                  Click(d, D::kOk);
              }),
              1);
    // The next line reads the first text, which would be undefined on an empty list, so this has
    // to stop the test.
    ASSERT_FALSE(profiles.texts.empty());
    EXPECT_EQ(profiles.texts[0], "Perfil de trabajo");
    EXPECT_EQ(profiles.active, 0);
    EXPECT_EQ(Record().GetProfile().GetSpace(), kSpaceCMYK);
    NString name;
    Record().GetProfile().GetProfileName(name);
    // Only the old name is ruled out; which profile is the working one is left open.
    EXPECT_NE(name.GetStdString(), "Some RGB profile");
    EXPECT_TRUE(std::filesystem::exists(folder / "default.xml")) << "the record went to its file";
}

TEST_F(PreferencesDialog, LocationsTheDialogCannotShowAreKept)
{
    // The popup shows entry 0 for a location it has no entry for, and for Local when that entry is
    // disabled. Ok must not take the shown entry for a choice, or it would overwrite the stored
    // text. The spelling Embeded is the value as the record holds it.
    struct Case
    {
        const char* stored;
        uint32_t flags;
        int32_t shown;
        bool localEnabled;
    } cases[] = {
        {"Remote", kPreferencesLocalFolderUsable, 0, true},
        {"Binary", kPreferencesLocalFolderUsable, 0, true},
        {"Local", 0, 0, false},
        {"Local", kPreferencesLocalFolderUsable, 1, true},
        {"Embeded", kPreferencesLocalFolderUsable, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + (c.flags ? " with the local folder" : ""));
        Record().SetCString("Location", c.stored);
        Popup shown;
        EXPECT_EQ(Run(
                      [&](wxDialog* d) {
                          shown = ReadPopup(d, D::kLocation);
                          Click(d, D::kOk);
                      },
                      c.flags),
                  1);
        EXPECT_EQ(shown.active, c.shown);
        EXPECT_EQ(shown.enabled[1], c.localEnabled);
        NString location;
        Record().GetString("Location", location);
        EXPECT_EQ(location.GetStdString(), c.stored);
    }
    // Picking an entry stores it.
    Record().SetCString("Location", "Remote");
    EXPECT_EQ(Run([&](wxDialog* d) {
                  // An entry the user picks does replace a location that the popup could not show.
                  ChooseEntry(d, D::kLocation, 1);
                  Click(d, D::kOk);
              }),
              1);
    NString location;
    Record().GetString("Location", location);
    EXPECT_EQ(location.GetStdString(), "Local");
}

TEST_F(PreferencesDialog, ARecordOfAnotherSpaceShowsRGBAndKeepsItsSpace)
{
    // Without a file: what stays is the dialog's doing, not the file's.
    holder = std::make_unique<NColorationSettingsFolder>(NPath(), NPath(), nullptr);
    Record().GetProfile().SetCString("Space", "GRAY");
    int32_t shown = -1;
    EXPECT_EQ(Run([&](wxDialog* d) {
                  shown = Active(d, D::kColorSpace);
                  Click(d, D::kOk);
              }),
              1);
    EXPECT_EQ(shown, 0);
    // Entry 0 was only displayed, never picked, so Ok leaves the grey space alone.
    EXPECT_EQ(Record().GetProfile().GetSpace(), kSpaceGray);

    EXPECT_EQ(Run([&](wxDialog* d) {
                  // Entry 2 is Lab. This is a real choice, so the record's own space gives way to
                  // it.
                  ChooseEntry(d, D::kColorSpace, 2);
                  Click(d, D::kOk);
              }),
              1);
    EXPECT_EQ(Record().GetProfile().GetSpace(), kSpaceLab);
}

TEST_F(PreferencesDialog, ARecordThatCannotBeSavedShowsTheErrorAndStillEndsWithOk)
{
    // The record's file is a folder: the save fails and leaves it as it was.
    std::filesystem::create_directories(folder / "taken.xml" / "inside");
    // Replaces the holder before the dialog opens, so Ok tries to save to the path that the folder
    // occupies.
    holder =
        std::make_unique<NColorationSettingsFolder>(NPath(), NPath((folder / "taken.xml").string()), nullptr);
    std::string alert;
    EXPECT_EQ(Run([&](wxDialog* d) {
                  ChooseEntry(d, D::kColorDelta, 2);
                  alert = PressWithAlert(d, D::kOk);
              }),
              1);
    EXPECT_EQ(alert, kNotSaved);
    EXPECT_EQ(P::FindInt(K::kColorDelta), 2) << "the preferences are written all the same";
    // The inner folder is still there, so the failed save did not clear the path to make room for
    // its file.
    EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.xml" / "inside"));
}

// Builds a scheme with a single black ink. The colour space decides which ink-set entry lists it.
// The name goes into the XML unescaped, so it must not contain quotes, ampersands or angle
// brackets.
NInkScheme* Scheme(const std::string& name, const char* space)
{
    const std::string text = "<PrintScheme Name=\"" + name + "\"><Chromux InputColorspace=\"" + space +
                             "\"/><InkSet NumChannels=\"1\"><Ink Id=\"1\" LongName=\"Black\" ShortName=\"K\" "
                             "RGB=\"0,0,0\" ChromuxPosition=\"0\"/></InkSet></PrintScheme>";
    return new NInkScheme(text.c_str(), static_cast<int>(text.size()), nullptr, 0);
}

TEST_F(PreferencesDialog, InkSetEntriesListTheSchemesOfTheSpace)
{
    // The generic set is added third on purpose: it has to be listed first anyway, while the other
    // CMYK sets keep the order in which they were added.
    schemes.Add(Scheme("Studio CMYK", "CMYK"));
    schemes.Add(Scheme("Studio RGB", "RGB"));
    schemes.Add(Scheme("Generic CMYK Inkset", "CMYK"));
    schemes.Add(Scheme("Second CMYK", "CMYK"));
    Record().GetProfile().SetSpace(kSpaceCMYK);
    Record().GetInkSetting().SetString("Name", NString("Second CMYK"));
    Popup spaces, profiles, rgbProfiles;
    std::string chosen;
    EXPECT_EQ(Run([&](wxDialog* d) {
                  spaces = ReadPopup(d, D::kColorSpace);
                  profiles = ReadPopup(d, D::kProfile);
                  // Entry 3 is RGB with special colours. Changing the space drops the record's
                  // Second CMYK, which is not a set of the new space.
                  ChooseEntry(d, D::kColorSpace, 3);
                  rgbProfiles = ReadPopup(d, D::kProfile);
                  chosen = DialogObject<D>(d)->GetInkSetName();
                  ChooseEntry(d, D::kColorSpace, 4);
                  // Position 1 is the separator, so 2 is the first named set, Studio CMYK. Picking
                  // it replaces the generic set that the return to CMYK had selected.
                  ChooseEntry(d, D::kProfile, 2);
                  Click(d, D::kOk);
              }),
              1);
    // There is at least one scheme for RGB and one for CMYK, so both ink-set entries can be
    // chosen.
    EXPECT_EQ(spaces.enabled, std::vector<bool>(5, true));
    EXPECT_EQ(spaces.active, 4);
    ASSERT_EQ(profiles.texts.size(), 4u) << "the generic set, a separator and the two named sets";
    EXPECT_EQ(profiles.texts[0], "Generic CMYK Inkset");
    EXPECT_EQ(profiles.texts[2], "Studio CMYK");
    EXPECT_EQ(profiles.texts[3], "Second CMYK");
    // Second CMYK from the record is at position 3, after the generic set, the separator and
    // Studio CMYK.
    EXPECT_EQ(profiles.active, 3);
    ASSERT_EQ(rgbProfiles.texts.size(), 3u);
    // No scheme of this name was added, so the generic entry is listed whether or not the folder
    // holds it.
    EXPECT_EQ(rgbProfiles.texts[0], "Generic RGB Inkset");
    EXPECT_EQ(rgbProfiles.texts[2], "Studio RGB");
    EXPECT_EQ(rgbProfiles.active, 0);
    EXPECT_EQ(chosen, "Generic RGB Inkset") << "a new space in ink-set mode starts with its generic set";
    NString name;
    Record().GetInkSetting().GetString("Name", name);
    EXPECT_EQ(name.GetStdString(), "Studio CMYK");
    EXPECT_EQ(Record().GetProfile().GetSpace(), kSpaceCMYK);
}

} // namespace
