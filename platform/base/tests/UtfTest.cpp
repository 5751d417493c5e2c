/*
 * Checks conversion between UTF-8, UTF-16 and Latin-1, and the helpers that measure, cut and
 * unmark text. Well-formed text must survive both directions, while malformed input must give a
 * fixed number of replacement characters and never an error. The malformed cases are tables run
 * twice, once with the default replacement and once with a question mark, whose expected text is
 * derived from the first. UTF-16 results are mostly compared as hex, so that a failure shows the
 * exact units.
 */
#include "platform/base/Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace tvrk::base {
namespace {

// Writes each unit as four hex digits and a space, so U+1F600 gives "D83D DE00 ". A unit is at
// most FFFF, so a piece takes five characters and the ending zero, which fits the buffer of eight.
std::string Hex(const std::u16string& s)
{
    std::string out;
    char buf[8];
    for (char16_t c : s) {
        std::snprintf(buf, sizeof buf, "%04X ", unsigned(c));
        out += buf;
    }
    return out;
}

TEST(Utf, WellFormedTextRoundTrips)
{
    // One character of each UTF-8 length and then the last code point: 1+2+3+4+4 = 14 bytes, which
    // become 1+1+1+2+2 = 7 UTF-16 units because the last two need surrogate pairs.
    const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF";
    const std::u16string utf16 = u"a\xE9\x20AC\xD83D\xDE00\xDBFF\xDFFF";
    EXPECT_EQ(Hex(Utf::Utf8ToUtf16(utf8)), Hex(utf16));
    EXPECT_EQ(Utf::Utf16ToUtf8(utf16), utf8);
    EXPECT_TRUE(Utf::IsValidUtf8(utf8));
    EXPECT_EQ(Utf::Utf8ToUtf16(""), u"");
    EXPECT_EQ(Utf::Utf16ToUtf8(u""), "");
    // The explicit length keeps the zero inside the string; built from the bare literal, it would
    // end after the "a". A zero is an ordinary character to the converters.
    EXPECT_EQ(Utf::Utf8ToUtf16(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
    EXPECT_EQ(Utf::Latin1ToUtf8("caf\xE9"), "caf\xC3\xA9");
}

struct HostileUtf8
{
    const char* name;
    std::string bytes;
    std::u16string expected; // U+FFFD for each byte that starts no valid sequence
};

// The valid prefix ends at the first byte that begins no valid sequence: after whole
// characters, before a Latin-1 letter, a cut sequence or an encoded surrogate.
TEST(UtfHostileInput, TheValidPrefixEndsAtTheFirstBadByte)
{
    // In the third row the good part is "caf" (3), the two-byte letter (2), a space and "cr" (3),
    // so 8; the Latin-1 byte E8 would need continuation bytes but meets "m".
    const std::pair<std::string, size_t> rows[] = {
        {"", 0},          {"caf\xC3\xA9", 5}, {"caf\xC3\xA9 cr\xE8me", 8},
        {"\xE9t\xE9", 0}, {"ab\xE2\x82", 2},  {"a\xF0\x9F\x98\x80\xED\xA0\x80", 5},
    };
    for (const auto& [bytes, valid] : rows)
        EXPECT_EQ(Utf::Utf8ValidLength(bytes), valid) << Hex(Utf::Utf8ToUtf16(bytes));
}

// A failed sequence costs only its first byte, and decoding starts again at the next one. In E2 82
// 'x' the lead byte lacks its third byte and is replaced, 82 is then a stray continuation and is
// replaced too, and the "x" survives. In C3 C3 A9 the second C3 still forms its character.
TEST(UtfHostileInput, EachBadUtf8ByteBecomesOneReplacement)
{
    const HostileUtf8 rows[] = {
        {"overlong slash (2 bytes)", "\xC0\xAF", u"\xFFFD\xFFFD"},
        {"overlong slash (3 bytes)", "\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},
        {"overlong slash (4 bytes)", "\xF0\x80\x80\xAF", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"overlong zero", std::string("\xC0\x80", 2), u"\xFFFD\xFFFD"},
        {"truncated 2-byte at the end", "a\xC3", u"a\xFFFD"},
        {"truncated 3-byte at the end", "a\xE2\x82", u"a\xFFFD\xFFFD"},
        {"truncated 4-byte at the end", "a\xF0\x9F\x98", u"a\xFFFD\xFFFD\xFFFD"},
        {"truncated 3-byte before ASCII", "\xE2\x82x", u"\xFFFD\xFFFDx"},
        {"lead byte followed by a lead byte", "\xC3\xC3\xA9", u"\xFFFD\xE9"},
        {"stray continuation bytes", "\x80\xBFz", u"\xFFFD\xFFFDz"},
        {"encoded high surrogate", "\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},
        {"encoded low surrogate", "\xED\xBF\xBF", u"\xFFFD\xFFFD\xFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"bytes that never occur", "\xFE\xFF\xF8", u"\xFFFD\xFFFD\xFFFD"},
    };
    for (const HostileUtf8& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(Utf::IsValidUtf8(row.bytes));
        // Each row holds at least one bad byte, so the valid prefix must end before the end of the
        // text.
        EXPECT_LT(Utf::Utf8ValidLength(row.bytes), row.bytes.size());
        // An exact-size copy, so that the sanitizer sees any read past the end.
        const std::string exact(row.bytes);
        EXPECT_EQ(Hex(Utf::Utf8ToUtf16(exact)), Hex(row.expected));
        // No row contains a genuine U+FFFD, so each one in the expected text stands for a replaced
        // byte and can be swapped for the question mark.
        std::u16string question = row.expected;
        for (char16_t& c : question)
            c = c == 0xFFFD ? u'?' : c;
        EXPECT_EQ(Hex(Utf::Utf8ToUtf16(exact, U'?')), Hex(question));
    }
}

// The expected UTF-8 holds EF BF BD, the encoding of U+FFFD, for each surrogate without a partner.
struct HostileUtf16
{
    const char* name;
    std::u16string units;
    std::string expected;
};

// A high surrogate counts only when a low one follows directly. In D83D D83D DE00 the first is
// replaced and the second pairs up as U+1F600, so looking for a partner must not consume the unit
// that failed to match.
TEST(UtfHostileInput, EachUnpairedSurrogateBecomesOneReplacement)
{
    const HostileUtf16 rows[] = {
        {"lone high surrogate", u"a\xD800z", "a\xEF\xBF\xBDz"},
        {"lone low surrogate", u"a\xDC00z", "a\xEF\xBF\xBDz"},
        {"high surrogate at the end", u"a\xD83D", "a\xEF\xBF\xBD"},
        {"pair in reverse", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"two highs then a low", u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const HostileUtf16& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Utf::Utf16ToUtf8(row.units), row.expected);
        std::string question = row.expected;
        // Ends because the "?" put in contains no mark, so each turn leaves one fewer to find.
        for (size_t at; (at = question.find("\xEF\xBF\xBD")) != std::string::npos;)
            question.replace(at, 3, "?");
        EXPECT_EQ(Utf::Utf16ToUtf8(row.units, U'?'), question);
    }
}

TEST(Utf, AppendUtf8ReplacesWhatIsNoCharacter)
{
    std::string s;
    // The values sit on both sides of each change in length: 7F takes one byte, 80 and 7FF two,
    // 800 and FFFF three, 10000 and 10FFFF four. The last two, past the end of Unicode and a
    // surrogate, are replaced.
    for (char32_t c : {char32_t(0x7F), char32_t(0x80), char32_t(0x7FF), char32_t(0x800), char32_t(0xFFFF),
                       char32_t(0x10000), char32_t(0x10FFFF), char32_t(0x110000), char32_t(0xD800)})
        Utf::AppendUtf8(s, c);
    // All results collect in one string, so this also shows that each call adds to the end and
    // keeps what is there.
    EXPECT_EQ(s, "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"
                 "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf, CutsFallOnCharacterBoundaries)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"; // a é € 😀: 1+2+3+4 bytes
    // Indexed by the limit. The third character fills bytes 3 to 5, so limits 3, 4 and 5 all cut
    // at 3, and limit 6 takes it in. Limit 11 lies past the 10 bytes and gives the whole length.
    const size_t expected[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 10};
    for (size_t limit = 0; limit < std::size(expected); ++limit)
        EXPECT_EQ(Utf::Utf8Cut(text, limit), expected[limit]) << "limit " << limit;
    // Stray continuation bytes belong to no character: the cut keeps what precedes them.
    EXPECT_EQ(Utf::Utf8Cut("a\x80\x80\x80\x80", 3), 3u);
    // With no lead byte to go back to, the cut stays at the limit instead of falling to 0.
    EXPECT_EQ(Utf::Utf8Cut("\x80\x80", 1), 1u);

    const std::u16string units = u"a\xD83D\xDE00z";
    EXPECT_EQ(Utf::Utf16Cut(units, 1), 1u);
    EXPECT_EQ(Utf::Utf16Cut(units, 2), 1u); // never half a pair
    EXPECT_EQ(Utf::Utf16Cut(units, 3), 3u);
    EXPECT_EQ(Utf::Utf16Cut(units, 9), 4u);
    EXPECT_EQ(Utf::Utf16Cut(units, 0), 0u);
}

// Only one mark, and only in front, is taken off: what follows it is the text as written.
TEST(Utf, UnmarkedTakesOffOneLeadingMark)
{
    // The mark is the three bytes EF BB BF. Two of them alone are no mark and stay, and of two
    // marks in a row the second is kept as text.
    const struct
    {
        std::string_view text, unmarked;
    } cases[] = {
        {"", ""},
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB\xBF"
         "Rojo",
         "Rojo"},
        {"Rojo", "Rojo"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "Rojo",
         "\xEF\xBB\xBF"
         "Rojo"},
        {"Rojo\xEF\xBB\xBF", "Rojo\xEF\xBB\xBF"},
        {"\xEF\xBB", "\xEF\xBB"},
        {"\xEF\xBB"
         "Rojo",
         "\xEF\xBB"
         "Rojo"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf::Unmarked(c.text), c.unmarked) << c.text;
}

} // namespace
} // namespace tvrk::base
