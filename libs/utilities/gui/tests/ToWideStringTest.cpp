/*
 * Checks ToWideString against a table of byte strings, code page numbers and expected UTF-16 text.
 * Code pages -1, 0 and 65001 all decode as UTF-8, while an unknown page yields empty text.
 */
#include "libs/utilities/gui/ToWideString.h"

#include <gtest/gtest.h>

TEST(ToWideString, CodePages)
{
    struct Case
    {
        std::string bytes;
        int32_t codePage;
        std::u16string expected;
    };
    // Bytes C3 A9 form one character in UTF-8.
    const Case cases[] = {
        {"A\xC3\xA9", -1, u"A\u00E9"},
        {"A\xC3\xA9", 0, u"A\u00E9"},
        {"A\xC3\xA9", 65001, u"A\u00E9"},
        {"A\xE9\x80", 1252, u"A\u00E9\u20AC"},
        {"A\xE9", 28591, u"A\u00E9"},
        {"\xF0\x9F\x98\x80", -1, u"\U0001F600"}, // a surrogate pair
        {"", 1252, u""},
        {"abc", 99999, u""}, // no such code page
    };
    for (const Case& k : cases)
        EXPECT_EQ(ToWideString(k.bytes, k.codePage), k.expected) << k.codePage;
    // Invalid UTF-8 still gives text.
    EXPECT_FALSE(ToWideString("a\xFF"
                              "b",
                              -1)
                     .empty());
}
