#pragma once
// NString: the bytes of a text together with the code of their encoding.
//
// Encoding codes (stored in files and passed through every interface):
//   0 system narrow encoding (UTF-8 on Linux, bytes without a mark)
//   1 ASCII, 2 Latin-1 (ISO 8859-1), 3 Latin-9 (ISO 8859-15), 4 UTF-8,
//   5 UTF-16LE (two bytes per unit, least significant first).
// Any other code may be stored but cannot be converted from or to.
//
// Byte-order marks carry the encoding of plain bytes across interfaces:
// EF BB BF means UTF-8, FF FE means UTF-16LE, no mark means encoding 0.
// The detecting forms (std::string, C string, Pascal string) read and strip
// the mark; the forms that take bytes together with an explicit encoding keep
// the bytes exactly as passed.
//
// Wide text is UTF-16 in char16_t units (wchar_t is 32-bit here and appears in
// no interface). Wide text turned into an NString is always stored as UTF-8;
// the wide byte-order mark is the single unit 0xFFFE.
//
// Pascal strings are `const unsigned char*`: one length byte, then the bytes.
//
// An NString is not thread-safe: reading operations fill the conversion cache
// and the Pascal buffer.

#include "libs/utilities/NBaseObject.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class NString : public NBaseObject
{
public:
    static constexpr int32_t kEncodingSystem = 0;
    static constexpr int32_t kEncodingASCII = 1;
    static constexpr int32_t kEncodingLatin1 = 2;
    static constexpr int32_t kEncodingLatin9 = 3;
    static constexpr int32_t kEncodingUTF8 = 4;
    static constexpr int32_t kEncodingUTF16LE = 5;

    // ---- construction -------------------------------------------------
    NString();
    explicit NString(int32_t encoding);
    NString(const NString& other);
    NString(NString&& other) noexcept;
    // The bytes; the encoding is read from a leading mark, which is stripped.
    NString(const std::string& bytes);
    // The bytes exactly as passed (no mark handling), in the given encoding.
    NString(const std::string& bytes, int32_t encoding);
    // A leading FF FE: UTF-16LE units up to a zero unit (two zero bytes), which the bytes must hold
    // (Utf::ZeroEndedUtf16LE), stored as UTF-8 (encoding 4). Otherwise the bytes up to the zero; detects.
    NString(const char* text);
    // Encoding 5: a zero-terminated UTF-16 text, stored as UTF-8 (encoding 4).
    // Otherwise a C string whose mark is stripped, in the given encoding.
    NString(const void* data, int32_t encoding);
    // Encoding 5: length UTF-16 units, stored as UTF-8 (encoding 4).
    // Otherwise length bytes whose mark is stripped, in the given encoding.
    NString(const void* data, int32_t length, int32_t encoding);
    // A Pascal string; the encoding is read from a leading mark.
    explicit NString(const unsigned char* pascal);
    // A Pascal string whose mark is stripped, in the given encoding.
    NString(const unsigned char* pascal, int32_t encoding);
    // Zero-terminated wide text, stored as UTF-8.
    NString(const char16_t* wide);
    // Wide text without a leading 0xFFFE unit, stored as UTF-8.
    NString(const std::u16string& wide);
    ~NString() override;

    NString& operator=(NString&& other) noexcept;

    // ---- virtual operations ------------------------------------------
    virtual bool operator==(const NString& other) const;
    virtual bool operator==(const std::string& other) const;
    virtual bool operator==(const unsigned char* pascal) const;
    virtual bool operator==(const char* other) const;
    virtual NString& operator=(const NString& other);
    virtual NString& operator=(const std::string& bytes);
    virtual NString& operator=(const unsigned char* pascal);
    virtual NString& operator=(const char* text);
    // Appending converts the other text to this string's encoding; the
    // encoding of this string never changes.
    virtual NString& operator+=(const NString& other);
    virtual NString& operator+=(const std::string& bytes);
    virtual NString& operator+=(const unsigned char* pascal);
    virtual NString& operator+=(const char* text);
    virtual NString& operator+=(char c);
    virtual void Set(const unsigned char* pascal, int32_t encoding);
    // Bytes exactly as passed, with the given encoding.
    virtual void Set(const char* text, int32_t encoding);
    virtual void Set(const std::string& bytes, int32_t encoding);
    virtual void Set(const unsigned char* pascal);
    virtual void Set(const char16_t* wide);
    virtual void Set(const char* text);
    virtual void Set(const std::u16string& wide);
    virtual void Set(const std::string& bytes);
    // length bytes exactly as passed, with the given encoding.
    virtual void Set(const void* data, int32_t length, int32_t encoding);
    // count UTF-16 units; a leading 0xFFFE unit is dropped; stored as UTF-8.
    virtual void SetWide(const char16_t* wide, int32_t count);
    // length bytes; the encoding is read from a leading mark, which is stripped.
    // (The length is a size_t: an int32 second argument selects the form
    // with an explicit encoding above.)
    virtual void Set(const char* data, size_t length);
    // Converts the text in place; false (nothing changed) for an unknown code.
    // Characters the target cannot hold, and undecodable bytes, become '?'.
    virtual bool ConvertTo(int32_t encoding);
    virtual void SwapByteOrder();
    virtual void Normalize(int32_t form);
    virtual void KeepNumericChars();
    virtual void MakeUpper();
    virtual void MakeLower();
    virtual const char* Capitalize();
    virtual void Trim(char c);
    virtual void TrimLeft(char c);
    virtual void TrimRight(char c);
    virtual std::string SubString(size_t position, size_t count) const;
    virtual size_t Find(const char* needle, size_t start) const;
    virtual size_t Find(const std::string& needle, size_t start) const;
    virtual std::string Replace(size_t position, size_t count, const char* with);
    virtual std::string Replace(size_t position, size_t count, const std::string& with);
    // Replaces until no occurrence is left (also one formed by a replacement
    // with the bytes around it). An empty `from` does nothing; when `to`
    // contains `from`, one left-to-right pass is made instead.
    virtual void ReplaceAll(const char* from, const char* to);
    virtual void ReplaceAll(const NString& from, const NString& to);
    virtual void ReplaceAll(const std::string& from, const std::string& to);
    virtual void URIEncode();
    virtual void URIDecode();
    virtual int Compare(const void* data, int32_t encoding) const;
    virtual int Compare(const char* text) const;
    virtual int Compare(const std::string& bytes, int32_t encoding) const;
    virtual int Compare(const std::string& bytes) const;
    virtual int Compare(const NString& other) const;
    virtual int CompareN(const void* data, int32_t encoding, size_t n) const;
    virtual int CompareN(const char* text, size_t n) const;
    virtual int CompareN(const std::string& bytes, int32_t encoding, size_t n) const;
    virtual int CompareN(const std::string& bytes, size_t n) const;
    virtual int CompareN(const NString& other, size_t n) const;
    virtual int CompareNoCase(const void* data, int32_t encoding) const;
    virtual int CompareNoCase(const char* text) const;
    virtual int CompareNoCase(const std::string& bytes, int32_t encoding) const;
    virtual int CompareNoCase(const std::string& bytes) const;
    virtual int CompareNoCase(const NString& other) const;
    virtual int CompareNoCaseN(const void* data, int32_t encoding, size_t n) const;
    virtual int CompareNoCaseN(const char* text, size_t n) const;
    virtual int CompareNoCaseN(const std::string& bytes, int32_t encoding, size_t n) const;
    virtual int CompareNoCaseN(const std::string& bytes, size_t n) const;
    virtual int CompareNoCaseN(const NString& other, size_t n) const;
    virtual void SetDouble(double value);
    virtual void SetDouble(double value, int32_t precision);
    virtual void SetFloat(float value);
    virtual void SetFloat(float value, int32_t precision);
    virtual void SetInt(int32_t value);
    virtual void SetUInt(uint32_t value);
    virtual void SetLong(int32_t value);
    virtual void SetULong(uint32_t value);
    virtual void SetInt64(int64_t value);
    virtual void SetLongLong(long long value);
    virtual void SetFourCC(uint32_t code);
    virtual void SetVersion(uint32_t version);
    virtual void SetHexBytes(const uint8_t* bytes, uint32_t count);
    virtual void SetHexQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    virtual void SetHex(int32_t value);
    virtual void SetUInt64(uint64_t value);
    virtual void SetShortPair(int32_t pair);
    virtual void SetIntPair(int32_t first, int32_t second);
    virtual void SetInt32Pair(int64_t pair);
    virtual double ToDouble() const;
    virtual float ToFloat() const;
    virtual int32_t ToInt() const;
    // The first four bytes, most significant first; missing bytes count as 0.
    virtual uint32_t GetFourCC() const;
    virtual uint32_t ToVersion() const;
    virtual uint32_t HexToUInt() const;
    // The two hexadecimal digits at 2 x index (one remaining digit d gives d x 16,
    // none gives 0). Throws std::out_of_range when 2 x index passes the length and
    // Poco::SyntaxException for a character that is no hexadecimal digit.
    virtual uint32_t GetHexByte(int32_t index) const;
    // 0, -1 for an odd text length, -2 when capacity < length / 2. A character that
    // is no hexadecimal digit throws Poco::SyntaxException.
    virtual int32_t HexToBytes(uint8_t* buffer, uint32_t capacity) const;
    virtual uint64_t ToULongLong() const;
    virtual int32_t ToShortPair() const;
    virtual int64_t ToInt32Pair() const;
    virtual void SetFloatList(const float* values, uint32_t count);
    virtual void SetUShortList(const uint16_t* values, uint32_t count);
    virtual void SetShortList(const int16_t* values, uint32_t count);
    virtual void SetByteList(const uint8_t* values, uint32_t count);
    // List readers store at most `capacity` values and return the number of
    // values in the text. A piece that is no number raises
    // Poco::SyntaxException (values before it are stored).
    virtual uint32_t ToFloatList(float* values, uint32_t capacity) const;
    virtual uint32_t ToShortList(int16_t* values, uint32_t capacity) const;
    virtual uint32_t ToByteList(uint8_t* values, uint32_t capacity) const;
    virtual std::vector<int32_t> ToIntVector() const;
    // printf-style; returns a new string (detecting), this one is unchanged.
    virtual NString Format(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    virtual uint32_t ToUInt() const;
    virtual uint64_t ToUInt64() const;
    virtual void EncodeBase64(const void* data, uint32_t length);
    virtual void EncodeBase64();
    // Decodes without changing the text: *count receives the number of
    // decoded bytes; the bytes go to buffer unless it is null.
    virtual void DecodeBase64(void* buffer, uint32_t* count) const;
    virtual void DecodeBase64();

    // ---- access --------------------------------------------------------
    const char* GetCString() const { return m_text.c_str(); }
    // Converted copies live in the cache until the next cached call, the
    // next assignment or Set, Clear, or the end of the string.
    const char* GetCString(int32_t encoding) const;
    const std::string& GetStdString() const { return m_text; }
    const std::string& GetStdString(int32_t encoding) const;
    // The text as UTF-8 bytes, returned as they are when the text is UTF-8
    // already (so bytes that are not valid UTF-8 survive); uses no cache.
    std::string GetUtf8() const;
    std::string GetBytesWithBOM(int32_t encoding) const;
    std::string GetBytesWithBOM() const;
    std::u16string GetWString() const;
    std::u16string GetWStringWithBOM() const;
    const unsigned char* GetPascalString() const;
    const unsigned char* PascalFromCString(const char* text);
    const char* CStringFromPascal(const unsigned char* pascal);
    const char* GetCharPtr(size_t index) const { return m_text.data() + index; }
    bool IsEmpty() const { return m_text.empty(); }
    size_t GetLength() const { return m_text.size(); }
    int32_t GetEncoding() const { return m_encoding; }
    bool Equals(const NString& other) const { return Compare(other) == 0; }
    void Clear();

    // ---- text forms that are not virtual -----------------------------
    // Reads "a,b"; with no ',' nothing is written; a parse failure stops quietly.
    void GetIntPair(int32_t& first, int32_t& second) const;
    // Keeps '+', '/', digits, '=', letters of the text up to its first zero byte.
    void KeepBase64Chars();

    static double StringToDouble(const std::string& text);
    static float StringToFloat(const std::string& text);
    static int32_t StringToInt(const std::string& text);
    static uint32_t StringToUInt(const std::string& text);
    static uint64_t StringToUInt64(const std::string& text);
    static uint64_t StringToULongLong(const std::string& text);
    static uint32_t HexStringToUInt(const std::string& text);
    static uint32_t StringToFourCC(const std::string& text);
    static uint32_t StringToVersion(const std::string& text);
    static uint32_t HexStringToByte(const std::string& text, int32_t index);
    static int32_t StringToShortPair(const std::string& text);
    static int64_t StringToInt32Pair(const std::string& text);

private:
    void Assign(std::string text, int32_t encoding);
    const std::string& ComparableBytes(const NString& argument, std::string& scratch) const;

    std::string m_text;
    mutable std::string m_cache;
    int32_t m_encoding = 0;
    // Filled by GetPascalString before it is read.
    mutable unsigned char m_pascal[256];
};

// ---- marks ------------------------------------------------------------
int32_t DetectBOMEncoding(const std::string& bytes);
int32_t DetectBOMEncoding(const char* bytes);
std::string StripBOM(const std::string& bytes);
std::string AddBOM(const std::string& bytes, int32_t encoding);
int32_t GetBOMLength(int32_t encoding);

// ---- printf-style formatting -----------------------------------------
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormatString(const char* format, va_list args);

// ---- the text forms of the NString setters ----------------------------
std::string DoubleToString(double value);
std::string DoubleToString(double value, int32_t precision);
std::string FloatToString(float value);
std::string FloatToString(float value, int32_t precision);
std::string IntToString(int32_t value);
std::string UIntToString(uint32_t value);
std::string LongToString(int32_t value);
std::string ULongToString(uint32_t value);
std::string Int64ToString(int64_t value);
std::string LongLongToString(long long value);
std::string UInt64ToString(uint64_t value);
std::string UIntToHexString(uint32_t value);
std::string BytesToHexString(const uint8_t* bytes, uint32_t count);
std::string HexQuadToString(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
std::string FourCCToString(uint32_t code);
std::string IntPairToString(int32_t first, int32_t second);
std::string ShortPairToString(int32_t pair);
std::string Int32PairToString(int64_t pair);
std::string VersionToString(uint32_t version);
