/*
 * Converts a profile name, whole numbers and a four-byte gamut colour between memory and two
 * stored forms: the head of a flat block, and data-container entries found by code. The Put and
 * Get methods pair up, so a change to one text form must be made on both sides. A getter that
 * finds no entry returns false and leaves its output untouched, which lets a default set
 * beforehand survive. Heads are written as version 0x20000, while 0x10000 is still read.
 */
#include "framework/cms/ProfileRecordFields.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/ProfileNameField.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CSerializer.h"

#include <algorithm>
#include <cstring>
#include <string>

void ProfileRecordFields::WriteHead(CSerializer& out, const NString& name)
{
    out.WriteUInt32(kVersion2);
    const ProfileNameField<256> field(name);
    out.WriteBytes(field.Data(), static_cast<int>(field.Size()));
}

bool ProfileRecordFields::ReadHead(unsigned char** cursor, uint32_t& version, NString& name)
{
    // The serializer moves the caller's own cursor, so after the version *cursor is already at the
    // name. No length is passed: the caller must provide 68 readable bytes for version 0x10000 and
    // 260 for 0x20000.
    CSerializer in(cursor);
    unsigned int v = 0;
    in.ReadUInt32(v);
    version = v;
    if (version == kVersion1) {
        name = ProfileNameField<64>::Read(*cursor, 64);
        in.Skip(64);
        return true;
    }
    if (version == kVersion2) {
        name = ProfileNameField<256>::Read(*cursor, 256);
        in.Skip(256);
        return true;
    }
    return false;
}

void ProfileRecordFields::PutName(CDataContainer& c, uint32_t code, const char* entryName,
                                  const NString& name)
{
    const ProfileNameField<256> field(name);
    const size_t length = std::strlen(reinterpret_cast<const char*>(field.Data()));
    // Stores the text and its terminator without the padding: "sRGB" takes 5 bytes, not 256.
    c.AddRecord(code, 0, entryName, field.Data(), static_cast<uint32_t>(length + 1));
}

void ProfileRecordFields::PutNumber(CDataContainer& c, uint32_t code, const char* entryName, int32_t value)
{
    const std::string text = std::to_string(value);
    c.AddRecord(code, 0, entryName, text.c_str(), static_cast<uint32_t>(text.size() + 1));
}

void ProfileRecordFields::PutGamutColor(CDataContainer& c, uint32_t code, const char* entryName,
                                        const uint8_t color[4])
{
    unsigned char pascal[256];
    BytesToHexText(color, 4, pascal);
    // The digit count sits in pascal[0] and stays out of the entry, which has no terminator
    // either, unlike names and numbers.
    c.AddRecord(code, 0, entryName, pascal + 1, pascal[0]);
}

bool ProfileRecordFields::GetName(CDataContainer& c, uint32_t code, NString& name)
{
    unsigned char bytes[256] = {};
    uint32_t length = sizeof bytes;
    if (c.GetRecordData(code, 0, 1, bytes, &length) != 0)
        return false;
    name = ProfileNameField<256>::Read(bytes, length);
    return true;
}

bool ProfileRecordFields::GetNumber(CDataContainer& c, uint32_t code, int32_t& value)
{
    char text[32] = {};
    uint32_t length = sizeof text - 1;
    if (c.GetRecordData(code, 0, 1, text, &length) != 0)
        return false;
    const char* p = text;
    const char* end = text + length;
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    // Digits beyond the 32-bit range saturate.
    int64_t n = 0;
    // Capping at 2^31 after every digit keeps n * 10 within 64 bits however long the text. Reading
    // stops at the first non-digit, so "12a" gives 12 and an entry without digits gives 0.
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        n = std::min<int64_t>(n * 10 + (*p - '0'), int64_t{1} << 31);
    // The cap is one above INT32_MAX because the negative side reaches that far: "3000000000"
    // gives 2147483647, "-3000000000" gives -2147483648.
    value = static_cast<int32_t>(negative ? -n : std::min<int64_t>(n, INT32_MAX));
    return true;
}

bool ProfileRecordFields::GetGamutColor(CDataContainer& c, uint32_t code, uint8_t color[4])
{
    unsigned char pascal[9] = {};
    uint32_t length = 8;
    if (c.GetRecordData(code, 0, 1, pascal + 1, &length) != 0)
        return false;
    // Puts back the count byte that PutGamutColor left out, since HexTextToBytes is handed the
    // counted form.
    pascal[0] = static_cast<unsigned char>(length);
    HexTextToBytes(pascal, color, 4);
    return true;
}

void ProfileRecordFields::CopyName(const NString& name, char* buffer, size_t capacity)
{
    if (!buffer || capacity == 0)
        return;
    const std::string& bytes = name.GetStdString();
    if (bytes.size() + 1 > capacity) {
        buffer[0] = '\0';
        return;
    }
    std::memcpy(buffer, bytes.c_str(), bytes.size() + 1);
}
