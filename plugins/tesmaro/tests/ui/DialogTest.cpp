// The rapport main dialog on the module's dialog resource, on a display of the test's own:
// the offset presets and typed offsets, the drop as a ratio and as a length with its
// warning, the controls an offset disables, Set origin, the automatic rapport check box,
// the main layer, the first zoom and scroll, the bar under the preview, the guides colour
// button with the host's picker and what the dialog leaves in the preferences.

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/preview/CPIRapportComponent.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/panes/HostColorPicker.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/StaticTextPane.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/panes/tests/RecordingColorSpace.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/suites/HostSuites.h"
#include "plugins/repeatfamily/OndavelPrewOptionsPane.h"
#include "plugins/tesmaro/TesmaroDialog.h"
#include "plugins/tesmaro/TesmaroPanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <wx/control.h>
#include <wx/dialog.h>

using namespace panetest;

namespace {

using Dialog = TesmaroDialog;

PSLayerInfo Layer(const char* name, int32_t id, int32_t kind = 0)
{
    PSLayerInfo layer{};
    std::strncpy(layer.name, name, sizeof layer.name - 1);
    layer.layerID = id;
    layer.kind = kind;
    return layer;
}

class RapportDialog : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("tesmaro-module", TESMARO_XRC));
        const PSChannelPortsSuite3* ports = tvrk::host::suites::GetChannelPortsSuite();
        chain = std::make_unique<CPILayerFilterCTNR>(ports, &controller, &viewData);
        prefs = std::make_unique<PrefsScope>("tesmaro-dialog");
    }
    void TearDown() override
    {
        dialog.reset();
        rapport.reset();
        chain.reset();
        prefs.reset();
        DialogTest::TearDown();
    }
    // A tile of width x height at 72 pixels per inch, with the offsets given.
    void Describe(int32_t width, int32_t height, int32_t offsetH = 0, int32_t offsetV = 0)
    {
        repeat = VRapport{};
        repeat.tileRight = width;
        repeat.tileBottom = height;
        repeat.extentH = width * 3;
        repeat.extentV = height * 3;
        repeat.originH = offsetH;
        repeat.originV = offsetV;
        repeat.tileType = 1;
        repeat.offsetNum = 0;
        repeat.offsetDen = 0;
    }
    TesmaroDialogSources Sources()
    {
        rapport = std::make_unique<CPIRapportComponent>(repeat);
        TesmaroDialogSources s;
        s.plugin = TestPlugin();
        s.chain = chain.get();
        s.rapportListener = rapport.get();
        s.rapportBroadcaster = rapport.get();
        s.channelNames = {"Rojo", "Verde", "Azul"};
        s.layers = layers;
        s.documentMode = FourCC("RGBC");
        s.documentWidth = repeat.tileRight;
        s.documentHeight = repeat.tileBottom;
        s.autoRapportEnabled = autoRapportEnabled;
        s.guidesColor = &guides;
        s.parameters = &parameters;
        s.ask = [this](int32_t id) {
            asked.push_back(id);
            return answer;
        };
        return s;
    }
    // The dialog made modeless on the resource; its own broadcasts heard by `heard`.
    void Open()
    {
        dialog = std::make_unique<Dialog>(Sources());
        dialog->repeat = repeat;
        dialog->autoRapport = record;
        dialog->display.length1 = 72;
        dialog->display.length2 = 18;
        dialog->initialOffsetH = repeat.originH;
        dialog->initialOffsetV = repeat.originV;
        dialog->docResolution = 72;
        dialog->rulerUnits = 0;
        dialog->AddListener(&heard);
        ASSERT_NE(dialog->Create(TestPlugin(), nullptr, Dialog::kDialogID, 0, 8, nullptr), nullptr);
        heard.Clear();
    }
    wxDialog* Window() const { return dialog->Window(); }
    // The offsets the last 17102 carried (vertical, horizontal).
    std::pair<int32_t, int32_t> LastOffsets() const
    {
        const void* p = heard.Last(Dialog::kOffsetsMessage);
        if (!p)
            return {-1, -1};
        int32_t pair[2];
        std::memcpy(pair, p, sizeof pair);
        return {pair[0], pair[1]};
    }

    ScreenScope screens;
    CNewDataController controller;
    ChannelSelection viewData = EmptyChannelSelection();
    std::unique_ptr<CPILayerFilterCTNR> chain;
    std::unique_ptr<CPIRapportComponent> rapport;
    std::unique_ptr<PrefsScope> prefs;
    std::unique_ptr<Dialog> dialog;
    VRapport repeat{};
    tvrk::framework::AutoRapport record{};
    std::vector<PSLayerInfo> layers{Layer("Fondo", 1, 1), Layer("Motivo", 2), Layer("Texto", 3, 3)};
    bool autoRapportEnabled = true;
    _t_ADMRGBColor guides{0, 0xFFFF, 0xFFFF};
    OndavelParameters parameters;
    std::vector<int32_t> asked;
    int32_t answer = 1;
    Recorder heard;
};

// The presets set the offsets from the tile, half sides truncated on odd sizes, and each
// tells the preview; the typed offsets are clamped to the largest length either way.
TEST_F(RapportDialog, PresetsAndTypedOffsets)
{
    Describe(101, 51);
    ASSERT_NO_FATAL_FAILURE(Open());
    struct Case
    {
        const char* what;
        int32_t message;
        int32_t h, v;
    };
    const Case cases[] = {
        {"half the width", OffsetHalfHPushButtonPane::kMessage, 50, 0},
        {"half the height", OffsetHalfVPushButtonPane::kMessage, 0, 25},
        {"both halves", OffsetHalfHVPushButtonPane::kMessage, 50, 25},
        {"zero", OffsetZeroPushButtonPane::kMessage, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        parameters.offsetGiven = false;
        heard.Clear();
        dialog->ListenToMessage(c.message, nullptr);
        EXPECT_EQ(dialog->repeat.originH, c.h);
        EXPECT_EQ(dialog->repeat.originV, c.v);
        EXPECT_EQ(LastOffsets(), std::make_pair(c.v, c.h)) << "the preview hears the pair, vertical first";
        EXPECT_EQ(dialog->offsetValueH, c.h) << "shown in pixels";
        EXPECT_TRUE(parameters.offsetGiven);
    }
    // A drag in the preview comes as the pair; a pair past the limit is taken clamped.
    const int32_t dragged[2] = {7, 400000};
    dialog->ListenToMessage(Dialog::kOffsetsMessage, const_cast<int32_t*>(dragged));
    EXPECT_EQ(dialog->repeat.originV, 7);
    EXPECT_EQ(dialog->repeat.originH, Dialog::kLargestLength);

    Type(Window(), Dialog::kOffsetH, "-999999");
    EXPECT_EQ(dialog->repeat.originH, -Dialog::kLargestLength);
    Type(Window(), Dialog::kOffsetV, "12");
    EXPECT_EQ(dialog->repeat.originV, 12);
    EXPECT_EQ(LastOffsets().first, 12);
}

// With an offset the drop is not edited: its controls and the detection are off at open.
TEST_F(RapportDialog, AnOffsetDisablesTheDropAtOpen)
{
    const int32_t drop[] = {Dialog::kDropField, Dialog::kDropUnits, Dialog::kHorizontal, Dialog::kVertical,
                            Dialog::kDetect};
    for (const bool offset : {false, true}) {
        SCOPED_TRACE(offset ? "offset" : "no offset");
        Describe(100, 80, offset ? 3 : 0, 0);
        ASSERT_NO_FATAL_FAILURE(Open());
        for (int32_t id : drop)
            EXPECT_EQ(ItemEnabled(Window(), id), !offset) << id;
        // Editing the offsets afterwards leaves them as they are.
        dialog->ListenToMessage(OffsetZeroPushButtonPane::kMessage, nullptr);
        EXPECT_EQ(ItemEnabled(Window(), Dialog::kDropField), !offset);
        dialog.reset();
    }
}

// "1/2" is a ratio in repeats; a unit chosen afterwards makes it half the tile side in
// that unit. The orientation decides which side the warning measures, both ways.
TEST_F(RapportDialog, DropAsRatioThenLengthAndTheWarning)
{
    Describe(100, 80);
    ASSERT_NO_FATAL_FAILURE(Open());
    Type(Window(), Dialog::kDropField, "1/2");
    EXPECT_EQ(dialog->dropValue, 1);
    EXPECT_EQ(dialog->dropDenominator, 2);
    EXPECT_EQ(dialog->dropUnits, 6);
    EXPECT_EQ(ReadPopup(Window(), Dialog::kDropUnits).active, 6);
    EXPECT_EQ(dialog->repeat.offsetNum, 1);
    EXPECT_EQ(dialog->repeat.offsetDen, 2);
    EXPECT_EQ(heard.Count(Dialog::kRepeatMessage), 1);
    EXPECT_TRUE(parameters.dropGiven);

    ChooseEntry(Window(), Dialog::kDropUnits, 0); // pixels
    EXPECT_EQ(dialog->dropDenominator, 0);
    EXPECT_DOUBLE_EQ(dialog->dropValue, 50) << "half the tile width";
    EXPECT_EQ(dialog->repeat.offsetNum, 50);
    EXPECT_EQ(dialog->repeat.offsetDen, 0);

    // 40 pixels leaves a seam against the width (100) and none against the height (80).
    Type(Window(), Dialog::kDropField, "40");
    ASSERT_EQ(dialog->repeat.offsetNum, 40);
    EXPECT_TRUE(dialog->DropWarningShown());
    struct Case
    {
        int32_t radio;
        bool horizontal, warning;
    };
    for (const Case& c : {Case{Dialog::kVertical, false, false}, Case{Dialog::kHorizontal, true, true}}) {
        SCOPED_TRACE(c.radio);
        heard.Clear();
        parameters.dropGiven = false;
        Click(Window(), c.radio);
        EXPECT_EQ(dialog->dropHorizontal, c.horizontal);
        EXPECT_EQ(dialog->repeat.tileType, c.horizontal ? 1 : 0);
        EXPECT_EQ(dialog->DropWarningShown(), c.warning);
        EXPECT_EQ(heard.Count(Dialog::kRepeatMessage), 1) << "the preview hears the orientation";
        EXPECT_TRUE(parameters.dropGiven);
        EXPECT_TRUE(ItemChecked(Window(), c.radio));
    }
}

// The detection button takes a found drop and orientation and tells the preview; a
// detection that finds nothing leaves the drop as it was.
TEST_F(RapportDialog, DetectionButton)
{
    Describe(100, 80);
    struct Case
    {
        const char* what;
        bool found;
        int32_t drop, denominator;
        bool horizontal;
        int heard;
    };
    const Case cases[] = {
        {"half drop found", true, 1, 2, false, 1},
        {"nothing found", false, 0, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sources = Sources();
        sources.detect = [&](wxDialog* parent, VRapport& found) {
            EXPECT_NE(parent, nullptr) << "the dialog is the parent";
            if (!c.found)
                return false;
            found.offsetNum = 1;
            found.offsetDen = 2;
            found.tileType = 0;
            return true;
        };
        dialog = std::make_unique<Dialog>(sources);
        dialog->repeat = repeat;
        dialog->display.length1 = 72;
        dialog->docResolution = 72;
        dialog->AddListener(&heard);
        ASSERT_NE(dialog->Create(TestPlugin(), nullptr, Dialog::kDialogID, 0, 8, nullptr), nullptr);
        heard.Clear();
        TellItem(Window(), Dialog::kDetect, kADMUserChangedNotifier);
        EXPECT_EQ(dialog->repeat.offsetNum, c.drop);
        EXPECT_EQ(dialog->repeat.offsetDen, c.denominator);
        EXPECT_EQ(dialog->dropHorizontal, c.horizontal);
        EXPECT_EQ(heard.Count(Dialog::kRepeatMessage), c.heard);
        if (c.found) {
            EXPECT_EQ(ItemText(Window(), Dialog::kDropField), "1/2");
            EXPECT_TRUE(ItemChecked(Window(), Dialog::kVertical));
        }
        dialog.reset();
    }
}

// Set origin asks first: the second answer keeps the dialog open, the first ends it
// with 16 and set origin on. OK and Cancel end it with their items.
TEST_F(RapportDialog, ClosingItems)
{
    Describe(100, 80, 10, 0);
    struct Case
    {
        const char* what;
        std::vector<int32_t> clicks;
        std::vector<int32_t> answers;
        int32_t closed;
        bool setOrigin;
    };
    const Case cases[] = {
        {"OK", {Dialog::kOK}, {}, Dialog::kOK, false},
        {"Cancel", {Dialog::kCancel}, {}, Dialog::kCancel, false},
        {"Set origin, declined, then OK", {Dialog::kSetOrigin, Dialog::kOK}, {2}, Dialog::kOK, false},
        {"Set origin", {Dialog::kSetOrigin}, {1}, Dialog::kSetOrigin, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        auto sources = Sources();
        size_t next = 0;
        sources.ask = [&](int32_t id) {
            asked.push_back(id);
            return next < c.answers.size() ? c.answers[next++] : 0;
        };
        Dialog modal(sources);
        modal.repeat = repeat;
        modal.display.length1 = 72;
        modal.docResolution = 72;
        bool stayedOpen = true;
        ModalWatchdog watchdog;
        WhenModal([&](wxDialog* window) {
            for (size_t i = 0; i < c.clicks.size(); ++i) {
                if (i > 0)
                    stayedOpen = stayedOpen && window->IsModal() && !modal.setOrigin;
                Click(window, c.clicks[i]);
            }
        });
        EXPECT_EQ(modal.Run(), c.closed);
        EXPECT_EQ(modal.setOrigin, c.setOrigin);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(asked.size(), c.answers.size());
        if (!asked.empty()) {
            EXPECT_EQ(asked.front(), Dialog::kSetOriginQuestion);
        }
    }
}

// The check box shows the record's flag while the automatic rapport is enabled and toggles
// it; disabled it shows off and the record keeps its flag.
TEST_F(RapportDialog, AutomaticRapportCheckBox)
{
    Describe(100, 80);
    struct Case
    {
        bool enabled;
        uint8_t stored;
        bool shown, clickable;
        uint8_t afterClick;
    };
    const Case cases[] = {{true, 1, true, true, 0}, {true, 0, false, true, 1}, {false, 1, false, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.enabled) + "/" + std::to_string(c.stored));
        autoRapportEnabled = c.enabled;
        record.flag = c.stored;
        ASSERT_NO_FATAL_FAILURE(Open());
        EXPECT_EQ(ItemChecked(Window(), Dialog::kAutoRapport), c.shown);
        EXPECT_EQ(ItemEnabled(Window(), Dialog::kAutoRapport), c.clickable);
        ToggleCheck(Window(), Dialog::kAutoRapport);
        EXPECT_EQ(dialog->autoRapport.flag, c.afterClick);
        dialog.reset();
    }
}

// Edit... opens the final-size dialog on copies: its OK copies a changed display record
// back, tells the preview and puts the sizes and resolutions into the parameters; its
// Cancel changes nothing.
TEST_F(RapportDialog, FinalSizeDialogThroughEdit)
{
    Describe(100, 80);
    struct Case
    {
        const char* what;
        int32_t closing;
        bool resolutionGiven;
        double previewLength;
        int heard;
    };
    const Case cases[] = {{"Cancel", 2, false, 18, 0}, {"OK", 1, true, 36, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        parameters = OndavelParameters{};
        ASSERT_NO_FATAL_FAILURE(Open());
        ModalWatchdog watchdog;
        bool opened = false;
        WhenModal([&](wxDialog* sizes) {
            opened = sizes->GetName() == "16100";
            Type(sizes, 33, "50"); // the preview scale, percent
            Click(sizes, c.closing);
        });
        Click(Window(), Dialog::kEditFinalSize);
        EXPECT_TRUE(opened);
        EXPECT_EQ(parameters.resolutionGiven, c.resolutionGiven);
        EXPECT_DOUBLE_EQ(dialog->display.length2, c.previewLength);
        EXPECT_EQ(heard.Count(Dialog::kRepeatMessage), c.heard);
        if (c.closing == 1) {
            EXPECT_DOUBLE_EQ(parameters.previewResolution, 50);
            EXPECT_DOUBLE_EQ(parameters.repeatResolution, 100);
            EXPECT_EQ(parameters.finalSizeHorizontalUnit, 5) << "pixels as a parameter unit";
            EXPECT_FALSE(parameters.finalSizeGiven) << "no size was edited";
            EXPECT_NE(ItemText(Window(), 41).find("50"), std::string::npos) << ItemText(Window(), 41);
        }
        dialog.reset();
    }
}

// The main layer: a stored name is chosen, a name no layer has any more becomes the first
// entry's at once; a choice stores its text.
TEST_F(RapportDialog, MainLayerPopup)
{
    Describe(100, 80);
    struct Case
    {
        const char* stored;
        const char* chosen;
        int32_t active;
    };
    const Case cases[] = {
        {"Motivo", "Motivo", 1}, {"\xEF\xBB\xBFMotivo", "Motivo", 1}, {"Borrada", "Fondo", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::memset(record.text1, 0, sizeof record.text1);
        std::strncpy(record.text1, c.stored, sizeof record.text1 - 1);
        ASSERT_NO_FATAL_FAILURE(Open());
        EXPECT_STREQ(dialog->autoRapport.text1, c.chosen);
        const PopupEntries entries = ReadPopup(Window(), Dialog::kMainLayer);
        EXPECT_EQ(entries.texts, (std::vector<std::string>{"Fondo", "Motivo", "Texto"}));
        EXPECT_EQ(entries.active, c.active);
        ChooseEntry(Window(), Dialog::kMainLayer, 2);
        EXPECT_STREQ(dialog->autoRapport.text1, "Texto");
        dialog.reset();
    }
}

// Three tiles in view, at most 1, cut to four decimals; the scroll centres the tile's
// middle moved by the offsets.
TEST(RapportDialogView, FirstZoomAndScroll)
{
    struct Case
    {
        int32_t width, height;
        double tileW, tileH;
        int32_t offsetH, offsetV;
        double zoom;
        int32_t h, v;
    };
    const Case cases[] = {
        {600, 300, 100, 100, 0, 0, 1.0, -250, -100},
        {600, 300, 1000, 500, 0, 0, 0.2, -200, -100},
        {700, 900, 333, 333, 0, 0, 0.7007, -234, -334},
        {600, 600, 100, 100, 20, -10, 1.0, -230, -260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_DOUBLE_EQ(TesmaroDialog::InitialZoom(c.width, c.height, c.tileW, c.tileH), c.zoom);
        VRapport r{};
        r.tileRight = int32_t(c.tileW);
        r.tileBottom = int32_t(c.tileH);
        r.originH = c.offsetH;
        r.originV = c.offsetV;
        int32_t h = 0, v = 0;
        TesmaroDialog::InitialScroll(r, c.zoom, c.width, c.height, h, v);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(v, c.v);
    }
}

// The preview opens on three tiles of the window's own preview size, centred on the tile's
// middle moved by the offsets.
TEST_F(RapportDialog, ThePreviewOpensOnThreeTiles)
{
    Describe(4000, 3000, 100, 0);
    ASSERT_NO_FATAL_FAILURE(Open());
    PreviewPane* pane = dialog->PreviewGroup()->GetPreviewPane();
    _t_ADMRect local{};
    sADMItem.GetLocalRect(sADMDialog.GetItem(Window(), Dialog::kPreview), &local);
    const int32_t width = local.right - local.left, height = local.bottom - local.top;
    ASSERT_GT(width, 585) << "the preview grew with the window";
    const double zoom = TesmaroDialog::InitialZoom(width, height, 4000, 3000);
    EXPECT_LT(zoom, 1.0);
    // What the pane was told before its first drawing is its starting view.
    pane->Init();
    EXPECT_DOUBLE_EQ(pane->GetZoom(), zoom);
    int32_t h = 0, v = 0;
    TesmaroDialog::InitialScroll(repeat, zoom, width, height, h, v);
    EXPECT_EQ(pane->GetView().left, h);
    EXPECT_EQ(pane->GetView().top, v);
}

// The guides colour button, the information text and the options button stay in the bar
// under the preview: a growth moves them down by its height and never sideways.
TEST_F(RapportDialog, TheBarUnderThePreviewMovesDownOnly)
{
    Describe(100, 80);
    ASSERT_NO_FATAL_FAILURE(Open());
    TesmaroPreviewGroup* group = dialog->PreviewGroup();
    ASSERT_NE(group, nullptr);
    ItemPane* panes[] = {group->GetColorButton(), group->GetInfoText(), group->GetOptionsPane()};
    PaneRect before[3];
    for (int i = 0; i < 3; ++i)
        panes[i]->GetBounds(before[i]);
    group->ResizeBy(40, 20);
    for (int i = 0; i < 3; ++i) {
        PaneRect now{};
        panes[i]->GetBounds(now);
        EXPECT_EQ(now.top, before[i].top + 20) << i;
        EXPECT_EQ(now.left, before[i].left) << i;
        EXPECT_EQ(now.right - now.left, before[i].right - before[i].left) << i;
    }
}

// The guides colour goes to the picker as its high bytes and comes back as bytes in the
// high half; a cancelled picker keeps it. Either way the rapport component hears it.
TEST_F(RapportDialog, GuidesColourThroughTheHostPicker)
{
    Describe(100, 80);
    guides = {0x12FF, 0x3400, 0xFFFF};
    ASSERT_NO_FATAL_FAILURE(Open());
    ColorButtonPane* button = dialog->PreviewGroup()->GetColorButton();
    Recorder colors;
    button->AddListener(&colors);
    const PSColorSpaceSuite1* saved = sPSColorSpace;
    sPSColorSpace = &kRecordingColorSpace;
    struct Case
    {
        const char* what;
        SPErr pick;
        std::array<uint8_t, 4> picked;
        _t_ADMRGBColor after;
    };
    const Case cases[] = {
        {"cancelled", -128, {}, {0x12FF, 0x3400, 0xFFFF}},
        {"unchanged", 0, {0x12, 0x34, 0xFF, 0}, {0x1200, 0x3400, 0xFF00}},
        {"another", 0, {0xAB, 0, 0x01, 0}, {0xAB00, 0, 0x0100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gScript = Script{};
        gScript.pickResult = c.pick;
        gScript.pickedSpace = 0;
        gScript.picked = c.picked;
        colors.Clear();
        TellItem(Window(), Dialog::kGuidesColor, kADMUserChangedNotifier);
        // 0x12FF, 0x3400 and 0xFFFF (or 0xFF00) all go in as their high bytes.
        EXPECT_NE(std::find(gScript.calls.begin(), gScript.calls.end(), "Stuff 0 18,52,255,0"),
                  gScript.calls.end())
            << "the picker starts from the high bytes";
        EXPECT_EQ(gScript.made, gScript.deleted);
        const _t_ADMRGBColor now = button->GetColor();
        EXPECT_EQ(now.red, c.after.red);
        EXPECT_EQ(now.green, c.after.green);
        EXPECT_EQ(now.blue, c.after.blue);
        EXPECT_EQ(colors.Count(ColorButtonPane::kColorMessage), 1);
    }
    sPSColorSpace = saved;
}

// The button's first drawing announces the colour it starts with, once; it draws the
// colour inside a one-pixel frame; a copy takes the colour without announcing it.
TEST_F(RapportDialog, GuidesColourButtonDrawsAndAnnouncesItsColour)
{
    wxControl* item = AddUserItem(DialogTest::dialog->GetDialog(), 10, 10, 30, 24);
    ColorButtonPane button(item, {0x12FF, 0x3400, 0x56AB}, nullptr);
    Recorder colors;
    button.AddListener(&colors);
    OffscreenDrawer target(20, 14);
    button.Draw(target.drawer);
    button.Draw(target.drawer);
    EXPECT_EQ(colors.Count(ColorButtonPane::kColorMessage), 1);
    const uint32_t inside = target.Pixel(10, 7);
    EXPECT_EQ(Red(inside), 0x12);
    EXPECT_EQ(Green(inside), 0x34);
    EXPECT_EQ(Blue(inside), 0x56);
    EXPECT_NE(target.Pixel(0, 0), inside) << "the frame";

    ColorButtonPane copy(AddUserItem(DialogTest::dialog->GetDialog(), 40, 10, 60, 24), {}, nullptr);
    Recorder heardByCopy;
    copy.AddListener(&heardByCopy);
    copy.CopyValues(button);
    EXPECT_EQ(copy.GetColor().red, 0x12FF);
    EXPECT_EQ(heardByCopy.Count(ColorButtonPane::kColorMessage), 0);
}

// When the dialog goes it leaves the guides colour in the command and in the preferences,
// and the preview's tile drawing as it was.
TEST_F(RapportDialog, ClosingWritesTheGuidesColourAndTileDrawing)
{
    Describe(100, 80);
    for (const bool drawTiles : {false, true}) {
        SCOPED_TRACE(drawTiles);
        PrefSetBoolean("Interface.DrawTileEnable", drawTiles ? 1 : 0);
        ASSERT_NO_FATAL_FAILURE(Open());
        EXPECT_EQ(dialog->PreviewGroup()->GetPreviewPane()->GetDrawTile(), drawTiles);
        dialog->PreviewGroup()->GetColorButton()->SetColor({0x1100, 0x2200, 0x3300});
        // The dialog manager deletes a modeless dialog's object with its window.
        sADMDialog.Destroy(dialog.release()->Window());
        int32_t red = 0, green = 0, blue = 0;
        EXPECT_TRUE(PrefGetLong("Interface.GuidesColor.red", &red));
        EXPECT_TRUE(PrefGetLong("Interface.GuidesColor.green", &green));
        EXPECT_TRUE(PrefGetLong("Interface.GuidesColor.blue", &blue));
        EXPECT_EQ(red, 0x1100);
        EXPECT_EQ(green, 0x2200);
        EXPECT_EQ(blue, 0x3300);
        EXPECT_EQ(guides.red, 0x1100);
        uint8_t stored = 2;
        EXPECT_TRUE(PrefGetBoolean("Interface.DrawTileEnable", &stored));
        EXPECT_EQ(stored != 0, drawTiles);
    }
}

} // namespace
