/*
 * Checks how text is split into tokens, which options drop or trim them, and how a tokenizer is
 * copied, emptied and used again. Separators are first converted to the encoding of the text, and
 * the split then works on single bytes, so a separator of several bytes cuts at each of them. Most
 * checks copy the tokens into a vector and compare it whole, which also covers order and empty
 * tokens.
 */
#include "libs/utilities/NStringTokenizer.h"

#include <Poco/Exception.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Tokens(const NStringTokenizer& t)
{
    return std::vector<std::string>(t.begin(), t.end());
}

TEST(NStringTokenizer, OptionsAndEdges)
{
    struct Case
    {
        const char* text;
        int32_t options;
        std::vector<std::string> tokens;
    };
    // Empty text gives no tokens, yet a separator at the end gives an empty last one: "1," yields
    // "1" and "".
    const Case cases[] = {
        {"1,2,,3", 0, {"1", "2", "", "3"}},
        {"1,2,,3", NStringTokenizer::kIgnoreEmpty, {"1", "2", "3"}},
        {" 1 , 2 ,, 3 ", NStringTokenizer::kTrim, {"1", "2", "3"}}, // trimming drops empty tokens too
        {" 1 , 2 ,, 3 ", 0, {" 1 ", " 2 ", "", " 3 "}},
        {"", 0, {}},
        {"abc", 0, {"abc"}},
        {"1,", 0, {"1", ""}},
        {"a;b,c", 0, {"a;b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " options " + std::to_string(c.options));
        // Both strings are temporaries gone after this line, so the tokens must not point into
        // them.
        const NStringTokenizer t(NString(c.text), NString(","), c.options);
        EXPECT_EQ(t.count(), c.tokens.size());
        EXPECT_EQ(Tokens(t), c.tokens);
        for (size_t i = 0; i < c.tokens.size(); ++i)
            EXPECT_EQ(t[i], c.tokens[i]);
    }
    // Each character of the separator string splits on its own; ";," is not one two-character
    // separator.
    const NStringTokenizer several("a;b,c", ";,");
    EXPECT_EQ(Tokens(several), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(NStringTokenizer, SeparatorsFollowTheTextEncoding)
{
    // A UTF-8 separator for a Latin-1 text becomes the single Latin-1 byte.
    const NString latin1(std::string("a\xE9"
                                     "b"),
                         2);
    const NString utf8Sep(std::string("\xEF\xBB\xBF\xC3\xA9"));
    // The cases below rely on the separator being UTF-8, so the test stops here if its mark was
    // not detected.
    ASSERT_EQ(utf8Sep.GetEncoding(), 4);
    const NStringTokenizer t(latin1, utf8Sep, 0);
    EXPECT_EQ(t.GetEncoding(), 2);
    EXPECT_EQ(Tokens(t), (std::vector<std::string>{"a", "b"}));
    // In a UTF-8 text a two-byte separator splits at each of its bytes.
    const NStringTokenizer u(NString(std::string("a\xC3\xA9"
                                                 "b"),
                                     4),
                             utf8Sep, 0);
    EXPECT_EQ(u.GetEncoding(), 4);
    // C3 ends "a" and A9 ends the empty token between the two bytes.
    EXPECT_EQ(Tokens(u), (std::vector<std::string>{"a", "", "b"}));
    // The std::string form detects marks. In a UTF-16 text the separator ","
    // becomes the bytes 2C 00, and each of them splits.
    const NStringTokenizer w(std::string("\xFF\xFE"
                                         "a\0,\0b\0",
                                         8),
                             std::string(","), 0);
    EXPECT_EQ(w.GetEncoding(), 5);
    EXPECT_EQ(Tokens(w), (std::vector<std::string>{"a", "", "", "b", ""}));
}

TEST(NStringTokenizer, AssignmentCopyAndRelease)
{
    NStringTokenizer target(NString("x|y|z"), NString("|"), 0);
    const NStringTokenizer source(NString(" p ; q "), NString(";"), NStringTokenizer::kTrim);
    target = source;
    EXPECT_EQ(Tokens(target), (std::vector<std::string>{"p", "q"}));
    const NStringTokenizer copy(target);
    EXPECT_EQ(Tokens(copy), Tokens(source));
    // Valid indexes are 0 and 1; an index equal to the count throws.
    EXPECT_THROW(copy[2], Poco::RangeException);

    // Releasing the tokens leaves the object usable, and Tokenize can fill it again.
    target.FreeTokens();
    EXPECT_EQ(target.count(), 0u);
    EXPECT_EQ(target.begin(), target.end());
    EXPECT_THROW(target[0], Poco::RangeException);
    target.Tokenize(NString("1 2"), NString(" "), 0);
    EXPECT_EQ(target.count(), 2u);

    const NStringTokenizer empty;
    EXPECT_EQ(empty.count(), 0u);
    EXPECT_EQ(empty.GetEncoding(), 0);
}

} // namespace
