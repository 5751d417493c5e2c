// Texts reach NString from files, plug-ins and users in every encoding it knows: each
// constructor and conversion must answer any bytes without reading past them, and the
// documented exceptions of the number readers are the only ones that leave it.
#include "libs/utilities/NString.h"

#include <Poco/Exception.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void Exercise(const NString& s, int32_t encoding)
{
    NString copy(s);
    (void)copy.ConvertTo(encoding);
    (void)copy.GetUtf8();
    (void)copy.GetWString();
    (void)copy.GetBytesWithBOM(encoding);
    (void)s.GetCString(encoding);
    (void)s.GetPascalString();
    (void)s.Compare(copy);
    (void)s.CompareNoCase(copy);
    (void)s.ToDouble();
    (void)s.ToInt();
    (void)s.HexToUInt();
    (void)s.GetFourCC();
    (void)s.ToVersion();
    (void)s.ToUInt64();
    try {
        (void)s.GetHexByte(static_cast<int32_t>(s.GetLength() / 2));
        uint8_t bytes[8];
        (void)s.HexToBytes(bytes, sizeof bytes);
        float floats[4];
        (void)s.ToFloatList(floats, 4);
    } catch (const std::out_of_range&) {
    } catch (const Poco::SyntaxException&) {
    }
    uint32_t count = 0;
    s.DecodeBase64(nullptr, &count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks an encoding (6 and 7 are unknown codes), the rest is the text.
    const auto encoding = static_cast<int32_t>(data[0] % 8);
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // As a C string: it ends at its own first zero byte or at the zero added here; a
    // text marked as UTF-16 ends at its first zero unit, so it gets one more zero when
    // it would end inside a unit and then that unit, and nothing past it.
    std::vector<char> cText(bytes.begin(), bytes.end());
    cText.push_back('\0');
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        if (bytes.size() % 2 == 1)
            cText.push_back('\0');
        cText.push_back('\0');
    }
    Exercise(NString(cText.data()), encoding);
    Exercise(NString(bytes), encoding);
    Exercise(NString(bytes, encoding), encoding);
    Exercise(NString(bytes.data(), static_cast<int32_t>(bytes.size() / (encoding == 5 ? 2 : 1)), encoding),
             encoding);
    // Zero-terminated UTF-16 units.
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    Exercise(NString(units.c_str(), encoding), encoding);
    Exercise(NString(units), encoding);
    // A Pascal string: a length byte and at most that many characters.
    std::vector<unsigned char> pascal(256, 0);
    pascal[0] = static_cast<unsigned char>(bytes.size() < 255 ? bytes.size() : 255);
    for (size_t i = 0; i < pascal[0]; ++i)
        pascal[i + 1] = static_cast<unsigned char>(bytes[i]);
    Exercise(NString(pascal.data()), encoding);
    Exercise(NString(pascal.data(), encoding), encoding);

    NString uri(bytes);
    try {
        uri.URIDecode();
    } catch (const Poco::SyntaxException&) {
    }
    return 0;
}
