#include "framework/recipe/CChromuxParser.h"
#include "framework/recipe/tests/RecipeTestText.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

TEST(CChromuxParser, FindValue)
{
    struct Case
    {
        std::string text;
        const char* key;
        bool found;
        std::string value;
    };
    const Case cases[] = {
        {"MAXINK=250;", "MAXINK=", true, "250"},
        // A key is a plain substring: found inside a longer word, first one wins.
        {"XMAXINK=250;", "MAXINK=", true, "250"},
        {"MAXINK=1;MAXINK=2;", "MAXINK=", true, "1"},
        // Without ";" the value runs to the end of the text, over line ends.
        {"CHANNELS=4", "CHANNELS=", true, "4"},
        {"CHANNELS=4\r\nMAXINK=250;", "CHANNELS=", true, "4\r\nMAXINK=250"},
        // A key without "=" starts its value at its own last character.
        {"HUEMASK00=1;", "HUEMASK", true, "K00=1"},
        {"MAXINK=;", "MAXINK=", true, ""},
        {"CHANNELS=4;", "MAXINK=", false, ""},
        {"", "MAXINK=", false, ""},
        // The text ends at its first NUL.
        {std::string("A=1;\0MAXINK=2;", 14), "MAXINK=", false, ""},
        {"MAXINK=2;", "", false, ""},
    };
    const CChromuxParser parser;
    for (const Case& c : cases) {
        const ExactText text(c.text);
        std::string value = "left over";
        EXPECT_EQ(parser.FindValue(text.data(), text.size(), c.key, value), c.found) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    // The length given bounds the search and the value.
    std::string value;
    EXPECT_TRUE(parser.FindValue("MAXINK=250;", 9, "MAXINK=", value));
    EXPECT_EQ(value, "25");
    EXPECT_FALSE(parser.FindValue("MAXINK=250;", 6, "MAXINK=", value));
    EXPECT_FALSE(parser.FindValue(nullptr, 10, "MAXINK=", value));
}

TEST(CChromuxParser, Split)
{
    struct Case
    {
        std::string buffer;
        char separator;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        // Later fields keep their leading spaces.
        {"10, 20\r", ',', {"10", " 20"}},
        // A last piece without separator or CR is not recorded.
        {"10, 20", ',', {"10"}},
        {"5", ',', {}},
        {"  \t\n5,6\r", ',', {"5", "6"}},
        // Bytes of 128 or more at the start are skipped: a UTF-8 letter is lost.
        {"\xC3\xA9t,\xC3\xA9x\r", ',', {"t", "\xC3\xA9x"}},
        {",,\r", ',', {"", "", ""}},
        {"a\rb\rc", ';', {"a", "b"}},
        {"\r", ',', {}},
        {"   ", ',', {}},
        {"_A=1\r", '=', {"_A", "1"}},
    };
    const CChromuxParser parser;
    char* fields[CChromuxParser::kMaxFields];
    for (const Case& c : cases) {
        std::vector<char> buffer(c.buffer.begin(), c.buffer.end());
        buffer.push_back('\0');
        const int32_t count =
            parser.Split(buffer.data(), fields, static_cast<int32_t>(c.buffer.size()), c.separator);
        ASSERT_EQ(count, static_cast<int32_t>(c.fields.size())) << c.buffer;
        for (int32_t i = 0; i < count; ++i)
            EXPECT_EQ(fields[i], c.fields[static_cast<size_t>(i)]) << c.buffer;
    }
    char one[] = "1,2\r";
    EXPECT_EQ(parser.Split(one, fields, 0, ','), 0);
    EXPECT_EQ(parser.Split(one, fields, -3, ','), 0);
    EXPECT_EQ(parser.Split(one, nullptr, 4, ','), 0);
}

TEST(CChromuxParser, SplitRecordsAtMost256Fields)
{
    const CChromuxParser parser;
    char* fields[CChromuxParser::kMaxFields];
    for (const int32_t separators : {255, 256, 257, 1000}) {
        std::string text(static_cast<size_t>(separators), ',');
        EXPECT_EQ(parser.Split(text.data(), fields, separators, ','), std::min(separators, 256))
            << separators;
    }
}

TEST(CChromuxParser, IsActive)
{
    EXPECT_FALSE(CChromuxParser::IsActive("*MAXINK=300;MAXINK=250;", 23, "MAXINK="));
    EXPECT_TRUE(CChromuxParser::IsActive("MAXINK=250;", 11, "MAXINK="));
    // Anywhere in the text, also after the entry.
    EXPECT_FALSE(CChromuxParser::IsActive("HUEMASK_LIGHT00=1,2,3,Y;*HUEMASK_LIGHT00=6,50,66;", 49,
                                          "HUEMASK_LIGHT00="));
    // Only within the text's length.
    EXPECT_TRUE(CChromuxParser::IsActive("MAXINK=1;*MAXINK=2;", 9, "MAXINK="));
}

TEST(CChromuxParser, Numbers)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case
    {
        const char* text;
        int32_t decimal; // ReadDecimal
        int32_t toInt;   // NString::ToInt
    };
    const Case cases[] = {
        {"42", 42, 42},
        {" 20", 20, 20},
        {"-7", -7, -7},
        {"+3", 3, 3},
        {"42abc", 42, 0},
        {"12 34", 12, 0},
        {"abc", 0, 0},
        {"", 0, 0},
        {"1,000", 1, 1000},
        {"2147483647", kMax, kMax},
        {"2147483648", kMax, 0},
        {"99999999999999999999", kMax, 0},
        {"-2147483648", kMin, kMin},
        {"-99999999999", kMin, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CChromuxParser::ReadDecimal(c.text), c.decimal) << c.text;
        EXPECT_EQ(CChromuxParser::ToInt(c.text), c.toInt) << c.text;
    }
    EXPECT_EQ(CChromuxParser::ReadDecimal(nullptr), 0);
    EXPECT_EQ(CChromuxParser::ToInt(static_cast<const char*>(nullptr)), 0);
}

// Hostile recipe texts: each reads to a status without crashing or reading past
// its buffer, and the section holds what the entries before the fault made.
TEST(CChromux, HostileTexts)
{
    const std::string longValue(10000, '7');
    const std::string manyFields(3000, ',');
    struct Case
    {
        std::string text;
        int32_t status;
    };
    const Case cases[] = {
        {"HUEMASK00=", -1},
        {"HUEMASK00=60,120", -1},
        {"HUEMASK00=60,120,240", -1},
        {"HUEMASK00=99999999999,-99999999999,abc,1e9;", 0},
        {"HUEMASK00=" + longValue + ";", -1},
        {"HUEMASK00=1,2,3," + longValue + ";", 0},
        {"HUEMASK00=1,2,3,4" + manyFields + ";", 0},
        {"SECOND_COLOR00=" + manyFields + ";", 0},
        {"HUEMASK_LIGHT00=1,2" + longValue + ";", -1},
        {"CHANNEL_CONTACT00=1", -1},
        {"CHANNEL_CONTACT00=1,", 0},
        {"CHANNEL_CONTACT00=,;", 0},
        {"MAXINK=;", -1},
        {"COLORWITHBLACK=", -1},
        {"COLORWITHBLACK=\r\n", -1},
        {"ROUND=;", 0},
        {"CHANNELS=" + longValue + ";", 0},
        {"#_" + longValue + "=1;\r\nMAXINK=_A;", 0},
        {"#_A=" + longValue + ";\r\nMAXINK=_A;", 0},
        {"#_A\r\n#=\r\n#;\r\n#", 0},
        {std::string("HUE") + '\0' + "MASK00=1;\xff\xfe\x80", 0},
        {"\xff\xfe"
         "CHANNELS=4;",
         0},
        {std::string(300, '\r') + "BLACKMASK=-5;", 0},
    };
    for (const Case& c : cases) {
        CChromux recipe;
        EXPECT_EQ(ParseText(recipe, c.text), c.status) << c.text.substr(0, 60);
    }
}

} // namespace
