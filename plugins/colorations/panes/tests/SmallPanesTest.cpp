// The disclosure triangle, the string field and the icon pane: clicks through the
// allowed states, the triangle's pixels, the string field's messages and renumbering,
// and where the icon's picture and frame go.
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMNotifier.h"
#include "plugins/colorations/panes/DisclosureTrianglePane.h"
#include "plugins/colorations/panes/EditTextStringValuePane.h"
#include "plugins/colorations/panes/IconPane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cairo.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace panetest;

namespace {

// Every message with the text or the int32 it carried.
class Texts : public CListener
{
public:
    Texts() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        heard.emplace_back(message, parameter ? static_cast<const char*>(parameter) : "(null)");
    }
    std::vector<std::pair<int32_t, std::string>> heard;
};

// A 14 x 14 cairo image of one state, white on black text colour: 'k' where the
// triangle covers a pixel more than half, 'w' where the edge does, '.' elsewhere.
std::vector<std::string> TriangleImage(int32_t state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 14, 14);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_paint(cr);
    DisclosureTrianglePane::Paint(cr, 14, 14, state, 0.0);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::vector<std::string> rows;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < 14; ++y) {
        std::string row;
        for (int x = 0; x < 14; ++x) {
            const uint8_t grey = data[y * stride + x * 4];
            row += grey < 64 ? 'k' : grey > 191 ? 'w' : '.';
        }
        rows.push_back(row);
    }
    cairo_surface_destroy(surface);
    return rows;
}

class SmallPanes : public DialogTest
{
protected:
    wxControl* Item(int32_t width = 14, int32_t height = 14)
    {
        return AddUserItem(dialog->GetDialog(), 10, 10, 10 + width, 10 + height);
    }
    static void Click(ItemADMPane& pane) { sADMItem.SendNotify(pane.GetItem(), kADMUserChangedNotifier); }
    Recorder heard;
};

TEST_F(SmallPanes, EachClickGoesToTheNextAllowedStateAndBroadcastsIt)
{
    struct Case
    {
        const char* what;
        int32_t start;
        std::array<bool, 4> allowed;
        std::vector<int32_t> states;
    };
    const Case cases[] = {
        {"the preview group's left and down", 0, {true, false, false, true}, {3, 0, 3}},
        {"only down", 3, {false, false, false, true}, {3, 3, 3}},
        {"all four, from the last", 3, {true, true, true, true}, {0, 1, 2}},
        {"a start outside the states", 9, {false, true, false, false}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DisclosureTrianglePane pane(Item(), c.start, c.allowed[0], c.allowed[1], c.allowed[2], c.allowed[3],
                                    nullptr, true);
        pane.Init();
        heard.Clear();
        pane.AddListener(&heard);
        for (size_t i = 0; i < c.states.size(); ++i)
            Click(pane);
        std::vector<std::pair<int32_t, int32_t>> expected;
        for (int32_t s : c.states)
            expected.emplace_back(18056, s);
        EXPECT_EQ(heard.heard, expected);
        EXPECT_EQ(pane.GetState(), c.states.back());
        pane.RemoveListener(&heard);
    }
    // No allowed state breaks the contract at once rather than looping on a click.
    EXPECT_THROW(DisclosureTrianglePane(Item(), 0, false, false, false, false, nullptr, true),
                 std::invalid_argument);
}

TEST_F(SmallPanes, AReplacedMessageAndACloneKeepTheSettings)
{
    DisclosureTrianglePane pane(Item(), 0, true, false, false, true, nullptr, true);
    pane.ReplaceMessage(18056, 19300);
    pane.ReplaceMessage(18056, 19400); // no longer its number: nothing changes
    Click(pane);
    std::unique_ptr<DisclosureTrianglePane> clone(dynamic_cast<DisclosureTrianglePane*>(pane.Clone()));
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetState(), 3);
    clone->AddListener(&heard);
    Click(*clone);
    EXPECT_EQ(heard.heard, (std::vector<std::pair<int32_t, int32_t>>{{19300, 0}}));
}

TEST_F(SmallPanes, TheTrianglesCornersLieOnePixelAboveTheirComputedPlace)
{
    // State 0 on 14 x 14: tip (3, 7), base (8, 3) to (8, 12), drawn one pixel higher
    // (tip (3, 6), base x = 8 from y = 2 to 11), with the opposite grey one more pixel
    // above along the upper edge.
    const std::vector<std::string> left = {
        "..............", //
        ".......w......", //
        "......w.......", //
        ".....wkk......", //
        "....wkkk......", //
        "....kkkk......", //
        "....kkkk......", //
        ".....kkk......", //
        "......kk......", //
        ".......k......", //
        "..............", //
        "..............", //
        "..............", //
        "..............", //
    };
    EXPECT_EQ(TriangleImage(0), left);
    // The other states by their extremes: right points at x = 9 - 1, the down ones at
    // y = 9 (state 3) and y = 3 (state 1, six above), each less the pixel a tip covers
    // only in part.
    const auto lowest = [](const std::vector<std::string>& rows) {
        int y = -1;
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[size_t(i)].find('k') != std::string::npos)
                y = i;
        return y;
    };
    const auto rightmost = [](const std::vector<std::string>& rows) {
        size_t x = 0;
        for (const std::string& row : rows)
            if (row.rfind('k') != std::string::npos)
                x = std::max(x, row.rfind('k'));
        return int(x);
    };
    EXPECT_EQ(rightmost(TriangleImage(2)), 7);
    EXPECT_EQ(lowest(TriangleImage(3)), 7);
    EXPECT_EQ(lowest(TriangleImage(1)), 1);
    // A state outside 0 to 3 paints nothing.
    const std::vector<std::string> none(14, "..............");
    EXPECT_EQ(TriangleImage(7), none);
}

TEST_F(SmallPanes, ADisabledTriangleIsClearedAndShowsNoTriangle)
{
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        DisclosureTrianglePane pane(Item(), 0, true, false, false, false, nullptr, enabled);
        OffscreenDrawer target(14, 14, 0xFFFF0000u);
        pane.Draw(target.drawer);
        EXPECT_EQ(sADMItem.IsEnabled(pane.GetItem()) != 0, enabled) << "Init gives the item its state";
        bool anyDark = false, anyRed = false;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 14; ++x) {
                const uint32_t p = target.Pixel(x, y);
                anyRed |= p == 0xFFFF0000u;
                anyDark |= IsGray(p) && Red(p) < 64;
            }
        EXPECT_FALSE(anyRed) << "the item is cleared";
        EXPECT_EQ(anyDark, enabled);
    }
}

TEST_F(SmallPanes, TheStringFieldReportsUserChangesAndTheReportingMessageOnly)
{
    EditTextStringValuePane pane(AddUserItem(dialog->GetDialog(), 10, 10, 110, 30), nullptr);
    Texts texts;
    pane.AddListener(&texts);
    char silent[] = "callado";
    pane.ListenToMessage(18030, silent);
    EXPECT_EQ(ItemText(dialog->GetDialog(), sADMItem.GetID(pane.GetItem())), "callado");
    char told[] = "dicho";
    pane.ListenToMessage(18053, told);
    EXPECT_EQ(texts.heard, (std::vector<std::pair<int32_t, std::string>>{{18053, "dicho"}}));
    // Enable by the first byte; a null parameter does nothing.
    uint8_t off = 0;
    pane.ListenToMessage(18103, &off);
    EXPECT_FALSE(sADMItem.IsEnabled(pane.GetItem()));
    pane.ListenToMessage(18053, nullptr);
    EXPECT_EQ(texts.heard.size(), 1u);

    // Renumbered for the search bar: the user's typing goes out as 17426, and 17426
    // sets and reports; 18053 means nothing any more.
    pane.ReplaceMessage(18053, 17426);
    texts.heard.clear();
    sADMItem.SetText(pane.GetItem(), "tecleado");
    Click(pane);
    char again[] = "otra";
    pane.ListenToMessage(18053, again);
    pane.ListenToMessage(17426, again);
    EXPECT_EQ(texts.heard,
              (std::vector<std::pair<int32_t, std::string>>{{17426, "tecleado"}, {17426, "otra"}}));
    std::unique_ptr<EditTextStringValuePane> clone(dynamic_cast<EditTextStringValuePane*>(pane.Clone()));
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetTextMessage(), 17426);
}

TEST_F(SmallPanes, ALongTextIsCutBetweenCharacters)
{
    EditTextStringValuePane pane(AddUserItem(dialog->GetDialog(), 10, 10, 110, 30), nullptr);
    Texts texts;
    pane.AddListener(&texts);
    // 127 two-byte characters and one more: 256 bytes, cut to 254 and never mid-character.
    std::string text;
    for (int i = 0; i < 128; ++i)
        text += "\xC3\xB1";
    pane.ListenToMessage(18053, text.data());
    ASSERT_EQ(texts.heard.size(), 1u);
    EXPECT_EQ(texts.heard[0].second.size(), 254u);
    EXPECT_EQ(texts.heard[0].second, text.substr(0, 254));
}

TEST_F(SmallPanes, TheIconIsDrawnOnePixelInsideAndTheFrameOverIt)
{
    // The 16 x 16 test picture on a 20 x 20 item: what it paints lies in (1, 1) to
    // (16, 16); the frame, when on, is the item's outline over it.
    for (bool framed : {false, true}) {
        SCOPED_TRACE(framed);
        IconPane pane(Item(20, 20), 18060, framed, nullptr);
        OffscreenDrawer target(20, 20, 0xFFFF0000u);
        pane.Draw(target.drawer);
        const uint32_t cleared = target.Pixel(17, 17);
        EXPECT_NE(cleared, 0xFFFF0000u) << "the item is cleared";
        int32_t left = 99, top = 99, right = -1, bottom = -1;
        for (int32_t y = 1; y < 19; ++y)
            for (int32_t x = 1; x < 19; ++x)
                if (target.Pixel(x, y) != cleared) {
                    left = std::min(left, x), top = std::min(top, y);
                    right = std::max(right, x), bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0) << "the picture was drawn";
        EXPECT_GE(left, 1);
        EXPECT_GE(top, 1);
        EXPECT_LE(right, 16);
        EXPECT_LE(bottom, 16);
        const _t_ADMRGBColor* frame = GetPanelColor(11);
        const uint32_t corner = target.Pixel(0, 0);
        if (framed)
            EXPECT_EQ(corner & 0xFFFFFFu, uint32_t(frame->red >> 8) << 16 | uint32_t(frame->green >> 8) << 8 |
                                              uint32_t(frame->blue >> 8));
        else
            EXPECT_EQ(corner, cleared);
        std::unique_ptr<IconPane> clone(dynamic_cast<IconPane*>(pane.Clone()));
        ASSERT_TRUE(clone);
        EXPECT_EQ(clone->GetPictureID(), 18060);
        EXPECT_EQ(clone->IsFramed(), framed);
    }
}

} // namespace
