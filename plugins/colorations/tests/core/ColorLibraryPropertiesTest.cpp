// The page number and name a colour library's page set-up gives the layout engine.
#include "plugins/colorations/core/CColorLibraryProperties.h"

#include <gtest/gtest.h>

#include <string>

// A properties object answers by key into a buffer whose size the caller gives, returning 0 when
// it did so and -1 when the key is unknown or the text and its NUL do not fit. The page starts at
// 1 and is kept as a number between calls.
TEST(ColorLibraryProperties, PageAndName)
{
    CColorLibraryProperties properties(NString("Studio"));
    char text[16] = "untouched";
    EXPECT_EQ(properties.GetProperty("Page", 0, text, sizeof text), 0);
    EXPECT_EQ(std::string(text), "1");
    EXPECT_TRUE(properties.IsAvailable());

    struct Case
    {
        const char* key;
        const char* value;
        int32_t set;
        int32_t page;
    };
    // The rows share one object: the two refused keys still see the 10 set by the first row. Text
    // is read as far as its leading number, so "12abc" gives 12 and "x" gives 0.
    const Case cases[] = {{"Page", "10", 0, 10}, {"page", "3", -1, 10}, {"Pages", "3", -1, 10},
                          {"Page", "-4", 0, -4}, {"Page", "x", 0, 0},   {"Page", "12abc", 0, 12}};
    for (const Case& c : cases) {
        EXPECT_EQ(properties.SetProperty(c.key, 0, c.value), c.set) << c.key << " " << c.value;
        EXPECT_EQ(properties.GetPage(), c.page) << c.key << " " << c.value;
    }

    properties.SetProperty("Page", 0, "10");
    char two[2] = {'k', 0};
    EXPECT_EQ(properties.GetProperty("Page", 0, two, 2), -1) << "\"10\" and its NUL need 3 bytes";
    EXPECT_EQ(two[0], 'k');
    EXPECT_EQ(properties.GetPropertyText("Page", 0, text, 3), 0);
    EXPECT_EQ(std::string(text), "10");
    EXPECT_EQ(properties.GetProperty("Width", 0, text, sizeof text), -1);

    EXPECT_EQ(properties.GetName(text, sizeof text), 0);
    EXPECT_EQ(std::string(text), "Studio");
    // "Studio" is 6 characters and needs 7 bytes with its NUL.
    EXPECT_EQ(properties.GetName(text, 6), -1);
    EXPECT_EQ(properties.GetDocumentName(text, 7), 0);
}
