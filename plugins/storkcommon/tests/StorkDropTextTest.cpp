#include "plugins/storkcommon/StorkDropText.h"

#include <gtest/gtest.h>

namespace tvrk::stork {
namespace {

TEST(StorkDropText, FractionsOfTheHeightElseMillimetres)
{
    struct Case
    {
        int32_t drop;
        const char* text;
    };
    // 3000 pixels at 10 px/mm.
    for (const Case c : {Case{0, "1/1"}, Case{1500, "1/2"}, Case{1000, "1/3"}, Case{750, "1/4"},
                         Case{125, "12.500"}, Case{1001, "100.100"}}) {
        SCOPED_TRACE(c.drop);
        CSTK_SEP_Header h(2000, 3000, 0, 10.0f, 10.0f);
        h.SetDrop(c.drop);
        EXPECT_EQ(DropText(h), c.text);
    }
    // Whole-pixel division: a height of 1001 has its half at 500.
    CSTK_SEP_Header odd(10, 1001, 0, 10.0f, 10.0f);
    odd.SetDrop(500);
    EXPECT_EQ(DropText(odd), "1/2");
}

TEST(StorkDropText, TypedFractionsAndMillimetres)
{
    CSTK_SEP_Header h(2000, 3000, 0, 10.0f, 10.0f);
    struct Case
    {
        const char* text;
        std::optional<int32_t> drop;
    };
    for (const Case c :
         {Case{"1/3", 1000}, Case{"2/3", 2000}, Case{"-1/2", 1500}, Case{"12.5", 125}, Case{"12,5", 125},
          Case{" 7", 70}, Case{"1/0", std::nullopt}, Case{"abc", std::nullopt}, Case{"", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DropFromText(c.text, h), c.drop);
    }
    // Set through the record's setter, a third comes back as its text.
    h.SetDrop(*DropFromText("1/3", h));
    EXPECT_EQ(DropText(h), "1/3");
}

} // namespace
} // namespace tvrk::stork
