// The main dialog's arithmetic: the layout on one and two displays, duplicated panel names,
// eyedropper colours and their groups, the group menu's size and the simulation's fit zoom.

#include "plugins/drapescope/ui/DrapescopeDialogRules.h"

#include "plugins/drapescope/ui/CLayoutFillFromDrapescope.h"

#include "framework/host/AutoPluginMain.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/panes/PaneText.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

// (left, top, right, bottom) for reading the tables.
VRect R(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return VRect{top, left, bottom, right};
}

std::string Text(const VRect& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + ")";
}

bool Same(const VRect& a, const VRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(DrapescopeDialogRules, LayoutOnOneAndTwoDisplays)
{
    const VRect column = R(0, 0, 300, 700), model = R(301, 0, 1000, 700), texture = R(1001, 0, 1900, 700),
                splitter = R(301, 0, 1900, 700);
    const struct
    {
        const char* what;
        VRect main, second;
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
        const DrapescopeAreas a =
            LayoutAreas(c.main, c.second, c.columnOnMain, column, model, texture, splitter);
        EXPECT_TRUE(Same(a.column, c.column)) << c.what << ": " << Text(a.column);
        EXPECT_TRUE(Same(a.modelView, c.model)) << c.what << ": " << Text(a.modelView);
        EXPECT_TRUE(Same(a.textureView, c.texture)) << c.what << ": " << Text(a.textureView);
        EXPECT_TRUE(Same(a.splitter, c.splitter)) << c.what << ": " << Text(a.splitter);
        EXPECT_EQ(a.twoDisplays, c.two) << c.what;
    }
}

TEST(DrapescopeDialogRules, DuplicatedNames)
{
    std::vector<std::string> taken = {"Manga"};
    for (const auto& [name, expected] :
         {std::pair{"Manga", "Manga Copia"}, std::pair{"Manga", "Manga Copia 1"},
          std::pair{"Manga Copia", "Manga Copia 2"}, std::pair{"Manga Copia 1", "Manga Copia 3"}}) {
        const std::string copy = DuplicatePanelName(name, taken);
        EXPECT_EQ(copy, expected) << name;
        taken.push_back(copy);
    }
    EXPECT_EQ(DuplicatePanelName("Cuello Copia x", {}), "Cuello Copia");
    EXPECT_EQ(DuplicatePanelName("", {}), " Copia");
    EXPECT_EQ(DuplicatePanelName("Espalda", {"Espalda Copy"}, "Copy"), "Espalda Copy 1");
}

TEST(DrapescopeDialogRules, EyedropperColours)
{
    const auto of16 = [](int16_t space, std::array<uint16_t, 4> v) {
        std::array<uint8_t, 4> b{};
        EXPECT_TRUE(EyedropperBytes(5, v.data(), space, 16, b.data()));
        return b;
    };
    using B = std::array<uint8_t, 4>;
    EXPECT_EQ(of16(3, {10000, 0, 0, 0}), (B{255, 128, 128, 0}));
    EXPECT_EQ(of16(3, {20000, uint16_t(-12800), 12700, 0}), (B{255, 0, 255, 0})) << "limited to 0..255";
    EXPECT_EQ(of16(3, {0, uint16_t(-20000), 30000, 0}), (B{0, 0, 255, 0}));
    EXPECT_EQ(of16(4, {10000, 0, 0, 0})[0], 0);
    EXPECT_EQ(of16(4, {0, 0, 0, 0})[0], 255);
    EXPECT_EQ(of16(4, {30000, 0, 0, 0})[0], 0) << "past 100% stays black";
    EXPECT_EQ(of16(0, {0xFF00, 0x8012, 0x00FF, 0}), (B{0xFF, 0x80, 0x00, 0}));
    EXPECT_EQ(of16(2, {0x1111, 0x2222, 0x3333, 0x4444}), (B{0x11, 0x22, 0x33, 0x44}));

    const uint8_t raw[4] = {1, 2, 3, 4};
    std::array<uint8_t, 4> b{};
    EXPECT_TRUE(EyedropperBytes(2, raw, 0, 16, b.data())) << "kinds below 4 are bytes";
    EXPECT_EQ(b, (B{1, 2, 3, 4}));
    const float rgb[4] = {1.0f, 0.5f, 0.0f, 0.0f};
    EXPECT_TRUE(EyedropperBytes(5, rgb, 0, 32, b.data()));
    EXPECT_EQ(b[0], 255);
    EXPECT_EQ(b[1], 128);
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
    EXPECT_TRUE(ApplyEyedropperColor(*a, blue, 0));
    for (CDrapescopePanel* p : {a, b}) {
        uint8_t bytes[4] = {};
        int16_t space = -1;
        p->GetColor(bytes, space);
        EXPECT_EQ(bytes[2], 255);
        EXPECT_EQ(p->GetFillMode(), 2);
    }
    EXPECT_EQ(c->GetFillMode(), 0);
    EXPECT_FALSE(ApplyEyedropperColor(*c, blue, 0)) << "group 0 alone";
    EXPECT_EQ(c->GetFillMode(), 2);
}

TEST(DrapescopeDialogRules, GroupMenuAndFitZoom)
{
    EXPECT_EQ(GroupMenuEntries({}), 5);
    EXPECT_EQ(GroupMenuEntries({0, 0}), 5);
    EXPECT_EQ(GroupMenuEntries({1, 2, 3, 4, 5}), 6) << "five groups in use offer six";
    EXPECT_EQ(GroupMenuEntries({2, 9}), 10);

    const struct
    {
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
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0x00);
    EXPECT_EQ(bytes[2], 0xFF);

    name->SetCString("\xEF\xBB\xBF"
                     "Espalda");
    ASSERT_TRUE(filler.Fill(1, name, true));
    char text[64] = {};
    grouped->GetName(text, sizeof text);
    EXPECT_STREQ(text, "Espalda");
    EXPECT_FALSE(filler.Fill(2, name, false)) << "past the panels";
    EXPECT_FALSE(filler.Fill(-1, name, false));
}

} // namespace
