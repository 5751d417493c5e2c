// The string dictionary read from a key:value text: what is removed, how parts split, and
// keys that differ only in letter case.

#include "libs/color/NDictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Reads the entries by index, so a comparison with the result also checks their order, the
// spelling kept for each key and that no entry is extra.
Pairs PairsOf(const NDictionary<NString>& dictionary)
{
    Pairs pairs;
    for (size_t i = 0; i < dictionary.GetCount(); ++i) {
        NString key, value;
        dictionary.GetAt(i, key, value);
        pairs.emplace_back(key.GetUtf8(), value.GetUtf8());
    }
    return pairs;
}

TEST(DictionaryText, PartsOfTwoPiecesBecomePairs)
{
    struct Case
    {
        const char* text;
        Pairs pairs;
    };
    // Braces go wherever they stand, as x:{y} shows. The text lone,,:,k: has four parts: lone and
    // the empty one hold no colon and vanish, the bare colon makes a pair of two empty strings,
    // and k: keeps an empty value.
    const Case cases[] = {
        {"{\"a\":\"1\",\"b\":\"2\"}", {{"a", "1"}, {"b", "2"}}},
        {"{\"a\":\"1\",\"url\":\"http://x\"}", {{"a", "1"}}}, // three pieces: ignored
        {"{\"A\":\"1\",\"a\":\"2\",\"b\":\"3\"}", {{"A", "2"}, {"b", "3"}}},
        {"{\"a\" : \"1\", \"b\":\"2\"}", {{"a ", " 1"}, {" b", "2"}}}, // nothing trimmed
        {"x:{y}", {{"x", "y"}}},
        {"lone,,:,k:", {{"", ""}, {"k", ""}}},
        {"ñ:é", {{"ñ", "é"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // A new dictionary for each case, because parsing does not clear earlier entries.
        NDictionary<NString> dictionary;
        ASSERT_TRUE(dictionary.ParseText(NString(std::string(c.text), NString::kEncodingUTF8))) << c.text;
        EXPECT_EQ(PairsOf(dictionary), c.pairs) << c.text;
    }
}

TEST(DictionaryText, AddReplacesOrAppends)
{
    NDictionary<NString> dictionary;
    EXPECT_TRUE(dictionary.Add(NString("Key"), NString("1")));
    EXPECT_TRUE(dictionary.Add(NString("other"), NString("2")));
    // KEY matches Key despite the case: the value changes in place, while the entry keeps its
    // position and first spelling.
    EXPECT_TRUE(dictionary.Add(NString("KEY"), NString("3")));
    EXPECT_EQ(PairsOf(dictionary), (Pairs{{"Key", "3"}, {"other", "2"}}));
    // Parsing adds to what is there.
    ASSERT_TRUE(dictionary.ParseText(NString("other:4,new:5")));
    EXPECT_EQ(PairsOf(dictionary), (Pairs{{"Key", "3"}, {"other", "4"}, {"new", "5"}}));
}

} // namespace
