// Storage, byte-order marks, encodings, conversion, access and comparison.
#include "libs/utilities/NString.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Each value is given as an int and cast to char, so bytes above 7F can be listed without the
// narrowing error a char list gives where char is signed. A 0 in the list is stored as an ordinary
// byte, where a plain C literal would be cut at it.
std::string B(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

// Turns bytes into spaced hex pairs, so C3 A9 becomes "C3 A9" and a failed comparison shows zero
// bytes and invalid UTF-8 legibly. An empty string gives an empty result.
std::string Hex(const std::string& s)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // The bytes must be read as unsigned: with a signed char, E9 would be negative and c >> 4
    // would index before the start of digits.
    for (unsigned char c : s) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// One way of building a string with the bytes and encoding number it must end up with. The builder
// is stored as a function so that construction runs inside the loop, under the trace that names
// the case.
struct BuildCase
{
    const char* name;
    std::function<NString()> build;
    std::string bytes;
    int32_t encoding;
};

// Pascal strings and C strings with explicit bytes.
const std::string kPascalUtf8 = B({4, 0xEF, 0xBB, 0xBF, 'A'});
// The length byte promises three bytes, but the text is expected to stop at the zero, leaving "a".
const std::string kPascalZero = B({3, 'a', 0, 'b'});
// The length byte counts the mark too: two bytes of mark plus four of text make 6.
const std::string kPascalUtf16 = B({6, 0xFF, 0xFE, 'A', 0, 'B', 0});
// The last two zeros form the ending UTF-16 unit. They are spelled out because c_str() adds only
// one zero byte, which is half a unit.
const std::string kCUtf16 = B({0xFF, 0xFE, 'A', 0, 'B', 0, 0xE9, 0, 0, 0});
const std::string kCUtf8 = B({0xEF, 0xBB, 0xBF, 'A', 0});
const std::string kCMarked2 = B({0xEF, 0xBB, 0xBF, 'A', 0});

// The unsigned char pointer type is what selects the Pascal overloads of NString. The pointer
// borrows the string's storage, so the string must outlive its use; callers pass named strings,
// not temporaries.
const unsigned char* P(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Runs every row of one table through the same two checks, bytes and encoding. In the expected
// values 4 goes with UTF-8 and 5 with UTF-16LE, while 0 is what remains when no mark is found and
// no encoding is given.
TEST(NStringMarks, EveryConstructorAndSetterForm)
{
    // The wide mark is the unit value FFFE. The literal is split after it because a hex escape
    // takes in every hex digit that follows, and the A would be read as part of the number.
    const std::u16string wideWithMark = u"\xFFFE"
                                        u"A\u00E9";
    // The mark counts as a unit: SetWide is given length 3, which covers the mark, A and B but not
    // the closing zero.
    const char16_t wideUnits[] = {0xFFFE, u'A', u'B', 0};
    // Whether a mark is looked for depends on the overload. A std::string given with an encoding
    // keeps its mark as text, while the data pointer and Pascal constructors strip it and keep the
    // given encoding. FF FE in a std::string leaves UTF-16 bytes with encoding 5, but in a C
    // string the text is converted and stored as UTF-8 with encoding 4.
    const BuildCase cases[] = {
        {"default", [] { return NString(); }, "", 0},
        {"encoding only", [] { return NString(3); }, "", 3},
        {"std::string EF BB BF",
         [] {
             return NString(B({0xEF, 0xBB, 0xBF, 0x41}));
         },
         "A", 4},
        {"std::string FF FE",
         [] {
             return NString(B({0xFF, 0xFE, 0x41, 0x00}));
         },
         B({0x41, 0}), 5},
        {"std::string EF BB is no mark",
         [] {
             return NString(B({0xEF, 0xBB, 0x41}));
         },
         B({0xEF, 0xBB, 0x41}), 0},
        {"std::string FE FF is no mark",
         [] {
             return NString(B({0xFE, 0xFF, 0x41}));
         },
         B({0xFE, 0xFF, 0x41}), 0},
        {"std::string shorter than a mark", [] { return NString(B({0xEF})); }, B({0xEF}), 0},
        {"std::string with encoding keeps bytes",
         [] {
             // These are the same four bytes as in the first std::string case, but the explicit
             // encoding turns detection off, so all four stay.
             return NString(B({0xEF, 0xBB, 0xBF, 0x41}), 2);
         },
         B({0xEF, 0xBB, 0xBF, 0x41}), 2},
        {"C string FF FE is UTF-16 stored as UTF-8", [] { return NString(kCUtf16.c_str()); },
         B({'A', 'B', 0xC3, 0xA9}), 4},
        {"C string EF BB BF", [] { return NString(kCUtf8.c_str()); }, "A", 4},
        {"C string plain", [] { return NString("abc"); }, "abc", 0},
        {"C string null", [] { return NString(static_cast<const char*>(nullptr)); }, "", 0},
        {"data pointer strips, keeps encoding",
         [] { return NString(static_cast<const void*>(kCMarked2.c_str()), 2); }, "A", 2},
        {"data pointer encoding 5 is wide", [] { return NString(static_cast<const void*>(u"A\u00E9"), 5); },
         B({'A', 0xC3, 0xA9}), 4},
        {"data, length, encoding 5 counts units",
         [] { return NString(static_cast<const void*>(u"ABC"), 2, 5); }, "AB", 4},
        {"data, length strips FF FE", [] { return NString(static_cast<const void*>("\xFF\xFExy"), 4, 2); },
         "xy", 2},
        {"data, length keeps zero bytes", [] { return NString(static_cast<const void*>("a\0b"), 3, 0); },
         std::string("a\0b", 3), 0},
        {"Pascal detects", [] { return NString(P(kPascalUtf8)); }, "A", 4},
        {"Pascal ends at zero byte", [] { return NString(P(kPascalZero)); }, "a", 0},
        {"Pascal UTF-16 keeps its zero bytes", [] { return NString(P(kPascalUtf16)); }, B({'A', 0, 'B', 0}),
         5},
        {"Pascal with encoding strips", [] { return NString(P(kPascalUtf8), 3); }, "A", 3},
        {"wide C string", [] { return NString(u"\u00E9"); }, B({0xC3, 0xA9}), 4},
        {"std::u16string drops FFFE", [=] { return NString(wideWithMark); }, B({'A', 0xC3, 0xA9}), 4},
        {"Set std::string detects",
         [] {
             // Starting from "x" shows that Set replaces the old text instead of adding to it.
             NString s("x");
             s.Set(B({0xEF, 0xBB, 0xBF, 'q'}));
             return s;
         },
         "q", 4},
        {"Set std::string, 4 keeps mark",
         [] {
             NString s;
             // Even when the given encoding agrees with the mark, the mark stays in the text,
             // because naming an encoding means the bytes are taken as they are.
             s.Set(B({0xEF, 0xBB, 0xBF, 'q'}), 4);
             return s;
         },
         B({0xEF, 0xBB, 0xBF, 'q'}), 4},
        {"Set C string, 4 keeps mark",
         [] {
             NString s;
             s.Set(kCUtf8.c_str(), 4);
             return s;
         },
         B({0xEF, 0xBB, 0xBF, 'A'}), 4},
        {"Set data, length, encoding keeps mark",
         [] {
             NString s;
             // The length of 3 covers the two mark bytes and one letter. The odd count is accepted
             // although encoding 5 uses two-byte units, since the bytes are stored without being
             // decoded.
             s.Set(static_cast<const void*>("\xFF\xFE"
                                            "A"),
                   3, 5);
             return s;
         },
         B({0xFF, 0xFE, 'A'}), 5},
        {"Set char pointer, length detects",
         [] {
             NString s;
             // The size_t makes 5 a length; a plain int in this position is an encoding, as in the
             // C string case above. The length includes the three mark bytes, so two characters
             // remain and z is left out.
             s.Set("\xEF\xBB\xBFxyz", size_t(5));
             return s;
         },
         "xy", 4},
        {"Set Pascal",
         [] {
             NString s;
             s.Set(P(kPascalUtf8));
             return s;
         },
         "A", 4},
        {"Set Pascal with encoding",
         [] {
             NString s;
             // Unlike the C string and std::string setters with an encoding, the Pascal one
             // removes the mark, yet the given 2 wins over the 4 that the mark stands for.
             s.Set(P(kPascalUtf8), 2);
             return s;
         },
         "A", 2},
        {"Set wide C string",
         [] {
             // The string starts with encoding 2 to show that wide input resets it to 4, whatever
             // it was before.
             NString s(2);
             s.Set(u"z");
             return s;
         },
         "z", 4},
        {"SetWide drops FFFE",
         [=] {
             NString s;
             s.SetWide(wideUnits, 3);
             return s;
         },
         "AB", 4},
        {"operator= std::string detects",
         [] {
             NString s(2);
             s = B({0xFF, 0xFE, 'x', 0});
             return s;
         },
         B({'x', 0}), 5},
        {"operator= C string",
         [] {
             NString s(2);
             s = "plain";
             return s;
         },
         "plain", 0},
        {"operator= Pascal",
         [] {
             NString s(2);
             s = P(kPascalUtf8);
             return s;
         },
         "A", 4},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        const NString s = c.build();
        EXPECT_EQ(Hex(s.GetStdString()), Hex(c.bytes));
        EXPECT_EQ(s.GetEncoding(), c.encoding);
    }
}

// Checks the mark helpers on their own. Detection needs the complete mark at the start: EF BB
// without BF gives 0, as does a null pointer.
TEST(NStringMarks, FreeFunctions)
{
    EXPECT_EQ(DetectBOMEncoding(B({0xEF, 0xBB, 0xBF})), 4);
    EXPECT_EQ(DetectBOMEncoding(B({0xFF, 0xFE})), 5);
    EXPECT_EQ(DetectBOMEncoding(B({0xFE, 0xFF})), 0);
    EXPECT_EQ(DetectBOMEncoding("\xEF\xBB"), 0);
    EXPECT_EQ(DetectBOMEncoding(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(StripBOM(B({0xFF, 0xFE, 'a'})), "a");
    // An existing mark is replaced, not kept behind the new one: FF FE 'a' with encoding 4 becomes
    // EF BB BF 'a'.
    EXPECT_EQ(AddBOM(B({0xFF, 0xFE, 'a'}), 4), B({0xEF, 0xBB, 0xBF, 'a'}));
    // Encoding 2 has no mark, so the text comes back unchanged.
    EXPECT_EQ(AddBOM("a", 2), "a");
    EXPECT_EQ(GetBOMLength(4), 3);
    EXPECT_EQ(GetBOMLength(5), 2);
    EXPECT_EQ(GetBOMLength(0), 0);
}

// When ok is false, expected and encodingAfter repeat the starting values, because a failed
// conversion must leave the string untouched.
struct ConvertCase
{
    const char* name;
    int32_t from;
    std::string bytes;
    int32_t to;
    bool ok;
    std::string expected;
    int32_t encodingAfter;
};

TEST(NStringConversion, ConvertTo)
{
    const std::string euro8 = B({0xE2, 0x82, 0xAC});
    // Text that can't be represented or decoded turns into '?' and still counts as success; only
    // an unknown encoding number fails. For UTF-16LE, E9 00 3D D8 00 DE holds the units 00E9, D83D
    // and DE00; the last two form U+1F600, which is F0 9F 98 80 in UTF-8. A high surrogate with a
    // wrong partner uses up both units: D800 0041 gives one "?", and D800 D800 DE2D gives "?" for
    // the broken pair and another for the unit left over.
    const ConvertCase cases[] = {
        {"euro to Latin-1 is replaced", 4, euro8, 2, true, "?", 2},
        {"euro to Latin-9", 4, euro8, 3, true, B({0xA4}), 3},
        {"euro to UTF-16LE", 4, euro8, 5, true, B({0xAC, 0x20}), 5},
        {"UTF-16LE to UTF-8", 5, B({0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE}), 4, true,
         B({0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}), 4},
        {"broken surrogate", 5, B({0x00, 0xD8, 0x41, 0x00}), 0, true, "?", 0},
        // An unpaired low surrogate was written into UTF-8 as bytes no UTF-8 reader accepts.
        {"unpaired low surrogate", 5, B({0x41, 0x00, 0x2D, 0xDE}), 4, true, "A?", 4},
        {"the last low surrogate, U+DFFF", 5, B({0xFF, 0xDF, 0x41, 0x00}), 4, true, "?A", 4},
        {"U+E000 after the surrogates is a character", 5, B({0x00, 0xE0}), 4, true, "\xEE\x80\x80", 4},
        {"low surrogate after a broken pair", 5, B({0x00, 0xD8, 0x00, 0xD8, 0x2D, 0xDE}), 0, true, "??", 0},
        {"Latin-1 to system (UTF-8)", 2, B({0xE9}), 0, true, B({0xC3, 0xA9}), 0},
        {"system to Latin-9", 0, euro8, 3, true, B({0xA4}), 3},
        {"e acute to ASCII", 4, B({0xC3, 0xA9}), 1, true, "?", 1},
        {"undecodable byte", 4, B({'a', 0xFF, 'b'}), 2, true, "a?b", 2},
        {"ASCII text keeps its bytes", 2, "plain", 4, true, "plain", 4},
        {"same encoding changes nothing", 4, B({0xFF}), 4, true, B({0xFF}), 4},
        {"unknown target", 4, euro8, 6, false, euro8, 4},
        {"unknown source", 9, "abc", 4, false, "abc", 9},
    };
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Passing the encoding keeps the bytes exactly as listed, with no mark detection before
        // the conversion under test.
        NString s(c.bytes, c.from);
        EXPECT_EQ(s.ConvertTo(c.to), c.ok);
        EXPECT_EQ(Hex(s.GetStdString()), Hex(c.expected));
        EXPECT_EQ(s.GetEncoding(), c.encodingAfter);
    }
}

struct EqualCase
{
    const char* name;
    NString left;
    NString right;
    bool equal;
};

// The right side is converted to the left side's encoding and then the bytes are compared, so the
// order of operands matters. Byte A4 in encoding 3 is the euro, which Latin-1 lacks; it becomes
// '?' and differs from the left A4 although the raw bytes agree. Replacement can also make
// different texts equal, as '?' and e acute are in ASCII.
TEST(NStringComparison, EqualityConvertsTheArgument)
{
    const EqualCase cases[] = {
        {"Latin-1 e acute vs UTF-8", NString(B({0xE9}), 2), NString(B({0xC3, 0xA9}), 4), true},
        {"UTF-8 e acute vs Latin-1", NString(B({0xC3, 0xA9}), 4), NString(B({0xE9}), 2), true},
        {"UTF-16 vs ASCII", NString(B({'A', 0}), 5), NString("A", 1), true},
        {"Latin-9 euro vs Latin-1 currency sign", NString(B({0xA4}), 2), NString(B({0xA4}), 3), false},
        {"ASCII '?' vs UTF-8 e acute (replaced)", NString("?", 1), NString(B({0xC3, 0xA9}), 4), true},
        {"unknown encodings compare raw bytes", NString("ab", 9), NString("ab", 2), true},
        {"zero bytes count", NString(std::string("a\0b", 3), 0), NString(std::string("a\0c", 3), 0), false},
        {"length counts", NString("ab", 0), NString("abc", 0), false},
    };
    for (const EqualCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.left == c.right, c.equal);
    }
    // The other forms detect the argument's mark first.
    const NString latin1(B({0xE9}), 2);
    // The mark makes the argument UTF-8, then C3 A9 is converted to the single byte E9 and
    // matches.
    EXPECT_TRUE(latin1 == B({0xEF, 0xBB, 0xBF, 0xC3, 0xA9}));
    EXPECT_TRUE(latin1 == B({0xEF, 0xBB, 0xBF, 0xC3, 0xA9}).c_str());
    const std::string pascal = B({5, 0xEF, 0xBB, 0xBF, 0xC3, 0xA9});
    EXPECT_TRUE(latin1 == P(pascal));
    // Without a mark the text is in the system encoding, which is UTF-8 here.
    EXPECT_TRUE(latin1 == B({0xC3, 0xA9}).c_str());
    // Read as UTF-8, a lone E9 is an incomplete sequence, so it does not become the Latin-1 e
    // acute even though the raw bytes are the same.
    EXPECT_FALSE(latin1 == B({0xE9}).c_str());
}

// Compare is held to exact results of -1, 0 and 1, while the case-insensitive and length-limited
// forms are checked only for sign or for zero. Arguments in another encoding are converted before
// comparing.
TEST(NStringComparison, OrderingFamilies)
{
    const NString abc("abc");
    EXPECT_EQ(abc.Compare("abd"), -1);
    EXPECT_EQ(NString("abd").Compare("abc"), 1);
    EXPECT_EQ(abc.Compare(NString("abc")), 0);
    EXPECT_TRUE(abc.Equals(NString(B({'a', 0, 'b', 0, 'c', 0}), 5)));
    EXPECT_EQ(NString("\xE9", 2).Compare(std::string("\xC3\xA9"), 4), 0);
    EXPECT_EQ(NString("b", 2).Compare(static_cast<const void*>(u"b"), 5), 0);
    // Compare stops at the first zero byte, operator== does not.
    const NString zeroB(std::string("a\0b", 3), 0);
    const NString zeroC(std::string("a\0c", 3), 0);
    EXPECT_EQ(zeroB.Compare(zeroC), 0);
    EXPECT_FALSE(zeroB == zeroC);
    // Unsigned bytes: E9 sorts after 'z'.
    EXPECT_EQ(NString("\xE9", 2).Compare(std::string("z"), 2), 1);

    EXPECT_EQ(abc.CompareNoCase("ABC"), 0);
    EXPECT_EQ(abc.CompareNoCase(std::string("ABC")), 0);
    EXPECT_LT(abc.CompareNoCase("ABD"), 0);
    // '_' is 5F, between 'A' (41) and 'a' (61), so folding to upper case would reverse this
    // result.
    EXPECT_LT(NString("_").CompareNoCase("A"), 0) << "letters fold to lower case: '_' sorts before 'a'";
    EXPECT_EQ(NString("\xC9", 2).CompareNoCase(std::string("\xE9"), 2) != 0, true)
        << "only ASCII letters fold";

    EXPECT_EQ(abc.CompareN("abx", 2), 0);
    EXPECT_LT(abc.CompareN("abx", 3), 0);
    EXPECT_EQ(abc.CompareNoCaseN("ABx", 2), 0);
    EXPECT_NE(abc.CompareNoCaseN("ABx", 3), 0);
    // The limit applies after conversion: the four UTF-16 bytes become "AB" first. On the raw
    // bytes the second position would hold a zero and not match 'b'.
    EXPECT_EQ(abc.CompareNoCaseN(NString(B({'A', 0, 'B', 0}), 5), 2), 0) << "UTF-16 argument converted first";
}

// The target keeps its encoding and the appended text is converted to it. Replacement goes by
// character, not byte: onto ASCII, C3 A9 and E2 82 AC give one '?' each. Encoding 8 is unknown, so
// nothing can be converted and the bytes are added raw.
TEST(NStringAppend, ConvertsToThisEncoding)
{
    struct Case
    {
        const char* name;
        NString target;
        std::function<void(NString&)> append;
        std::string bytes;
        int32_t encoding;
    };
    const Case cases[] = {
        {"UTF-8 onto ASCII", NString("a", 1),
         [](NString& s) {
             s += NString(B({0xC3, 0xA9, 0xE2, 0x82, 0xAC, 'z'}), 4);
         },
         "a??z", 1},
        {"Latin-1 onto UTF-8", NString("x", 4), [](NString& s) { s += NString(B({0xE9}), 2); },
         B({'x', 0xC3, 0xA9}), 4},
        {"marked std::string onto Latin-1", NString("x", 2),
         [](NString& s) {
             s += B({0xEF, 0xBB, 0xBF, 0xC3, 0xA9});
         },
         B({'x', 0xE9}), 2},
        {"C string onto UTF-16", NString(B({'x', 0}), 5), [](NString& s) { s += "y"; }, B({'x', 0, 'y', 0}),
         5},
        {"character 0 appends nothing", NString("x", 2), [](NString& s) { s += '\0'; }, "x", 2},
        {"character", NString("x", 2), [](NString& s) { s += 'y'; }, "xy", 2},
        {"unknown encoding appends raw", NString("x", 8),
         [](NString& s) {
             s += NString(B({0xC3, 0xA9}), 4);
         },
         B({'x', 0xC3, 0xA9}), 8},
        {"self", NString("ab", 0), [](NString& s) { s += s; }, "abab", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is const, so each case appends to a copy. In the "self" case the source is
        // also the string that grows.
        NString s = c.target;
        c.append(s);
        EXPECT_EQ(Hex(s.GetStdString()), Hex(c.bytes));
        EXPECT_EQ(s.GetEncoding(), c.encoding);
    }
}

// The calls build on one another, so their order matters: pointers and references taken early are
// read again later to show when the cache changes.
TEST(NStringAccess, CacheLifetime)
{
    NString s(B({0xC3, 0xA9}), 4);
    const char* latin1 = s.GetCString(2);
    EXPECT_STREQ(latin1, "\xE9");
    // In-place changes leave the cache and what was handed out alone.
    s += "x";
    s.ConvertTo(5);
    s.MakeUpper();
    EXPECT_STREQ(latin1, "\xE9");
    // The next cached call replaces it.
    const std::string& utf8 = s.GetStdString(4);
    EXPECT_EQ(utf8, "\xC3\xA9x");
    s.GetBytesWithBOM(4);
    EXPECT_EQ(Hex(utf8), Hex(B({0xEF, 0xBB, 0xBF, 0xC3, 0xA9, 'x'})));
    // Every assignment empties it.
    s.Set("other");
    EXPECT_TRUE(utf8.empty());
    // Fills the cache again; otherwise it would still be empty from Set, and the check after Clear
    // would prove nothing.
    s.GetStdString(2);
    s.Clear();
    EXPECT_TRUE(utf8.empty());
    EXPECT_EQ(s.GetEncoding(), 0) << "Clear keeps the encoding";
    // A copy starts without a cache; the original's stays valid.
    NString t(B({0xE9}), 2);
    // The cache of t is filled before the copies are made, so the check shows that copying from t
    // does not disturb it.
    const std::string& fromT = t.GetStdString(4);
    NString copy(t);
    copy = t;
    EXPECT_EQ(fromT, "\xC3\xA9");
    // An unknown encoding hands out the bytes unconverted.
    EXPECT_STREQ(NString("ab", 2).GetCString(42), "ab");
}

TEST(NStringAccess, BytesWithMark)
{
    EXPECT_EQ(Hex(NString(B({'a', 0}), 5).GetBytesWithBOM()), Hex(B({0xFF, 0xFE, 'a', 0})));
    EXPECT_EQ(NString("plain", 0).GetBytesWithBOM(), "plain");
    // The text is converted to the requested encoding before the mark is added: E9 becomes C3 A9
    // behind EF BB BF.
    EXPECT_EQ(Hex(NString(B({0xE9}), 2).GetBytesWithBOM(4)), Hex(B({0xEF, 0xBB, 0xBF, 0xC3, 0xA9})));
    EXPECT_EQ(Hex(NString("a", 0).GetBytesWithBOM(5)), Hex(B({0xFF, 0xFE, 'a', 0})));
    // A leading U+FEFF of the text is a character: it stays behind the mark and the
    // detecting constructor gives the text back with it.
    for (const auto& [bytes, encoding] :
         {std::pair{B({0xEF, 0xBB, 0xBF, 'q'}), 4}, std::pair{B({0xFF, 0xFE, 'q', 0}), 5}}) {
        NString marked;
        marked.Set(bytes, encoding);
        const std::string withMark = marked.GetBytesWithBOM();
        // The prefix of bytes is its own mark, three bytes for UTF-8 and two for UTF-16, so the
        // expected result holds it twice: EF BB BF EF BB BF 'q'. The constructor below then
        // removes only the first.
        EXPECT_EQ(Hex(withMark), Hex(bytes.substr(0, encoding == 4 ? 3 : 2) + bytes));
        const NString back(withMark);
        EXPECT_EQ(back.GetEncoding(), encoding);
        EXPECT_EQ(Hex(back.GetStdString()), Hex(bytes));
    }
    // The marked bytes restore the encoding through the detecting constructor.
    const NString back(NString(B({0xE9}), 2).GetBytesWithBOM(5));
    EXPECT_EQ(back.GetEncoding(), 5);
    EXPECT_EQ(Hex(back.GetStdString()), Hex(B({0xE9, 0})));
}

// Wide text is stored as UTF-8, so a Latin-1 string that goes out and back returns with encoding 4
// but still compares equal.
TEST(NStringAccess, WideForms)
{
    const NString latin1(B({'A', 0xE9}), 2);
    EXPECT_EQ(latin1.GetWString(), u"A\u00E9");
    const std::u16string marked = latin1.GetWStringWithBOM();
    ASSERT_FALSE(marked.empty());
    EXPECT_EQ(marked[0], 0xFFFE);
    const NString back(marked);
    EXPECT_EQ(back.GetEncoding(), 4);
    EXPECT_TRUE(back == latin1);
    EXPECT_EQ(back.GetWString(), u"A\u00E9");
    // Surrogate pairs survive both ways; the wide form ends at a zero byte.
    const NString emoji(u"\U0001F600x");
    EXPECT_EQ(Hex(emoji.GetStdString()), Hex(B({0xF0, 0x9F, 0x98, 0x80, 'x'})));
    EXPECT_EQ(emoji.GetWString(), u"\U0001F600x");
    EXPECT_EQ(NString(std::string("a\0b", 3), 4).GetWString(), u"a");
    // In UTF-16 text the zero high bytes belong to their units and do not end the wide form.
    EXPECT_EQ(NString(B({'h', 0, 'i', 0}), 5).GetWString(), u"hi");
}

// The length is a single byte, so a Pascal string holds at most 255 characters: 300 are cut to
// 255. An empty string gives a zero length byte.
TEST(NStringAccess, PascalStrings)
{
    NString s(std::string(300, 'x'));
    const unsigned char* p = s.GetPascalString();
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 1), 255), std::string(255, 'x'));
    NString t;
    const unsigned char* q = t.PascalFromCString("hello");
    EXPECT_EQ(q[0], 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(q + 1), 5), "hello");
    const std::string pascal = B({3, 'a', 'b', 'c'});
    EXPECT_STREQ(t.CStringFromPascal(P(pascal)), "abc");
    EXPECT_EQ(NString().GetPascalString()[0], 0);
    EXPECT_TRUE(NString("abc") == P(pascal));
}

// The result is 1003 characters long: the 1000 of longText plus "<", ">" and "7". Format returns a
// new string and leaves the text of base alone.
TEST(NStringFormat, GrowsBeyondTheFirstBuffer)
{
    const std::string longText(1000, 'q');
    const NString base("unchanged");
    const NString formatted = base.Format("<%s>%d", longText.c_str(), 7);
    EXPECT_EQ(formatted.GetStdString(), "<" + longText + ">7");
    EXPECT_EQ(base.GetStdString(), "unchanged");
    EXPECT_EQ(FormatString("%03d|%s", 5, "x"), "005|x");
    EXPECT_EQ(FormatString(std::string(256, 'a').c_str()), std::string(256, 'a'));
    EXPECT_EQ(base.Format("\xEF\xBB\xBF%s", "u").GetEncoding(), 4) << "the result is read by its mark";
    // A null format string gives an empty result.
    EXPECT_TRUE(FormatString(nullptr).empty());
}

} // namespace
