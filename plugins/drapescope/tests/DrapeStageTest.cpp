// The drape stage's panel entries: what each display and fill mode prepares, the panels
// left undrawn without error, the checkerboard's colours of grouped panels, and the
// entries following the model's panels from pull to pull.

#include "framework/host/AutoPluginMain.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/drapescope/CPILayerDrapescope.h"
#include "plugins/drapescope/CPILayerSquare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// The stage needs the shell's code, not a plug-in object.
AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

// Gives the tests an empty 200 by 100 model at 100 ppi and a context for an RGB document. The
// context points at channels and the model at controller, so both must outlive their users;
// controller is declared before model because members are built in that order and destroyed in
// reverse.
class DrapeEntries : public ::testing::Test
{
protected:
    DrapeEntries() : model(&controller, 200, 100, 100.0)
    {
        context.documentMode = 3; // RGB: the colours below are in the target space already
        context.channelNames = &channels;
        context.squareSize = {1.0, 2}; // one inch: 100 px at the panel's 100 ppi
        context.color1 = {{255, 255, 0, 255}, 0};
        context.color2 = {{255, 255, 255, 255}, 0};
    }
    // Each call adds one more panel to the same model, so a test that loops over cases leaves the
    // earlier panels in place. Apart from the fill mode, the values describe a panel with nothing
    // to hold it back: a texture resolution above 0 and no mask or shadows channel.
    CDrapescopePanel& AddPanel(int16_t fill)
    {
        CDrapescopePanel* panel = model.AddPanelWithRect(VRect{10, 10, 50, 90});
        panel->SetFillMode(fill);
        panel->SetTextureResolution(100, false);
        const uint8_t red[4] = {200, 10, 20, 255};
        panel->SetColor(red, 0);
        panel->SetShadowsName("ShadowsNone");
        panel->SetShadowsIndex(-2);
        return *panel;
    }
    static DrapescopeEntry EntryFor(const CDrapescopePanel& panel)
    {
        DrapescopeEntry entry;
        entry.panel = &panel;
        entry.fillMode = panel.GetFillMode();
        return entry;
    }
    CNewDataController controller;
    CDrapescopeData model;
    std::vector<std::string> channels = {"Red", "Green", "Blue", "Collar", "Folds"};
    DrapescopeEntryContext context;
};

// Readiness depends on display mode, fill and visibility together. The checkerboard needs no
// texture, so an image panel is ready in mode 1 but not in mode 2, where no texture has been
// supplied; a hidden panel is not ready even as a checkerboard.
TEST_F(DrapeEntries, DisplayAndFillModes)
{
    struct Case
    {
        const char* what;
        int16_t displayMode;
        int16_t fill;
        bool visible;
        bool ready;
    };
    const Case cases[] = {
        {"nothing drawn", 0, 2, true, false},
        {"checkerboard of a colour panel", 1, 2, true, true},
        {"checkerboard of an image panel", 1, 1, true, true},
        {"colour fill", 2, 2, true, true},
        {"image fill without a texture to hand", 2, 1, true, false},
        {"no fill", 2, 0, true, false},
        {"background-image fill", 2, 3, true, false},
        {"hidden panel", 1, 2, false, false},
    };
    for (const Case& c : cases) {
        CDrapescopePanel& panel = AddPanel(c.fill);
        panel.SetVisible(c.visible);
        context.displayMode = c.displayMode;
        DrapescopeEntry entry = EntryFor(panel);
        // The return value reports errors and ready reports whether there is something to draw, so
        // a panel left undrawn still returns true.
        ASSERT_TRUE(PrepareDrapescopeEntry(entry, panel, context)) << c.what;
        EXPECT_EQ(entry.ready, c.ready) << c.what;
        if (entry.ready) {
            EXPECT_EQ(entry.params.panel, &panel) << c.what;
            EXPECT_EQ(entry.params.displayMode, c.displayMode) << c.what;
            EXPECT_EQ(entry.params.fillMode, c.fill) << c.what;
            EXPECT_EQ(entry.params.blendBase, 1) << c.what;
            EXPECT_EQ(entry.params.checkerSize, 100) << c.what;
            EXPECT_EQ(entry.params.shadowsIndex, -2) << c.what;
        }
        if (c.displayMode == 2 && c.fill == 2) {
            EXPECT_EQ(entry.params.fillColor[0], 200);
            EXPECT_EQ(entry.params.fillColor[2], 20);
        }
    }
}

// Names resolve against the context's channel list, counted from 0: Collar is 3 and Folds is 4.
// With no match the mask index is -1 and the shadows index -2, while ShadowsImage gives -1. The
// channel fields are -1 when no document channel is used.
TEST_F(DrapeEntries, ChannelsAndResolutionDecideWhatIsDrawn)
{
    struct Case
    {
        const char* what;
        const char* mask;
        const char* shadows;
        double resolution;
        // A leading plane moves the index but not the channel: Collar stays channel 3 while its
        // index goes from 3 to 4, and Folds stays channel 4 while its index goes to 5.
        bool leadingPlane;
        bool ready;
        int16_t maskIndex, shadowsIndex;
        int16_t maskChannel, shadowsChannel;
    };
    const Case cases[] = {
        {"shadows from the image", "", "ShadowsImage", 100, false, true, -1, -1, -1, -1},
        {"a mask channel", "Collar", "ShadowsNone", 100, false, true, 3, -2, 3, -1},
        {"a shadows channel", "", "Folds", 100, false, true, -1, 4, -1, 4},
        {"both, after a leading plane", "Collar", "Folds", 100, true, true, 4, 5, 3, 4},
        {"a colour channel as the mask", "Green", "ShadowsNone", 100, false, true, 1, -2, 1, -1},
        {"unknown names: none", "Cuff", "Creases", 100, false, true, -1, -2, -1, -1},
        {"texture resolution 0: skipped", "", "ShadowsNone", 0, false, false, -1, -2, -1, -1},
    };
    context.displayMode = 1;
    for (const Case& c : cases) {
        CDrapescopePanel& panel = AddPanel(2);
        panel.SetMaskName(c.mask);
        panel.SetShadowsName(c.shadows);
        panel.SetTextureResolution(c.resolution, false);
        context.leadingExtraPlane = c.leadingPlane;
        DrapescopeEntry entry = EntryFor(panel);
        ASSERT_TRUE(PrepareDrapescopeEntry(entry, panel, context)) << c.what;
        EXPECT_EQ(entry.ready, c.ready) << c.what;
        // A panel skipped for its resolution is checked for ready and nothing more; the index
        // values in its row are not compared.
        if (c.resolution > 0) {
            EXPECT_EQ(entry.maskIndex, c.maskIndex) << c.what;
            EXPECT_EQ(entry.shadowsIndex, c.shadowsIndex) << c.what;
            EXPECT_EQ(entry.params.shadowsIndex, c.shadowsIndex) << c.what;
            EXPECT_EQ(entry.maskChannel, c.maskChannel) << c.what;
            EXPECT_EQ(entry.shadowsChannel, c.shadowsChannel) << c.what;
        }
    }
}

// A panel's channels are asked for in the list that holds them and found again in the
// planes of the read, which takes the selected channels list by list.
TEST(DrapeChannelPlanes, ChannelsMapToTheirPlanes)
{
    // Channels count from 0 with the colour channels first, so an alpha's bit is the channel less
    // the number of colours: channel 4 is bit 1 in RGB (4 - 3) and bit 0 in CMYK (4 - 4). The row
    // past the limit would need bit kChannelSelectionMapSize, one more than the last bit a list
    // holds.
    struct Case
    {
        const char* what;
        int32_t channel;
        int16_t documentMode;
        bool fits;
        int32_t list, bit;
    };
    const Case cases[] = {
        {"grey: the first alpha channel", 1, 1, true, kChannelListAlpha, 0},
        {"RGB: a colour channel", 2, 3, true, kChannelListComposite, 2},
        {"RGB: the second alpha channel", 4, 3, true, kChannelListAlpha, 1},
        {"CMYK: black is a colour channel", 3, 4, true, kChannelListComposite, 3},
        {"CMYK: the first alpha channel", 4, 4, true, kChannelListAlpha, 0},
        {"past what a selection holds", 3 + kChannelSelectionMapSize, 3, false, 0, 0},
        {"no channel", -1, 3, false, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t list = -1, bit = -1;
        ASSERT_EQ(DrapescopeChannelBit(c.channel, c.documentMode, list, bit), c.fits) << c.what;
        if (c.fits) {
            EXPECT_EQ(list, c.list) << c.what;
            EXPECT_EQ(bit, c.bit) << c.what;
        }
    }

    // RGB with transparency and alpha channels 0, 2 and 5 held; the read asks for the
    // colours, the transparency and alpha channels 2 and 5.
    ChannelSelection present = EmptyChannelSelection();
    present.mask[kChannelListComposite] = 0b111;
    present.mask[kChannelListTransparency] = 0b1;
    present.mask[kChannelListAlpha] = 0b111111;
    ChannelSelection read = present;
    read.mask[kChannelListAlpha] = 0b100100;
    // The read lays out 3 colours, 1 transparency and then the 2 alpha channels asked for, as
    // planes 0 to 5. Alpha 2 is therefore plane 3 + 1 = 4 and alpha 5 follows at 5, whatever their
    // bit numbers.
    EXPECT_EQ(DrapescopePlaneOf(read, present, kChannelListComposite, 1), 1);
    EXPECT_EQ(DrapescopePlaneOf(read, present, kChannelListAlpha, 2), 4) << "after the transparency";
    EXPECT_EQ(DrapescopePlaneOf(read, present, kChannelListAlpha, 5), 5);
    EXPECT_EQ(DrapescopePlaneOf(read, present, kChannelListAlpha, 0), -1) << "not read";
    // Alpha 5 is still in the read mask, but the document now holds only alphas 0 to 2. A channel
    // has a plane only when both masks carry its bit.
    present.mask[kChannelListAlpha] = 0b111;
    EXPECT_EQ(DrapescopePlaneOf(read, present, kChannelListAlpha, 5), -1) << "not held";
    EXPECT_EQ(DrapescopePlaneOf(read, present, kChannelListCount, 0), -1);

    // The entry's channels join a selection: a colour channel is already there.
    DrapescopeEntry entry;
    entry.maskChannel = 5;    // alpha 2 in RGB
    entry.shadowsChannel = 0; // red
    const ChannelSelection base = EmptyChannelSelection();
    ChannelSelection with = base;
    with.mask[kChannelListComposite] = 0b111;
    // The last argument is the document mode, by which channel 5 becomes alpha bit 5 - 3 = 2.
    // Red's bit 0 is already set in the composite mask, so adding it changes nothing.
    with = WithEntryPlanes(with, entry, 3);
    EXPECT_EQ(with.mask[kChannelListComposite], 0b111u);
    EXPECT_EQ(with.mask[kChannelListAlpha], 0b100u);
}

// Group 0 keeps the context's first square colour. The higher groups take a palette colour,
// counted from 0, by (group - 1) mod 6, so groups 2 and 8 both get colour 1 and group 6 gets
// colour 5. The second square colour does not follow the group.
TEST_F(DrapeEntries, GroupedPanelsShareTheirFirstSquareColour)
{
    context.displayMode = 1;
    const struct
    {
        int32_t group;
        uint8_t expected[4];
    } cases[] = {
        {0, {255, 255, 0, 255}}, // square colour 1
        {2, {0xFF, 0x00, 0xFF, 0xFF}},
        {8, {0xFF, 0x00, 0xFF, 0xFF}}, // (8 - 1) mod 6 = 1
        {6, {0x00, 0x00, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        CDrapescopePanel& panel = AddPanel(2);
        panel.SetGroupID(c.group);
        DrapescopeEntry entry = EntryFor(panel);
        ASSERT_TRUE(PrepareDrapescopeEntry(entry, panel, context));
        EXPECT_EQ(std::memcmp(entry.params.checkerA, c.expected, 4), 0) << c.group;
        EXPECT_EQ(entry.params.checkerB[0], 255) << c.group;
    }
}

TEST_F(DrapeEntries, EntriesFollowTheModel)
{
    CPILayerDrapescope stage(nullptr, &controller, 3, 100.0, channels);
    EXPECT_EQ(stage.RebuildEntries(1.0), -109) << "no model";
    stage.SetUserData(&model);
    stage.SetDisplay(2, 0);
    CDrapescopePanel& colour = AddPanel(2);
    CDrapescopePanel& hidden = AddPanel(2);
    // A hidden panel still has its entry, marked not ready, so entries and panels keep the same
    // positions.
    hidden.SetVisible(false);
    ASSERT_EQ(stage.RebuildEntries(0.5), 0);
    ASSERT_EQ(stage.Entries().size(), 2u);
    EXPECT_TRUE(stage.Entries()[0].ready);
    EXPECT_FALSE(stage.Entries()[1].ready);
    EXPECT_EQ(stage.Entries()[0].params.modelScale, 0.5);

    // A fill changed from colour to image gets a fresh entry; the last panel removed
    // takes its entry with it.
    colour.SetFillMode(1);
    model.RemovePanel(&hidden);
    ASSERT_EQ(stage.RebuildEntries(1.0), 0);
    ASSERT_EQ(stage.Entries().size(), 1u);
    EXPECT_EQ(stage.Entries()[0].fillMode, 1);
    EXPECT_FALSE(stage.Entries()[0].ready) << "no texture to hand";

    // The checkerboard messages switch the display; the size reaches the entries.
    stage.ListenToMessage(drapescope_messages::kCheckerboard, nullptr);
    // Unit 0 means pixels, so the 50 is used as it is, whatever the resolution.
    DrapescopeSquareSize size{50, 0};
    stage.ListenToMessage(drapescope_messages::kSquareSize, &size);
    ASSERT_EQ(stage.RebuildEntries(1.0), 0);
    EXPECT_TRUE(stage.Entries()[0].ready);
    EXPECT_EQ(stage.Entries()[0].params.checkerSize, 50);
}

// The checkerboard's repeat: a tile of two squares a side, shown three tiles wide but
// never past the largest document side; its display settings are a document's default.
TEST(CheckerboardSource, RepeatDescriptionAndDisplay)
{
    CNewDataController controller;
    CPILayerSquare square(nullptr, &controller);
    EXPECT_EQ(square.SquarePixels(), 64) << "64 px at 72 ppi when made";
    const struct
    {
        DrapescopeSquareSize size;
        double resolution;
        // q is the square in pixels and side the extent shown. Unit 2 is inches: 1.0 at 150 ppi is
        // 150 px, a tile is 300 and three tiles are 900. Unit 4 is centimetres: 10 / 2.54 * 254 =
        // 1000. In the last row 2000 inches would be 600000 px and are cut to 300000.
        int32_t q, side;
    } cases[] = {
        {{1.0, 2}, 150, 150, 900},
        {{10.0, 4}, 254, 1000, 6000},
        {{0.001, 0}, 150, 1, 6},            // below a pixel: one
        {{2000.0, 2}, 300, 300000, 300000}, // past the largest side: capped
    };
    for (const auto& c : cases) {
        DrapescopeSquareSize size = c.size;
        square.ListenToMessage(drapescope_messages::kSquareSize, &size);
        // The resolution is set after the size, so the square has to keep its size in units and
        // derive the pixels from whichever resolution came last.
        square.SetResolution(c.resolution);
        EXPECT_EQ(square.SquarePixels(), c.q);
        const VRapport r = square.GetRepeatInfo();
        EXPECT_EQ(r.tileType, 1);
        EXPECT_EQ(r.offsetNum, 1);
        EXPECT_EQ(r.offsetDen, 1);
        EXPECT_EQ(r.extraByte1 | (r.extraByte2 << 8), 128);
        // The tile itself goes past the cap: in the last row it is 600000 a side while the extent
        // shown stops at 300000.
        EXPECT_EQ(r.tileBottom, 2 * c.q);
        EXPECT_EQ(r.tileRight, 2 * c.q);
        EXPECT_EQ(r.secondBottom, c.side);
        EXPECT_EQ(r.secondRight, c.side);
        EXPECT_EQ(r.tileTop | r.tileLeft | r.secondTop | r.secondLeft, 0);
    }

    const Repeat display = square.GetRepeatDisplay();
    EXPECT_EQ(display.version, 16);
    EXPECT_EQ(display.value1, 0);
    EXPECT_EQ(display.color[0] & display.color[1] & display.color[2], 255);
    EXPECT_EQ(display.enabled, 1);
    EXPECT_EQ(uint32_t(display.blendMode), FourCC("Nrml"));
    EXPECT_EQ(display.length1, 150.0);
    EXPECT_EQ(display.length2, 37.5);
    EXPECT_EQ(display.percent1, 100.0);
    EXPECT_EQ(display.percent2, 25.0);

    const DrapescopeColor green{{0, 255, 0, 255}, 0};
    // ListenToMessage takes a pointer to non-const data, hence the cast; green is a const object,
    // so the handler must only read it.
    square.ListenToMessage(drapescope_messages::kSquareColor2, const_cast<DrapescopeColor*>(&green));
    EXPECT_EQ(square.GetColor2().bytes[1], 255);
    EXPECT_EQ(square.GetColor2().bytes[0], 0);
}

} // namespace
