// The main dialog's panel panes and groups on a dialog of real items: the preview button's
// fitted image, the fill radios and colour swatch following the panel's group, the colour
// picker cancelled after live changes, a texture that does not fit the document's mode,
// the scale and the shading sliders, the tool bar's components, the show bar's key, the
// tabs without a panel, "Apply all", the density bar's placement and the view groups'
// resize.

#include "framework/extensions/ExtensionsStartup.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/preview/CPIPreviewComponent.h"
#include "framework/host/preview/CPIPreviewComponentCTNR.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/panes/ColorPickerDialog.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/EditTextZoomPane.h"
#include "framework/panes/PicturePushButtonPane.h"
#include "framework/panes/PopupZoomPane.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/RuleHPane.h"
#include "framework/panes/RuleVPane.h"
#include "framework/panes/ScrollBarHPane.h"
#include "framework/panes/ScrollBarVPane.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NException.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/host/suites/HostSuites.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/drapescope/tests/DrapescopeDialogTest.h"
#include "plugins/drapescope/tests/SolidPng.h"
#include "plugins/drapescope/ui/DrapescopeButtons.h"
#include "plugins/drapescope/ui/DrapescopeGroups.h"
#include "plugins/drapescope/ui/DrapescopePanelPanes.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/dialog.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace panetest;

namespace {

// Checks the panes, bars and groups of the main dialog one by one on real dialog items: what they
// show for the current panel, what they change in the model and what they tell. After the plain
// image fitting check, the tests share a fixture that makes the dialog and a model, and they build
// the pane under test on numbered items. The current panel is announced by sending 17213, with
// null for no panel. User actions are played by setting an item's value and then running its
// notifier, by ObeyCommand for keys or by pressing a button object, and a Heard listener records
// the messages that result.
TEST(DrapescopePreviewButton, FitsTheImage)
{
    const struct
    {
        // The box is 100 x 60, and the smaller of the two ratios is used so that the whole image
        // shows. For 11 x 5 the width gives 100 / 11 = 9.09, under the limit of 10, so the height
        // becomes 5 x 9.09 = 45. For 5 x 3 both ratios are 20, and the image keeps its size. An
        // empty image gives 0 x 0.
        int32_t width, height, imageWidth, imageHeight, shownWidth, shownHeight;
    } cases[] = {
        {100, 60, 200, 100, 100, 50}, // wider: the width ratio
        {100, 60, 50, 100, 30, 60},   // taller: the height ratio
        {100, 60, 10, 10, 60, 60},    // square counts as taller
        {100, 60, 5, 3, 5, 3},        // 20 times smaller: its own size
        {100, 60, 11, 5, 100, 45},    // a factor just below 10 still scales
        {100, 60, 0, 10, 0, 0},
    };
    for (const auto& c : cases) {
        // Started at -1 so that a result left unset cannot pass for the 0 x 0 expected of the
        // empty image.
        int32_t w = -1, h = -1;
        FitPreviewImage(c.width, c.height, c.imageWidth, c.imageHeight, w, h);
        EXPECT_EQ(w, c.shownWidth) << c.imageWidth << " x " << c.imageHeight;
        EXPECT_EQ(h, c.shownHeight) << c.imageWidth << " x " << c.imageHeight;
    }
}

// Items of the main dialog at their numbers, and a few of the test's own: 1 a preview
// button, 30 to 35 the density bar, 100 to 107 a preview group, 110 the edit frame.
const char kPanesResources[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="DrapescopePanesTest">
    <size>900,700</size>
    <object class="jovCustomCtrl" name="1"><pos>600,10</pos><size>104,64</size></object>
    <object class="jovCustomCtrl" name="30"><pos>0,0</pos><size>16,16</size></object>
    <object class="jovCustomCtrl" name="31"><pos>0,0</pos><size>16,16</size></object>
    <object class="jovCustomCtrl" name="32"><pos>0,0</pos><size>16,16</size></object>
    <object class="jovCustomCtrl" name="33"><pos>0,0</pos><size>16,16</size></object>
    <object class="jovCustomCtrl" name="34"><pos>100,400</pos><size>10,10</size></object>
    <object class="jovCustomCtrl" name="35"><pos>200,400</pos><size>10,10</size></object>
    <object class="jovCustomCtrl" name="40"><pos>10,10</pos><size>24,24</size></object>
    <object class="jovCustomCtrl" name="41"><pos>10,100</pos><size>24,24</size></object>
    <object class="jovCustomCtrl" name="42"><pos>10,100</pos><size>24,24</size></object>
    <object class="jovCustomCtrl" name="43"><pos>10,100</pos><size>24,24</size></object>
    <object class="jovCustomCtrl" name="48"><pos>10,100</pos><size>24,24</size></object>
    <object class="jovCustomCtrl" name="49"><pos>10,100</pos><size>24,24</size></object>
    <object class="jovCustomCtrl" name="80"><pos>40,10</pos><size>24,24</size></object>
    <object class="jovCustomCtrl" name="81"><pos>40,10</pos><size>24,24</size></object>
    <object class="jovCustomCtrl" name="82"><pos>40,10</pos><size>24,24</size></object>
    <object class="jovCustomCtrl" name="89"><pos>300,10</pos><size>280,300</size></object>
    <object class="wxStaticText" name="58"><pos>300,30</pos><size>280,280</size></object>
    <object class="wxStaticText" name="50"><pos>310,40</pos><size>200,14</size></object>
    <object class="wxRadioButton" name="51"><label>None</label><pos>310,60</pos><size>80,20</size><style>wxRB_GROUP</style></object>
    <object class="wxRadioButton" name="52"><label></label><pos>310,84</pos><size>80,20</size></object>
    <object class="wxRadioButton" name="53"><label></label><pos>310,108</pos><size>80,20</size></object>
    <object class="jovCustomCtrl" name="54"><pos>400,84</pos><size>40,18</size></object>
    <object class="jovCustomCtrl" name="55"><pos>400,108</pos><size>64,64</size></object>
    <object class="wxButton" name="56"><label>Apply all</label><pos>310,180</pos><size>80,22</size></object>
    <object class="wxSlider" name="95"><pos>310,210</pos><size>111,20</size><min>10</min><max>400</max></object>
    <object class="wxTextCtrl" name="96"><pos>430,210</pos><size>50,19</size></object>
    <object class="wxStaticText" name="97"><label>Scale:</label><pos>310,240</pos><size>50,14</size></object>
    <object class="wxStaticText" name="98"><label>%</label><pos>490,210</pos><size>20,14</size></object>
    <object class="wxStaticText" name="79"><pos>300,30</pos><size>280,280</size></object>
    <object class="wxCheckBox" name="60"><label>All</label><pos>310,40</pos><size>60,20</size></object>
    <object class="jovPopupCtrl" name="61"><pos>380,60</pos><size>120,18</size></object>
    <object class="jovPopupCtrl" name="62"><pos>380,84</pos><size>120,18</size></object>
    <object class="wxSlider" name="63"><pos>380,108</pos><size>111,20</size><min>-100</min><max>100</max></object>
    <object class="wxSlider" name="64"><pos>380,132</pos><size>111,20</size><min>-100</min><max>100</max></object>
    <object class="wxSlider" name="65"><pos>380,156</pos><size>111,20</size><min>0</min><max>100</max></object>
    <object class="wxTextCtrl" name="66"><pos>500,108</pos><size>40,19</size></object>
    <object class="wxTextCtrl" name="67"><pos>500,132</pos><size>40,19</size></object>
    <object class="wxTextCtrl" name="68"><pos>500,156</pos><size>40,19</size></object>
    <object class="wxStaticText" name="69"><label>Mask:</label><pos>310,60</pos><size>60,14</size></object>
    <object class="wxStaticText" name="70"><label>Shadows:</label><pos>310,84</pos><size>60,14</size></object>
    <object class="wxStaticText" name="71"><label>Brightness:</label><pos>310,108</pos><size>60,14</size></object>
    <object class="wxStaticText" name="72"><label>Contrast:</label><pos>310,132</pos><size>60,14</size></object>
    <object class="wxStaticText" name="73"><label>Lights:</label><pos>310,156</pos><size>60,14</size></object>
    <object class="wxStaticText" name="74"><label>%</label><pos>545,108</pos><size>20,14</size></object>
    <object class="wxStaticText" name="75"><label>%</label><pos>545,132</pos><size>20,14</size></object>
    <object class="wxStaticText" name="76"><label>%</label><pos>545,156</pos><size>20,14</size></object>
    <object class="wxButton" name="77"><label>All</label><pos>510,60</pos><size>40,20</size></object>
    <object class="wxButton" name="78"><label>All</label><pos>510,84</pos><size>40,20</size></object>
    <object class="jovCustomCtrl" name="100"><pos>30,430</pos><size>300,200</size></object>
    <object class="wxScrollBar" name="101"><pos>100,660</pos><size>100,16</size><style>wxSB_HORIZONTAL</style></object>
    <object class="wxScrollBar" name="102"><pos>450,430</pos><size>16,50</size><style>wxSB_VERTICAL</style></object>
    <object class="wxTextCtrl" name="103"><pos>0,660</pos><size>60,22</size></object>
    <object class="jovCustomCtrl" name="104"><pos>30,409</pos><size>250,21</size></object>
    <object class="jovCustomCtrl" name="105"><pos>9,430</pos><size>21,150</size></object>
    <object class="jovCustomCtrl" name="106"><pos>9,409</pos><size>21,21</size></object>
    <object class="jovCustomCtrl" name="107"><pos>0,680</pos><size>16,16</size></object>
    <object class="wxStaticText" name="110"><pos>600,100</pos><size>200,300</size></object>
  </object>
</resource>
)";

// Every message heard with its parameter, in order, and the value of the parameters that
// live only during the broadcast: a 32-bit value or a byte by the message.
struct Heard : CListener
{
    Heard() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        messages.push_back(message);
        params.push_back(parameter);
        // The type read must match what the sender passes. 18030, 17407 and 17412 to 17414 are
        // read as 32-bit values, 18100 and 17404 to 17406 as one byte. Other messages and null
        // parameters record -1, so a pointer to something else is not read through the wrong type.
        // A test that needs the value of a new message has to add it here.
        int32_t value = -1;
        if (parameter && (message == 18030 || (message >= 17407 && message <= 17414 && message != 17408 &&
                                               message != 17409 && message != 17410 && message != 17411)))
            value = *static_cast<const int32_t*>(parameter);
        else if (parameter && (message == 18100 || (message >= 17404 && message <= 17406)))
            value = *static_cast<const uint8_t*>(parameter);
        values.push_back(value);
    }
    void Clear()
    {
        messages.clear();
        params.clear();
        values.clear();
    }
    // The three vectors run in parallel: one index gives a message, its parameter and its value,
    // which is why they are filled and cleared together. A pointer in params may be stale once the
    // broadcast is over, so compare it and do not read through it.
    std::vector<int32_t> messages;
    std::vector<void*> params;
    std::vector<int32_t> values;
};

class PanesTest : public DrapescopeDialogTest
{
protected:
    // The controller is declared before the model, which takes its address.
    PanesTest() : model(&controller, 400, 300, 150.0) {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DrapescopeDialogTest::SetUp());
        // Loaded once per process through the static; the assertion after it still runs for each
        // test.
        static const bool loaded = admtest::LoadResourceText("drapescopepanes", kPanesResources);
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(LoadResourceFile("colorpicker", PANES_COLOR_PICKER_XRC));
        panes = std::make_unique<TestDialog>();
        ASSERT_NE(panes->Create(TestPlugin(), "DrapescopePanesTest", 0, 0, 0, nullptr), nullptr);
        // This is set through a static call and so outlasts the fixture; TearDown has to undo it.
        tvrk::host::ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{64, 64});
    }
    void TearDown() override
    {
        // The dialog goes first, then the port settings and tile buffers that static calls hold
        // for the whole process. Left in place, they would carry over into the next test.
        panes.reset();
        tvrk::host::ChannelPorts::ResetTestControls();
        tvrk::host::ChannelPorts::ReleaseCallPorts();
        CPSLayerProcs::FreeStaticTileBuffers();
        DrapescopeDialogTest::TearDown();
    }
    wxControl* Item(int32_t id) const { return panes->Item(id); }
    wxDialog* Dialog() const { return panes->GetDialog(); }
    // Group 0 means no group: two panels with 0 do not change together, while two with the same
    // other number do. The pointer is for use in the test, which does not delete it.
    CDrapescopePanel* AddPanel(int32_t group)
    {
        CDrapescopePanel* panel = model.AddPanelWithRect(VRect{0, 0, 100, 100});
        panel->SetGroupID(group);
        return panel;
    }
    // The user checks a radio button or a check box.
    void Check(int32_t id)
    {
        // The value is set before the notifier runs, because the pane reads the item's new state
        // from within the notifier.
        sADMItem.SetBooleanValue(Item(id), 1);
        TellItem(Dialog(), id, kADMUserChangedNotifier);
    }
    // The user moves a slider to the value.
    void Slide(int32_t id, int32_t value)
    {
        // The same two steps as Check, with an integer value; it serves for text fields that hold
        // a number as well.
        sADMItem.SetIntValue(Item(id), value);
        TellItem(Dialog(), id, kADMUserChangedNotifier);
    }

    CNewDataController controller;
    CDrapescopeData model;
    std::unique_ptr<TestDialog> panes;
    const PSChannelPortsSuite3* suite = tvrk::host::suites::GetChannelPortsSuite();
};

TEST_F(PanesTest, PreviewButtonShowsASmallImageAtItsOwnSizeCentred)
{
    // Without the channel ports suite the pane is refused with 'Parm' and the reason.
    try {
        PreviewButtonPane refused(Item(1), nullptr, nullptr, true, "x");
        // Reached only if the constructor did not throw, in which case the test must fail here, as
        // the catch block would be skipped.
        ADD_FAILURE() << "a pane was made without the channel ports suite";
    } catch (const NException& e) {
        EXPECT_EQ(e.GetCode(), int32_t(psapi::kErrParm));
        EXPECT_NE(e.GetMessage().find("no channel ports suite"), std::string::npos) << e.GetMessage();
    }
    PreviewButtonPane button(Item(1), suite, nullptr, true, "Textura");
    // 104 x 64 framed: 100 x 60 inside; an image of 5 x 3 is 20 times smaller.
    CPILayerPort image(suite, 3, "small", 8);
    // Bits 0 to 2 select three channels, the count the layer ports are made with.
    ChannelSelection rgb{};
    rgb.mask[kChannelListComposite] = 0b111;
    ASSERT_EQ(image.SetChannels(rgb), 0);
    // A VRect lists top, left, bottom and right, so this is an image 5 wide and 3 high.
    ASSERT_EQ(image.SetRect(VRect{0, 0, 3, 5}), 0);
    // The 80 letters are more than a label holds; the button must cut the text to kLabelBytes,
    // checked below.
    button.SetImage(&image, std::string(80, 'l').c_str());
    EXPECT_EQ(button.ShownWidth(), 5);
    EXPECT_EQ(button.ShownHeight(), 3);
    const VRect at = button.ImageRect();
    // The frame takes 2 pixels on each side. Whole-number division puts the left edge at 2 + 95 /
    // 2 = 49 and the top at 2 + 57 / 2 = 30.
    EXPECT_EQ(at.left, 2 + (100 - 5) / 2);
    EXPECT_EQ(at.top, 2 + (60 - 3) / 2);
    EXPECT_EQ(button.Label().size(), PreviewButtonPane::kLabelBytes);

    // A bigger one is fitted by its width.
    CPILayerPort wide(suite, 3, "wide", 8);
    ASSERT_EQ(wide.SetChannels(rgb), 0);
    // 400 wide and 100 high: the width ratio 100 / 400 = 0.25 gives a height of 25.
    ASSERT_EQ(wide.SetRect(VRect{0, 0, 100, 400}), 0);
    button.SetImage(&wide, "");
    EXPECT_EQ(button.ShownWidth(), 100);
    EXPECT_EQ(button.ShownHeight(), 25);

    // A click tells 18056 with the image; cleared, it shows its caption again.
    Heard heard;
    button.AddListener(&heard);
    TellItem(Dialog(), 1, kADMUserChangedNotifier);
    ASSERT_EQ(heard.messages, (std::vector<int32_t>{PreviewButtonPane::kClicked}));
    // The parameter is the address given to SetImage, not that of a copy, so the caller's image
    // has to live for as long as the button shows it.
    EXPECT_EQ(heard.params[0], &wide);
    // Taken off the button while it still exists: wide was declared after the button and is
    // destroyed before it.
    button.SetImage(nullptr, "");
    EXPECT_EQ(button.ImageRect().right, 0);
    button.RemoveListener(&heard);
}

TEST_F(PanesTest, FillRadiosFollowTheGroupOnly)
{
    using namespace drapescope_panes;
    DrapescopeFillNoneRadioBPane none(Item(51));
    DrapescopeFillColorRadioBPane color(Item(52));
    DrapescopeFillImageRadioBPane image(Item(53));
    CDrapescopePanel* current = AddPanel(3);
    CDrapescopePanel* mate = AddPanel(3);
    CDrapescopePanel* loner = AddPanel(0);
    CDrapescopePanel* other = AddPanel(5);
    Heard heard;
    // The casts give the braced list one element type; three different classes would not deduce to
    // one.
    for (ItemPane* pane :
         {static_cast<ItemPane*>(&none), static_cast<ItemPane*>(&color), static_cast<ItemPane*>(&image)}) {
        pane->AddListener(&heard);
        pane->ListenToMessage(17213, current);
    }
    EXPECT_EQ(sADMItem.GetBooleanValue(Item(51)), 1) << "a new panel has no fill";

    // Item 51 stands for fill mode 0, item 52 for mode 2 and item 53 for mode 1, so the order of
    // the radios is not that of the modes.
    Check(52);
    // Current has a mate in group 3, so kGroupChanged comes ahead of the mode's own message. For
    // the panel without a group further down, the mode's message comes alone.
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{kGroupChanged, kFillColor}));
    EXPECT_EQ(current->GetFillMode(), 2);
    EXPECT_EQ(mate->GetFillMode(), 2);
    EXPECT_EQ(loner->GetFillMode(), 0);
    EXPECT_EQ(other->GetFillMode(), 0);

    // Checked again with the mode it has: nothing.
    heard.Clear();
    Check(52);
    EXPECT_TRUE(heard.messages.empty());

    // A panel of group 0 changes alone, and no other panel's pane changes it.
    for (ItemPane* pane :
         {static_cast<ItemPane*>(&none), static_cast<ItemPane*>(&color), static_cast<ItemPane*>(&image)})
        pane->ListenToMessage(17213, loner);
    // The radios now show the new current panel, whose mode is still 0, although the colour radio
    // was the last one checked.
    EXPECT_EQ(sADMItem.GetBooleanValue(Item(51)), 1);
    Check(53);
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{kFillImage}));
    EXPECT_EQ(loner->GetFillMode(), 1);
    EXPECT_EQ(current->GetFillMode(), 2);
    EXPECT_EQ(other->GetFillMode(), 0);

    // Without a panel nothing changes.
    heard.Clear();
    // Null means no current panel. The panes must let go of the previous one, or the next click
    // would still change it.
    for (ItemPane* pane :
         {static_cast<ItemPane*>(&none), static_cast<ItemPane*>(&color), static_cast<ItemPane*>(&image)})
        pane->ListenToMessage(17213, nullptr);
    Check(51);
    EXPECT_TRUE(heard.messages.empty());
    EXPECT_EQ(loner->GetFillMode(), 1);
}

TEST_F(PanesTest, CancelledPickerBringsBackColourAndFill)
{
    using namespace drapescope_panes;
    DrapescopeTextureSources sources;
    sources.suite = suite;
    DrapescopeTextureTabGroup tab(panes.get(), sources);
    CDrapescopePanel* current = AddPanel(3);
    CDrapescopePanel* mate = AddPanel(3);
    const uint8_t red[4] = {255, 0, 0, 255};
    // Both panels start red with mode 1, so the live colour changes two things, the colour and the
    // mode, and Cancel has to bring back both.
    for (CDrapescopePanel* panel : {current, mate}) {
        panel->SetColor(red, 0);
        panel->SetFillMode(1);
    }
    tab.ListenToMessage(17213, current);
    EXPECT_EQ(sADMItem.GetBooleanValue(Item(53)), 1);
    Heard heard;
    tab.colorSwatch->AddListener(&heard);

    // Filled in while the picker is open, since Cancel undoes these values before Click returns.
    struct
    {
        int16_t modeDuring = -1;
        uint8_t blueDuring = 0;
        bool colourRadioDuring = false;
    } seen;
    // Registered first, because Click on the swatch does not return until the picker has closed.
    WhenModal([&](wxDialog* d) {
        // Two live colours from the picker, then Cancel.
        for (const uint8_t blue : {128, 255}) {
            // The spec points at this local array, so the colour is there just for the length of
            // the call. Two colours are sent to show that Cancel goes back to the state before the
            // picker and not to the colour before last.
            uint8_t live[4] = {0, 0, blue, 255};
            ColorSpec spec;
            spec.data = live;
            spec.space = 0;
            tab.colorSwatch->ListenToMessage(kPaneColorChosen, &spec);
        }
        // Read from the mate and not from the current panel, to show that live colours reach the
        // whole group.
        uint8_t bytes[4] = {};
        int16_t space = 0;
        mate->GetColor(bytes, space);
        seen.blueDuring = bytes[2];
        seen.modeDuring = mate->GetFillMode();
        seen.colourRadioDuring = sADMItem.GetBooleanValue(Item(52)) != 0;
        Click(d, kColorPickerCancel);
    });
    tab.colorSwatch->Click();
    EXPECT_EQ(seen.modeDuring, 2) << "colour fill at once";
    EXPECT_EQ(seen.blueDuring, 255) << "the live colour on the group";
    EXPECT_TRUE(seen.colourRadioDuring);
    for (CDrapescopePanel* panel : {current, mate}) {
        uint8_t bytes[4] = {};
        int16_t space = -1;
        panel->GetColor(bytes, space);
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), std::vector<uint8_t>(red, red + 4));
        EXPECT_EQ(space, 0);
        EXPECT_EQ(panel->GetFillMode(), 1);
    }
    EXPECT_EQ(sADMItem.GetBooleanValue(Item(53)), 1) << "the image radio again";
    EXPECT_EQ(sADMItem.GetBooleanValue(Item(52)), 0);
    EXPECT_EQ(std::vector<uint8_t>(tab.colorSwatch->Color(), tab.colorSwatch->Color() + 4),
              std::vector<uint8_t>(red, red + 4));
    // The restored mode's message, then the colour.
    ASSERT_GE(heard.messages.size(), 2u);
    EXPECT_EQ(heard.messages[heard.messages.size() - 2], kFillImage);
    EXPECT_EQ(heard.messages.back(), kFillColorValue);
    tab.colorSwatch->RemoveListener(&heard);
}

class TexturePanesTest : public PanesTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PanesTest::SetUp());
        // The extensions are started with the fixture's controller, once the base SetUp has
        // succeeded; TearDown stops them before the fixture goes.
        ASSERT_EQ(tvrk::extensions::StartExtensions(suite, &controller, 30000), 0);
        // The counter gives each test of the process a folder of its own, so files from one test
        // cannot be taken for those of the next.
        folder = ProcessFolder("drapepanes") / std::to_string(++count);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // The extensions are stopped while the folder still exists, and before the base class
        // takes down the dialog and the ports.
        tvrk::extensions::StopExtensions();
        std::filesystem::remove_all(folder);
        PanesTest::TearDown();
    }
    // The pixel's length sets the number of channels: one value makes the grey file, three make
    // the RGB one. The image is always 40 x 20, which the fitted width checked later depends on.
    std::string Png(const std::string& name, std::vector<uint8_t> pixel)
    {
        const std::string path = (folder / name).string();
        drapescope::test::WriteSolidPng(path, 40, 20, pixel);
        return path;
    }
    std::filesystem::path folder;
    static inline int count = 0;
};

TEST_F(TexturePanesTest, TextureMustFitTheDocumentsMode)
{
    using namespace drapescope_panes;
    CPIVipsFileSharedList* files = tvrk::extensions::ExtensionsFileList();
    ASSERT_NE(files, nullptr);
    DrapescopeFillImagePreviewPane button(Item(55), TestPlugin(), files, suite, nullptr, FourCC("RGBC"), true,
                                          "");
    CDrapescopePanel* current = AddPanel(2);
    CDrapescopePanel* mate = AddPanel(2);
    button.ListenToMessage(17213, current);
    const std::string grey = Png("grey.png", {90});
    const std::string rgb = Png("rgb.png", {10, 20, 30});

    wxString text;
    int16_t status = 0;
    // The status is assigned inside the macro because TakeTexture shows its message box before it
    // returns.
    wxTEST_DIALOG(status = button.TakeTexture(grey), ExpectMessage(&text));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(text.utf8_string(), "Modo de textura incompatible con la imagen.");
    // A refused texture must leave both the panel and the button without a path; a half-taken one
    // would show in the button and not in the panel.
    EXPECT_FALSE(current->HasTexturePath());
    EXPECT_TRUE(button.Path().empty());

    // A file that cannot be read is told by a different message, and just the beginning of that
    // message is compared.
    wxTEST_DIALOG(status = button.TakeTexture((folder / "missing.png").string()), ExpectMessage(&text));
    EXPECT_NE(status, 0);
    EXPECT_EQ(text.utf8_string().rfind("No ha sido pisible leer el archivo de textura.", 0), 0u)
        << text.utf8_string();
    EXPECT_FALSE(current->HasTexturePath());

    Heard heard;
    button.AddListener(&heard);
    // No dialog is expected for a fitting texture. Taking it also switches the fill to mode 1,
    // though no radio was touched.
    EXPECT_EQ(button.TakeTexture(rgb), 0);
    // The path and the mode change on two panels, yet the group is told of once.
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{kGroupChanged}));
    for (CDrapescopePanel* panel : {current, mate}) {
        std::string path;
        panel->GetTexturePath(path);
        EXPECT_EQ(path, rgb);
        EXPECT_EQ(panel->GetFillMode(), 1);
    }
    EXPECT_EQ(button.Path(), rgb);
    ASSERT_NE(button.GetImage(), nullptr);
    // The item is 64 x 64 less a 2 pixel frame on each side. The ratio 60 / 40 = 1.5 is below 10,
    // so the small image is enlarged to 60 wide.
    EXPECT_EQ(button.ShownWidth(), 60) << "40 x 20 fitted into 60 x 60";
    button.RemoveListener(&heard);
}

TEST_F(PanesTest, ScaleSliderShowsPercentAndSetsTheGroup)
{
    using namespace drapescope_panes;
    DrapescopeFillImageSliderPane slider(Item(95));
    CDrapescopePanel* current = AddPanel(4);
    CDrapescopePanel* mate = AddPanel(4);
    CDrapescopePanel* loner = AddPanel(0);
    current->SetScale(1.25);
    Heard heard;
    slider.AddListener(&heard);
    slider.ListenToMessage(17213, current);
    // The panel stores a factor and the slider shows percent: 1.25 becomes 125, and 80 goes back
    // as 0.8.
    EXPECT_EQ(sADMItem.GetIntValue(Item(95)), 125);
    // Showing a panel sends the value quietly and nothing else. If kTextureScale or kGroupChanged
    // came here too, picking a panel would look like a change to it.
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{kPaneSetValueQuietly}));
    EXPECT_EQ(heard.values[0], 125);

    heard.Clear();
    Slide(95, 80);
    // Compared exactly, without a tolerance: the stored scale has to be the very double of the
    // literal 0.8, as 80 / 100.0 is.
    EXPECT_EQ(current->GetScale(), 0.8);
    EXPECT_EQ(mate->GetScale(), 0.8);
    EXPECT_EQ(loner->GetScale(), 1.0);
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{kGroupChanged, kTextureScale}));
    heard.Clear();
    Slide(95, 80);
    EXPECT_TRUE(heard.messages.empty()) << "the same scale again";
    slider.RemoveListener(&heard);
}

TEST_F(PanesTest, ShadingSlidersChangeOneOrEveryPanel)
{
    using namespace drapescope_panes;
    DrapescopeSettingsTabGroup settings(panes.get(), {});
    CDrapescopePanel* current = AddPanel(0);
    CDrapescopePanel* grouped = AddPanel(7);
    CDrapescopePanel* third = AddPanel(0);
    EXPECT_EQ(sADMItem.IsEnabled(Item(64)), 0) << "disabled until a panel is current";
    Heard heard;
    settings.contrast->AddListener(&heard);
    settings.light->AddListener(&heard);
    settings.ListenToMessage(17213, current);
    EXPECT_EQ(sADMItem.IsEnabled(Item(64)), 1);
    // The contrast slider runs from -100 to 100 and has two parts; the light slider runs from 0 to
    // 100 and has one.
    EXPECT_EQ(settings.contrast->GetParts(), 2);
    EXPECT_EQ(settings.light->GetParts(), 1);

    heard.Clear();
    Slide(65, 30);
    // Without "All" the change goes to the current panel alone: the slider's own message, then
    // 17400 with that panel. The recorder also hears the contrast slider, which must stay silent.
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{kLight, 17400}));
    EXPECT_EQ(heard.params[1], current);
    EXPECT_EQ(current->GetLight(), 30);
    EXPECT_EQ(grouped->GetLight(), 0);
    EXPECT_EQ(sADMItem.GetIntValue(Item(68)), 30) << "the field follows the slider";

    // Ticking "All" while the contrast shows 20 gives every panel 20 at once.
    Slide(64, 20);
    heard.Clear();
    Check(DrapescopeSettingsTabGroup::kAll);
    for (CDrapescopePanel* panel : {current, grouped, third})
        EXPECT_EQ(panel->GetContrast(), 20);
    // Ticking "All" hands over the light as well, although the contrast was the last slider moved:
    // the 30 set on the current panel is now on the others too.
    for (CDrapescopePanel* panel : {current, grouped, third})
        EXPECT_EQ(panel->GetLight(), 30);
    // With "All" set a slider writes to all the panels and ends with 17300 and the model, where it
    // told 17400 and one panel before.
    Slide(65, 55);
    for (CDrapescopePanel* panel : {current, grouped, third})
        EXPECT_EQ(panel->GetLight(), 55);
    ASSERT_GE(heard.messages.size(), 2u);
    EXPECT_EQ(heard.messages[heard.messages.size() - 2], kLight);
    EXPECT_EQ(heard.messages.back(), 17300);
    EXPECT_EQ(heard.params.back(), &model);
    // The brightness slider with "All" set changes every panel as well.
    Slide(63, 15);
    for (CDrapescopePanel* panel : {current, grouped, third})
        EXPECT_EQ(panel->GetBrightness(), 15);
    // A typed value goes through the slider as well.
    Slide(DrapescopeSettingsTabGroup::kContrastField, -40);
    for (CDrapescopePanel* panel : {current, grouped, third})
        EXPECT_EQ(panel->GetContrast(), -40);
    settings.contrast->RemoveListener(&heard);
    settings.light->RemoveListener(&heard);
}

TEST_F(PanesTest, MasksAndShadowsToEveryPanel)
{
    DrapescopeSettingsTabGroup settings(panes.get(), {});
    CDrapescopePanel* current = AddPanel(0);
    CDrapescopePanel* other = AddPanel(0);
    current->SetMaskName("Manga");
    current->SetMaskIndex(4);
    current->SetShadowsName("ShadowsImage");
    // A name can go with the index -1, so the copy has to carry both and must not rebuild one from
    // the other.
    current->SetShadowsIndex(-1);
    Heard heard;
    settings.AddListener(&heard);
    // The model already has two panels, but none has been announced as current, so there is
    // nothing to copy from and nothing is told.
    Click(Dialog(), DrapescopeSettingsTabGroup::kMasksToAllButton);
    EXPECT_TRUE(heard.messages.empty()) << "no panel";
    settings.ListenToMessage(17213, current);
    Click(Dialog(), DrapescopeSettingsTabGroup::kMasksToAllButton);
    Click(Dialog(), DrapescopeSettingsTabGroup::kShadowsToAllButton);
    // Either button tells the same message, 17410, once for each click and not once for each
    // panel.
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{17410, 17410}));
    char name[64] = {};
    other->GetMaskName(name, sizeof name);
    EXPECT_STREQ(name, "Manga");
    EXPECT_EQ(other->GetMaskIndex(), 4);
    other->GetShadowsName(name, sizeof name);
    EXPECT_STREQ(name, "ShadowsImage");
    EXPECT_EQ(other->GetShadowsIndex(), -1);
    settings.RemoveListener(&heard);
}

// Seven bare components in two containers, as the plug-in holds its tools.
struct Tools
{
    // The model container holds five components and the texture container two. A component's state
    // has to be asked of the container it was added to.
    Tools() : model(&controller), texture(&controller)
    {
        for (CPIPreviewComponent* c : {&grid, &selector, &rule, &eyedropper, &creator})
            model.AddComponent(c, true, true);
        for (CPIPreviewComponent* c : {&textureGrid, &textureSelector})
            texture.AddComponent(c, true, true);
        // The plug-in makes the rule, the creator and the eyedropper switched off.
        for (CPIPreviewComponent* c : {&rule, &eyedropper, &creator})
            model.SetComponentEnabled(c, false);
    }
    // Filled by position, so the order here has to follow the fields of DrapescopePreviewTools.
    DrapescopePreviewTools Set()
    {
        return {&grid, &textureGrid, &selector, &textureSelector, &rule, &eyedropper, &creator};
    }
    // The components on, in the order grid, texture grid, selectors, rule, eyedropper, creator.
    std::string Active() const
    {
        std::string on;
        for (const CPIPreviewComponent* c : {&grid, &textureGrid, &selector, &textureSelector})
            on += (c == &textureGrid || c == &textureSelector ? texture : model).IsComponentEnabled(c) ? "g"
                                                                                                       : "-";
        on += model.IsComponentEnabled(&rule) ? "r" : "-";
        on += model.IsComponentEnabled(&eyedropper) ? "e" : "-";
        on += model.IsComponentEnabled(&creator) ? "c" : "-";
        return on;
    }
    // The containers take the controller's address, so it is declared first. The components stand
    // before the containers and are therefore destroyed after them.
    CNewDataController controller;
    CPIPreviewComponent grid, textureGrid, selector, textureSelector, rule, eyedropper, creator;
    CPIPreviewComponentCTNR model, texture;
};

std::array<DrapescopePictureButton, 6> ToolButtons(TestDialog& d)
{
    std::array<DrapescopePictureButton, 6> b{};
    // The item numbers are not consecutive: buttons 4 and 5 are items 48 and 49. The picture
    // numbers go up by three per button, so button 5 has 16055, 16056 and 16057.
    const int32_t ids[6] = {40, 41, 42, 43, 48, 49};
    for (size_t k = 0; k < 6; ++k)
        b[k] = {d.Item(ids[k]), 16040 + int32_t(3 * k), 16041 + int32_t(3 * k), 16042 + int32_t(3 * k)};
    return b;
}

uint32_t Key(char key, uint32_t modifiers = 0)
{
    // The cast to uint8_t keeps a char with its top bit set from spreading its sign over the upper
    // bits. The shift binds before the |, so the modifiers land in the low bits: 'i' is 0x690000,
    // and with 64 it is 0x690040.
    return uint32_t(uint8_t(key)) << 16 | modifiers;
}

TEST_F(PanesTest, ToolBarSwitchesTheComponents)
{
    Tools tools;
    // The bar is given the addresses of the components and containers, so tools is declared before
    // it and outlives it.
    DrapescopeToolBarGroup bar(panes.get(), tools.Set(), ToolButtons(*panes));
    Heard heard;
    bar.AddListener(&heard);
    // Stacked downward, one pixel overlapping.
    PaneRect first{}, second{};
    bar.Button(0)->GetBounds(first);
    bar.Button(1)->GetBounds(second);
    // The resource puts items 41 to 49 on one spot; the bar itself moves them under each other.
    EXPECT_EQ(second.top, first.bottom - 1);
    EXPECT_EQ(second.left, first.left);
    EXPECT_TRUE(bar.Button(0)->IsSelected());

    // The measure tool, then a new panel drawn, then E: the drawing ends and only the
    // eyedropper is on.
    EXPECT_TRUE(bar.ObeyCommand(Key('i'), nullptr));
    EXPECT_EQ(tools.Active(), "----r--");
    EXPECT_TRUE(bar.Button(4)->IsSelected());
    EXPECT_FALSE(bar.Button(0)->IsSelected());
    // 17218 is what the panel list tells when a drawing starts. The bar switches the rule off and
    // the creator on, and remembers which tool to bring back.
    bar.ListenToMessage(17218, nullptr);
    EXPECT_EQ(tools.Active(), "------c");
    heard.Clear();
    EXPECT_TRUE(bar.ObeyCommand(Key('E'), nullptr));
    // The order counts: the drawing is ended with 17219 before the new tool is announced with
    // 17505, so a listener does not see a tool chosen while a panel is still being drawn.
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{17219, 17505}));
    EXPECT_EQ(tools.Active(), "-----e-");
    EXPECT_FALSE(bar.Creating());
    // A later drawing's end brings the eyedropper back, not the measure tool.
    bar.ListenToMessage(17218, nullptr);
    bar.ListenToMessage(17219, nullptr);
    // Choosing the eyedropper replaced the remembered tool, so it is what the end of this second
    // drawing restores.
    EXPECT_EQ(tools.Active(), "-----e-");

    // A with Shift or Control does nothing; a alone defines the grid.
    heard.Clear();
    // 0x20 is the Shift bit and 64 the Control bit. The key is refused by its modifiers, and false
    // lets the caller offer it elsewhere.
    EXPECT_FALSE(bar.ObeyCommand(Key('A', 0x20), nullptr));
    EXPECT_FALSE(bar.ObeyCommand(Key('A', 64), nullptr));
    EXPECT_FALSE(bar.ObeyCommand(Key('X'), nullptr));
    EXPECT_TRUE(heard.messages.empty());
    EXPECT_TRUE(bar.ObeyCommand(Key('a'), nullptr));
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{17500}));
    // Defining the grid takes four components in two containers: a grid and a selector for the
    // model and the same pair for the texture. Switching one container alone would show as
    // "g-g----" or "-g-g---".
    EXPECT_EQ(tools.Active(), "gggg---");
    EXPECT_TRUE(bar.Button(0)->IsSelected());
    EXPECT_FALSE(bar.Button(5)->IsSelected());
    EXPECT_EQ(bar.ToolMode(), 0);

    // A pressed button tells its message, which the group follows.
    bar.Button(4)->Press();
    EXPECT_TRUE(bar.Button(4)->IsSelected());
    EXPECT_FALSE(bar.Button(0)->IsSelected());
    EXPECT_EQ(tools.Active(), "----r--");
    EXPECT_EQ(bar.ToolMode(), 1);
    bar.RemoveListener(&heard);
}

TEST_F(PanesTest, ShowBarStepsWithControlY)
{
    std::array<DrapescopePictureButton, 3> buttons{};
    // Each button has three pictures in a row: as it is, selected and disabled. Button 1 has
    // 16073, 16074 and 16075.
    for (int32_t k = 0; k < 3; ++k)
        buttons[size_t(k)] = {Item(80 + k), 16070 + 3 * k, 16071 + 3 * k, 16072 + 3 * k};
    DrapescopeShowBarGroup bar(panes.get(), buttons);
    Heard heard;
    bar.AddListener(&heard);
    EXPECT_TRUE(bar.Button(0)->IsSelected());
    // Three steps from method 0 go to 1, 2 and back to 0, told as 17303, 17304 and 17302. The
    // middle step uses a small y, so the case of the letter must not matter.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(bar.ObeyCommand(Key(i == 1 ? 'y' : 'Y', 64), nullptr));
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{17303, 17304, 17302}));
    EXPECT_EQ(bar.Method(), 0);
    EXPECT_TRUE(bar.Button(0)->IsSelected());
    EXPECT_FALSE(bar.Button(2)->IsSelected());
    // Without the Control bit, or with another modifier in its place, the key is left unhandled.
    EXPECT_FALSE(bar.ObeyCommand(Key('Y'), nullptr));
    EXPECT_FALSE(bar.ObeyCommand(Key('Y', 128), nullptr));
    bar.Button(2)->Press();
    EXPECT_EQ(heard.messages.back(), 17304);
    EXPECT_EQ(bar.Method(), 2);
    // A mouse-down on an unselected button selects it; on the selected one nothing more.
    TrackAt(*bar.Button(1), 2, 3, 3);
    EXPECT_EQ(heard.messages.back(), 17303);
    EXPECT_TRUE(bar.Button(1)->IsSelected());
    EXPECT_FALSE(bar.Button(2)->IsSelected());
    heard.Clear();
    // The button is already selected, so a second mouse-down must not tell the method again.
    TrackAt(*bar.Button(1), 2, 3, 3);
    EXPECT_TRUE(heard.messages.empty());
    // Disabled, it shows its disabled picture.
    EXPECT_EQ(bar.Button(1)->ShownPicture(), 16074);
    sADMItem.Enable(Item(81), 0);
    // The button is still selected here; being disabled takes precedence when the picture is
    // chosen.
    EXPECT_EQ(bar.Button(1)->ShownPicture(), 16075);
    bar.RemoveListener(&heard);
}

TEST_F(PanesTest, TabsGoWithoutAPanelAndComeBackOnTheTextureTab)
{
    DrapescopeTextureSources sources;
    sources.suite = suite;
    auto* texture = new DrapescopeTextureTabGroup(panes.get(), sources);
    auto* settings = new DrapescopeSettingsTabGroup(panes.get(), {});
    TabPaneInfo info{};
    // Puts the whole record into a known state before two of its entries are filled in.
    ClearTabPaneInfo(info);
    info.count = 2;
    std::strcpy(info.titles[0], "Textura");
    std::strcpy(info.titles[1], "Ajustes");
    info.panes[0] = texture;
    info.panes[1] = settings;
    DrapescopeTabPane tabs(Item(89), info);
    // No panel has been announced yet, so both tabs' contents are hidden from the start and not
    // just after a null 17213.
    EXPECT_FALSE(texture->IsVisible());
    EXPECT_FALSE(settings->IsVisible());
    CDrapescopePanel* panel = AddPanel(0);

    tabs.ListenToMessage(17213, panel);
    EXPECT_EQ(tabs.GetTabCount(), 2);
    EXPECT_EQ(tabs.GetCurrentTab(), 0);
    // Item 51 belongs to the texture tab and item 61 to the settings tab; one of each is enough to
    // tell which tab is showing.
    EXPECT_TRUE(sADMItem.IsVisible(Item(51)));
    tabs.SelectTab(1);
    EXPECT_TRUE(sADMItem.IsVisible(Item(61)));
    EXPECT_FALSE(sADMItem.IsVisible(Item(51)));

    tabs.ListenToMessage(17213, nullptr);
    // The tabs themselves are taken away, not merely emptied, and the items of both tabs are
    // hidden.
    EXPECT_EQ(tabs.GetTabCount(), 0);
    EXPECT_FALSE(sADMItem.IsVisible(Item(51)));
    EXPECT_FALSE(sADMItem.IsVisible(Item(61)));

    tabs.ListenToMessage(17213, panel);
    EXPECT_EQ(tabs.GetTabCount(), 2);
    EXPECT_EQ(tabs.GetCurrentTab(), 0) << "the texture tab, though the settings tab was chosen before";
    EXPECT_TRUE(sADMItem.IsVisible(Item(51)));
    EXPECT_FALSE(sADMItem.IsVisible(Item(61)));
    // The two groups were made with new above and the tab pane got just their addresses, so the
    // test deletes them.
    delete texture;
    delete settings;
}

TEST_F(PanesTest, ApplyAllCopiesTheFillToEveryOtherPanel)
{
    DrapescopeTextureSources sources;
    sources.suite = suite;
    DrapescopeTextureTabGroup tab(panes.get(), sources);
    Heard heard;
    tab.AddListener(&heard);
    Click(Dialog(), DrapescopeTextureTabGroup::kApplyAllButton);
    // At this point the model is empty as well, so neither a source nor a target exists.
    EXPECT_TRUE(heard.messages.empty()) << "no panel";

    CDrapescopePanel* current = AddPanel(0);
    const uint8_t green[4] = {0, 200, 0, 255};
    current->SetColor(green, 0);
    current->SetFillMode(2);
    current->SetScale(0.5);
    tab.ListenToMessage(17213, current);
    Click(Dialog(), DrapescopeTextureTabGroup::kApplyAllButton);
    // 17300 is told even when the current panel is the only one, and the panel's own fill must
    // come through unchanged.
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{17300}));
    EXPECT_EQ(current->GetScale(), 0.5);
    EXPECT_EQ(current->GetFillMode(), 2);

    CDrapescopePanel* other = AddPanel(0);
    current->SetTexturePath("/textures/seda.png");
    // The path was set directly on the panel, which the tab is not told of; sending 17213 again
    // makes it read the panel afresh.
    tab.ListenToMessage(17213, current);
    // The name item shows the last part of the path, without the folders.
    EXPECT_EQ(ItemText(Dialog(), DrapescopeTextureTabGroup::kName), "seda.png");
    Click(Dialog(), DrapescopeTextureTabGroup::kApplyAllButton);
    uint8_t bytes[4] = {};
    int16_t space = -1;
    other->GetColor(bytes, space);
    EXPECT_EQ(bytes[1], 200);
    std::string path;
    other->GetTexturePath(path);
    EXPECT_EQ(path, "/textures/seda.png");
    // The mode is copied as it is: the other panel has the texture's path now but still fills with
    // the colour, mode 2. Colour, path, mode and scale travel independently.
    EXPECT_EQ(other->GetFillMode(), 2);
    EXPECT_EQ(other->GetScale(), 0.5);
    tab.ListenToMessage(17213, nullptr);
    // The name is emptied when no panel is current, so the last panel's texture does not stay on
    // show.
    EXPECT_EQ(ItemText(Dialog(), DrapescopeTextureTabGroup::kName), "");
    tab.RemoveListener(&heard);
}

TEST_F(PanesTest, DensityBarPlacesItsButtonsAndChangesBothGrids)
{
    std::array<DrapescopePictureButton, 6> buttons{};
    for (int32_t k = 0; k < 6; ++k)
        buttons[size_t(k)] = {Item(30 + k), 0, 0, 0};
    DrapescopeOperatorBarGroup bar(panes.get(), buttons);
    const auto bounds = [&](int32_t k) {
        PaneRect r{};
        bar.Button(k)->GetBounds(r);
        return r;
    };
    // Picture 4 at (100, 400) and picture 5 at (200, 400), both 10 x 10: centres (105, 405)
    // and (205, 405); the buttons are 16 x 16.
    EXPECT_EQ(bounds(0).left, 105 - 9 - 8);
    EXPECT_EQ(bounds(1).left, 105 + 9 - 8);
    EXPECT_EQ(bounds(0).top, 405 - 8);
    EXPECT_EQ(bounds(2).left, 205 - 1 - 8);
    EXPECT_EQ(bounds(2).top, 405 - 9 - 8);
    // The upper button covers 388 to 404 and the lower one starts at 408, which leaves 4 pixels
    // between the two.
    EXPECT_EQ(bounds(3).top, 405 + 11 - 8);

    bar.ListenToMessage(17213, nullptr);
    EXPECT_EQ(sADMItem.IsEnabled(Item(30)), 0);
    CDrapescopePanel* panel = AddPanel(0);
    // The two grids get different column counts on purpose: 5 columns could be halved to 3, while
    // 4 could not.
    panel->GetModelGrid().SetSize(3, 5);
    panel->GetTextureGrid().SetSize(3, 4);
    bar.ListenToMessage(17213, panel);
    EXPECT_EQ(sADMItem.IsEnabled(Item(30)), 1);
    EXPECT_EQ(sADMItem.IsEnabled(Item(34)), 1) << "the pictures stay as they are";
    Heard heard;
    bar.AddListener(&heard);
    // A step applies to both grids or to neither, so the model grid's 5 columns must stay as well.
    // Nothing is saved for undo, since a refused step would otherwise leave an undo that does
    // nothing.
    Click(Dialog(), 31); // halve the columns: the texture grid's 4 cannot
    EXPECT_TRUE(heard.messages.empty());
    EXPECT_FALSE(panel->CanUndo());
    Click(Dialog(), 32); // double the rows
    // The panel's change is told first with 17400, then 18100 with a byte, which is 1 here.
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{17400, 18100}));
    EXPECT_EQ(heard.params[0], panel);
    EXPECT_EQ(heard.values[1], 1);
    int32_t rows = 0, cols = 0;
    panel->GetTextureGrid().GetSize(rows, cols);
    // Doubling puts a row between each two neighbours and keeps the outer ones, so 3 rows become 2
    // x 3 - 1 = 5 and not 6.
    EXPECT_EQ(rows, 5);
    bar.RemoveListener(&heard);
}

TEST_F(PanesTest, TexturePreviewGroupFollowsThePreview)
{
    PreviewArguments arguments;
    // Top, left, bottom and right again: the document is 800 wide and 600 high, in step with the
    // two fields after it.
    arguments.document = VRect{0, 0, 600, 800};
    arguments.documentWidth = 800;
    arguments.documentHeight = 600;
    arguments.displayMode = 3;
    arguments.profileName = "";
    const PreviewItems items{Item(100), Item(101), Item(102), Item(103), Item(104), Item(105), Item(106)};
    const ZoomPopupRecord popup{Item(107), 16130, 16131, 16132};
    auto group = std::make_unique<VirtualTexturePreviewGroup>(panes.get(), items, popup, arguments, 150.0);
    const auto at = [&](ItemPane* pane) {
        PaneRect r{};
        pane->GetBounds(r);
        return std::array<int32_t, 4>{r.left, r.top, r.right, r.bottom};
    };
    // The preview goes from 300 x 200 to 340 x 220. The rulers start at 250 and 150 in the
    // resource and still end up at 340 and 220, so they take the preview's size and do not just
    // grow by the same amount.
    group->ResizeBy(40, 20);
    const PreviewPaneSet& m = group->GetMembers();
    const auto p = at(m.preview);
    EXPECT_EQ(p[2] - p[0], 340);
    EXPECT_EQ(p[3] - p[1], 220);
    EXPECT_EQ(at(m.rulerH)[2] - at(m.rulerH)[0], 340);
    EXPECT_EQ(at(m.rulerV)[3] - at(m.rulerV)[1], 220);
    // The row under the preview is laid out from the left: the zoom field, its popup directly
    // after it, then the scroll bar, which fills what is left up to the preview's right edge.
    EXPECT_EQ(at(m.zoom)[0], p[0]);
    EXPECT_EQ(at(m.zoom)[1], p[3]);
    const auto z = at(group->GetZoomPopup());
    EXPECT_EQ(z[0], at(m.zoom)[2]);
    EXPECT_EQ(z[1], p[3] - 1);
    EXPECT_EQ(at(m.scrollH)[0], z[2]);
    EXPECT_EQ(at(m.scrollH)[2], p[2]);
    // The vertical scroll bar overlaps the preview by one pixel and starts level with the
    // horizontal ruler, so it is taller than the preview.
    EXPECT_EQ(at(m.scrollV)[0], p[2] - 1);
    EXPECT_EQ(at(m.scrollV)[1], at(m.rulerH)[1]);
    EXPECT_EQ(at(m.scrollV)[3], p[3]);

    // Shrunk past nothing: hidden, and what the preview could not give waits.
    group->ResizeBy(-400, 0);
    EXPECT_FALSE(group->IsVisible());
    EXPECT_EQ(group->CarriedWidth(), -60);
    group->ResizeBy(100, 0);
    EXPECT_TRUE(group->IsVisible());
    EXPECT_EQ(at(m.preview)[2] - at(m.preview)[0], 40);

    // The rulers measure the current panel's texture, or the default resolution without one.
    CDrapescopePanel* panel = AddPanel(0);
    panel->SetTextureResolution(300, false);
    group->ListenToMessage(17213, panel);
    EXPECT_EQ(m.rulerH->GetResolution(), 300);
    EXPECT_EQ(m.rulerV->GetResolution(), 300);
    // The panel is changed without a new 17213. The 17406 that follows is what makes the rulers
    // read its resolution again.
    panel->SetTextureResolution(200, false);
    uint8_t on = 1;
    group->ListenToMessage(17406, &on);
    EXPECT_EQ(m.rulerH->GetResolution(), 200) << "a new texture on the same panel";
    group->ListenToMessage(17213, nullptr);
    // Back to 150, the resolution given to the group's constructor.
    EXPECT_EQ(m.rulerV->GetResolution(), 150);

    // The width goes in and comes out through the same variable: 639 comes back as 620, 249 as 0,
    // and 900 with a third argument of 500 as 500. It has to be set again before each call.
    int32_t width = 639, height = 100;
    group->FitWidth(width, height, 0, 0);
    EXPECT_EQ(width, 620);
    width = 249;
    group->FitWidth(width, height, 0, 0);
    EXPECT_EQ(width, 0);
    width = 900;
    group->FitWidth(width, height, 500, 0);
    EXPECT_EQ(width, 500);
}

TEST_F(PanesTest, EditGroupGrowsTheListAndMovesTheTabs)
{
    // Two plain panes stand in for the panel list's group and the tab pane.
    auto* list = new PicturePushButtonPane(Item(30), 0, 0, 0, nullptr, true, false);
    auto* tabs = new PicturePushButtonPane(Item(31), 0, 0, 0, nullptr, true, false);
    auto* bar = new PicturePushButtonPane(Item(32), 0, 0, 0, nullptr, true, false);
    // The last two places are null, so ResizeBy has to pass over panes that are not there.
    DrapescopeEditGroup group(panes.get(), 110, {97, 98, 69, 70, 71, 72},
                              {list, tabs, bar, nullptr, nullptr});
    const auto at = [&](wxControl* item) {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(item, &r);
        return std::array<int32_t, 4>{r.left, r.top, r.right, r.bottom};
    };
    // Taken after the group is built and before the resize, so the checks below measure the resize
    // alone, whatever the constructor moved.
    const auto frame = at(Item(110)), listBefore = at(Item(30)), tabsBefore = at(Item(31)),
               barBefore = at(Item(32));
    group.ResizeBy(30, 50);
    EXPECT_EQ(at(Item(110))[2] - at(Item(110))[0], frame[2] - frame[0] + 30);
    EXPECT_EQ(at(Item(110))[3] - at(Item(110))[1], frame[3] - frame[1] + 50);
    // The extra height goes to the list, whose width stays. The tabs below it move down by the
    // same 50, and the bar keeps its place.
    EXPECT_EQ(at(Item(30))[3] - at(Item(30))[1], listBefore[3] - listBefore[1] + 50);
    EXPECT_EQ(at(Item(30))[2] - at(Item(30))[0], listBefore[2] - listBefore[0]);
    EXPECT_EQ(at(Item(31))[1], tabsBefore[1] + 50);
    EXPECT_EQ(at(Item(32)), barBefore);
}

TEST_F(PanesTest, RuleLineShowsDashesUntilMeasured)
{
    DrapescopeInfoSTextPane line(Item(50), ADMFont(0), ADMJustify(0), TestPlugin());
    EXPECT_EQ(ItemText(Dialog(), 50), "Longitud medida:  --     Longitud real:  -- ");
    // The second and fourth numbers choose the units: 0 gives "píxeles" and 6 "repeticiones" for
    // the measured length, 4 gives "cm" for the real one. The lengths are written without needless
    // zeros, 3.0 as "3".
    DrapescopeRuleLengths lengths{354.5, 0, 3.0, 4};
    line.ListenToMessage(drapescope_panes::kRuleMeasured, &lengths);
    EXPECT_EQ(ItemText(Dialog(), 50), "Longitud medida: 354.5 píxeles    Longitud real: 3 cm");
    // The code 9 has no unit name in the text, so the line ends with the space that stands before
    // the unit. The new measure replaces the whole line.
    lengths = {12, 6, 0.25, 9};
    line.ListenToMessage(drapescope_panes::kRuleMeasured, &lengths);
    EXPECT_EQ(line.Text(), "Longitud medida: 12 repeticiones    Longitud real: 0.25 ");
}

} // namespace
