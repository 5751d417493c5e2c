// The small dialogs of the separation editor on the plug-in's own dialog resource, run
// modally under the toolkit and ended from the modal loop: the automatic-separation
// options, the contrast dialog, the generation dialog and the wizard, with the
// intensities slider pane.
#include "framework/cms/CStPrefFileXML.h"
#include "framework/filters/CHistogramHSLBIF.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/SpectrometerDialogs.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/panes/tests/ScriptedSpectrometer.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/tests/ADMTestSupport.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/kalidor/ChannelChangeColor.h"
#include "plugins/kalidor/KalidorGenerateDialog.h"
#include "plugins/kalidor/SepAutomaticSliderIntensityPane.h"
#include "plugins/kalidor/SepHistogramPane.h"
#include "plugins/kalidor/SepItemValues.h"
#include "plugins/kalidor/SepWizardDialog.h"
#include "plugins/kalidor/SeparationAutomaticDialog.h"
#include "plugins/kalidor/SeparationContrastDialog.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/control.h>
#include <wx/dialog.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>
#include <vector>

namespace {

using namespace panetest;

// A pane that announces on behalf of a dialog and records what it hears itself.
class TargetPane : public PushButtonPane
{
public:
    explicit TargetPane(wxControl* item) : PushButtonPane(item, nullptr) {}
    // Recording replaces what the base class does with a message, so a test can tell from an empty
    // list that nothing reached the pane.
    void ListenToMessage(int32_t message, void* parameter) override { heard.push_back({message, parameter}); }
    std::vector<std::pair<int32_t, void*>> heard;
};

// Fixture for dialogs on the real resources. SetUp loads both resource files, gives the
// preferences a file of their own and fixes the screen size, so stored positions depend neither on
// the user's settings nor on the display. A test then hands its steps to Run, which queues them,
// opens the dialog and gets control back when the dialog has closed.
class KalidorDialogs : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        int n = 0;
        // The counter gives each resource its own name in the toolkit, kalidor0 and kalidor1.
        for (const char* path : {KALIDOR_XRC, SPECTROMETER_XRC}) {
            std::ifstream file(path, std::ios::binary);
            std::stringstream text;
            text << file.rdbuf();
            ASSERT_TRUE(admtest::LoadResourceText("kalidor" + std::to_string(n++), text.str()));
        }
        // The process id in the folder name keeps test programs that run at the same time out of
        // each other's preferences.
        const auto folder =
            std::filesystem::temp_directory_path() / ("tvrk-kalidor-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        m_prefPath = (folder / "Dialogs.xprf").string();
        // Process ids come round again, so a file left by an earlier run is removed before the
        // preferences object is made on this path.
        std::filesystem::remove(m_prefPath);
        m_prefs = std::make_unique<CStPrefFileXML>(NPath(m_prefPath));
        SetPlacementScreenQueries(&Workspace, &NoMonitor);
    }
    void TearDown() override
    {
        // The preferences object goes before its folder is deleted. The error code variant of the
        // removal keeps a file system failure from throwing out of TearDown.
        m_prefs.reset();
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(m_prefPath).parent_path(), ec);
        SetPlacementScreenQueries(nullptr, nullptr);
        DialogTest::TearDown();
    }
    // Fixed work area that stands in for the real screen: dialog positions used in the tests must
    // lie inside 1280 x 1024.
    static int32_t Workspace(_t_ADMRect* rect)
    {
        *rect = {0, 0, 1280, 1024};
        return 1;
    }
    // Answers that no monitor was found, with an empty rectangle, so the real monitors play no
    // part in placement.
    static bool NoMonitor(Rect16& rect)
    {
        rect = {0, 0, 0, 0};
        return false;
    }
    // Runs a dialog modally; steps run inside the loop, then Cancel ends it if it is
    // still open.
    int32_t Run(BaseADMDialog& dialog, int32_t id, std::function<void(wxDialog*)> steps)
    {
        // The steps are queued before Modal, because Modal blocks until the dialog closes. They
        // are captured by value, so the queued callable owns its copy. If a step has already ended
        // the dialog, for example by clicking OK, IsModal is false and the result of that click
        // stands; otherwise the run ends with 2, the result the tests expect for Cancel.
        WhenModal([steps](wxDialog* d) {
            steps(d);
            if (d->IsModal())
                sADMDialog.EndModal(d, 2, 1);
        });
        return dialog.Modal(TestPlugin(), nullptr, id, 0, 0, nullptr);
    }
    static wxControl* Item(wxDialog* d, int32_t id) { return sADMDialog.GetItem(d, id); }
    // A notifier of an enabled item as the toolkit routes it: to the dialog, then to
    // the item's own procedure.
    static void Tell(wxDialog* d, int32_t id, const char* type) { TellItem(d, id, type); }
    // The user sets an item's value (or clicks it) and the dialog is told.
    static void UserSets(wxDialog* d, int32_t id, int32_t value,
                         const char* notifier = kADMUserChangedNotifier)
    {
        // The value has to be in the item before the notifier goes out, since the handlers that
        // copy or store it run during Tell.
        sADMItem.SetIntValue(Item(d, id), value);
        Tell(d, id, notifier);
    }
    // Sends the notifier alone and leaves the item's value as it is. A test that switches a check
    // box therefore calls SetBooleanValue first and clicks afterwards.
    static void Click(wxDialog* d, int32_t id) { Tell(d, id, kADMUserChangedNotifier); }
    static bool Enabled(wxDialog* d, int32_t id) { return sADMItem.IsEnabled(Item(d, id)) != 0; }
    static int32_t Value(wxDialog* d, int32_t id) { return sADMItem.GetIntValue(Item(d, id)); }

    // TearDown derives the folder to delete from this path, so it must keep naming a file directly
    // inside the test's own folder.
    std::string m_prefPath;
    std::unique_ptr<CStPrefFileXML> m_prefs;
};

// The limit lies between 32 and 33 colours. With 32, mode 0 opens on plain ink; with 33, the same
// mode 0 opens on gradients because plain ink is disabled. A record already in mode 1 stays there
// even with 5 colours, where plain ink would be allowed.
TEST_F(KalidorDialogs, AutomaticSeparationPlainInkNeedsSmallPalettes)
{
    struct Case
    {
        int32_t colors, mode;
        bool plainAllowed;
        // The mode the controls show after opening, which differs from the record's mode when
        // plain ink is not allowed: 0 for plain ink, 1 for gradients.
        int32_t openMode;
    };
    const Case cases[] = {{32, 0, true, 0}, {33, 0, false, 1}, {5, 1, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colors);
        AutomaticSeparationParams params;
        params.mode = c.mode;
        params.colorCount = c.colors;
        params.intensities = 0;
        SeparationAutomaticDialog dialog(params);
        // Asked before the dialog opens, so the answer has to come from the record and not from
        // any control.
        EXPECT_EQ(dialog.PlainInkAllowed(), c.plainAllowed);
        Run(dialog, SeparationAutomaticDialog::kDialogID, [&](wxDialog* d) {
            EXPECT_EQ(Enabled(d, SeparationAutomaticDialog::kPlainInk), c.plainAllowed);
            EXPECT_EQ(sADMItem.GetBooleanValue(Item(d, SeparationAutomaticDialog::kPlainInk)) != 0,
                      c.openMode == 0);
            EXPECT_EQ(Value(d, SeparationAutomaticDialog::kIntensityField), 1) << "intensities 0 opens as 1";
            // These items belong to the gradient mode: they are enabled exactly when the dialog
            // opens in mode 1.
            for (int32_t id : {5, 11, 6, 9, 10})
                EXPECT_EQ(Enabled(d, id), c.openMode == 1) << id;
        });
    }
}

// The dialog keeps a reference to the record but edits its own controls, so the record changes on
// OK and stays untouched on Cancel. The first run proves the Cancel half, the second the OK half
// on the same, still unchanged record.
TEST_F(KalidorDialogs, AutomaticSeparationEditsLiveAndOkWritesTheRecord)
{
    AutomaticSeparationParams params;
    params.mode = 0;
    params.intensities = 2;
    params.tolerance = 2;
    params.separateWhite = 1;
    params.reserved = 1;
    params.colorCount = 8;
    // A copy to compare with, since the dialog works on params itself.
    const AutomaticSeparationParams before = params;

    // Cancel leaves the record as it was, whatever was edited.
    SeparationAutomaticDialog cancelled(params);
    EXPECT_EQ(Run(cancelled, SeparationAutomaticDialog::kDialogID,
                  [&](wxDialog* d) {
                      Click(d, SeparationAutomaticDialog::kGradients);
                      UserSets(d, SeparationAutomaticDialog::kToleranceField, 9);
                  }),
              2);
    EXPECT_EQ(params.mode, before.mode);
    EXPECT_EQ(params.tolerance, before.tolerance);

    SeparationAutomaticDialog dialog(params);
    const int32_t result = Run(dialog, SeparationAutomaticDialog::kDialogID, [&](wxDialog* d) {
        // The button is set and then clicked, because Click does not change a value. The record
        // opened in mode 0, so the items checked next were disabled until this step.
        sADMItem.SetBooleanValue(Item(d, SeparationAutomaticDialog::kGradients), 1);
        Click(d, SeparationAutomaticDialog::kGradients);
        for (int32_t id : {5, 11, 6, 9, 10})
            EXPECT_TRUE(Enabled(d, id)) << id;
        // Slider and field copy each other, dragging included.
        UserSets(d, SeparationAutomaticDialog::kIntensitySlider, 3, kADMIntermediateChangedNotifier);
        EXPECT_EQ(Value(d, SeparationAutomaticDialog::kIntensityField), 3);
        UserSets(d, SeparationAutomaticDialog::kIntensityField, 4);
        EXPECT_EQ(Value(d, SeparationAutomaticDialog::kIntensitySlider), 4);
        // The tolerance starts at 2, goes to 16 through the field and to 7 through the slider. The
        // last edit wins whichever control made it, so OK must write 7; in the same way the
        // intensities go from 2 over 3 to 4.
        UserSets(d, SeparationAutomaticDialog::kToleranceField, 16);
        EXPECT_EQ(Value(d, SeparationAutomaticDialog::kToleranceSlider), 16);
        UserSets(d, SeparationAutomaticDialog::kToleranceSlider, 7, kADMIntermediateChangedNotifier);
        EXPECT_EQ(Value(d, SeparationAutomaticDialog::kToleranceField), 7);
        sADMItem.SetBooleanValue(Item(d, SeparationAutomaticDialog::kOverprint), 1);
        Click(d, SeparationAutomaticDialog::kOverprint);
        sADMItem.SetBooleanValue(Item(d, SeparationAutomaticDialog::kSeparateWhite), 0);
        Click(d, SeparationAutomaticDialog::kSeparateWhite);
        // OK ends the modal loop from inside the steps, so Run does not add its Cancel and returns
        // 1.
        Click(d, SeparationAutomaticDialog::kOK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(params.mode, 1);
    EXPECT_EQ(params.intensities, 4);
    EXPECT_EQ(params.tolerance, 7);
    EXPECT_EQ(params.overprint, 1);
    EXPECT_EQ(params.separateWhite, 0);
    // No step touched these two values, so writing the record must hand them back as they came in.
    EXPECT_EQ(params.reserved, 1);
    EXPECT_EQ(params.colorCount, 8);
    int32_t top = 0;
    // SetUp started without a preference file. The check is that a position was stored, not which
    // one.
    EXPECT_TRUE(PrefGetLong("Interface.Automatic.PositionDLOG.top", &top));
}

// Unlike the automatic-separation dialog, this one writes to the item while it is open: each
// finished change sets the item and broadcasts through the target pane. The item stores a level
// that runs against the contrast: contrast 100 gives level 0, and contrast 1 gives 252, which is
// 255 x 99 / 100 = 252.45 cut to a whole number.
TEST_F(KalidorDialogs, ContrastAppliesAtOnceAndAnnouncesTheItem)
{
    CNewDataController controller;
    CSeparation separation(&controller);
    CSeparationItem* item = separation.AddItem(nullptr);
    item->SetContrast(ContrastToLevel(40));
    // Here the name dialog still means the fixture's own test dialog. The contrast dialog declared
    // below hides it, so the pane has to be built before that declaration.
    TargetPane target(dialog->Item(kButtonID));
    Recorder listener;
    target.AddListener(&listener);
    // The target listens to itself on purpose: this is how the test sees whether a broadcast made
    // in its name comes back to it.
    target.AddListener(&target);

    SeparationContrastDialog dialog;
    // The dialog takes its opening values from these fields, so they are filled before Modal. The
    // round trip of 40 through the level must give 40 again.
    dialog.contrast = LevelToContrast(item->GetContrast());
    dialog.item = item;
    dialog.target = &target;
    dialog.message = SeparationContrastDialog::kChangedMessage;
    EXPECT_EQ(dialog.contrast, 40);
    Run(dialog, SeparationContrastDialog::kDialogID, [&](wxDialog* d) {
        EXPECT_EQ(Value(d, SeparationContrastDialog::kField), 40);
        // The field opens with the focus, and the dialog manager commits a text field
        // that loses it, which another program's window can cause at any moment on a
        // shared display: move the focus to OK first, so that only the steps below
        // broadcast.
        Item(d, SeparationContrastDialog::kOK)->SetFocus();
        // Handles the events of the focus change now. A commit of the field that arrived after the
        // records are cleared would be counted as a step's broadcast.
        wxTheApp->Yield(true);
        listener.heard.clear();
        listener.params.clear();
        // Dragging only copies the value to the field.
        UserSets(d, SeparationContrastDialog::kSlider, 70, kADMIntermediateChangedNotifier);
        EXPECT_EQ(Value(d, SeparationContrastDialog::kField), 70);
        EXPECT_TRUE(listener.params.empty());
        UserSets(d, SeparationContrastDialog::kField, 100);
        EXPECT_EQ(Value(d, SeparationContrastDialog::kSlider), 100);
        EXPECT_EQ(item->GetContrast(), 0);
        // An assertion rather than an expectation, because the next lines index the first entry.
        // It leaves the steps alone, and Run then closes the dialog with Cancel.
        ASSERT_EQ(listener.params.size(), 1u);
        EXPECT_EQ(listener.heard[0].first, 16123);
        EXPECT_EQ(listener.params[0], item);
        EXPECT_TRUE(target.heard.empty()) << "the target does not hear itself";
        // The target must be listening again after the broadcast, or it would stay deaf to later
        // messages.
        EXPECT_TRUE(target.listening);
        // The default notifier reports a finished change, so the same slider that stayed silent
        // while dragged to 70 now sets the item.
        UserSets(d, SeparationContrastDialog::kSlider, 1);
        EXPECT_EQ(item->GetContrast(), 252);
        // Plain ink disables the contrast and keeps the level.
        sADMItem.SetBooleanValue(Item(d, SeparationContrastDialog::kPlainInk), 1);
        Click(d, SeparationContrastDialog::kPlainInk);
        EXPECT_TRUE(item->IsPlainInk());
        EXPECT_EQ(item->GetContrast(), 252);
        EXPECT_FALSE(Enabled(d, SeparationContrastDialog::kSlider));
        EXPECT_FALSE(Enabled(d, SeparationContrastDialog::kField));
        // Three finished changes count: the field at 100, the slider at 1 and the plain ink box.
        // The drag to 70 does not.
        EXPECT_EQ(listener.Count(16123), 3);
    });

    // Opened on a plain-ink item, the controls start disabled.
    SeparationContrastDialog plain;
    // No target or message is given: the steps read the controls and change nothing, so there is
    // nothing to announce.
    plain.plainInk = 1;
    plain.item = item;
    Run(plain, SeparationContrastDialog::kDialogID, [&](wxDialog* d) {
        EXPECT_FALSE(Enabled(d, SeparationContrastDialog::kSlider));
        EXPECT_FALSE(Enabled(d, SeparationContrastDialog::kField));
    });
}

TEST_F(KalidorDialogs, GenerationDialogKeepsTheChosenFile)
{
    // The second code is one the dialog does not know. It opens on separations like the first, but
    // Cancel must hand the unknown code back instead of the one shown in its place.
    for (GenerationMode code : {kGenerateSeparation, FourCC("Xxxx")}) {
        GenerationMode mode = code;
        KalidorGenerateDialog dialog(mode);
        EXPECT_EQ(Run(dialog, KalidorGenerateDialog::kDialogID,
                      [&](wxDialog* d) {
                          EXPECT_TRUE(sADMItem.GetBooleanValue(Item(d, KalidorGenerateDialog::kSeparations)));
                          Click(d, KalidorGenerateDialog::kHybrid);
                      }),
                  2);
        EXPECT_EQ(mode, code) << "Cancel leaves the code";
    }

    GenerationMode mode = kGenerateSeparation;
    KalidorGenerateDialog dialog(mode);
    _t_ADMRect closedAt{};
    EXPECT_EQ(Run(dialog, KalidorGenerateDialog::kDialogID,
                  [&](wxDialog* d) {
                      // The bounds are read back after the move instead of assuming 123, 77, since
                      // a window need not land exactly where it was asked to. The point lies
                      // inside the fixed work area, so reopening has no reason to shift it.
                      sADMDialog.Move(d, 123, 77);
                      sADMDialog.GetBoundsRect(d, &closedAt);
                      // The notifier alone selects the mode here: the dialog itself sets the
                      // clicked button and clears the others.
                      Click(d, KalidorGenerateDialog::kHybrid);
                      EXPECT_FALSE(sADMItem.GetBooleanValue(Item(d, KalidorGenerateDialog::kSeparations)));
                      EXPECT_TRUE(sADMItem.GetBooleanValue(Item(d, KalidorGenerateDialog::kHybrid)));
                      Click(d, KalidorGenerateDialog::kOK);
                  }),
              1);
    EXPECT_EQ(mode, kGenerateHybrid);

    // A second dialog object shares nothing with the first except the mode and the preferences, so
    // a matching position shows that it was stored on closing.
    KalidorGenerateDialog again(mode);
    Run(again, KalidorGenerateDialog::kDialogID, [&](wxDialog* d) {
        EXPECT_TRUE(sADMItem.GetBooleanValue(Item(d, KalidorGenerateDialog::kHybrid)));
        EXPECT_FALSE(sADMItem.GetBooleanValue(Item(d, KalidorGenerateDialog::kColoration)));
        _t_ADMRect openedAt{};
        sADMDialog.GetBoundsRect(d, &openedAt);
        EXPECT_EQ(openedAt.left, closedAt.left);
        EXPECT_EQ(openedAt.top, closedAt.top);
    });
    EXPECT_EQ(KalidorGenerateDialog::ModeOf(kGenerateColoration), KalidorGenerateDialog::kModeColoration);
    EXPECT_EQ(KalidorGenerateDialog::CodeOf(KalidorGenerateDialog::kModeColoration), kGenerateColoration);
}

TEST_F(KalidorDialogs, WizardShowsThreeHistogramsOfItsSource)
{
    // Modal is called directly, not through Run. A refused dialog enters no modal loop, so queued
    // steps would stay waiting and could run in the next dialog.
    SepWizardDialog refused(nullptr);
    EXPECT_EQ(refused.Modal(TestPlugin(), nullptr, SepWizardDialog::kDialogID, 0, 0, nullptr),
              SepWizardDialog::kRefused);
    EXPECT_EQ(refused.GetDialog(), nullptr) << "nothing opened";

    CHistogramHSLBIF source;
    // Fifty calls that differ in the last value, from 0 to 49, make the pixel count of 50 that
    // each pane must report.
    for (int i = 0; i < 50; ++i)
        source.AddPixel(200, 40, i);
    SepWizardDialog dialog(&source);
    Run(dialog, SepWizardDialog::kDialogID, [&](wxDialog* d) {
        for (int32_t i = 0; i < 3; ++i) {
            SepHistogramPane* pane = dialog.Pane(i);
            ASSERT_NE(pane, nullptr);
            EXPECT_EQ(pane->PixelCount(), 50);
            // Two separate drawing targets: the second draw has to reuse the image made for the
            // first, which a render count of 1 shows.
            OffscreenDrawer first(300, 120), second(300, 120);
            pane->Draw(first.drawer);
            pane->Draw(second.drawer);
            EXPECT_EQ(pane->RenderCount(), 1) << "rendered once";
            // The image starts at the local origin plus (1, 1).
            EXPECT_EQ(first.Pixel(0, 0), 0xFFFF0000u);
            EXPECT_NE(first.Pixel(1, 1), 0xFFFF0000u);
        }
        Click(d, SepWizardDialog::kOK);
    });
}

// The pane is bound to the address of the integer, so the variable must outlive it; the inner
// block ends the pane first. A user's change goes straight into the variable and tells the
// listeners nothing.
TEST_F(KalidorDialogs, IntensitySliderWritesItsBoundValueOnly)
{
    int32_t intensities = 2;
    Recorder listener;
    {
        SepAutomaticSliderIntensityPane pane(dialog->Item(kSliderID), &intensities);
        pane.AddListener(&listener);
        EXPECT_EQ(pane.GetParts(), 4);
        EXPECT_EQ(sADMItem.GetIntValue(dialog->Item(kSliderID)), 2);
        EXPECT_EQ(sADMItem.GetMaxIntValue(dialog->Item(kSliderID)), 4);
        sADMItem.SetIntValue(dialog->Item(kSliderID), 3);
        sADMItem.SendNotify(dialog->Item(kSliderID), kADMUserChangedNotifier);
        EXPECT_EQ(intensities, 3);
        EXPECT_TRUE(listener.params.empty());
        // Broadcast stores its argument in the bound variable: the value goes from 3 to 0 without
        // the slider being touched.
        pane.Broadcast(0);
        EXPECT_EQ(intensities, 0);
    }
}

// The picker of the colour-change tests: it sends the scripted live records to its
// listener, then answers with the scripted result and colour.
struct ScriptedPicker
{
    // The picker is installed as a plain function pointer and cannot carry an object, so its
    // script lives in static members shared by the tests.
    static inline std::vector<ColorSpec> live;
    static inline int32_t result = 0;
    // The fixture does not reset the chosen colour and type. A test whose picker answers 0 sets
    // them itself, or it gets those of an earlier test.
    static inline uint8_t chosen[4] = {};
    static inline int16_t chosenType = 0;
    static inline int runs = 0;
    static int32_t Run(SPPlugin*, uint8_t color[4], int16_t* type, char profile[256], CListener* listener)
    {
        // Counted before anything else, so a test can prove that a measurement replaced the
        // picker.
        ++runs;
        for (ColorSpec& spec : live)
            listener->ListenToMessage(ChannelChangeColor::kPickedColorMessage, &spec);
        // The colour, type and profile are written on success alone. With another result the
        // caller's values stay as they were.
        if (result == 0) {
            std::memcpy(color, chosen, 4);
            *type = chosenType;
            profile[0] = '\0';
        }
        return result;
    }
};

// Adds one RGB item with the colour 10, 20, 30 and the scripted picker to the dialog fixture. The
// picker is replaced for the whole process, so TearDown must take it out again.
class ColorChange : public KalidorDialogs
{
protected:
    void SetUp() override
    {
        KalidorDialogs::SetUp();
        ChannelChangeColor::SetPicker(&ScriptedPicker::Run);
        ScriptedPicker::live.clear();
        ScriptedPicker::result = 0;
        ScriptedPicker::runs = 0;
        item = separation.AddItem(nullptr);
        SetItemColor({10, 20, 30, 0}, 0);
    }
    void TearDown() override
    {
        ChannelChangeColor::SetPicker(nullptr);
        KalidorDialogs::TearDown();
    }
    void SetItemColor(std::array<uint8_t, 4> color, int16_t type) { item->SetColor(color.data(), type); }
    // Returned as integers, so that a failed comparison prints numbers instead of characters.
    std::vector<int> ItemColor() const
    {
        uint8_t c[4];
        item->GetColor(c);
        return {c[0], c[1], c[2], c[3]};
    }

    CNewDataController controller;
    // Declared after the controller whose address it takes: members are built in this order and
    // destroyed in reverse, so the controller outlives the separation.
    CSeparation separation{&controller};
    CSeparationItem* item = nullptr;
    Recorder heard;
};

TEST_F(ColorChange, TheSameColourChangesNothingAndBadTypesAreRefused)
{
    ChannelChangeColor c(nullptr, item);
    c.AddListener(&heard);
    // The fourth byte differs from the item's 0, but RGB uses three bytes, so this still counts as
    // the same colour.
    const uint8_t same[4] = {10, 20, 30, 99};
    c.SetColor(same, 0, "");
    c.SetColor(same, 0, nullptr);
    EXPECT_TRUE(heard.params.empty()) << "the bytes RGB uses, the type and the empty profile match";
    // The first byte differs from the item's, so the comparison cannot be what stops the next two
    // calls: the types 7 and -1 have to be refused on their own. The same bytes with type 0 then
    // go through.
    const uint8_t other[4] = {11, 20, 30, 0};
    c.SetColor(other, 7, "");
    c.SetColor(other, -1, "");
    EXPECT_TRUE(heard.params.empty());
    EXPECT_EQ(ItemColor(), (std::vector<int>{10, 20, 30, 0}));
    c.SetColor(other, 0, "");
    EXPECT_EQ(ItemColor(), (std::vector<int>{11, 20, 30, 0}));
    ASSERT_EQ(heard.params.size(), 1u);
    EXPECT_EQ(heard.heard[0].first, 16122);
    EXPECT_EQ(heard.params[0], item);
}

TEST_F(ColorChange, LiveRecordsReachTheItemAtEveryDepth)
{
    uint8_t rgb8[4] = {1, 2, 3, 4};
    // The high byte is taken without rounding: 0x34FF gives 0x34, not 0x35.
    uint16_t rgb16[4] = {0x1200, 0x34FF, 0xFF00, 0};
    // Lightness 5000 of 10000 is 127.5 and becomes 127. The other two are hundredths around a
    // middle of 128: -12800 is -128 and gives 0, while 100 is 1 and gives 129.
    int16_t lab16[4] = {5000, -12800, 100, 0};
    // Grey runs the other way round: the full 10000 becomes byte 0.
    int16_t grey16[4] = {10000, 0, 0, 0};
    // The hue is 54612, and 54612 x 255 / 65535 is 212.498, so 212 is expected, where the high
    // byte would give 213. The last value, 0x8000, comes to 127.502 and gives 128.
    uint16_t hsb16[4] = {uint16_t(300 * 65535 / 360), 0xFFFF, 0x8000, 0};
    // Floats from 0 to 1 are scaled to 255 and rounded: 0.5 is 127.5 and gives 128.
    float rgb32[4] = {0.0f, 0.5f, 1.0f, 0.0f};
    struct Case
    {
        int16_t space, depth;
        void* data;
        std::vector<int> expected; // the bytes the type uses
    };
    const Case cases[] = {
        {0, 8, rgb8, {1, 2, 3}}, {0, 16, rgb16, {0x12, 0x34, 0xFF}}, {3, 16, lab16, {127, 0, 129}},
        {4, 16, grey16, {0}},    {1, 16, hsb16, {212, 255, 128}},    {0, 32, rgb32, {0, 128, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "space " << c.space << " depth " << c.depth);
        // The item starts in the record's own colour space with bytes that none of the records
        // produce, so both the live change and the restored colour can be recognised.
        SetItemColor({200, 200, 200, 0}, c.space);
        ColorSpec spec;
        spec.kind = kColorSpecDepth;
        spec.space = c.space;
        spec.depth = c.depth;
        spec.data = c.data;
        // The copied record still points at the arrays above, which live until the end of the
        // test.
        ScriptedPicker::live = {spec};
        ScriptedPicker::result = 2;
        ChannelChangeColor colour(nullptr, item);
        std::vector<int> seen;
        Recorder live;
        colour.AddListener(&live);
        EXPECT_EQ(colour.ChooseColor(TestPlugin(), 0), 2);
        // The live change reached the item, then the cancel put the colour back.
        ASSERT_EQ(live.Count(16122), 2);
        EXPECT_EQ(item->GetColorType(), c.space);
        EXPECT_EQ(ItemColor()[0], 200) << "restored";
        // Told again without the cancel, the record's bytes stay.
        colour.ListenToMessage(ChannelChangeColor::kPickedColorMessage, &spec);
        const std::vector<int> now = ItemColor();
        // Compares as many bytes as the type uses: one for grey, three for the others.
        EXPECT_EQ(std::vector<int>(now.begin(), now.begin() + int(c.expected.size())), c.expected);
    }
}

TEST_F(ColorChange, ChosenColourIsKeptAndACancelRestoresAndAnnounces)
{
    ScriptedPicker::chosen[0] = 90;
    ScriptedPicker::chosen[1] = 80;
    ScriptedPicker::chosen[2] = 70;
    ScriptedPicker::chosenType = 0;
    ChannelChangeColor chosen(nullptr, item);
    Recorder told;
    chosen.AddListener(&told);
    // No live records are scripted, so the one announcement comes from the picker's final answer.
    EXPECT_EQ(chosen.ChooseColor(TestPlugin(), 0), 0);
    EXPECT_EQ(ItemColor(), (std::vector<int>{90, 80, 70, 0}));
    EXPECT_EQ(told.Count(16122), 1);

    // The item's ramp was shaped (a gradient given to it): a cancel keeps the ramp, its
    // marks and the reserved bytes as they were, not a ramp rebuilt from the colour.
    std::array<uint8_t, CSeparationItem::kColorBlockSize> shaped{};
    std::memcpy(shaped.data(), item->GetColorData(), shaped.size());
    // Starting at 4 leaves the colour bytes alone. Every seventh byte after them gets a new value,
    // for example 124 at index 4 and 341 - 256 = 85 at index 11.
    for (size_t i = 4; i < shaped.size(); i += 7)
        shaped[i] = uint8_t(i * 31);
    item->SetColorData(shaped.data(), 0);
    ScriptedPicker::result = -128;
    ChannelChangeColor cancelled(nullptr, item);
    Recorder cancel;
    cancelled.AddListener(&cancel);
    EXPECT_EQ(cancelled.ChooseColor(TestPlugin(), 0), -128);
    EXPECT_EQ(ItemColor(), (std::vector<int>{90, 80, 70, 0}));
    // The whole block is compared, because checking the colour alone would miss a ramp that had
    // been rebuilt from it.
    EXPECT_EQ(std::memcmp(item->GetColorData(), shaped.data(), shaped.size()), 0);
    EXPECT_EQ(cancel.Count(16122), 1) << "announced although nothing changed";
}

TEST_F(ColorChange, AltMeasuresWithAReadyInstrument)
{
    spectrotest::ScriptedSpectrometer instrument;
    SetItemColor({0, 128, 128, 0}, 3);
    // The measured Lab values become bytes: 50 of 100 is 127.5 and gives 128, 10 + 128 gives 138
    // and -10 + 128 gives 118.
    instrument.spots.push_back({0, {50, 10, -10, 0}, 3});
    // Queued before ChooseColor, which opens the measuring dialog and blocks in it until the click
    // on item 1.
    WhenModal([&](wxDialog* d) { Click(d, 1); });
    ChannelChangeColor measured(nullptr, item);
    EXPECT_EQ(measured.ChooseColor(TestPlugin(), ChannelChangeColor::kAltModifier), 0);
    EXPECT_EQ(ScriptedPicker::runs, 0);
    // The instrument was asked once, for the item's own type.
    EXPECT_EQ(instrument.spotTypes, (std::vector<int16_t>{3}));
    EXPECT_EQ(ItemColor(), (std::vector<int>{128, 138, 118, 0}));

    // Without a ready instrument Alt runs the picker.
    instrument.state = 0;
    ScriptedPicker::result = 2;
    ChannelChangeColor picked(nullptr, item);
    EXPECT_EQ(picked.ChooseColor(TestPlugin(), ChannelChangeColor::kAltModifier), 2);
    EXPECT_EQ(ScriptedPicker::runs, 1);
}

TEST_F(ColorChange, AnInstrumentNotReadyIsCalibratedFirstAndACancelStops)
{
    spectrotest::ScriptedSpectrometer instrument;
    // With no accepted mode the instrument is present but not ready to measure, so the calibration
    // dialog comes up first. This differs from the state 0 of the test above, which leads to the
    // picker.
    instrument.acceptedModes.clear();
    // Set inside the modal step, so the test also fails if ChooseColor returns without showing the
    // dialog.
    bool calibrationShown = false;
    WhenModal([&](wxDialog* d) {
        calibrationShown = true;
        Click(d, 2);
    });
    ChannelChangeColor change(nullptr, item);
    Recorder told;
    change.AddListener(&told);
    const int32_t result = change.ChooseColor(TestPlugin(), ChannelChangeColor::kAltModifier);
    EXPECT_TRUE(calibrationShown);
    EXPECT_NE(result, 0);
    EXPECT_TRUE(instrument.spotTypes.empty()) << "no measurement after a failed calibration";
    EXPECT_EQ(ItemColor(), (std::vector<int>{10, 20, 30, 0}));
    // The stopped change is still announced once although the colour stayed the same, as with a
    // cancelled picker.
    EXPECT_EQ(told.Count(16122), 1);
}

} // namespace
