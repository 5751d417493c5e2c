/*
 * Reads stored automatic-repeat records of four tags into one in-memory layout and writes that
 * layout back big-endian. ConvertRapL checks tag and size first, fills a copy field by field and
 * assigns it to the caller's record only at the end. SwapAutoRapport writes the fields in the
 * order in which the reader takes them, so a change to one needs the same change in the other.
 */
#include "framework/host/helpers/AutoRapport.h"

#include "platform/base/ByteReader.h"
#include "platform/base/ByteWriter.h"

#include <algorithm>
#include <cstring>

namespace tvrk::framework {

namespace {

// Frees the slots from the given one up; with 256 it does nothing.
void FreeSlots(AutoRapport& record, int32_t from)
{
    for (int32_t slot = from; slot < AutoRapport::kSlots; ++slot) {
        std::fill(std::begin(record.values[slot]), std::end(record.values[slot]), 0.0);
        record.layerIds[slot] = AutoRapport::kFreeSlot;
    }
}

// A stored text field: the bytes up to its terminator (or the field's end), cut so that
// the terminator fits the destination.
void TakeText(base::ByteReader& in, size_t storedSize, char* destination, size_t destinationSize)
{
    const uint8_t* field = in.Take(storedSize);
    // A full 256-byte field without a terminator keeps 255 bytes, which leaves room for the zero.
    const size_t length =
        std::min(strnlen(reinterpret_cast<const char*>(field), storedSize), destinationSize - 1);
    std::memcpy(destination, field, length);
    std::memset(destination + length, 0, destinationSize - length);
}

} // namespace

void ResetAutoRapport(AutoRapport& record)
{
    record.version = AutoRapport::kVersion;
    record.flag = 0;
    std::memset(record.text1, 0, sizeof record.text1);
    std::memset(record.text2, 0, sizeof record.text2);
    FreeSlots(record, 0);
    std::memset(record.reserved, 0, sizeof record.reserved);
}

bool IsKnownRapLTag(int32_t tag)
{
    return tag == AutoRapport::kVersion || tag == 0x30 || tag == 0x20 || tag == 0x10;
}

bool ConvertRapL(const uint8_t* stored, size_t size, AutoRapport& record)
{
    // The tag is read before the size is matched with it, so four bytes must be there.
    if (!stored || size < 4)
        return false;
    base::ByteReader in(stored, size, 0, "automatic repeat record", "'RapL'");
    const int32_t tag = in.S32();
    const bool known = (tag == AutoRapport::kVersion && size == AutoRapport::kStoredSize) ||
                       ((tag == 0x30 || tag == 0x20) && size == AutoRapport::kStoredSize30) ||
                       (tag == 0x10 && size == AutoRapport::kStoredSize10);
    if (!known)
        return false;
    AutoRapport result = record; // the older tags keep the caller's last 512 bytes
    result.version = AutoRapport::kVersion;
    result.flag = in.U8();
    TakeText(in, AutoRapport::kText1Size, result.text1, sizeof result.text1);
    // Tag 0x10 stores 516 - 261 = 255 bytes here, of which at most 18 and a terminator are kept.
    TakeText(in, tag == 0x10 ? AutoRapport::kStoredSize10 - 261 : size_t(AutoRapport::kText2Size),
             result.text2, sizeof result.text2);
    // Tag 0x20 has the size of 0x30, but its slots are not read.
    const int32_t slots = tag == AutoRapport::kVersion ? AutoRapport::kSlots : tag == 0x30 ? 128 : 0;
    if (slots > 0) {
        // The values of all slots are stored ahead of all the owner IDs, hence two loops.
        for (int32_t slot = 0; slot < slots; ++slot)
            for (double& value : result.values[slot])
                value = in.F64();
        for (int32_t slot = 0; slot < slots; ++slot)
            result.layerIds[slot] = in.S32();
    }
    // Clears what the caller's record had in slots the stored form did not fill: 128 to 255 for
    // tag 0x30, none for 0x40.
    FreeSlots(result, slots);
    if (tag == AutoRapport::kVersion)
        std::memcpy(result.reserved, in.Take(AutoRapport::kReservedSize), AutoRapport::kReservedSize);
    record = result;
    return true;
}

std::vector<uint8_t> SwapAutoRapport(const AutoRapport& record)
{
    base::ByteWriter out(base::ByteOrder::Big);
    out.U32(uint32_t(record.version));
    out.U8(record.flag);
    // Both texts go out at full field width, padding included, which keeps the later offsets
    // fixed.
    out.Raw(record.text1, sizeof record.text1);
    out.Raw(record.text2, sizeof record.text2);
    for (const auto& slot : record.values)
        for (double value : slot)
            out.F64(value);
    for (int32_t id : record.layerIds)
        out.U32(uint32_t(id));
    out.Raw(record.reserved, sizeof record.reserved);
    return std::move(out.Bytes());
}

} // namespace tvrk::framework
