// A C string marked FF FE holds UTF-16 little-endian units and ends at its first zero
// unit: units with a zero low byte are characters, and nothing past the zero unit is
// read (each case sits in a buffer of exactly its bytes).
#include "libs/utilities/NString.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

TEST(NStringMarks, MarkedUtf16CStringStaysWithinItsBytes)
{
    struct Case
    {
        const char* what;
        std::vector<char> bytes;
        const char* utf8;
    };
    const Case cases[] = {
        {"ended by a zero unit", {'\xFF', '\xFE', 'A', '\0', '\xE9', '\0', '\0', '\0'}, "A\xC3\xA9"},
        {"U+0100 and U+4E00 are characters",
         {'\xFF', '\xFE', '\0', '\x01', '\0', '\x4E', 'B', '\0', '\0', '\0'},
         "\xC4\x80\xE4\xB8\x80"
         "B"},
        {"mark alone", {'\xFF', '\xFE', '\0', '\0'}, ""},
    };
    for (const Case& c : cases) {
        auto exact = std::make_unique<char[]>(c.bytes.size());
        std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
        const NString s(exact.get());
        EXPECT_EQ(s.GetStdString(), c.utf8) << c.what;
        EXPECT_EQ(s.GetEncoding(), NString::kEncodingUTF8) << c.what;
    }
}
