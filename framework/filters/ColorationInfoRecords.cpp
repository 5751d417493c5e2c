/*
 * Parses a keyed info block into records and builds one in the same layout. Writing starts with
 * four placeholder bytes, appends records behind them and fills in the total last; reading checks
 * that total first, then walks the records up to it. Parsed records point into the caller's block,
 * so it must outlive them unchanged.
 */
#include "framework/filters/ColorationInfoRecords.h"

#include "libs/color/InfoValueTypes.h"

#include "platform/base/ByteReader.h"
#include "platform/base/FileFormatError.h"

#include <algorithm>
#include <cstring>

uint8_t NormaliseInfoRecordType(uint8_t storedType, uint32_t length)
{
    return RenumberInfoValueType(storedType, length);
}

size_t InfoRecordSize(size_t keyLength, size_t dataLength)
{
    return keyLength + dataLength + 6;
}

int16_t ReadInfoRecords(const uint8_t* block, size_t size, std::vector<ColorationInfoRecord>& records)
{
    try {
        tvrk::base::ByteReader head(block, size, 0, "coloration info block", "total length");
        const uint32_t total = head.U32();
        // The total counts its own four bytes: 4 gives an empty reader and success with no
        // records, and bytes between total and size are ignored.
        if (total < 4 || total > size)
            head.FailAt(0, "total length outside the block");
        tvrk::base::ByteReader reader(block + 4, total - 4, 4, "coloration info block", "record");
        while (!reader.AtEnd()) {
            ColorationInfoRecord record;
            const uint8_t stored = reader.U8();
            const uint8_t keyLength = reader.U8();
            const uint8_t* key = reader.Take(keyLength);
            record.key.assign(reinterpret_cast<const char*>(key), keyLength);
            record.length = reader.U32();
            record.data = reader.Take(record.length);
            record.type = NormaliseInfoRecordType(stored, record.length);
            // Reached only once key and data were both taken whole, so a broken record adds
            // nothing; earlier contents of the vector stay.
            records.push_back(std::move(record));
        }
    } catch (const tvrk::base::FileFormatError&) {
        return -1;
    }
    return 0;
}

std::string NewInfoBlock()
{
    return std::string(4, '\0');
}

void AppendInfoRecord(std::string& block, uint8_t type, std::string_view key, const void* data,
                      uint32_t length)
{
    // The key length is stored in one byte.
    const size_t keyLength = std::min<size_t>(key.size(), 255);
    block.push_back(static_cast<char>(type));
    block.push_back(static_cast<char>(keyLength));
    block.append(key.data(), keyLength);
    for (int shift = 24; shift >= 0; shift -= 8)
        block.push_back(static_cast<char>((length >> shift) & 0xFF));
    if (length > 0)
        block.append(static_cast<const char*>(data), length);
}

void FinishInfoBlock(std::string& block)
{
    // Needs the four bytes from NewInfoBlock: one record with a 3-byte key and 2 data bytes gives
    // 4 + 11 = 15, stored as 0, 0, 0, 15.
    const uint32_t total = static_cast<uint32_t>(block.size());
    for (int i = 0; i < 4; ++i)
        block[static_cast<size_t>(i)] = static_cast<char>((total >> (24 - 8 * i)) & 0xFF);
}

namespace {

// The text of a length-prefixed record, bounded by the record.
std::string_view PrefixedText(const ColorationInfoRecord& record)
{
    if (record.length == 0)
        return {};
    // A prefix of 10 in a 4-byte record yields 3 characters.
    const size_t n = std::min<size_t>(record.data[0], record.length - 1);
    return {reinterpret_cast<const char*>(record.data) + 1, n};
}

} // namespace

bool InfoRecordDataEqual(uint8_t type, const ColorationInfoRecord& a, const ColorationInfoRecord& b)
{
    switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
    case 9:
    case 12:
    case 13:
        return a.length == b.length && (a.length == 0 || std::memcmp(a.data, b.data, a.length) == 0);
    case 19:
    case 91:
        // Bytes behind the prefixed text don't count, so records of different lengths can be
        // equal.
        return PrefixedText(a) == PrefixedText(b);
    default:
        return true;
    }
}
