/*
 * Checks the conversions between wide text and the signed byte texts of the dialog manager.
 * Decoding runs over a table of byte strings, one test per row, which shows how the leading bytes
 * select the encoding. Encoding is judged by the exact bytes left in a prefilled buffer, at and
 * just below the length a text needs. The last test sends one text through both directions.
 */
#include "libs/adm/ADMText.h"

#include <cctype>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct DecodeCase
{
    const char* what;
    // Rows with zero bytes inside pass a length to the constructor; without it the string would
    // end at the first zero.
    std::string bytes; // without the terminating zero
    std::wstring expected;
};

// Printed in test names and failures by its description.
void PrintTo(const DecodeCase& c, std::ostream* out)
{
    *out << c.what;
}

class DecodeADMTextTest : public ::testing::TestWithParam<DecodeCase>
{
};

// Test names may hold letters, digits and underscores, so "UTF-16 FF FE" becomes "UTF_16_FF_FE".
// Two descriptions that differ in punctuation alone would collide.
std::string CaseName(const ::testing::TestParamInfo<DecodeCase>& info)
{
    std::string name;
    // The cast is needed because isalnum is undefined for negative char values.
    for (const char* at = info.param.what; *at; ++at)
        name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
    return name;
}

TEST_P(DecodeADMTextTest, DecodesBySignature)
{
    const DecodeCase& c = GetParam();
    std::string terminated = c.bytes;
    terminated.append(2, '\0'); // a UTF-16 text ends with a zero unit
    EXPECT_EQ(DecodeADMText(terminated.c_str()).ToStdWstring(), c.expected) << c.what;
}

// In the surrogate row the bytes 3D D8 01 DE are the units D83D and DE01: 0x3D * 0x400 + 0x201 +
// 0x10000 = 0x1F601. A signature counts only when complete, so "+/v8" without its '-' stays plain
// text.
INSTANTIATE_TEST_SUITE_P(
    Signatures, DecodeADMTextTest,
    ::testing::Values(
        DecodeCase{"Latin-1 without signature", "A\xE9", L"A\u00E9"},
        DecodeCase{"UTF-8 signature",
                   "\xEF\xBB\xBF"
                   "A\xC3\xA9",
                   L"A\u00E9"},
        DecodeCase{"UTF-16 FF FE",
                   std::string("\xFF\xFE"
                               "A\0\xE9\0",
                               6),
                   L"A\u00E9"},
        DecodeCase{"FE FF is read little-endian too",
                   std::string("\xFE\xFF"
                               "A\0\xE9\0",
                               6),
                   L"A\u00E9"},
        DecodeCase{"UTF-16 surrogate pair", std::string("\xFF\xFE\x3D\xD8\x01\xDE", 6), L"\U0001F601"},
        DecodeCase{"UTF-16 unit with a zero low byte is a character",
                   std::string("\xFF\xFE"
                               "A\0\0\x4E",
                               6),
                   L"A\u4E00"},
        DecodeCase{"UTF-7 signature read as UTF-8", "+/v8-abc", L"abc"},
        DecodeCase{"UTF-7 signature then UTF-8 bytes", "+/v8-\xC3\xA9", L"\u00E9"},
        DecodeCase{"single byte", "\xFC", L"\u00FC"}, DecodeCase{"empty", "", L""},
        DecodeCase{"signature only", "\xEF\xBB\xBF", L""},
        DecodeCase{"UTF-16 signature only", "\xFF\xFE", L""},
        DecodeCase{"a lone FF is Latin-1", "\xFF", L"\u00FF"},
        DecodeCase{"two signature bytes of UTF-8 only are Latin-1", "\xEF\xBB", L"\u00EF\u00BB"},
        DecodeCase{"short UTF-7 prefix is Latin-1", "+/v8", L"+/v8"}),
    CaseName);

TEST(DecodeADMText, NullGivesEmpty)
{
    EXPECT_TRUE(DecodeADMText(nullptr).empty());
}

// The real buffer has 16 bytes whatever length is claimed, so a write past the claimed length
// lands in it and shows as a changed 0xAA.
std::vector<unsigned char> Encode(const wxString& text, int length)
{
    std::vector<unsigned char> buffer(16, 0xAA);
    EncodeADMText(text, reinterpret_cast<char*>(buffer.data()), length);
    return buffer;
}

TEST(EncodeADMText, WritesSignatureTextAndZeroWhenItFits)
{
    // Three signature bytes, three letters and the zero make exactly 7; the eighth byte must stay
    // untouched.
    const auto seven = Encode(wxS("abc"), 7);
    EXPECT_EQ(std::vector<unsigned char>(seven.begin(), seven.begin() + 8),
              (std::vector<unsigned char>{0xEF, 0xBB, 0xBF, 'a', 'b', 'c', 0x00, 0xAA}));
}

TEST(EncodeADMText, OneByteShortGivesEmptyText)
{
    // A text that does not fit is not cut: a single zero is written, without even the signature.
    const auto six = Encode(wxS("abc"), 6);
    EXPECT_EQ(six[0], 0x00);
    EXPECT_EQ(six[1], 0xAA);
}

TEST(EncodeADMText, LengthZeroOrLessWritesNothing)
{
    EXPECT_EQ(Encode(wxS("abc"), 0)[0], 0xAA);
    EXPECT_EQ(Encode(wxS("abc"), -5)[0], 0xAA);
    EncodeADMText(wxS("abc"), nullptr, 10); // no buffer: nothing, no crash
}

TEST(EncodeADMText, CountsUtf8BytesNotCharacters)
{
    // "é" takes two bytes: 3 + 2 + 1 = 6 bytes are needed.
    const auto exact = Encode(wxString::FromUTF8("\xC3\xA9"), 6);
    EXPECT_EQ(std::vector<unsigned char>(exact.begin(), exact.begin() + 6),
              (std::vector<unsigned char>{0xEF, 0xBB, 0xBF, 0xC3, 0xA9, 0x00}));
    EXPECT_EQ(Encode(wxString::FromUTF8("\xC3\xA9"), 5)[0], 0x00);
}

TEST(EncodeADMText, EmptyTextNeedsFourBytes)
{
    // Signature and zero alone: 3 + 1 = 4 bytes.
    const auto four = Encode(wxString(), 4);
    EXPECT_EQ(std::vector<unsigned char>(four.begin(), four.begin() + 5),
              (std::vector<unsigned char>{0xEF, 0xBB, 0xBF, 0x00, 0xAA}));
    EXPECT_EQ(Encode(wxString(), 3)[0], 0x00);
}

TEST(ADMText, RoundTripThroughSignature)
{
    // Mixes UTF-8 sequences of one, two, three and four bytes.
    const wxString text = wxString::FromUTF8("Gr\xC3\xBC\xC3\x9F \xE2\x80\x94 \xF0\x9F\x98\x80");
    char buffer[64];
    EncodeADMText(text, buffer, sizeof(buffer));
    EXPECT_EQ(DecodeADMText(buffer), text);
}

} // namespace
