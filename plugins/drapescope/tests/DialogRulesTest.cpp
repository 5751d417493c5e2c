// The main dialog's arithmetic: the layout on one and two displays, duplicated panel names,
// eyedropper colours and their groups, the group menu's size and the simulation's fit zoom.

#include "plugins/drapescope/ui/DrapescopeDialogRules.h"

#include "plugins/drapescope/ui/CLayoutFillFromDrapescope.h"
#include "plugins/drapescope/ui/DrapescopePanelCommands.h"
#include "plugins/drapescope/ui/DrapescopePanelPanes.h"

#include "framework/host/AutoPluginMain.h"
#include "framework/host/stages/CPIFileSharedList.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/panes/PaneText.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/drapescope/tests/ChannelRecords.h"
#include "plugins/drapescope/tests/NamedPanels.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

// Gives null because these tests make no plugin object; they call the layout rules and the panel
// commands directly.
AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

// (left, top, right, bottom) for reading the tables.
VRect R(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // VRect takes top before left and bottom before right, so the values change places here.
    // Rectangles written directly as VRect{...} below use that other order.
    return VRect{top, left, bottom, right};
}

// Prints the edges in the order R takes them, so a failed case can be compared with the table as
// it stands.
std::string Text(const VRect& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + ")";
}

// Compares the four edges exactly, with no tolerance, so a layout one pixel off fails.
bool Same(const VRect& a, const VRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// An empty second rectangle means one display. With two, the column and the model view share one
// display and the texture view gets the other.
TEST(DrapescopeDialogRules, LayoutOnOneAndTwoDisplays)
{
    const VRect column = R(0, 0, 300, 700), model = R(301, 0, 1000, 700), texture = R(1001, 0, 1900, 700),
                splitter = R(301, 0, 1900, 700);
    const struct
    {
        const char* what;
        VRect main, second;
        // Says which display gets the column and, with it, the model view.
        bool columnOnMain;
        VRect column, model, texture, splitter;
        bool two;
    } cases[] = {
        {"one display: only the column's height and the splitter's size", R(0, 0, 1920, 1040), R(0, 0, 0, 0),
         true, R(0, 0, 300, 1041), model, texture, R(301, 0, 1920, 1041), false},
        {"second display on the right, column on the main one", R(0, 0, 1920, 1040), R(1920, 0, 3200, 1024),
         true, R(0, 0, 300, 1040), R(301, 0, 1920, 1040), R(1920, 0, 3199, 1024), splitter, true},
        {"preview screen 1: column and model view on the second one", R(0, 0, 1920, 1040),
         R(1920, 0, 3200, 1024), false, R(1920, 0, 2220, 1024), R(2221, 0, 3200, 1024), R(0, 0, 1919, 1040),
         splitter, true},
        {"second display on the left", R(1280, 0, 3200, 1040), R(0, 0, 1280, 1024), true,
         R(1280, 0, 1580, 1040), R(1581, 0, 3200, 1040), R(0, 0, 1279, 1024), splitter, true},
    };
    for (const auto& c : cases) {
        // With two displays the column keeps its width of 300 and the model view starts one pixel
        // after it: from 1920 that gives 2220 and 2221. The texture view ends one pixel short of
        // its display, at 3199 for 3200. With one display the column and the splitter reach one
        // pixel past the bottom, 1041 for 1040.
        const DrapescopeAreas a =
            LayoutAreas(c.main, c.second, c.columnOnMain, column, model, texture, splitter);
        EXPECT_TRUE(Same(a.column, c.column)) << c.what << ": " << Text(a.column);
        EXPECT_TRUE(Same(a.modelView, c.model)) << c.what << ": " << Text(a.modelView);
        EXPECT_TRUE(Same(a.textureView, c.texture)) << c.what << ": " << Text(a.textureView);
        EXPECT_TRUE(Same(a.splitter, c.splitter)) << c.what << ": " << Text(a.splitter);
        EXPECT_EQ(a.twoDisplays, c.two) << c.what;
    }
}

// The name is first cut back to the part before the copy word, then the first free ending is
// taken: none, 1, 2 and so on. A copy of "Manga Copia" therefore becomes "Manga Copia 2" once the
// plain ending and 1 are taken.
TEST(DrapescopeDialogRules, DuplicatedNames)
{
    std::vector<std::string> taken = {"Manga"};
    for (const auto& [name, expected] :
         {std::pair{"Manga", "Manga Copia"}, std::pair{"Manga", "Manga Copia 1"},
          std::pair{"Manga Copia", "Manga Copia 2"}, std::pair{"Manga Copia 1", "Manga Copia 3"}}) {
        const std::string copy = DuplicatePanelName(name, taken);
        EXPECT_EQ(copy, expected) << name;
        // The copies pile up in the list, so the cases depend on their order; moving one changes
        // the numbers expected after it.
        taken.push_back(copy);
    }
    // What follows the copy word is dropped even if it is not a number. Nothing is taken here, so
    // the plain ending is free.
    EXPECT_EQ(DuplicatePanelName("Cuello Copia x", {}), "Cuello Copia");
    EXPECT_EQ(DuplicatePanelName("", {}), " Copia");
    // The last argument replaces the default word "Copia", both in the search for taken names and
    // in the result.
    EXPECT_EQ(DuplicatePanelName("Espalda", {"Espalda Copy"}, "Copy"), "Espalda Copy 1");
}

TEST(DrapescopeDialogRules, EyedropperColours)
{
    // Runs one 16-bit colour of kind 5 through the conversion. Negative components are passed as
    // their unsigned bit pattern, so uint16_t(-12800) is read back as -12800.
    const auto of16 = [](int16_t space, std::array<uint16_t, 4> v) {
        std::array<uint8_t, 4> b{};
        EXPECT_TRUE(EyedropperBytes(5, v.data(), space, 16, b.data()));
        return b;
    };
    using B = std::array<uint8_t, 4>;
    EXPECT_EQ(of16(3, {10000, 0, 0, 0}), (B{255, 128, 128, 0}));
    // In space 3 the first value maps 0..10000 to 0..255. The other two are divided by 100 and
    // moved up by 128: -12800 gives 0 and 12700 gives 255. In the next case -20000 would give -72
    // and 30000 would give 428, so both are limited.
    EXPECT_EQ(of16(3, {20000, uint16_t(-12800), 12700, 0}), (B{255, 0, 255, 0})) << "limited to 0..255";
    EXPECT_EQ(of16(3, {0, uint16_t(-20000), 30000, 0}), (B{0, 0, 255, 0}));
    EXPECT_EQ(of16(4, {10000, 0, 0, 0})[0], 0);
    // Space 4 runs the other way: 0 is 255 and 10000 is 0.
    EXPECT_EQ(of16(4, {0, 0, 0, 0})[0], 255);
    EXPECT_EQ(of16(4, {30000, 0, 0, 0})[0], 0) << "past 100% stays black";
    // Spaces 0 and 2 keep the upper byte of each value without rounding, so 0x00FF becomes 0 and
    // not 1.
    EXPECT_EQ(of16(0, {0xFF00, 0x8012, 0x00FF, 0}), (B{0xFF, 0x80, 0x00, 0}));
    EXPECT_EQ(of16(2, {0x1111, 0x2222, 0x3333, 0x4444}), (B{0x11, 0x22, 0x33, 0x44}));

    const uint8_t raw[4] = {1, 2, 3, 4};
    std::array<uint8_t, 4> b{};
    // The depth of 16 is ignored for this kind; the four bytes are copied as they are.
    EXPECT_TRUE(EyedropperBytes(2, raw, 0, 16, b.data())) << "kinds below 4 are bytes";
    EXPECT_EQ(b, (B{1, 2, 3, 4}));
    const float rgb[4] = {1.0f, 0.5f, 0.0f, 0.0f};
    EXPECT_TRUE(EyedropperBytes(5, rgb, 0, 32, b.data()));
    EXPECT_EQ(b[0], 255);
    // 0.5 * 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(b[1], 128);
    // A depth of 12 and a null pointer are refused by returning false.
    EXPECT_FALSE(EyedropperBytes(5, raw, 0, 12, b.data()));
    EXPECT_FALSE(EyedropperBytes(5, nullptr, 0, 8, b.data()));
}

TEST(DrapescopeDialogRules, EyedropperColourGoesToTheGroup)
{
    CNewDataController controller;
    CDrapescopeData model(&controller, 100, 100, 72);
    CDrapescopePanel* a = model.AddPanelWithRect(VRect{0, 0, 10, 10});
    CDrapescopePanel* b = model.AddPanelWithRect(VRect{0, 0, 10, 10});
    CDrapescopePanel* c = model.AddPanelWithRect(VRect{0, 0, 10, 10});
    a->SetGroupID(3);
    b->SetGroupID(3);
    const uint8_t blue[4] = {0, 0, 255, 0};
    // Only the first panel is named in the call. The second gets the colour and fill mode 2
    // because it shares group 3.
    EXPECT_TRUE(ApplyEyedropperColor(*a, blue, 0));
    for (CDrapescopePanel* p : {a, b}) {
        uint8_t bytes[4] = {};
        int16_t space = -1;
        p->GetColor(bytes, space);
        EXPECT_EQ(bytes[2], 255);
        EXPECT_EQ(p->GetFillMode(), 2);
    }
    EXPECT_EQ(c->GetFillMode(), 0);
    // The panel does take the colour, as the next line shows. False only tells that no group went
    // with it, since 0 means no group and is not shared.
    EXPECT_FALSE(ApplyEyedropperColor(*c, blue, 0)) << "group 0 alone";
    EXPECT_EQ(c->GetFillMode(), 2);
}

TEST(DrapescopeDialogRules, GroupMenuAndFitZoom)
{
    // The size is the highest group number in use plus one, but at least 5. It does not go by how
    // many groups there are: {2, 9} gives 10.
    EXPECT_EQ(GroupMenuEntries({}), 5);
    EXPECT_EQ(GroupMenuEntries({0, 0}), 5);
    EXPECT_EQ(GroupMenuEntries({1, 2, 3, 4, 5}), 6) << "five groups in use offer six";
    EXPECT_EQ(GroupMenuEntries({2, 9}), 10);

    const struct
    {
        // The zoom is the smaller of pw / dw and ph / dh, kept between 0.002 and 16 and cut, not
        // rounded, to four decimals: 999 / 4096 = 0.24389... gives 0.2438. A document side of 0
        // gives 1 and avoids the division.
        int32_t pw, ph, dw, dh;
        double zoom;
    } cases[] = {
        {1000, 800, 2000, 1000, 0.5},    {1000, 800, 3000, 1000, 0.3333}, {700, 700, 300, 70000, 0.01},
        {1000, 1000, 10, 10, 16},        {100, 100, 1000000, 10, 0.002},  {640, 480, 0, 480, 1},
        {1234, 999, 4096, 4096, 0.2438},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SimulationFitZoom(c.pw, c.ph, c.dw, c.dh), c.zoom) << c.pw << " " << c.dw;
}

// The row layout filled from the panels and an edited name stored back.
TEST(DrapescopeDialogRules, PanelRowsFromTheModel)
{
    CNewDataController controller;
    CDrapescopeData model(&controller, 100, 100, 72);
    CDrapescopePanel* plain = model.AddPanelWithRect(VRect{0, 0, 10, 10});
    CDrapescopePanel* grouped = model.AddPanelWithRect(VRect{0, 0, 10, 10});
    plain->SetName("Manga");
    grouped->SetName("Cuello");
    grouped->SetGroupID(8); // the second colour of the six: magenta
    CLayout layout(&controller, nullptr);
    ASSERT_EQ(layout.ParseTemplate(DrapescopePanelRowTemplate(), nullptr), 0);
    CLayoutBody* body = layout.GetBody();
    ASSERT_NE(body, nullptr);
    CLayoutFieldItem* name = nullptr;
    CLayoutFilterColorItem* square = nullptr;
    // The items are found by name, so their order in the template does not matter. If "GroupColor"
    // is not a colour item the cast gives null, and the assertion after the loop stops the test.
    for (int32_t i = 0; i < body->GetChildCount(); ++i) {
        auto* field = dynamic_cast<CLayoutFieldItem*>(body->GetChild(i));
        if (field && field->GetNameUTF8() == "Name")
            name = field;
        if (field && field->GetNameUTF8() == "GroupColor")
            square = dynamic_cast<CLayoutFilterColorItem*>(field);
    }
    ASSERT_NE(name, nullptr);
    ASSERT_NE(square, nullptr);

    CLayoutFillFromDrapescope filler;
    EXPECT_FALSE(filler.Fill(0, name, false)) << "no model";
    filler.SetSource(&model);
    // The last argument sets the direction: false fills the item from the panel with that index,
    // true stores the item's text in the panel.
    ASSERT_TRUE(filler.Fill(0, name, false));
    ASSERT_TRUE(filler.Fill(0, square, false));
    EXPECT_EQ(UnmarkedText(name->GetCString().c_str()), "Manga");
    EXPECT_FALSE(square->IsVisible()) << "no group, no square";
    ASSERT_TRUE(filler.Fill(1, name, false));
    ASSERT_TRUE(filler.Fill(1, square, false));
    EXPECT_EQ(UnmarkedText(name->GetCString().c_str()), "Cuello");
    EXPECT_TRUE(square->IsVisible());
    uint8_t bytes[4] = {};
    int16_t space = -1;
    char profile[8] = {};
    square->GetColor8(bytes, space, profile, sizeof profile);
    // There are six colours for more than six groups, so group 8 wraps round to the second one.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0x00);
    EXPECT_EQ(bytes[2], 0xFF);

    // The literal is in two parts because E is a hexadecimal digit: written together, the last
    // escape would take it in as \xBFE.
    name->SetCString("\xEF\xBB\xBF"
                     "Espalda");
    ASSERT_TRUE(filler.Fill(1, name, true));
    char text[64] = {};
    grouped->GetName(text, sizeof text);
    // The mark set with the text must not end up in the panel's name.
    EXPECT_STREQ(text, "Espalda");
    EXPECT_FALSE(filler.Fill(2, name, false)) << "past the panels";
    EXPECT_FALSE(filler.Fill(-1, name, false));
}

// Counts the references taken and released per path.
struct CountingFiles : CPIFileSharedList
{
    // Reports success without touching the disk, so the paths in these tests need not exist.
    int16_t Open(const NPath& path) override
    {
        ++held[path.GetStdString()];
        return 0;
    }
    // The count may go below zero, which makes a release without a matching reference visible.
    void Release(const NPath& path) override { --held[path.GetStdString()]; }
    int16_t GetInfo(const NPath&, CPIFileSharedRecord&) const override { return -1; }
    std::map<std::string, int> held;
};

class PanelCommands : public ::testing::Test
{
protected:
    PanelCommands() : model(&controller, 100, 100, 72) {}
    CDrapescopePanel* Add(const char* name, int32_t group = 0) { return AddNamedPanel(model, name, group); }
    std::vector<std::string> Names() const { return PanelNames(model); }
    // Declared before the model because the model's constructor takes its address, and members are
    // built in the order of their declaration.
    CNewDataController controller;
    CDrapescopeData model;
    CountingFiles files;
};

// Duplicating moves the selection to the copy, so the second call copies the copy and not the
// original.
TEST_F(PanelCommands, DuplicatesAreNamedSelectedAndHoldTheirTextures)
{
    CDrapescopePanel* manga = Add("Manga");
    manga->SetTexturePath("/t/seda.png");
    manga->SetFillMode(1);
    manga->AddMarks(drapescope_marks::kSelected);
    DuplicateSelected(model, "Copia", &files);
    // The copy is the one selected now; duplicating it again counts on.
    const auto copies = DuplicateSelected(model, "Copia", &files);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Manga", "Manga Copia", "Manga Copia 1"}));
    // One reference for each of the two copies. The original's path was set directly on the panel
    // and not through the list, so it is not counted.
    EXPECT_EQ(files.held["/t/seda.png"], 2);
    EXPECT_EQ(SelectedPanels(model), copies);
    EXPECT_TRUE(copies[0]->HasMark(drapescope_marks::kListed));
    // The file list may be null; the panel is then copied without a reference being taken.
    EXPECT_TRUE(DuplicateSelected(model, "Copia", nullptr).size() == 1);
    EXPECT_EQ(Names().back(), "Manga Copia 2");
}

TEST_F(PanelCommands, DeletingSelectsTheRowBeforeOrNone)
{
    CDrapescopePanel* a = Add("A");
    Add("B");
    CDrapescopePanel* c = Add("C");
    c->SetTexturePath("/t/c.png");
    // Stands for the reference the panel holds, since setting the path does not take one.
    files.held["/t/c.png"] = 1;
    c->AddMarks(drapescope_marks::kSelected);
    std::vector<std::string> told;
    // Reads the panel's name, so the callback has to be called while the panel still exists.
    const auto removing = [&](CDrapescopePanel& p) { told.push_back(PanelName(p)); };
    // The result is the row to select next. C was row 2 of three, so row 1 follows.
    EXPECT_EQ(DeleteSelected(model, &files, removing), 1) << "the last row: the one before it";
    EXPECT_EQ(told, (std::vector<std::string>{"C"}));
    EXPECT_EQ(files.held["/t/c.png"], 0);
    a->AddMarks(drapescope_marks::kSelected);
    EXPECT_EQ(DeleteSelected(model, &files, removing), 0) << "the first row: the new first";
    EXPECT_EQ(Names(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(DeleteSelected(model, &files, removing), -1) << "nothing selected";
    model.GetPanel(0)->AddMarks(drapescope_marks::kSelected);
    // The same -1 as for no selection, but here the panel is deleted. Only the count tells the two
    // apart.
    EXPECT_EQ(DeleteSelected(model, &files, removing), -1) << "the only panel";
    EXPECT_EQ(model.GetCount(), 0);
}

TEST_F(PanelCommands, NewPanelsTakeTheChannelOfTheirIndex)
{
    const std::vector<PSChannelInfo> channels = {MarkedChannel("Rojo", false), MarkedChannel("Verde", false),
                                                 MarkedChannel("Azul", false), MarkedChannel("Manga", true)};
    CDrapescopePanel* first = Add("Sin nombre");
    first->SetShadowsName("ShadowsImage");
    first->SetShadowsIndex(-1);
    Add("B");
    Add("C");
    CDrapescopePanel* fourth = Add("");
    // The panel is the fourth, index 3, so it takes channel 3 both for its name and for its mask.
    NameNewPanel(model, *fourth, channels, "Sin nombre");
    EXPECT_EQ(PanelName(*fourth), "Manga");
    char text[64] = {};
    fourth->GetMaskName(text, sizeof text);
    EXPECT_EQ(UnmarkedText(text), "Manga");
    EXPECT_EQ(fourth->GetMaskIndex(), 3);
    fourth->GetShadowsName(text, sizeof text);
    EXPECT_EQ(UnmarkedText(text), "ShadowsImage");
    EXPECT_EQ(fourth->GetShadowsIndex(), -1);

    CDrapescopePanel* fifth = Add("");
    NameNewPanel(model, *fifth, channels, "Sin nombre");
    // Index 4 has no channel, so the default name is used with the position counted from one. A
    // panel alone in its model, below, gets the name without a number.
    EXPECT_EQ(PanelName(*fifth), "Sin nombre-5") << "no channel 4";
    EXPECT_EQ(fifth->GetMaskIndex(), -1);

    CDrapescopeData alone(&controller, 100, 100, 72);
    CDrapescopePanel* only = alone.AddPanelWithRect(VRect{0, 0, 10, 10});
    NameNewPanel(alone, *only, {}, "Sin nombre");
    EXPECT_EQ(PanelName(*only), "Sin nombre");
}

TEST_F(PanelCommands, LoadedPanelsAppendOrReplace)
{
    const std::string file = std::string(TVRK_TEST_DATA) + "/two-panels.xvm";
    CDrapescopePanel* own = Add("Propio");
    own->SetTexturePath("/t/own.png");
    files.held["/t/own.png"] = 1;
    own->AddMarks(drapescope_marks::kSelected);
    // Appending also clears the selection and marks the old and the new panels as listed.
    ASSERT_EQ(LoadPanels(model, file, false, &files), 0);
    ASSERT_EQ(model.GetCount(), 3) << "appended to the panel there";
    EXPECT_EQ(PanelName(*model.GetPanel(0)), "Propio");
    EXPECT_TRUE(SelectedPanels(model).empty());
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(model.GetPanel(i)->HasMark(drapescope_marks::kListed));
    // Replacing has to release the textures of the panels it removes, so the reference set by hand
    // above drops to 0.
    ASSERT_EQ(LoadPanels(model, file, true, &files), 0);
    EXPECT_EQ(model.GetCount(), 2) << "in place of them";
    EXPECT_EQ(files.held["/t/own.png"], 0);
    // A file that is not there gives -43 and leaves the two panels in place.
    EXPECT_EQ(LoadPanels(model, file + ".missing", false, &files), -43);
    EXPECT_EQ(model.GetCount(), 2);
}

TEST(DrapescopeDialogRules, RuleAreaAndCentre)
{
    // 500 pixels at 150 per inch: 8.4667 cm, and twice that at rate 2.
    const DrapescopeRuleLengths lengths = RuleLengths(VPoint{0, 0}, VPoint{400, 300}, 150, 4, 2.0);
    EXPECT_NEAR(lengths.measured, 500 / 150.0 * 2.54, 1e-9);
    EXPECT_NEAR(lengths.real, 2 * 500 / 150.0 * 2.54, 1e-9);
    EXPECT_EQ(lengths.measuredUnit, 4);
    EXPECT_EQ(lengths.realUnit, 4);
    EXPECT_EQ(RuleLengths(VPoint{5, 5}, VPoint{5, 5}, 150, 0, 3).measured, 0);

    const VRect tile{10, 20, 110, 220};
    // Kind 1 shows the tile and kind 2 the whole 800 x 600 image. Other values give an area so
    // large that in practice it sets no limit.
    EXPECT_TRUE(Same(TextureVisibleArea(1, tile, 800, 600), tile));
    EXPECT_TRUE(Same(TextureVisibleArea(2, tile, 800, 600), R(0, 0, 800, 600)));
    for (const int32_t other : {0, 3, -1})
        EXPECT_TRUE(Same(TextureVisibleArea(other, tile, 800, 600), R(-1000000, -1000000, 1000000, 1000000)));

    // The centre (200, 300) at zoom 0.5 is (100, 150). Taking off half of the 400 x 300 view
    // leaves h = -100 and v = 0.
    const VPoint origin = CentredOrigin(R(100, 200, 300, 400), 0.5, 400, 300);
    EXPECT_EQ(origin.h, 100 - 200);
    EXPECT_EQ(origin.v, 150 - 150);
}

// A first row of -1 means none: up then goes to the last row and down to the first. At either end
// the row stays where it is and does not wrap round, and an empty list gives -1.
TEST(DrapescopeDialogRules, ArrowRows)
{
    const struct
    {
        int32_t first, count;
        bool up;
        int32_t row;
    } cases[] = {
        {-1, 4, true, 3}, {-1, 4, false, 0}, {0, 4, true, 0},   {3, 4, false, 3},
        {2, 4, true, 1},  {2, 4, false, 3},  {-1, 0, true, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArrowRow(c.first, c.count, c.up), c.row) << c.first << " " << c.up;
}

TEST_F(PanelCommands, JoiningAGroupTakesItsFill)
{
    CDrapescopePanel* image = Add("image", 3);
    image->SetTexturePath("/t/g.png");
    image->SetFillMode(1);
    image->SetTextureResolution(200, false);
    CDrapescopePanel* red = Add("red", 4);
    const uint8_t rgb[4] = {200, 0, 0, 255};
    red->SetColor(rgb, 0);
    red->SetFillMode(2);
    CDrapescopePanel* joiner = Add("joiner");
    joiner->SetTexturePath("/t/own.png");
    joiner->SetFillMode(1);
    files.held["/t/own.png"] = 1;
    int told = 0;
    const auto changed = [&](CDrapescopePanel&) { ++told; };
    // Joining copies the group's path, resolution and fill mode. The file references move with it:
    // the panel's own file is released and the group's is taken.
    EXPECT_TRUE(PutIntoGroup(model, *joiner, 3, &files, changed));
    std::string path;
    joiner->GetTexturePath(path);
    EXPECT_EQ(path, "/t/g.png");
    EXPECT_EQ(joiner->GetTextureResolution(), 200);
    EXPECT_EQ(files.held["/t/own.png"], 0);
    EXPECT_EQ(files.held["/t/g.png"], 1);
    EXPECT_EQ(told, 1);
    // Returns false without doing the work again.
    EXPECT_FALSE(PutIntoGroup(model, *joiner, 3, &files, changed)) << "its own group";
    // Changing to a group filled with a colour brings that group's mode 2 and its colour.
    EXPECT_TRUE(PutIntoGroup(model, *joiner, 4, &files, changed));
    EXPECT_EQ(joiner->GetFillMode(), 2);
    uint8_t bytes[4] = {};
    int16_t space = -1;
    joiner->GetColor(bytes, space);
    EXPECT_EQ(bytes[0], 200);
    // Group 0 means no group, so there is no fill to take over; only the group number changes.
    EXPECT_TRUE(PutIntoGroup(model, *joiner, 0, &files, changed));
    EXPECT_EQ(joiner->GetGroupID(), 0);
    EXPECT_EQ(joiner->GetFillMode(), 2) << "leaving a group keeps the fill";
}

} // namespace
