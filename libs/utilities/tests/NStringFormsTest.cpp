// Numbers, lists, pairs, versions, four-character codes, hex, Base64 and the
// in-place text edits.
#include "libs/utilities/NString.h"

#include <Poco/Exception.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Takes ints so that values above 127 can be listed without a narrowing error. Zero bytes are
// kept, which a plain C string would end at.
std::string B(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

// One row for a test of a changing call: set runs on a string prepared by the test, and text is
// what must be stored afterwards.
struct SetCase
{
    const char* name;
    std::function<void(NString&)> set;
    std::string text;
};

TEST(NStringForms, NumberSettersWriteEncoding0)
{
    const uint8_t bytes[] = {0x0A, 0xFF};
    // The packed values show the layouts. A version has the major part in the upper 16 bits, then
    // one byte each for minor and revision, and a zero revision is left out: 0x00010200 gives 1.2.
    // A short pair prints the upper half first and both halves signed, so 0x000AFFFF gives 10,-1.
    // A hex quad uses just the low byte of each number: 0x1FF gives FF. A four-character code ends
    // at its first zero byte.
    const SetCase cases[] = {
        {"SetInt", [](NString& s) { s.SetInt(-5); }, "-5"},
        {"SetUInt", [](NString& s) { s.SetUInt(4294967295u); }, "4294967295"},
        {"SetLong", [](NString& s) { s.SetLong(INT32_MIN); }, "-2147483648"},
        {"SetULong", [](NString& s) { s.SetULong(7); }, "7"},
        {"SetInt64", [](NString& s) { s.SetInt64(INT64_MIN); }, "-9223372036854775808"},
        {"SetLongLong", [](NString& s) { s.SetLongLong(-12345678901LL); }, "-12345678901"},
        {"SetUInt64", [](NString& s) { s.SetUInt64(UINT64_MAX); }, "18446744073709551615"},
        {"SetDouble", [](NString& s) { s.SetDouble(1.5); }, "1.5"},
        {"SetDouble precision", [](NString& s) { s.SetDouble(1.5, 2); }, "1.50"},
        {"SetDouble precision 0", [](NString& s) { s.SetDouble(2.4, 0); }, "2"},
        {"SetFloat", [](NString& s) { s.SetFloat(0.1f); }, "0.1"},
        {"SetFloat precision", [](NString& s) { s.SetFloat(-0.125f, 3); }, "-0.125"},
        {"SetHex", [](NString& s) { s.SetHex(255); }, "FF"},
        {"SetHex negative", [](NString& s) { s.SetHex(-1); }, "FFFFFFFF"},
        {"SetHexBytes", [=](NString& s) { s.SetHexBytes(bytes, 2); }, "0AFF"},
        {"SetHexQuad", [](NString& s) { s.SetHexQuad(255, 0, 16, 1); }, "FF001001"},
        {"SetHexQuad low byte only", [](NString& s) { s.SetHexQuad(0x1FF, 0x100, 0xABCD, 0); }, "FF00CD00"},
        {"SetFourCC", [](NString& s) { s.SetFourCC(0x3842494D); }, "8BIM"},
        {"SetFourCC with zero byte", [](NString& s) { s.SetFourCC(0x41004243); }, "A"},
        {"SetVersion", [](NString& s) { s.SetVersion(0x00010200); }, "1.2"},
        {"SetVersion revision", [](NString& s) { s.SetVersion(0x00010203); }, "1.2.3"},
        {"SetVersion 16-bit major", [](NString& s) { s.SetVersion(0xFFFF0000); }, "65535.0"},
        {"SetShortPair", [](NString& s) { s.SetShortPair(0x000AFFFF); }, "10,-1"},
        {"SetShortPair negative upper", [](NString& s) { s.SetShortPair(static_cast<int32_t>(0x80000001u)); },
         "-32768,1"},
        {"SetIntPair", [](NString& s) { s.SetIntPair(3, -4); }, "3,-4"},
        {"SetInt32Pair", [](NString& s) { s.SetInt32Pair(static_cast<int64_t>(0xFFFFFFFF00000005ull)); },
         "-1,5"},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with other text in encoding 4, so that a setter which appended or kept the old
        // encoding would be noticed.
        NString s(B({0xC3, 0xA9}), 4);
        c.set(s);
        EXPECT_EQ(s.GetStdString(), c.text);
        EXPECT_EQ(s.GetEncoding(), 0);
    }
    EXPECT_EQ(IntToString(-5), "-5");
    EXPECT_EQ(FourCCToString(0x3842494D), "8BIM");
    EXPECT_EQ(VersionToString(0x00010203), "1.2.3");
    EXPECT_EQ(DoubleToString(1.5, 2), "1.50");
    EXPECT_EQ(UIntToHexString(0xABCDu), "ABCD");
}

TEST(NStringForms, NumberReadersGiveZeroOnFailure)
{
    // Commas are taken as digit grouping and skipped, so "3,5" reads as 35. Text that is no whole
    // number of the wanted type gives 0 instead of a nearby value: "3.5" is not cut to 3, "-12" is
    // 0 when unsigned, and 4294967296 is too large for 32 bits.
    struct Case
    {
        const char* text;
        int32_t asInt;
        uint32_t asUInt;
        double asDouble;
    };
    const Case cases[] = {
        {"1,000", 1000, 1000, 1000.0},
        {"-12", -12, 0, -12.0},
        {"3.5", 0, 0, 3.5},
        {"3,5", 35, 35, 35.0},
        {"abc", 0, 0, 0.0},
        {"", 0, 0, 0.0},
        {"4294967296", 0, 0, 4294967296.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const NString s(c.text);
        EXPECT_EQ(s.ToInt(), c.asInt);
        EXPECT_EQ(s.ToUInt(), c.asUInt);
        EXPECT_DOUBLE_EQ(s.ToDouble(), c.asDouble);
        EXPECT_FLOAT_EQ(s.ToFloat(), static_cast<float>(c.asDouble));
        EXPECT_EQ(NString::StringToInt(c.text), c.asInt);
        EXPECT_DOUBLE_EQ(NString::StringToDouble(c.text), c.asDouble);
    }
    EXPECT_EQ(NString("18446744073709551615").ToUInt64(), UINT64_MAX);
    EXPECT_EQ(NString("18446744073709551615").ToULongLong(), UINT64_MAX);
    EXPECT_EQ(NString("-1").ToUInt64(), 0u);
    EXPECT_EQ(NString("ff").HexToUInt(), 255u);
    EXPECT_EQ(NString("zz").HexToUInt(), 0u);
    // The literal is split because a hex escape takes all hex digits that follow, so 10 would
    // otherwise become part of the last byte. After the mark is skipped, hexadecimal 10 is 16.
    EXPECT_EQ(NString::HexStringToUInt("\xEF\xBB\xBF"
                                       "10"),
              16u)
        << "static readers detect the mark";
}

TEST(NStringForms, DoublesRoundTrip)
{
    const double values[] = {0.0, -0.0,     1.5, 0.1, -123456.789, 1e-300, 1.7976931348623157e308,
                             3.0, 1.0 / 3.0};
    // The comparison is exact, not approximate, so the text must carry enough digits to restore
    // the same value, even for 1.0 / 3.0.
    for (double v : values) {
        NString s;
        s.SetDouble(v);
        SCOPED_TRACE(s.GetStdString());
        EXPECT_EQ(s.ToDouble(), v);
        // Commas separate the items in the list forms, so a grouped number would fall apart there.
        EXPECT_EQ(s.GetStdString().find(','), std::string::npos) << "no grouping";
    }
    for (float v : {0.1f, -2.75f, 3.4e38f, 1e-30f}) {
        NString s;
        s.SetFloat(v);
        SCOPED_TRACE(s.GetStdString());
        EXPECT_EQ(s.ToFloat(), v);
    }
}

TEST(NStringForms, FourCharacterCodes)
{
    struct Case
    {
        std::string text;
        uint32_t code;
    };
    // The first character goes into the top byte, missing ones count as zero and a fifth is
    // ignored: "ABC" gives 0x41424300. The last row has bytes above 0x7F, which must not spread
    // their sign bit into the rest of the code.
    const Case cases[] = {
        {"8BIM", 0x3842494D},
        {"Cmd ", 0x436D6420},
        {"8BIMX", 0x3842494D},
        {"ABC", 0x41424300},
        {"A", 0x41000000},
        {"", 0},
        {B({0xFF, 0x80, 0x01, 0x00}), 0xFF800100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NString(c.text, 0).GetFourCC(), c.code);
        EXPECT_EQ(NString::StringToFourCC(c.text), c.code);
    }
    NString s;
    s.SetFourCC(0x436D6420);
    EXPECT_EQ(s.GetFourCC(), 0x436D6420u);
}

TEST(NStringForms, Versions)
{
    struct Case
    {
        const char* text;
        uint32_t version;
    };
    // Each part is shifted to its place and merged with OR. In "1.512", 512 << 8 is 0x20000, and
    // with 0x10000 from the 1 that makes 0x30000. In the five-part row 1 and 5 share a place and
    // give 1 | 5 = 5, not the sum 6. A part that is no number counts as 0.
    const Case cases[] = {
        {"1.2.3", 0x00010203},     {"1.2", 0x00010200},
        {"7", 0x00070000},         {"1.2.3.4", 0x04010203}, // a fourth part lands in the top byte
        {"1.2.3.4.5", 0x04050203},                          // and the fifth is shifted by 16 again
        {"1.512", 0x00030000},                              // 512 << 8 spills into the major part
        {"x.2", 0x00000200},       {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NString(c.text).ToVersion(), c.version);
        EXPECT_EQ(NString::StringToVersion(c.text), c.version);
    }
    // The major part is 16 bits wide, so 0x0A0B0C0D is written as 2571.12.13 and still reads back
    // unchanged.
    for (uint32_t v : {0x00010200u, 0x00010203u, 0x0A0B0C0Du}) {
        NString s;
        s.SetVersion(v);
        EXPECT_EQ(s.ToVersion(), v) << s.GetStdString();
    }
}

TEST(NStringForms, ListSetters)
{
    const uint8_t bytes[] = {1, 2, 255};
    // Holds 300 values so that the counts 256 and 257 below stay inside the array. Only the low
    // eight bits of the count take effect, which makes 256 count as 0 and 257 as 1.
    std::vector<uint8_t> many(300, 9);
    const int16_t shorts[] = {-1, 300};
    const uint16_t ushorts[] = {65535, 0};
    const float floats[] = {1.5f, 0.25f};
    const SetCase cases[] = {
        {"bytes", [&](NString& s) { s.SetByteList(bytes, 3); }, "1,2,255"},
        {"count 256 writes nothing", [&](NString& s) { s.SetByteList(many.data(), 256); }, ""},
        {"count 257 writes one", [&](NString& s) { s.SetByteList(many.data(), 257); }, "9"},
        {"zero values", [&](NString& s) { s.SetByteList(bytes, 0); }, ""},
        {"shorts", [&](NString& s) { s.SetShortList(shorts, 2); }, "-1,300"},
        {"unsigned shorts", [&](NString& s) { s.SetUShortList(ushorts, 2); }, "65535,0"},
        {"floats", [&](NString& s) { s.SetFloatList(floats, 2); }, "1.5,0.25"},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The old text must be gone even when the list is empty, while the encoding has to
        // survive, unlike with the number setters.
        NString s("old", 4);
        c.set(s);
        EXPECT_EQ(s.GetStdString(), c.text);
        EXPECT_EQ(s.GetEncoding(), 4) << "list setters keep the encoding";
    }
}

TEST(NStringForms, ByteListReader)
{
    struct Case
    {
        const char* text;
        uint32_t capacity;
        // The number of items in the text, which can exceed the number stored: five items with a
        // capacity of 2 still give 5, so a caller can tell that the buffer was too small.
        uint32_t count;
        std::vector<int> stored; // followed by untouched guard bytes (0xEE)
        bool throws;
    };
    // Values are cut to their low byte: 300 becomes 44 and -1 becomes 255. Here a comma always
    // separates, so "1,000" is the two items 1 and 0. An empty item, or empty text, is an error,
    // but the items before it have already been stored.
    const Case cases[] = {
        {"1,2,3", 8, 3, {1, 2, 3}, false},
        {"7", 8, 1, {7}, false},
        {"300,-1", 8, 2, {44, 255}, false},
        {"1,000", 8, 2, {1, 0}, false},
        {"1,2,3,4,5", 2, 5, {1, 2}, false}, // stores no more than the capacity
        {"1,2", 0, 2, {}, false},
        {"", 8, 0, {}, true},
        {"1,,2", 8, 0, {1}, true},
        {"4,x", 8, 0, {4}, true},
        {"1,", 8, 0, {1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Larger than the biggest capacity in the table, so a write past the capacity hits a guard
        // byte instead of foreign memory.
        uint8_t buffer[10];
        std::fill(std::begin(buffer), std::end(buffer), 0xEE);
        if (c.throws) {
            EXPECT_THROW(NString(c.text).ToByteList(buffer, c.capacity), Poco::SyntaxException);
        } else {
            EXPECT_EQ(NString(c.text).ToByteList(buffer, c.capacity), c.count);
        }
        // Checked after a throw as well, since the values read before the bad item remain in the
        // buffer.
        for (size_t i = 0; i < c.stored.size(); ++i)
            EXPECT_EQ(buffer[i], c.stored[i]) << i;
        for (size_t i = c.stored.size(); i < 10; ++i)
            EXPECT_EQ(buffer[i], 0xEE) << i;
    }
}

TEST(NStringForms, ShortFloatAndVectorReaders)
{
    int16_t shorts[4] = {0, 0, 0, 0};
    // Three items are reported though only two fit, and the third element keeps its 0. The value
    // 70000 is cut to 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(NString("-1,70000,5").ToShortList(shorts, 2), 3u);
    EXPECT_EQ(shorts[0], -1);
    EXPECT_EQ(shorts[1], static_cast<int16_t>(70000));
    EXPECT_EQ(shorts[2], 0);
    float floats[3] = {0, 0, 0};
    EXPECT_EQ(NString("1.5,-2,0.25").ToFloatList(floats, 3), 3u);
    EXPECT_FLOAT_EQ(floats[0], 1.5f);
    EXPECT_FLOAT_EQ(floats[1], -2.f);
    EXPECT_FLOAT_EQ(floats[2], 0.25f);
    EXPECT_THROW(NString("1.5,abc").ToFloatList(floats, 3), Poco::SyntaxException);
    EXPECT_EQ(NString("1,-2,30").ToIntVector(), (std::vector<int32_t>{1, -2, 30}));
    // Empty text is a syntax error for a vector too, not an empty vector.
    EXPECT_THROW(NString("").ToIntVector(), Poco::SyntaxException);
    // A round trip through the list forms.
    const uint8_t bytes[] = {0, 128, 255};
    NString list;
    // 0, 128 and 255 cover both ends of the byte range and the first value that would turn
    // negative if bytes were read as signed.
    list.SetByteList(bytes, 3);
    uint8_t back[3] = {};
    EXPECT_EQ(list.ToByteList(back, 3), 3u);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 3), std::vector<uint8_t>(bytes, bytes + 3));
}

TEST(NStringForms, Pairs)
{
    struct Case
    {
        const char* text;
        int32_t shortPair;
        int64_t int32Pair;
    };
    // The first number goes into the upper half. 70000 is 0x11170, so the short pair loses its top
    // digit and gives 0x11700001, while the 64-bit pair keeps it whole. Without a comma, or with
    // an unreadable first number, the result is 0; an unreadable second number only leaves the
    // lower half 0.
    const Case cases[] = {
        {"10,-1", 0x000AFFFF, static_cast<int64_t>(0x0000000AFFFFFFFFull)},
        {"10", 0, 0},
        {"10,x", 0x000A0000, 0x0000000A00000000ll},
        {"x,1", 0, 0},
        {"-2,3", static_cast<int32_t>(0xFFFE0003u), static_cast<int64_t>(0xFFFFFFFE00000003ull)},
        {"70000,1", static_cast<int32_t>(0x11700001u), 0x0001117000000001ll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NString(c.text).ToShortPair(), c.shortPair);
        EXPECT_EQ(NString::StringToShortPair(c.text), c.shortPair);
        EXPECT_EQ(NString(c.text).ToInt32Pair(), c.int32Pair);
        EXPECT_EQ(NString::StringToInt32Pair(c.text), c.int32Pair);
    }
    NString s;
    s.SetShortPair(NString("10,-1").ToShortPair());
    EXPECT_EQ(s.GetStdString(), "10,-1");
    s.SetInt32Pair(NString("-7,8").ToInt32Pair());
    EXPECT_EQ(s.GetStdString(), "-7,8");

    // 99 marks a variable that was not written. Text without a comma changes neither, and "4,x"
    // changes only the first, so callers can preset their defaults.
    int32_t a = 99, b = 99;
    NString("4").GetIntPair(a, b);
    EXPECT_EQ(a, 99);
    EXPECT_EQ(b, 99);
    NString("4,x").GetIntPair(a, b);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 99);
    NString("-4,5").GetIntPair(a, b);
    EXPECT_EQ(a, -4);
    EXPECT_EQ(b, 5);
}

TEST(NStringForms, HexReaders)
{
    // The filler shows which bytes were written: four digits fill two bytes and leave the third
    // alone.
    uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(NString("0aFF").HexToBytes(buffer, 4), 0);
    EXPECT_EQ(buffer[0], 0x0A);
    EXPECT_EQ(buffer[1], 0xFF);
    EXPECT_EQ(buffer[2], 0xEE);
    // An odd number of digits gives -1 and a buffer that is too small gives -2. Both are found
    // before anything is written, whereas a bad digit throws midway and leaves the earlier bytes
    // changed.
    EXPECT_EQ(NString("ABC").HexToBytes(buffer, 4), -1);
    EXPECT_EQ(NString("ABCD").HexToBytes(buffer, 1), -2);
    EXPECT_EQ(buffer[0], 0x0A) << "nothing written on -1 or -2";
    EXPECT_EQ(NString("").HexToBytes(nullptr, 0), 0);
    EXPECT_THROW(NString("12zz").HexToBytes(buffer, 4), Poco::SyntaxException);
    EXPECT_EQ(buffer[0], 0x12) << "bytes before the bad pair are written";

    struct Case
    {
        const char* text;
        int32_t index;
        uint32_t value;
    };
    // The index counts bytes, so the digits start at twice the index. A lone last digit is taken
    // as the high half: B gives 0xB0. An index exactly at the end gives 0, and only one beyond it
    // throws, as index 3 does for the four digits below.
    const Case cases[] = {
        {"A1B2", 0, 0xA1}, {"A1B2", 1, 0xB2}, {"A1B", 1, 0xB0}, {"A1B2", 2, 0x00}, {"a1b2", 1, 0xB2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.index));
        EXPECT_EQ(NString(c.text).GetHexByte(c.index), c.value);
        EXPECT_EQ(NString::HexStringToByte(c.text, c.index), c.value);
    }
    EXPECT_THROW(NString("A1B2").GetHexByte(3), std::out_of_range);
    EXPECT_THROW(NString("A1B2").GetHexByte(-1), std::out_of_range);
    EXPECT_THROW(NString("G1").GetHexByte(0), Poco::SyntaxException);
}

TEST(NStringForms, Base64)
{
    NString s("abc");
    s.EncodeBase64();
    EXPECT_EQ(s.GetStdString(), "YWJj");
    uint32_t count = 0;
    // With a null buffer only the size is reported, so a caller can ask first, allocate and then
    // decode.
    s.DecodeBase64(nullptr, &count);
    EXPECT_EQ(count, 3u);
    char out[3];
    s.DecodeBase64(out, &count);
    // Built with an explicit length, because the buffer has room for the three decoded bytes and
    // no terminating zero.
    EXPECT_EQ(std::string(out, 3), "abc");
    EXPECT_EQ(s.GetStdString(), "YWJj") << "decoding into a buffer leaves the text";
    s.DecodeBase64();
    EXPECT_EQ(s.GetStdString(), "abc");

    // Long input: one line, no breaks, round trip of every byte value.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    NString big;
    big.EncodeBase64(all.data(), static_cast<uint32_t>(all.size()));
    // 256 bytes make 85 full groups of three and one started group, so 86 groups of four
    // characters: 344.
    EXPECT_EQ(big.GetStdString().size(), 344u);
    EXPECT_EQ(big.GetStdString().find_first_of("\r\n"), std::string::npos);
    big.DecodeBase64();
    EXPECT_EQ(big.GetStdString(), all);

    struct Case
    {
        const char* text;
        std::string decoded;
    };
    const Case cases[] = {
        {"YW Jj", "abc"},     // white space is skipped
        {"YWJj!YWJj", "abc"}, // ends at a character outside the alphabet
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NString d(c.text);
        d.DecodeBase64();
        EXPECT_EQ(d.GetStdString(), c.decoded);
    }
    // All letters of "tail" belong to the Base64 alphabet, so their absence shows that nothing
    // after the zero byte counts. The padding sign is kept, while the hyphen, blank and line break
    // go.
    NString keep("Y W\nJ-j=\0tail");
    keep.KeepBase64Chars();
    EXPECT_EQ(keep.GetStdString(), "YWJj=");
}

TEST(NStringForms, Normalize)
{
    struct Case
    {
        const char* name;
        std::string text;
        int32_t encoding;
        int32_t form;
        std::string expected;
    };
    // The same accented letter once as a single code point and once as e followed by a combining
    // accent. They look alike but differ in bytes, which is what the forms convert between.
    const std::string eAcuteComposed = B({0xC3, 0xA9});
    const std::string eAcuteDecomposed = B({'e', 0xCC, 0x81});
    const std::string fiLigature = B({0xEF, 0xAC, 0x81});
    // The forms are 0 for NFD, 1 for NFKD, 2 for NFC and 3 for NFKC. Only the two compatibility
    // forms, 1 and 3, split the ligature into f and i. With encoding 0, an unknown form or invalid
    // UTF-8, the text is left as it was and nothing is thrown.
    const Case cases[] = {
        {"NFC", eAcuteDecomposed, 4, 2, eAcuteComposed},
        {"NFD", eAcuteComposed, 4, 0, eAcuteDecomposed},
        {"NFKC", fiLigature, 4, 3, "fi"},
        {"NFKD", fiLigature + eAcuteComposed, 4, 1, "fi" + eAcuteDecomposed},
        {"NFC keeps the ligature", fiLigature, 4, 2, fiLigature},
        {"encoding 0 unchanged", eAcuteDecomposed, 0, 2, eAcuteDecomposed},
        {"unknown form unchanged", eAcuteDecomposed, 4, 4, eAcuteDecomposed},
        {"invalid UTF-8 unchanged", B({'a', 0xFF, 'b'}), 4, 2, B({'a', 0xFF, 'b'})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NString s(c.text, c.encoding);
        s.Normalize(c.form);
        EXPECT_EQ(s.GetStdString(), c.expected);
        EXPECT_EQ(s.GetEncoding(), c.encoding);
    }
}

TEST(NStringForms, URIEscapes)
{
    // The percent sign itself is escaped as %25, otherwise decoding could not restore the text.
    // Slash and plus pass through, and a UTF-8 letter is escaped byte by byte.
    NString s("a b%/\xC3\xA9+");
    s.URIEncode();
    EXPECT_EQ(s.GetStdString(), "a%20b%25/%C3%A9+");
    s.URIDecode();
    EXPECT_EQ(s.GetStdString(), "a b%/\xC3\xA9+");
    // A plus stays a plus: the form-data habit of writing blanks that way is not followed.
    NString plus("a+b%20c");
    plus.URIDecode();
    EXPECT_EQ(plus.GetStdString(), "a+b c");
    NString bad("%zz");
    EXPECT_THROW(bad.URIDecode(), Poco::SyntaxException);
}

TEST(NStringForms, TextEdits)
{
    // Each row assigns its own start text inside the function, because the loop hands it an empty
    // string.
    const SetCase cases[] = {
        {"TrimLeft all",
         [](NString& s) {
             s = "000";
             s.TrimLeft('0');
         },
         ""},
        {"Trim",
         [](NString& s) {
             s = "  a b  ";
             s.Trim(' ');
         },
         "a b"},
        {"TrimRight",
         [](NString& s) {
             s = "x...";
             s.TrimRight('.');
         },
         "x"},
        {"TrimRight all",
         [](NString& s) {
             s = "...";
             s.TrimRight('.');
         },
         ""},
        {"KeepNumericChars",
         [](NString& s) {
             // This filters characters and does not parse a number. The e is dropped and the
             // digits around it close up, so 1.5e3 turns into 1.53.
             s = "x-1.5e3 mm";
             s.KeepNumericChars();
         },
         "-1.53"},
        {"Capitalize",
         [](NString& s) {
             s = "hELLO";
             // The return value is the changed text, and the string itself is changed as well.
             EXPECT_STREQ(s.Capitalize(), "Hello");
         },
         "Hello"},
        {"Capitalize empty",
         [](NString& s) {
             s = "";
             s.Capitalize();
         },
         ""},
        {"MakeUpper is ASCII only",
         [](NString& s) {
             // The two bytes of the accented letter are not ASCII and must pass unchanged, or the
             // UTF-8 would be damaged.
             s = "ab\xC3\xA9z";
             s.MakeUpper();
         },
         "AB\xC3\xA9Z"},
        {"MakeLower",
         [](NString& s) {
             s = "AbC1";
             s.MakeLower();
         },
         "abc1"},
        {"MakeUpper stops at a zero byte",
         [](NString& s) {
             // The explicit length of 3 keeps the zero byte inside the string. The b behind it
             // must stay lower case and must not be lost.
             s.Set(std::string("a\0b", 3), 0);
             s.MakeUpper();
         },
         std::string("A\0b", 3)},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.name);
        NString s;
        c.set(s);
        EXPECT_EQ(s.GetStdString(), c.text);
    }
}

TEST(NStringForms, SwapByteOrder)
{
    // Bytes are swapped in pairs. The third byte has no partner, so a zero is added: 42 00 becomes
    // 00 42 and the text grows to four bytes.
    NString s(B({0x41, 0x00, 0x42}), 5);
    s.SwapByteOrder();
    EXPECT_EQ(s.GetStdString(), B({0x00, 0x41, 0x00, 0x42}));
    EXPECT_EQ(s.GetEncoding(), 5);
    // Encoding 4 has no byte order, so the same bytes stay as they are, odd length included.
    NString utf8(B({0x41, 0x00, 0x42}), 4);
    utf8.SwapByteOrder();
    EXPECT_EQ(utf8.GetStdString(), B({0x41, 0x00, 0x42}));
}

TEST(NStringForms, ReplaceAll)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    };
    // After a replacement the search starts over, so new matches are found too: "aab" becomes "ab"
    // and then "b", and three slashes shrink to one. If the new text contains the old one this
    // would never end, so such a case is done in a single pass: "cc" becomes "xcxxcx".
    const Case cases[] = {
        {"collapses runs", "a//b///c", "//", "/", "a/b/c"},
        {"restarts from the start", "aab", "ab", "b", "b"},
        {"replacement forms a match with the bytes before", "xaab", "ab", "b", "xb"},
        {"nothing found", "abc", "x", "y", "abc"},
        {"empty from does nothing", "abc", "", "x", "abc"},
        {"to contains from: one pass", "aXa", "a", "aa", "aaXaa"},
        {"to equals from", "abab", "ab", "ab", "abab"},
        {"to contains from in the middle", "cc", "c", "xcx", "xcxxcx"},
        {"to empty", "a-b-c", "-", "", "abc"},
        {"longer to", "a.b", ".", "::", "a::b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same row runs through the C string, std::string and NString forms, each on a fresh
        // string, and all three must agree.
        NString s(c.text);
        s.ReplaceAll(c.from, c.to);
        EXPECT_EQ(s.GetStdString(), c.expected);
        NString t(c.text);
        t.ReplaceAll(std::string(c.from), std::string(c.to));
        EXPECT_EQ(t.GetStdString(), c.expected);
        NString u(c.text);
        u.ReplaceAll(NString(std::string(c.from), 0), NString(std::string(c.to), 0));
        EXPECT_EQ(u.GetStdString(), c.expected);
    }
    // The NString form takes the stored bytes as they are, unconverted.
    NString latin1("\xE9", 2);
    // Both are the same letter, but E9 and C3 A9 share no bytes, so nothing is found and the text
    // stays.
    latin1.ReplaceAll(NString("\xC3\xA9", 4), NString("e", 4));
    EXPECT_EQ(latin1.GetStdString(), "\xE9");
}

TEST(NStringForms, FindSubStringReplace)
{
    NString s("hello world");
    EXPECT_EQ(s.Find("o", 0), 4u);
    EXPECT_EQ(s.Find(std::string("o"), 5), 7u);
    // Not found is the largest size_t value, so a result must be compared with that and not tested
    // for being negative.
    EXPECT_EQ(s.Find("z", 0), static_cast<size_t>(-1));
    // Empty text is found at any start up to and including the length, which is 11, and not beyond
    // it.
    EXPECT_EQ(s.Find("", 3), 3u);
    EXPECT_EQ(s.Find("", 11), 11u);
    EXPECT_EQ(s.Find("", 12), static_cast<size_t>(-1));
    // A count that runs past the end is cut to what is there. Only the start is checked: the
    // length itself is allowed and gives empty text, one more throws.
    EXPECT_EQ(s.SubString(6, 100), "world");
    EXPECT_EQ(s.SubString(11, 1), "");
    EXPECT_THROW(s.SubString(12, 1), std::out_of_range);
    // Replace changes the string and returns the new text, so each line from here on works with
    // the result of the one before.
    EXPECT_EQ(s.Replace(6, 100, "there"), "hello there");
    EXPECT_EQ(s.Replace(0, 1, std::string("J")), "Jello there");
    EXPECT_THROW(s.Replace(20, 1, "x"), std::out_of_range);
    // The call that threw has left the text untouched.
    EXPECT_EQ(s.GetStdString(), "Jello there");
}

} // namespace
