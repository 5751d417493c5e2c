/*
 * Keeps a text as raw bytes with an encoding number, and converts, compares, edits and parses it,
 * including numbers, pairs, lists, hex and Base64 in both directions. Text enters through the
 * constructors, which the assignment operators and several setters reuse, so the handling of marks
 * is decided there. Where two encodings meet, ConvertBytes goes through Unicode; when it knows one
 * of them not, the bytes are left as they are. Accessors that return a pointer or a reference
 * point into the object, so their result lasts only until the next such call or a change of the
 * text.
 */
#include "libs/utilities/NString.h"

#include "platform/base/Utf.h"

#include <Poco/ASCIIEncoding.h>
#include <Poco/Ascii.h>
#include <Poco/Base64Decoder.h>
#include <Poco/Base64Encoder.h>
#include <Poco/Exception.h>
#include <Poco/Latin1Encoding.h>
#include <Poco/Latin9Encoding.h>
#include <Poco/NumberFormatter.h>
#include <Poco/NumberParser.h>
#include <Poco/TextConverter.h>
#include <Poco/URI.h>
#include <Poco/UTF16Encoding.h>
#include <Poco/UTF8Encoding.h>

#include <utf8proc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <type_traits>

namespace {

// ---- encodings -----------------------------------------------------------

// The Poco encodings hold no state of their own, so one instance of each
// serves every conversion. Encoding 0 is the system's narrow encoding, which
// is UTF-8 on Linux.
const Poco::TextEncoding* EncodingFor(int32_t encoding)
{
    static const Poco::ASCIIEncoding ascii;
    static const Poco::Latin1Encoding latin1;
    static const Poco::Latin9Encoding latin9;
    static const Poco::UTF8Encoding utf8;
    // The byte order is fixed to little-endian, which matches the FF FE mark and the way
    // ConvertBytes puts its 16-bit units together.
    static const Poco::UTF16Encoding utf16(Poco::UTF16Encoding::LITTLE_ENDIAN_BYTE_ORDER);
    switch (encoding) {
    case 0:
    case 4:
        return &utf8;
    case 1:
        return &ascii;
    case 2:
        return &latin1;
    case 3:
        return &latin9;
    case 5:
        return &utf16;
    // The null result is how an unknown code is noticed: ConvertBytes then returns false and its
    // callers keep the bytes they had.
    default:
        return nullptr;
    }
}

// Codes 0 to 4 store a character below 0x80 as that one byte. Code 5 is left out because it spends
// two bytes on the same character.
bool IsASCIICompatible(int32_t encoding)
{
    return encoding >= 0 && encoding <= 4;
}

// Empty text counts as ASCII. The loop variable is unsigned, as a plain char may be negative and
// would then never reach 0x80.
bool AllASCII(const std::string& bytes)
{
    for (unsigned char c : bytes)
        if (c >= 0x80)
            return false;
    return true;
}

// Converts bytes between two known encodings through Unicode; every sequence
// the source cannot decode and every character the target cannot hold becomes
// '?'. False when either code is unknown.
bool ConvertBytes(const std::string& in, int32_t from, int32_t to, std::string& out)
{
    const Poco::TextEncoding* reader = EncodingFor(from);
    const Poco::TextEncoding* writer = EncodingFor(to);
    if (reader == nullptr || writer == nullptr)
        return false;
    // 7-bit text reads and writes the same in every encoding but UTF-16.
    if (IsASCIICompatible(from) && IsASCIICompatible(to) && AllASCII(in)) {
        // This shortcut spares plain text the trip through the converter. It is also taken when
        // both codes are equal; other text is decoded and written again even then, so broken
        // sequences turn into '?' there too.
        out = in;
        return true;
    }
    // The library hands an unpaired low surrogate on as a character, which UTF-8 then
    // carried as bytes no UTF-8 reader accepts: such a unit is made '?' first. A high
    // surrogate takes the unit after it, as the library reads it.
    std::string units;
    if (from == 5 && to != 5) {
        units = in;
        for (size_t i = 0; i + 1 < units.size();) {
            // Low byte first: the bytes 00 DC give the unit 0xDC00, a low surrogate, and are
            // overwritten with 3F 00, which is '?'.
            const unsigned unit = static_cast<unsigned char>(units[i]) |
                                  static_cast<unsigned>(static_cast<unsigned char>(units[i + 1])) << 8;
            if (unit >= 0xDC00 && unit < 0xE000) {
                units[i] = '?';
                units[i + 1] = '\0';
            }
            // A high surrogate moves on by 4 bytes, so the low half of a proper pair is never
            // looked at alone and never replaced. Every other unit moves on by 2.
            i += unit >= 0xD800 && unit < 0xDC00 ? 4 : 2;
        }
    }
    // The copy is filled only when leaving UTF-16; in the other cases, and for empty input, the
    // caller's bytes are used directly.
    const std::string& source = units.empty() ? in : units;
    out.clear();
    // The reserve is only an estimate to save reallocations; the string still grows when the
    // result is longer. Going to UTF-16 doubles each ASCII byte, hence the factor 2.
    out.reserve(to == 5 ? source.size() * 2 : source.size() + source.size() / 2);
    Poco::TextConverter converter(*reader, *writer, '?');
    converter.convert(source.data(), static_cast<int>(source.size()), out);
    return true;
}

// Unpaired surrogates and undecodable bytes become '?', as in every other conversion.
std::string Utf16UnitsToUtf8(const char16_t* units, size_t count)
{
    return tvrk::base::Utf::Utf16ToUtf8(std::u16string_view(units, count), U'?');
}

std::u16string Utf8ToUtf16Units(const char* bytes, size_t count)
{
    return tvrk::base::Utf::Utf8ToUtf16(std::string_view(bytes, count), U'?');
}

// Reads little-endian 16-bit units from unaligned bytes up to a zero unit.
std::string ZeroTerminatedUtf16LEToUtf8(const unsigned char* p)
{
    const std::u16string units = tvrk::base::Utf::ZeroEndedUtf16LE(p);
    return Utf16UnitsToUtf8(units.data(), units.size());
}

// Reads native 16-bit units from a possibly unaligned pointer.
std::u16string ReadUnits(const void* data, size_t count)
{
    // The units are copied with memcpy because the pointer may be odd, where reading a char16_t
    // directly is not allowed. With a count of 0 the pointer is not touched, so it may be null.
    std::u16string units(count, u'\0');
    if (count > 0)
        std::memcpy(units.data(), data, count * sizeof(char16_t));
    return units;
}

// Counts the units before the first zero unit, which must exist, as nothing else ends the loop.
// The memcpy serves unaligned data, as in ReadUnits.
size_t CountUnits(const void* data)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    size_t n = 0;
    for (;; ++n) {
        char16_t unit;
        std::memcpy(&unit, p + 2 * n, sizeof unit);
        if (unit == 0)
            return n;
    }
}

// A text's bytes behind the mark of its encoding (4 or 5; none for the others). A text
// never holds its own mark (every detecting form takes it off), so leading mark bytes
// are a real U+FEFF and stay: the detecting constructor gives back exactly the text.
std::string PutMark(const std::string& bytes, int32_t encoding)
{
    if (encoding == 4)
        return "\xEF\xBB\xBF" + bytes;
    if (encoding == 5)
        return "\xFF\xFE" + bytes;
    return bytes;
}

// The size is tested first so that short texts are not read past their end, and the casts are
// needed because a signed char holding EF would compare as -17.
bool StartsWithUTF8Mark(const std::string& b)
{
    return b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xEF &&
           static_cast<unsigned char>(b[1]) == 0xBB && static_cast<unsigned char>(b[2]) == 0xBF;
}

bool StartsWithUTF16Mark(const std::string& b)
{
    return b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFF &&
           static_cast<unsigned char>(b[1]) == 0xFE;
}

// ---- comparisons on the bytes up to the first zero -----------------------

int Sign(int v)
{
    // strcmp promises only the sign of its result; this brings it to exactly -1, 0 or 1.
    return (v > 0) - (v < 0);
}

// Works like strncmp with the ASCII letters folded to lower case: it ends at the first difference,
// at a common zero or after n bytes. The result is the difference of the folded bytes, not -1 or
// 1: "Ab" against "aD" gives 'b' - 'd' = -2. Bytes from 0x80 up are compared as they are. Unless n
// is small enough, both texts must end with a zero.
int FoldedCompare(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const int ca = Poco::Ascii::toLower(static_cast<unsigned char>(a[i]));
        const int cb = Poco::Ascii::toLower(static_cast<unsigned char>(b[i]));
        if (ca != cb || ca == 0)
            return ca - cb;
    }
    return 0;
}

// ---- number forms ----------------------------------------------------------

std::vector<std::string> SplitAtCommas(const std::string& text)
{
    // There is at least one piece: empty text gives one empty piece, and "1,,2" gives "1", "" and
    // "2". A comma at the end leaves an empty last piece.
    std::vector<std::string> pieces;
    std::string rest = text;
    for (size_t comma = rest.find(','); comma != std::string::npos; comma = rest.find(',')) {
        pieces.push_back(rest.substr(0, comma));
        rest.erase(0, comma + 1);
    }
    pieces.push_back(rest);
    return pieces;
}

// Returns the number of pieces, also when it exceeds capacity, so a caller can pass null first to
// learn the size needed. A piece that is no number, an empty one included, makes the library
// throw, with the values before it already stored. Numbers are cut to T: 300 read as a byte gives
// 44.
template <typename T> uint32_t ReadIntegerList(const std::string& text, T* values, uint32_t capacity)
{
    uint32_t count = 0;
    for (const std::string& piece : SplitAtCommas(text)) {
        const int value = Poco::NumberParser::parse(piece, ',');
        if (values != nullptr && count < capacity)
            values[count] = static_cast<T>(value);
        ++count;
    }
    return count;
}

// The format function turns one value into text, so the same loop serves all list types. Only the
// low 8 bits of count are used, which limits a list to 255 values. A null pointer gives empty
// text.
template <typename T> std::string JoinList(const T* values, uint32_t count, std::string (*format)(T))
{
    const uint32_t n = count & 0xFF;
    std::string text;
    if (values == nullptr)
        return text;
    for (uint32_t i = 0; i < n; ++i) {
        if (i > 0)
            text += ',';
        text += format(values[i]);
    }
    return text;
}

// The first character lands in the highest byte and missing ones count as zero: "AB" gives
// 0x41420000. Characters after the fourth are ignored. FourCCToString is the way back.
uint32_t FourCCFromBytes(const std::string& text)
{
    uint32_t code = 0;
    for (size_t i = 0; i < 4; ++i) {
        const uint32_t byte = i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
        code |= byte << (24 - 8 * i);
    }
    return code;
}

// Reads "a,b": false when there is no ',' or a is no number; hasSecond tells
// whether b is one.
bool ReadPair(const std::string& text, int& first, int& second, bool& hasSecond)
{
    const size_t comma = text.find(',');
    if (comma == std::string::npos || !Poco::NumberParser::tryParse(text.substr(0, comma), first, ','))
        return false;
    hasSecond = Poco::NumberParser::tryParse(text.substr(comma + 1), second, ',');
    return true;
}

// "a,b" packed into one number, a in the high half and b in the low one, each cut
// to Half; 0 when ReadPair fails, a low half of 0 when b is no number.
template <typename Half, typename Whole> Whole ReadPackedPair(const std::string& text)
{
    // With 16-bit halves "1,2" gives 0x00010002. Each number is cut to the unsigned Half before it
    // is combined; otherwise the sign bits of a negative second number would overwrite the high
    // half. So "1,-1" gives 0x0001FFFF.
    int first = 0;
    int second = 0;
    bool hasSecond = false;
    if (!ReadPair(text, first, second, hasSecond))
        return 0;
    using Bits = std::make_unsigned_t<Whole>;
    // The shift is done on the unsigned type so that a negative first number can fill the top bit
    // without signed overflow.
    Bits pair = static_cast<Bits>(static_cast<Half>(first)) << (8 * sizeof(Half));
    if (hasSecond)
        pair |= static_cast<Half>(second);
    return static_cast<Whole>(pair);
}

int32_t ReadShortPair(const std::string& text)
{
    return ReadPackedPair<uint16_t, int32_t>(text);
}

int64_t ReadInt32Pair(const std::string& text)
{
    return ReadPackedPair<uint32_t, int64_t>(text);
}

std::string FormatByte(uint8_t v)
{
    // The cast makes the byte print as a number; as a character type it could be taken for a
    // single letter.
    return Poco::NumberFormatter::format(static_cast<unsigned>(v));
}
std::string FormatShort(int16_t v)
{
    return Poco::NumberFormatter::format(static_cast<int>(v));
}
std::string FormatUShort(uint16_t v)
{
    return Poco::NumberFormatter::format(static_cast<unsigned>(v));
}
std::string FormatFloat(float v)
{
    return Poco::NumberFormatter::format(v);
}

} // namespace

// ===== marks and formatting ===================================================

int32_t DetectBOMEncoding(const std::string& bytes)
{
    // 0 stands for no mark found, and is at the same time the code of the system encoding, so
    // unmarked text is read as UTF-8.
    if (StartsWithUTF8Mark(bytes))
        return 4;
    if (StartsWithUTF16Mark(bytes))
        return 5;
    return 0;
}

int32_t DetectBOMEncoding(const char* bytes)
{
    if (bytes == nullptr)
        return 0;
    // Here the length is unknown, so the bytes are compared from left to right and the && stops at
    // a terminator before anything behind it is read.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    // The terminator of a shorter text never matches a mark byte.
    if (p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return 4;
    if (p[0] == 0xFF && p[1] == 0xFE)
        return 5;
    return 0;
}

int32_t GetBOMLength(int32_t encoding)
{
    return encoding == 4 ? 3 : encoding == 5 ? 2 : 0;
}

std::string StripBOM(const std::string& bytes)
{
    // Takes off one mark at most: a second one behind it is text and stays. GetBOMLength gives 0
    // for unmarked bytes, so these come back whole.
    return bytes.substr(static_cast<size_t>(GetBOMLength(DetectBOMEncoding(bytes))));
}

std::string AddBOM(const std::string& bytes, int32_t encoding)
{
    // A mark already there is removed first, whichever kind it is, so adding a mark twice still
    // leaves one. Encodings other than 4 and 5 have no mark, and the result is then just the
    // stripped bytes. PutMark differs in that it keeps leading mark bytes.
    std::string result = StripBOM(bytes);
    if (encoding == 4)
        result.insert(0, "\xEF\xBB\xBF");
    else if (encoding == 5)
        result.insert(0, "\xFF\xFE");
    return result;
}

// Prints into a buffer that grows until the result fits. vsnprintf returns the length without the
// terminator, so the text fits only when n is below the buffer size. A text of 300 characters
// fails with 257 bytes, the buffer becomes max(514, 301) = 514, and the second round succeeds. A
// null format or a formatting error gives empty text.
std::string VFormatString(const char* format, va_list args)
{
    if (format == nullptr)
        return std::string();
    std::vector<char> buffer(257, '\0');
    for (;;) {
        va_list copy;
        // vsnprintf uses up the argument list it is given, so each round needs its own copy; a
        // second round on args itself would read undefined values.
        va_copy(copy, args);
        const int n = std::vsnprintf(buffer.data(), buffer.size(), format, copy);
        va_end(copy);
        if (n < 0)
            return std::string();
        if (static_cast<size_t>(n) < buffer.size())
            break;
        buffer.assign(std::max(buffer.size() * 2, static_cast<size_t>(n) + 1), '\0');
    }
    // Built from the pointer, the result ends at the first zero byte, which also drops the unused
    // rest of the buffer.
    return std::string(buffer.data());
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = VFormatString(format, args);
    va_end(args);
    return result;
}

std::string DoubleToString(double value)
{
    return Poco::NumberFormatter::format(value);
}
std::string DoubleToString(double value, int32_t precision)
{
    // Here precision is the number of digits after the decimal point, so 1.5 with 3 gives "1.500".
    return Poco::NumberFormatter::format(value, precision);
}
std::string FloatToString(float value)
{
    return Poco::NumberFormatter::format(value);
}
std::string FloatToString(float value, int32_t precision)
{
    return Poco::NumberFormatter::format(value, precision);
}
std::string IntToString(int32_t value)
{
    return Poco::NumberFormatter::format(value);
}
std::string UIntToString(uint32_t value)
{
    return Poco::NumberFormatter::format(value);
}
std::string LongToString(int32_t value)
{
    return Poco::NumberFormatter::format(value);
}
std::string ULongToString(uint32_t value)
{
    return Poco::NumberFormatter::format(value);
}
std::string Int64ToString(int64_t value)
{
    // The cast names the library's own 64-bit type, so that the choice of overload does not depend
    // on which built-in type int64_t is.
    return Poco::NumberFormatter::format(static_cast<Poco::Int64>(value));
}
std::string LongLongToString(long long value)
{
    return Poco::NumberFormatter::format(value);
}
std::string UInt64ToString(uint64_t value)
{
    return Poco::NumberFormatter::format(static_cast<Poco::UInt64>(value));
}
std::string UIntToHexString(uint32_t value)
{
    // No width is given, so leading zeros are missing: 10 gives "A". The byte forms below pass a
    // width of 2 instead.
    return Poco::NumberFormatter::formatHex(static_cast<unsigned>(value));
}

std::string BytesToHexString(const uint8_t* bytes, uint32_t count)
{
    std::string text;
    if (bytes == nullptr)
        return text;
    text.reserve(size_t(count) * 2);
    // The width of 2 keeps the leading zero, so 0x0A gives "0A". GetHexByte and HexToBytes depend
    // on every byte taking exactly two digits.
    for (uint32_t i = 0; i < count; ++i)
        text += Poco::NumberFormatter::formatHex(static_cast<unsigned>(bytes[i]), 2);
    return text;
}

std::string HexQuadToString(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    std::string text;
    // Each value is reduced to its low byte, so the result has exactly 8 digits; 0x1FF contributes
    // "FF".
    for (uint32_t v : {a, b, c, d})
        text += Poco::NumberFormatter::formatHex(static_cast<unsigned>(v & 0xFF), 2);
    return text;
}

std::string FourCCToString(uint32_t code)
{
    std::string text;
    // Goes from the highest byte down and ends at the first zero byte, which takes off the padding
    // FourCCFromBytes adds: 0x41420000 gives "AB" again.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((code >> shift) & 0xFF);
        if (c == 0)
            break;
        text += c;
    }
    return text;
}

std::string IntPairToString(int32_t first, int32_t second)
{
    return IntToString(first) + ',' + IntToString(second);
}

std::string ShortPairToString(int32_t pair)
{
    // Both halves are read as signed 16-bit numbers: 0x0001FFFF gives "1,-1", which ReadShortPair
    // turns back into the same value. The unsigned copy makes the right shift bring in zeros.
    const uint32_t bits = static_cast<uint32_t>(pair);
    return IntToString(static_cast<int16_t>(bits >> 16)) + ',' +
           IntToString(static_cast<int16_t>(bits & 0xFFFF));
}

std::string Int32PairToString(int64_t pair)
{
    // The same scheme as ShortPairToString with signed 32-bit halves, and the reverse of
    // ReadInt32Pair.
    const uint64_t bits = static_cast<uint64_t>(pair);
    return IntToString(static_cast<int32_t>(bits >> 32)) + ',' +
           IntToString(static_cast<int32_t>(bits & 0xFFFFFFFFu));
}

// The upper 16 bits are the first part, the next two bytes the second and third. A third part of 0
// is left out: 0x00020103 gives "2.1.3" and 0x00020100 gives "2.1".
std::string VersionToString(uint32_t version)
{
    std::string text = UIntToString(version >> 16) + '.' + UIntToString((version >> 8) & 0xFF);
    if ((version & 0xFF) != 0)
        text += '.' + UIntToString(version & 0xFF);
    return text;
}

// ===== construction and assignment ============================================

NString::NString() = default;

// The code is taken unchecked. An unknown one does no harm to storing text; it shows up later,
// when a conversion is refused.
NString::NString(int32_t encoding) : m_encoding(encoding) {}

// The cache is not copied, as it holds nothing but the last accessor result of the other object.
NString::NString(const NString& other) : NBaseObject(), m_text(other.m_text), m_encoding(other.m_encoding) {}

NString::NString(NString&& other) noexcept
    : NBaseObject(), m_text(std::move(other.m_text)), m_encoding(other.m_encoding)
{
}

// A mark decides the encoding and is taken off; without one the encoding is 0. UTF-16 bytes stay
// UTF-16 here: FF FE 41 00 is stored as 41 00 with encoding 5, whereas the pointer constructors
// turn such text into UTF-8.
NString::NString(const std::string& bytes)
{
    m_encoding = DetectBOMEncoding(bytes);
    m_text = bytes.substr(static_cast<size_t>(GetBOMLength(m_encoding)));
}

// With an explicit encoding the bytes are stored as given; a mark in front is neither looked for
// nor removed.
NString::NString(const std::string& bytes, int32_t encoding) : m_text(bytes), m_encoding(encoding) {}

NString::NString(const char* text)
{
    if (text == nullptr)
        return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    // UTF-16 text has zero bytes inside its characters, so it can't be measured as a C string: "A"
    // is 41 00. It is read by units up to a zero unit and stored as UTF-8, hence encoding 4 and
    // not 5.
    if (p[0] == 0xFF && p[1] == 0xFE) {
        m_text = ZeroTerminatedUtf16LEToUtf8(p + 2);
        m_encoding = 4;
        return;
    }
    // UTF-16 has been dealt with above, so only 0 or 4 can come out here, and both can be read up
    // to the first zero byte.
    m_encoding = DetectBOMEncoding(text);
    m_text.assign(text + GetBOMLength(m_encoding));
}

NString::NString(const void* data, int32_t encoding) : m_encoding(encoding)
{
    // UTF-16 input is a zero-ended run of native units and ends up as UTF-8. The code is set to 4
    // even for null, so the object never claims UTF-16 after this constructor.
    if (encoding == 5) {
        m_encoding = 4;
        if (data != nullptr) {
            const std::u16string units = ReadUnits(data, CountUnits(data));
            m_text = Utf16UnitsToUtf8(units.data(), units.size());
        }
        return;
    }
    // The pointer becomes a string up to its first zero byte. A mark is removed but does not
    // change the encoding, which stays the one passed in.
    if (data != nullptr)
        m_text = StripBOM(static_cast<const char*>(data));
}

// The unit of length depends on the encoding: for 5 it counts 16-bit units, so a length of 3 reads
// 6 bytes; otherwise it counts bytes. Null data or a length of 0 or less gives empty text. Zero
// bytes within the length are kept.
NString::NString(const void* data, int32_t length, int32_t encoding) : m_encoding(encoding)
{
    const size_t count = (data != nullptr && length > 0) ? static_cast<size_t>(length) : 0;
    if (encoding == 5) {
        m_encoding = 4;
        const std::u16string units = ReadUnits(data, count);
        m_text = Utf16UnitsToUtf8(units.data(), units.size());
        return;
    }
    if (count > 0)
        m_text = StripBOM(std::string(static_cast<const char*>(data), count));
}

namespace {
// The bytes of a Pascal string without its mark. Narrow texts end at their
// first zero byte; a UTF-16 text keeps all its bytes, as its zero bytes are
// part of the characters.
std::string PascalBytes(const unsigned char* pascal, int32_t encoding)
{
    // The first byte is the length, so at most 255 bytes follow, and no terminator is needed
    // behind them.
    std::string bytes(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
    bytes = StripBOM(bytes);
    if (encoding != 5)
        bytes.resize(std::strlen(bytes.c_str()));
    return bytes;
}
} // namespace

NString::NString(const unsigned char* pascal)
{
    if (pascal == nullptr)
        return;
    // The mark is looked for before PascalBytes runs, because that removes it, and because the
    // encoding found decides whether the text is cut at a zero byte.
    m_encoding = DetectBOMEncoding(std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]));
    m_text = PascalBytes(pascal, m_encoding);
}

NString::NString(const unsigned char* pascal, int32_t encoding) : m_encoding(encoding)
{
    if (pascal != nullptr)
        m_text = PascalBytes(pascal, encoding);
}

NString::NString(const char16_t* wide) : m_encoding(4)
{
    if (wide != nullptr)
        m_text = Utf16UnitsToUtf8(wide, std::char_traits<char16_t>::length(wide));
}

NString::NString(const std::u16string& wide) : m_encoding(4)
{
    // A leading 0xFFFE unit, the one GetWStringWithBOM puts in front, is skipped, so the result of
    // that method can be passed back in without gaining a character.
    const size_t skip = (!wide.empty() && wide[0] == 0xFFFE) ? 1 : 0;
    m_text = Utf16UnitsToUtf8(wide.data() + skip, wide.size() - skip);
}

NString::~NString() = default;

// Replaces text and encoding together and empties the cache, so that no earlier result survives
// the change. The bytes are taken as they are, with no search for a mark. The text comes in by
// value so that it can be moved.
void NString::Assign(std::string text, int32_t encoding)
{
    m_text = std::move(text);
    m_encoding = encoding;
    m_cache.clear();
}

NString& NString::operator=(NString&& other) noexcept
{
    // Without this test, moving an object into itself could lose its text.
    if (this != &other) {
        m_text = std::move(other.m_text);
        m_encoding = other.m_encoding;
        m_cache.clear();
    }
    return *this;
}

NString& NString::operator=(const NString& other)
{
    if (this != &other) {
        m_text = other.m_text;
        m_encoding = other.m_encoding;
    }
    // The cache is emptied even when the object is assigned to itself, so pointers obtained from
    // GetCString must not be used after any assignment.
    m_cache.clear();
    return *this;
}

NString& NString::operator=(const std::string& bytes)
{
    // A temporary is built and moved in, so assignment follows the mark rules of the matching
    // constructor and replaces the encoding as well as the text. The two forms below work the same
    // way.
    return *this = NString(bytes);
}
NString& NString::operator=(const unsigned char* pascal)
{
    return *this = NString(pascal);
}
NString& NString::operator=(const char* text)
{
    return *this = NString(text);
}

void NString::Set(const unsigned char* pascal, int32_t encoding)
{
    *this = NString(pascal, encoding);
}

// Stores the bytes up to the terminator with any mark left in place, unlike the constructor with
// the same kind of arguments, which removes a mark and turns UTF-16 into UTF-8. Null gives empty
// text.
void NString::Set(const char* text, int32_t encoding)
{
    Assign(text != nullptr ? std::string(text) : std::string(), encoding);
}

void NString::Set(const std::string& bytes, int32_t encoding)
{
    Assign(bytes, encoding);
}
void NString::Set(const unsigned char* pascal)
{
    *this = NString(pascal);
}
void NString::Set(const char16_t* wide)
{
    *this = NString(wide);
}
void NString::Set(const char* text)
{
    *this = NString(text);
}
void NString::Set(const std::u16string& wide)
{
    *this = NString(wide);
}
void NString::Set(const std::string& bytes)
{
    *this = NString(bytes);
}

// Here length counts bytes for every encoding and the bytes are stored untouched. The constructor
// with the same parameters counts units for encoding 5 and converts them.
void NString::Set(const void* data, int32_t length, int32_t encoding)
{
    const size_t count = (data != nullptr && length > 0) ? static_cast<size_t>(length) : 0;
    Assign(std::string(static_cast<const char*>(data), count), encoding);
}

// The count is in 16-bit units, and the text needs no terminator. It passes through the
// wide-string constructor, so it is stored as UTF-8. Null or a count of 0 or less gives empty
// text.
void NString::SetWide(const char16_t* wide, int32_t count)
{
    const size_t n = (wide != nullptr && count > 0) ? static_cast<size_t>(count) : 0;
    *this = NString(ReadUnits(wide, n));
}

// The explicit length lets zero bytes into the text. A mark at the start is still detected and
// removed by the constructor.
void NString::Set(const char* data, size_t length)
{
    *this = NString(data != nullptr ? std::string(data, length) : std::string());
}

// ===== appending ================================================================

NString& NString::operator+=(const NString& other)
{
    // This string's encoding never changes by appending; the other text is converted to it. When
    // one of the codes is unknown, the bytes are appended as they are.
    if (other.m_encoding == m_encoding) {
        m_text += other.m_text;
        return *this;
    }
    std::string converted;
    if (!ConvertBytes(other.m_text, other.m_encoding, m_encoding, converted))
        converted = other.m_text;
    m_text += converted;
    return *this;
}

NString& NString::operator+=(const std::string& bytes)
{
    // The argument first becomes an NString, so a mark in front of it selects its encoding and
    // does not end up in the middle of this text.
    return *this += NString(bytes);
}
NString& NString::operator+=(const unsigned char* pascal)
{
    return *this += NString(pascal);
}
NString& NString::operator+=(const char* text)
{
    return *this += NString(text);
}

NString& NString::operator+=(char c)
{
    // The terminator makes the character a C string, which is then converted like any other text:
    // on a UTF-16 string 'A' adds the bytes 41 00. A zero character adds nothing.
    const char text[2] = {c, '\0'};
    return *this += text;
}

// ===== conversion and access ======================================================

bool NString::ConvertTo(int32_t encoding)
{
    // The same code counts as success even when it is unknown. Otherwise false means that text and
    // encoding are unchanged. True does not promise a lossless result, as characters the target
    // can't hold have become '?'.
    if (encoding == m_encoding)
        return true;
    std::string converted;
    if (!ConvertBytes(m_text, m_encoding, encoding, converted))
        return false;
    m_text = std::move(converted);
    m_encoding = encoding;
    return true;
}

// The pointer leads into the cache, which the next GetCString, GetStdString or GetBytesWithBOM on
// this object overwrites. Copy the result before asking for a second one, even in another
// encoding.
const char* NString::GetCString(int32_t encoding) const
{
    return GetStdString(encoding).c_str();
}

// The result is built apart and then moved into the cache, and the text itself is left alone. With
// an unknown code the stored bytes are returned. Because the method is const but writes the cache,
// two threads must not call it on one object at the same time.
const std::string& NString::GetStdString(int32_t encoding) const
{
    std::string converted;
    if (!ConvertBytes(m_text, m_encoding, encoding, converted))
        converted = m_text;
    m_cache = std::move(converted);
    return m_cache;
}

// Returns its own copy and leaves the cache alone, so it does not disturb a pointer from
// GetCString. Text with code 4 is returned without being checked; code 0 takes the way through
// ConvertBytes.
std::string NString::GetUtf8() const
{
    std::string converted;
    if (m_encoding == kEncodingUTF8 || !ConvertBytes(m_text, m_encoding, kEncodingUTF8, converted))
        return m_text;
    return converted;
}

// The result is a copy, yet the cache is written as well, which ends the life of an earlier
// GetCString pointer. The mark matches the encoding asked for, not the one stored.
std::string NString::GetBytesWithBOM(int32_t encoding) const
{
    std::string converted;
    if (!ConvertBytes(m_text, m_encoding, encoding, converted))
        converted = m_text;
    m_cache = PutMark(converted, encoding);
    return m_cache;
}

std::string NString::GetBytesWithBOM() const
{
    m_cache = PutMark(m_text, m_encoding);
    return m_cache;
}

std::u16string NString::GetWString() const
{
    std::string utf8;
    if (m_encoding == 4 || !ConvertBytes(m_text, m_encoding, 4, utf8))
        utf8 = m_text;
    // The length is measured with strlen, so the wide text ends at the first zero character even
    // if the stored text goes on.
    return Utf8ToUtf16Units(utf8.c_str(), std::strlen(utf8.c_str()));
}

std::u16string NString::GetWStringWithBOM() const
{
    return u"\xFFFE" + GetWString();
}

const unsigned char* NString::GetPascalString() const
{
    // One length byte can count no further than 255, so longer text is cut there. The cut counts
    // bytes, not characters. No terminator is written, and the next call overwrites the buffer.
    const size_t length = std::min<size_t>(m_text.size(), 255);
    m_pascal[0] = static_cast<unsigned char>(length);
    std::memcpy(m_pascal + 1, m_text.data(), length);
    return m_pascal;
}

// Uses this object as the converter: its former text is lost, and the result lives in its buffer.
// A null text gives a string of length 0.
const unsigned char* NString::PascalFromCString(const char* text)
{
    Set(text);
    return GetPascalString();
}

// Replaces this object's text too; the returned pointer obeys the same limits as that of
// GetCString.
const char* NString::CStringFromPascal(const unsigned char* pascal)
{
    Set(pascal);
    return GetCString();
}

// The encoding stays, so text appended afterwards is still converted to it.
void NString::Clear()
{
    m_text.clear();
    m_cache.clear();
}

// ===== comparison =================================================================
// The argument is brought into this string's encoding (where both are known)
// before the bytes are compared.

const std::string& NString::ComparableBytes(const NString& argument, std::string& scratch) const
{
    // The result refers either to the argument's own bytes or to scratch, which saves a copy in
    // the usual cases. Both must therefore outlive it, which is why the callers keep them as local
    // variables.
    if (argument.m_encoding == m_encoding)
        return argument.m_text;
    // 7-bit text converts to itself between the byte encodings.
    if (IsASCIICompatible(argument.m_encoding) && IsASCIICompatible(m_encoding) && AllASCII(argument.m_text))
        return argument.m_text;
    // With an unknown code on either side nothing can be converted, and the raw bytes are
    // compared.
    if (!ConvertBytes(argument.m_text, argument.m_encoding, m_encoding, scratch))
        return argument.m_text;
    return scratch;
}

// Writes the five overloads of one comparison. Each brings its argument into an NString, so marks
// are treated as by that constructor, then names the comparable bytes b and returns Body, an
// expression that has to use exactly that name. The last overload needs no temporary.
#define NSTRING_COMPARE_FAMILY(Name, Body)                                                                   \
    int NString::Name(const void* data, int32_t encoding) const                                              \
    {                                                                                                        \
        const NString arg(data, encoding);                                                                   \
        std::string scratch;                                                                                 \
        const std::string& b = ComparableBytes(arg, scratch);                                                \
        return Body;                                                                                         \
    }                                                                                                        \
    int NString::Name(const char* text) const                                                                \
    {                                                                                                        \
        const NString arg(text);                                                                             \
        std::string scratch;                                                                                 \
        const std::string& b = ComparableBytes(arg, scratch);                                                \
        return Body;                                                                                         \
    }                                                                                                        \
    int NString::Name(const std::string& bytes, int32_t encoding) const                                      \
    {                                                                                                        \
        const NString arg(bytes, encoding);                                                                  \
        std::string scratch;                                                                                 \
        const std::string& b = ComparableBytes(arg, scratch);                                                \
        return Body;                                                                                         \
    }                                                                                                        \
    int NString::Name(const std::string& bytes) const                                                        \
    {                                                                                                        \
        const NString arg(bytes);                                                                            \
        std::string scratch;                                                                                 \
        const std::string& b = ComparableBytes(arg, scratch);                                                \
        return Body;                                                                                         \
    }                                                                                                        \
    int NString::Name(const NString& other) const                                                            \
    {                                                                                                        \
        std::string scratch;                                                                                 \
        const std::string& b = ComparableBytes(other, scratch);                                              \
        return Body;                                                                                         \
    }

// The same five overloads with a limit n, which Body can use along with b. As the comparison
// follows the conversion, n counts bytes in this string's encoding, not in that of the argument.
#define NSTRING_COMPARE_N_FAMILY(Name, Body)                                                                 \
    int NString::Name(const void* data, int32_t encoding, size_t n) const                                    \
    {                                                                                                        \
        const NString arg(data, encoding);                                                                   \
        std::string scratch;                                                                                 \
        const std::string& b = ComparableBytes(arg, scratch);                                                \
        return Body;                                                                                         \
    }                                                                                                        \
    int NString::Name(const char* text, size_t n) const                                                      \
    {                                                                                                        \
        const NString arg(text);                                                                             \
        std::string scratch;                                                                                 \
        const std::string& b = ComparableBytes(arg, scratch);                                                \
        return Body;                                                                                         \
    }                                                                                                        \
    int NString::Name(const std::string& bytes, int32_t encoding, size_t n) const                            \
    {                                                                                                        \
        const NString arg(bytes, encoding);                                                                  \
        std::string scratch;                                                                                 \
        const std::string& b = ComparableBytes(arg, scratch);                                                \
        return Body;                                                                                         \
    }                                                                                                        \
    int NString::Name(const std::string& bytes, size_t n) const                                              \
    {                                                                                                        \
        const NString arg(bytes);                                                                            \
        std::string scratch;                                                                                 \
        const std::string& b = ComparableBytes(arg, scratch);                                                \
        return Body;                                                                                         \
    }                                                                                                        \
    int NString::Name(const NString& other, size_t n) const                                                  \
    {                                                                                                        \
        std::string scratch;                                                                                 \
        const std::string& b = ComparableBytes(other, scratch);                                              \
        return Body;                                                                                         \
    }

// Compare returns exactly -1, 0 or 1; for the other three only the sign has a meaning. SIZE_MAX
// makes the folded comparison run to the terminator, so both case-blind forms share one routine.
NSTRING_COMPARE_FAMILY(Compare, Sign(std::strcmp(m_text.c_str(), b.c_str())))
NSTRING_COMPARE_N_FAMILY(CompareN, std::strncmp(m_text.c_str(), b.c_str(), n))
NSTRING_COMPARE_FAMILY(CompareNoCase, FoldedCompare(m_text.c_str(), b.c_str(), SIZE_MAX))
NSTRING_COMPARE_N_FAMILY(CompareNoCaseN, FoldedCompare(m_text.c_str(), b.c_str(), n))

#undef NSTRING_COMPARE_FAMILY
#undef NSTRING_COMPARE_N_FAMILY

bool NString::operator==(const NString& other) const
{
    // Compares the whole text, also behind a zero byte, where Compare stops: "a" and "a" followed
    // by a zero and "b" are equal for Compare but not here. The encodings themselves need not
    // match, as the other text is converted first.
    std::string scratch;
    return m_text == ComparableBytes(other, scratch);
}

bool NString::operator==(const std::string& other) const
{
    const NString arg(other);
    std::string scratch;
    return m_text == ComparableBytes(arg, scratch);
}

bool NString::operator==(const unsigned char* pascal) const
{
    const NString arg(pascal);
    std::string scratch;
    return m_text == ComparableBytes(arg, scratch);
}

bool NString::operator==(const char* other) const
{
    const NString arg(other);
    std::string scratch;
    return m_text == ComparableBytes(arg, scratch);
}

// ===== printf-style formatting ======================================================

NString NString::Format(const char* format, ...) const
{
    // This string's own text and encoding play no part; the formatted text comes back as a new
    // object and its encoding is detected afresh.
    va_list args;
    va_start(args, format);
    std::string text = VFormatString(format, args);
    va_end(args);
    return NString(text);
}

// ===== text edits ==================================================================

void NString::SwapByteOrder()
{
    // Other encodings have single bytes as units, so there is no order to swap.
    if (m_encoding != 5)
        return;
    // The code stays 5 although the bytes now stand the other way round. For text of even length a
    // second call restores them.
    for (size_t i = 0; i + 1 < m_text.size(); i += 2)
        std::swap(m_text[i], m_text[i + 1]);
    // An odd last byte b becomes the unit 00 b.
    if (m_text.size() % 2 != 0)
        m_text.insert(m_text.size() - 1, 1, '\0');
}

void NString::Normalize(int32_t form)
{
    // Only text marked as UTF-8 with code 4 is handled; code 0 is left alone although it is read
    // as UTF-8 elsewhere.
    if (m_encoding != 4 || form < 0 || form > 3)
        return;
    // Form 0 decomposes and form 2 composes; 1 and 3 do the same with compatibility mappings,
    // which gives NFD, NFKD, NFC and NFKC for 0 to 3. With NULLTERM the library ignores the length
    // of 0 passed below and reads up to the first zero byte.
    int options = UTF8PROC_NULLTERM | UTF8PROC_STABLE;
    options |= (form <= 1) ? UTF8PROC_DECOMPOSE : UTF8PROC_COMPOSE;
    if (form == 1 || form == 3)
        options |= UTF8PROC_COMPAT;
    utf8proc_uint8_t* result = nullptr;
    const utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(m_text.c_str()), 0,
                                            &result, static_cast<utf8proc_option_t>(options));
    // Text that is not valid UTF-8 is left as it is.
    if (n >= 0 && result != nullptr)
        m_text.assign(reinterpret_cast<const char*>(result), static_cast<size_t>(n));
    // The library allocates the result with malloc and leaves it to the caller. After an error the
    // pointer is null, which free accepts.
    std::free(result);
}

// Filters byte by byte without checking that a number results: "$1,234.50" becomes "1234.50", but
// "1e5" becomes "15", and signs are kept wherever they stand.
void NString::KeepNumericChars()
{
    std::string kept;
    for (char c : m_text)
        if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'))
            kept += c;
    m_text = std::move(kept);
}

// Changes ASCII letters only, up to the first zero byte. The bytes of longer UTF-8 characters are
// all 0x80 or more, so they pass unchanged and the length stays the same.
void NString::MakeUpper()
{
    for (char& c : m_text) {
        if (c == '\0')
            break;
        c = static_cast<char>(Poco::Ascii::toUpper(static_cast<unsigned char>(c)));
    }
}

void NString::MakeLower()
{
    for (char& c : m_text) {
        if (c == '\0')
            break;
        c = static_cast<char>(Poco::Ascii::toLower(static_cast<unsigned char>(c)));
    }
}

// Only the first character of the whole text is raised and all others are lowered: "hELLO wORLD"
// becomes "Hello world". The pointer leads to the text itself and is good until the text changes.
const char* NString::Capitalize()
{
    for (size_t i = 0; i < m_text.size() && m_text[i] != '\0'; ++i) {
        const int c = static_cast<unsigned char>(m_text[i]);
        m_text[i] = static_cast<char>(i == 0 ? Poco::Ascii::toUpper(c) : Poco::Ascii::toLower(c));
    }
    return m_text.c_str();
}

void NString::Trim(char c)
{
    TrimLeft(c);
    TrimRight(c);
}

void NString::TrimLeft(char c)
{
    // When the text consists of c alone, nothing else is found and all of it is erased.
    const size_t first = m_text.find_first_not_of(c);
    m_text.erase(0, first == std::string::npos ? m_text.size() : first);
}

void NString::TrimRight(char c)
{
    const size_t last = m_text.find_last_not_of(c);
    // The position after the last character to keep is where erasing begins; npos means that
    // nothing is to be kept.
    m_text.erase(last == std::string::npos ? 0 : last + 1);
}

// Positions and counts are in bytes. A count beyond the end is shortened, but a position beyond
// the end makes the library throw std::out_of_range.
std::string NString::SubString(size_t position, size_t count) const
{
    return m_text.substr(position, count);
}

// Null is treated as an empty needle, which is found at start itself as long as start is not
// beyond the end. Without a match the result is npos.
size_t NString::Find(const char* needle, size_t start) const
{
    return m_text.find(needle != nullptr ? needle : "", start);
}

size_t NString::Find(const std::string& needle, size_t start) const
{
    return m_text.find(needle, start);
}

std::string NString::Replace(size_t position, size_t count, const char* with)
{
    return Replace(position, count, std::string(with != nullptr ? with : ""));
}

// Changes this string and returns a copy of the whole new text, not of the part replaced. A
// position beyond the end throws and leaves the text as it was.
std::string NString::Replace(size_t position, size_t count, const std::string& with)
{
    m_text.replace(position, count, with);
    return m_text;
}

void NString::ReplaceAll(const char* from, const char* to)
{
    ReplaceAll(std::string(from != nullptr ? from : ""), std::string(to != nullptr ? to : ""));
}

void NString::ReplaceAll(const NString& from, const NString& to)
{
    // The bytes are used as they stand: the encodings of the two arguments are not compared with
    // this string's.
    ReplaceAll(from.m_text, to.m_text);
}

void NString::ReplaceAll(const std::string& from, const std::string& to)
{
    // An empty text is found at every position, and the step back below needs from.size() to be at
    // least 1.
    if (from.empty())
        return;
    // The choice depends on whether the new text contains the old one. If so, one pass from left
    // to right is made and inserted text is not searched: "a" to "aa" turns "aba" into "aabaa".
    if (to.find(from) != std::string::npos) {
        // Restarting would find the inserted text again and never end.
        std::string result;
        size_t done = 0;
        for (size_t at = m_text.find(from); at != std::string::npos; at = m_text.find(from, done)) {
            // Copies the untouched stretch between the end of the last match and this one; the
            // rest behind the final match follows after the loop.
            result.append(m_text, done, at - done);
            result += to;
            done = at + from.size();
        }
        result.append(m_text, done, std::string::npos);
        m_text = std::move(result);
        return;
    }
    // Replace until no occurrence is left, including ones a replacement forms
    // with the bytes before it. Nothing before the replaced occurrence matched,
    // so a new one starts at most from.size() - 1 bytes before it.
    size_t at = m_text.find(from);
    while (at != std::string::npos) {
        m_text.replace(at, from.size(), to);
        // Stepping back finds matches that the replacement has just formed. Removing "ab" from
        // "aabb" matches at 1 and leaves "ab"; the search resumes at 1 - 1 = 0 and removes that
        // too. The test keeps the subtraction from going below zero.
        at = m_text.find(from, at >= from.size() - 1 ? at - (from.size() - 1) : 0);
    }
}

void NString::URIEncode()
{
    std::string encoded;
    // Works on bytes, so each byte of a longer UTF-8 character gets its own escape: C3 A9 becomes
    // "%C3%A9". The result is collected apart because the library appends to its output.
    Poco::URI::encode(m_text, "", encoded);
    m_text = std::move(encoded);
}

void NString::URIDecode()
{
    std::string decoded;
    // With false a '+' stays a plus sign instead of becoming a space. A malformed escape makes the
    // library throw, and as the text is replaced only afterwards, it is then unchanged.
    Poco::URI::decode(m_text, decoded, false);
    m_text = std::move(decoded);
}

// ===== number setters ===============================================================

#define NSTRING_SET_NUMBER(Text)                                                                             \
    m_text = (Text);                                                                                         \
    m_encoding = 0

// The number setters of this group replace the text and set the encoding to 0. The reset matters:
// the digits are single bytes, and under an earlier code of 5 they would be read as 16-bit units.
void NString::SetDouble(double value)
{
    NSTRING_SET_NUMBER(DoubleToString(value));
}
void NString::SetDouble(double value, int32_t precision)
{
    NSTRING_SET_NUMBER(DoubleToString(value, precision));
}
void NString::SetFloat(float value)
{
    NSTRING_SET_NUMBER(FloatToString(value));
}
void NString::SetFloat(float value, int32_t precision)
{
    NSTRING_SET_NUMBER(FloatToString(value, precision));
}
void NString::SetInt(int32_t value)
{
    NSTRING_SET_NUMBER(IntToString(value));
}
void NString::SetUInt(uint32_t value)
{
    NSTRING_SET_NUMBER(UIntToString(value));
}
void NString::SetLong(int32_t value)
{
    NSTRING_SET_NUMBER(LongToString(value));
}
void NString::SetULong(uint32_t value)
{
    NSTRING_SET_NUMBER(ULongToString(value));
}
void NString::SetInt64(int64_t value)
{
    NSTRING_SET_NUMBER(Int64ToString(value));
}
void NString::SetLongLong(long long value)
{
    NSTRING_SET_NUMBER(LongLongToString(value));
}
void NString::SetFourCC(uint32_t code)
{
    NSTRING_SET_NUMBER(FourCCToString(code));
}
void NString::SetVersion(uint32_t version)
{
    NSTRING_SET_NUMBER(VersionToString(version));
}
void NString::SetHexBytes(const uint8_t* bytes, uint32_t count)
{
    NSTRING_SET_NUMBER(BytesToHexString(bytes, count));
}
void NString::SetHexQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    NSTRING_SET_NUMBER(HexQuadToString(a, b, c, d));
}
// The number is taken as its 32 bits, so negative values have no minus sign: -1 gives "FFFFFFFF".
void NString::SetHex(int32_t value)
{
    NSTRING_SET_NUMBER(UIntToHexString(static_cast<uint32_t>(value)));
}
void NString::SetUInt64(uint64_t value)
{
    NSTRING_SET_NUMBER(UInt64ToString(value));
}
void NString::SetShortPair(int32_t pair)
{
    NSTRING_SET_NUMBER(ShortPairToString(pair));
}
void NString::SetIntPair(int32_t first, int32_t second)
{
    NSTRING_SET_NUMBER(IntPairToString(first, second));
}
void NString::SetInt32Pair(int64_t pair)
{
    NSTRING_SET_NUMBER(Int32PairToString(pair));
}

#undef NSTRING_SET_NUMBER

// ===== number readers ===============================================================

double NString::ToDouble() const
{
    // A '.' is the decimal point and ',' may group digits, so "1,234.5" gives 1234.5. Text that is
    // no number gives 0, which can't be told from a real zero.
    double value = 0;
    return Poco::NumberParser::tryParseFloat(m_text, value, '.', ',') ? value : 0.0;
}

float NString::ToFloat() const
{
    return static_cast<float>(ToDouble());
}

int32_t NString::ToInt() const
{
    int value = 0;
    // The whole text has to be a number: "12abc" gives 0, not 12. Commas are accepted as grouping,
    // so "1,234" gives 1234. The unsigned readers below follow the same pattern.
    return Poco::NumberParser::tryParse(m_text, value, ',') ? value : 0;
}

uint32_t NString::ToUInt() const
{
    unsigned value = 0;
    return Poco::NumberParser::tryParseUnsigned(m_text, value, ',') ? value : 0u;
}

uint64_t NString::ToUInt64() const
{
    Poco::UInt64 value = 0;
    return Poco::NumberParser::tryParseUnsigned64(m_text, value, ',') ? value : 0u;
}

uint64_t NString::ToULongLong() const
{
    return ToUInt64();
}

uint32_t NString::HexToUInt() const
{
    unsigned value = 0;
    return Poco::NumberParser::tryParseHex(m_text, value) ? value : 0u;
}

uint32_t NString::GetFourCC() const
{
    return FourCCFromBytes(m_text);
}

uint32_t NString::ToVersion() const
{
    // The parts go to bits 16, 8 and 0 in turn: "2.1.3" gives 2 << 16 | 1 << 8 | 3 = 0x00020103.
    // Missing parts count as 0, and so does a part that is no number.
    uint32_t version = 0;
    int shift = 16;
    std::string rest = m_text;
    while (!rest.empty()) {
        const size_t dot = rest.find('.');
        // Without a dot left, substr takes the whole rest. The explicit encoding 0 avoids a search
        // for a mark in each part.
        const uint32_t part = static_cast<uint32_t>(NString(rest.substr(0, dot), 0).ToInt());
        // Parts are not masked: a part above 255 spills into the one before.
        version |= part << (((shift % 32) + 32) % 32);
        shift -= 8;
        if (dot == std::string::npos)
            break;
        rest.erase(0, dot + 1);
    }
    return version;
}

uint32_t NString::GetHexByte(int32_t index) const
{
    // The index counts pairs of digits. The product is formed in 64 bits so that a large index
    // can't overflow. An index just behind the last pair passes the test and gives 0.
    if (index < 0 || 2 * static_cast<uint64_t>(index) > m_text.size())
        throw std::out_of_range("NString::GetHexByte: index beyond the text");
    // The pair is laid over the last two of eight zeros, starting at the left one. A single last
    // digit therefore counts as the high half: index 1 of "ABC" gives "000000C0", that is 0xC0.
    // Characters that are no hex digits make the library throw.
    std::string digits = "00000000";
    const std::string pair = m_text.substr(2 * static_cast<size_t>(index), 2);
    digits.replace(6, pair.size(), pair);
    return Poco::NumberParser::parseHex(digits);
}

int32_t NString::HexToBytes(uint8_t* buffer, uint32_t capacity) const
{
    // Both tests come before the first write, so -1 for an odd number of digits and -2 for a
    // missing or too small buffer leave it untouched. Empty text succeeds even with a null buffer.
    if (m_text.size() % 2 != 0)
        return -1;
    if (capacity < m_text.size() / 2 || (buffer == nullptr && !m_text.empty()))
        return -2;
    // Two digits make one byte, so "0A1B" writes 0x0A and 0x1B. A pair that is not hex throws in
    // the middle, after the earlier bytes have been written.
    for (size_t i = 0; i < m_text.size(); i += 2)
        buffer[i / 2] = static_cast<uint8_t>(Poco::NumberParser::parseHex(m_text.substr(i, 2)));
    return 0;
}

int32_t NString::ToShortPair() const
{
    return ReadShortPair(m_text);
}

int64_t NString::ToInt32Pair() const
{
    return ReadInt32Pair(m_text);
}

void NString::GetIntPair(int32_t& first, int32_t& second) const
{
    // Reading goes into local variables so that the caller's values survive a failure: without a
    // comma or a first number neither changes, and without a second number only first does.
    int a = 0;
    int b = 0;
    bool hasSecond = false;
    if (!ReadPair(m_text, a, b, hasSecond))
        return;
    first = a;
    if (hasSecond)
        second = b;
}

// ===== lists ========================================================================

void NString::SetFloatList(const float* values, uint32_t count)
{
    m_text = JoinList(values, count, FormatFloat);
}
void NString::SetUShortList(const uint16_t* values, uint32_t count)
{
    m_text = JoinList(values, count, FormatUShort);
}
void NString::SetShortList(const int16_t* values, uint32_t count)
{
    m_text = JoinList(values, count, FormatShort);
}
void NString::SetByteList(const uint8_t* values, uint32_t count)
{
    m_text = JoinList(values, count, FormatByte);
}

uint32_t NString::ToFloatList(float* values, uint32_t capacity) const
{
    // Follows ReadIntegerList: the result is the number of pieces whatever the capacity, null only
    // counts, and a piece that is no number throws.
    uint32_t count = 0;
    for (const std::string& piece : SplitAtCommas(m_text)) {
        const double value = Poco::NumberParser::parseFloat(piece, '.', ',');
        if (values != nullptr && count < capacity)
            values[count] = static_cast<float>(value);
        ++count;
    }
    return count;
}

uint32_t NString::ToShortList(int16_t* values, uint32_t capacity) const
{
    return ReadIntegerList(m_text, values, capacity);
}

uint32_t NString::ToByteList(uint8_t* values, uint32_t capacity) const
{
    return ReadIntegerList(m_text, values, capacity);
}

// Never returns an empty vector, since even empty text yields one piece; that piece is no number
// and makes the parser throw, as any other bad piece does.
std::vector<int32_t> NString::ToIntVector() const
{
    std::vector<int32_t> values;
    for (const std::string& piece : SplitAtCommas(m_text))
        values.push_back(Poco::NumberParser::parse(piece, ','));
    return values;
}

// ===== Base64 =======================================================================

void NString::EncodeBase64(const void* data, uint32_t length)
{
    std::ostringstream text;
    {
        Poco::Base64Encoder encoder(text);
        if (data != nullptr)
            encoder.write(static_cast<const char*>(data), length);
        // Closing writes out the last incomplete group with its '=' padding, so it has to happen
        // before the stream is read: "Ma" gives "TWE=", while "Man" fills its group and gives
        // "TWFu".
        encoder.close();
    }
    m_text = text.str();
    // The encoder breaks long output into lines; this takes the line breaks out again and leaves
    // one unbroken text.
    KeepBase64Chars();
}

void NString::EncodeBase64()
{
    // The other overload replaces the text, so it is given a separate copy of the bytes to read
    // from. Zero bytes are encoded like all others, as the length comes from the size.
    const std::string bytes = m_text;
    EncodeBase64(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// With a null buffer the bytes are only counted. The size of a real buffer is not passed in, so
// the caller has to provide room for as many bytes as a counting call reports.
void NString::DecodeBase64(void* buffer, uint32_t* count) const
{
    std::istringstream text(m_text);
    Poco::Base64Decoder decoder(text);
    uint32_t n = 0;
    // The decoder ends at the end of the text or at the first character
    // outside the alphabet, with the bytes decoded so far.
    for (int c = decoder.get(); c != std::char_traits<char>::eof(); c = decoder.get()) {
        if (buffer != nullptr)
            static_cast<unsigned char*>(buffer)[n] = static_cast<unsigned char>(c);
        ++n;
    }
    if (count != nullptr)
        *count = n;
}

void NString::DecodeBase64()
{
    uint32_t count = 0;
    // The first pass finds the size and the second fills a string of that size. Both read the
    // stored text, so it may be replaced only after the second. The encoding is kept although the
    // text now holds the decoded bytes.
    DecodeBase64(nullptr, &count);
    std::string bytes(count, '\0');
    DecodeBase64(bytes.data(), &count);
    m_text = std::move(bytes);
}

// Keeps the 64 characters of the alphabet and the padding, and ends at the first zero byte.
void NString::KeepBase64Chars()
{
    std::string kept;
    for (char c : m_text) {
        if (c == '\0')
            break;
        if (c == '+' || c == '/' || c == '=' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
            (c >= 'a' && c <= 'z'))
            kept += c;
    }
    m_text = std::move(kept);
}

// ===== static readers on std::string =============================================

double NString::StringToDouble(const std::string& text)
{
    // The static readers that build a temporary NString drop a mark in front of the text before
    // they parse, and give the same results on failure as the methods they call.
    return NString(text).ToDouble();
}
float NString::StringToFloat(const std::string& text)
{
    return NString(text).ToFloat();
}
int32_t NString::StringToInt(const std::string& text)
{
    return NString(text).ToInt();
}
uint32_t NString::StringToUInt(const std::string& text)
{
    return NString(text).ToUInt();
}
uint64_t NString::StringToUInt64(const std::string& text)
{
    return NString(text).ToUInt64();
}
uint64_t NString::StringToULongLong(const std::string& text)
{
    return NString(text).ToULongLong();
}
uint32_t NString::HexStringToUInt(const std::string& text)
{
    return NString(text).HexToUInt();
}
uint32_t NString::StringToFourCC(const std::string& text)
{
    return NString(text).GetFourCC();
}
uint32_t NString::StringToVersion(const std::string& text)
{
    return NString(text).ToVersion();
}
uint32_t NString::HexStringToByte(const std::string& text, int32_t index)
{
    // Throws like GetHexByte when the index lies beyond the text, as it does for digits that are
    // not hex.
    return NString(text).GetHexByte(index);
}
int32_t NString::StringToShortPair(const std::string& text)
{
    // The two pair readers parse the text directly without building an NString, so a mark in front
    // is not removed and makes the first number unreadable, which gives 0.
    return ReadShortPair(text);
}
int64_t NString::StringToInt32Pair(const std::string& text)
{
    return ReadInt32Pair(text);
}
