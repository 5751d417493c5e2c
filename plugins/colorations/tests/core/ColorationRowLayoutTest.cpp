// The chips of a coloration's row: one short row from left 5, full rows centred, further
// rows 14 lower pushing the name down, and the icon set by the panel's brightness.
#include "plugins/colorations/core/ColorationRowLayout.h"

#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/layout/LayoutRecords.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives the left edges of count chips set 13 apart: Steps(4, 3) is 4, 17, 30. A count of 0 gives
// an empty list.
std::vector<int32_t> Steps(int32_t first, int32_t count)
{
    std::vector<int32_t> lefts;
    for (int32_t i = 0; i < count; ++i)
        lefts.push_back(first + 13 * i);
    return lefts;
}

// Appends b to a. The first list is taken by value, so the caller's own list is not changed. Order
// matters, because the rows must follow one another as the chips do.
std::vector<int32_t> Join(std::vector<int32_t> a, const std::vector<int32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ColorationRowLayout, ChipsInRows)
{
    struct Case
    {
        const char* what;
        int32_t width;
        int32_t chips;
        // Compared as a whole: the chips' lefts, their tops, then two heights that both move down
        // 14 for each row after the first.
        RowChipLayout expected;
    };
    // The full-row lefts fit a span of 13n - 1 centred in the width. Nine chips span 116, so (124
    // - 116) / 2 = 4; fifteen span 194, so (200 - 194) / 2 = 3; one spans 12, so (10 - 12) / 2 =
    // -1. Ten chips would need 129 and no longer fit in 124. A last row that is not full keeps the
    // left of the full rows above it, 4 and not the 6 of a single short row.
    const Case cases[] = {
        {"no channel", 124, 0, {{}, {}, 92, 108}},
        {"four channels: one row from left 6", 124, 4, {Steps(6, 4), std::vector<int32_t>(4, 75), 92, 108}},
        {"eight channels: still one short row", 124, 8, {Steps(6, 8), std::vector<int32_t>(8, 75), 92, 108}},
        {"nine channels: a full row, centred", 124, 9, {Steps(4, 9), std::vector<int32_t>(9, 75), 92, 108}},
        {"twelve channels: a second row 14 lower",
         124,
         12,
         {Join(Steps(4, 9), Steps(4, 3)), Join(std::vector<int32_t>(9, 75), std::vector<int32_t>(3, 89)), 106,
          122}},
        {"nineteen channels: three rows",
         124,
         19,
         {Join(Join(Steps(4, 9), Steps(4, 9)), Steps(4, 1)),
          Join(Join(std::vector<int32_t>(9, 75), std::vector<int32_t>(9, 89)), std::vector<int32_t>(1, 103)),
          120, 136}},
        {"a wider body holds more per row",
         200,
         16,
         {Join(Steps(3, 15), Steps(3, 1)), Join(std::vector<int32_t>(15, 75), std::vector<int32_t>(1, 89)),
          106, 122}},
        {"a body narrower than a chip: one per row", 10, 2, {{-1, -1}, {75, 89}, 106, 122}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlaceRowChips(c.width, c.chips), c.expected);
    }
}

TEST(ColorationRowLayout, IconsByPanelBrightness)
{
    for (int32_t brightness : {-1, 0, 1, 2, 3, 4}) {
        SCOPED_TRACE(brightness);
        const RowIconNames icons = RowIconsForBrightness(brightness);
        // Only 2 and 3 select the light set. The end values -1 and 4 must fall back to the dark
        // one, as 0 and 1 do.
        const std::string shade = brightness == 2 || brightness == 3 ? "lightGray" : "darkGray";
        EXPECT_EQ(std::string(icons.padlock), "PadlockClose_" + shade);
        EXPECT_EQ(std::string(icons.folder), "Folder_" + shade);
        EXPECT_EQ(std::string(icons.world), "World_" + shade);
        EXPECT_EQ(std::string(icons.oldVersion), "Version8.0_" + shade);
    }
}

// A comparable copy of what the test needs from a LayoutChildInfo. The defaulted comparison lets
// whole vectors be checked at once, so a missing, extra or reordered element fails too.
struct Child
{
    uint32_t kind;
    std::string name;
    int16_t top, left, bottom, right;
    bool operator==(const Child&) const = default;
};

std::vector<Child> Children(const CLayout& layout)
{
    std::vector<Child> children;
    const CLayoutBody* body = layout.GetBody();
    // The body is tested before its count is read, so a layout without a body gives an empty list.
    for (int32_t i = 0; body && i < body->GetChildCount(); ++i) {
        LayoutChildInfo info;
        body->GetChildInfo(i, info, nullptr);
        children.push_back({info.kind, info.dataName, info.top, info.left, info.bottom, info.right});
    }
    return children;
}

TEST(ColorationRowLayout, TheBuiltInLayoutsParseToTheirElements)
{
    struct Case
    {
        const char* what;
        const std::string& text;
        const char* title;
        double width, height;
        std::vector<Child> children;
    };
    const Case cases[] = {
        {"the coloration row",
         ColorationRowLayoutText(),
         "Coloration",
         124,
         130,
         {{kLayoutKindField, "Name", 111, 5, 122, 119}}},
        {"the channel",
         ChannelLayoutText(),
         "Channel extended",
         100,
         110,
         {{kLayoutKindFilterColor, "Color", 0, 0, 60, 100},
          {kLayoutKindField, "ChannelName", 68, 5, 79, 95},
          {kLayoutKindField, "Name", 80, 5, 91, 95},
          {kLayoutKindField, "Library", 92, 5, 103, 95}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The zero is part of the string's own length, so back() sees it.
        EXPECT_EQ(c.text.back(), '\0') << "parsed with its terminating zero";
        // Declared before the layout that holds its address, and so destroyed after it.
        CNewDataController memory;
        CLayout layout(&memory, nullptr);
        ASSERT_EQ(layout.ParseTemplate(c.text, nullptr), 0);
        // The parsed title keeps the three bytes of a UTF-8 byte order mark in front, which the
        // table leaves out.
        EXPECT_EQ(layout.GetTitle(), std::string("\xEF\xBB\xBF") + c.title);
        // Must stop the test here on failure, since the next lines dereference the body.
        ASSERT_TRUE(layout.HasBody());
        EXPECT_EQ(layout.GetBody()->GetWidth(1.0), c.width);
        EXPECT_EQ(layout.GetBody()->GetHeight(1.0), c.height);
        EXPECT_EQ(Children(layout), c.children);
    }
}

} // namespace
