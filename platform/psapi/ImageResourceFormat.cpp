/*
 * Reads and writes runs of "8BIM" records in memory. The block parser calls the record parser at
 * the offset where the last record ended, so each record's length must count its pad byte when
 * there is one. Typed records get their type through TrueImageResourceType, which also notes
 * whether the code was stored reversed; PutReversedRecordsFirst sorts on that flag. Parsed records
 * point into the caller's block, which must stay alive and unmoved while their data is used. The
 * writer reports bad arguments by exception, where the parsers return false with a message.
 */
#include "platform/psapi/ImageResourceFormat.h"

#include "platform/base/ByteOrder.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace psapi {

namespace {

uint32_t ReadBE32(const uint8_t* p)
{
    return tvrk::base::LoadBig32(p);
}

void PutBE32(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t bytes[4];
    tvrk::base::StoreBig32(bytes, v);
    out.insert(out.end(), bytes, bytes + 4);
}

bool Fail(std::string* error, size_t offset, const char* what)
{
    if (error != nullptr) {
        *error = "image resource at offset " + std::to_string(offset) + ": " + what;
    }
    return false;
}

// Every code the plug-ins name through the resources helper, which earlier builds stored
// reversed. The list is closed: a code added later was never stored that way.
constexpr uint32_t kHelperTypes[] = {
    // the repeat description, its older form, its display and the automatic repeat
    FourCC("VRap"),
    FourCC("Rapp"),
    FourCC("RapD"),
    FourCC("RapL"),
    // trapping and halftone sets
    FourCC("Trap"),
    FourCC("HtSc"),
    // colorations, their sets and extended forms, their text, names, selection rectangle,
    // sheet settings and profile
    FourCC("Colo"),
    FourCC("Cols"),
    FourCC("Clxo"),
    FourCC("Clxs"),
    FourCC("XCM "),
    FourCC("IDuD"),
    FourCC("cocf"),
    FourCC("mccf"),
    FourCC("CIdR"),
    // the 3D preview's model, its panels and the older panel, scale, resolution and size records
    FourCC("XVM "),
    FourCC("ISPn"),
    FourCC("TvPn"),
    FourCC("TvIs"),
    FourCC("TvIr"),
    FourCC("TvIz"),
    // the stored separation
    FourCC("Sep "),
};

} // namespace

// Turns the bytes round and looks for the result in the list: stored 'paRV' turns into 'VRap', is
// found and returned, while stored 'VRap' turns into 'paRV', is not found and comes back as it
// was.
uint32_t TrueImageResourceType(uint32_t stored, bool* reversed)
{
    const uint32_t turned = __builtin_bswap32(stored);
    const bool isReversed =
        std::find(std::begin(kHelperTypes), std::end(kHelperTypes), turned) != std::end(kHelperTypes);
    if (reversed != nullptr) {
        *reversed = isReversed;
    }
    return isReversed ? turned : stored;
}

bool ParseImageResourceRecord(const uint8_t* block, size_t blockSize, size_t offset, int16_t base,
                              PadRule rule, ImageResourceRecord& record, std::string* error)
{
    // The offset is compared first so that the subtraction cannot wrap. Eight bytes cover the
    // signature, the identifier and the shortest name field.
    if (offset > blockSize || blockSize - offset < 4 + 2 + 2) {
        return Fail(error, offset, "header runs past the end of the block");
    }
    const uint8_t* p = block + offset;
    if (ReadBE32(p) != kImageResourceSignature) {
        return Fail(error, offset, "signature is not \"8BIM\"");
    }
    const auto id = static_cast<int16_t>((p[4] << 8) | p[5]);
    const size_t nameLength = p[6];
    const size_t nameField = ImageResourceNameFieldSize(nameLength);
    // A name of 4 characters has a 6-byte field, which puts the size at 12 and the data at 16.
    size_t pos = 6 + nameField;
    if (blockSize - offset < pos + 4) {
        return Fail(error, offset, "name or size field runs past the end of the block");
    }
    const uint32_t size = ReadBE32(p + pos);
    pos += 4;
    // Compared with the bytes left, not added to the position, so a size near 2^32 cannot overflow
    // the test.
    if (blockSize - offset - pos < size) {
        return Fail(error, offset, "data size runs past the end of the block");
    }
    // The record is filled from here on, so a failure further down leaves it partly set; the block
    // parser drops such a record.
    record.id = id;
    record.name.assign(reinterpret_cast<const char*>(p + 7), nameLength);
    record.offset = offset;
    if (id >= base) {
        if (size < 4) {
            return Fail(error, offset, "typed record shorter than its type");
        }
        record.type = TrueImageResourceType(ReadBE32(p + pos), &record.reversedType);
        record.data = p + pos + 4;
        record.size = size - 4;
    } else {
        record.type = kImageResourceSignature;
        record.reversedType = false;
        record.data = p + pos;
        record.size = size;
    }
    size_t length = pos + size;
    // The stored size includes the type, so its parity decides the pad for both kinds of record.
    // With no name and a size of 5 the data ends at 12 + 5 = 17, and the pad makes the length 18.
    // The lenient rule also accepts the end of the block, and takes a next byte of '8' as the
    // start of the next signature.
    if ((size & 1) != 0) {
        const size_t next = offset + length;
        const bool padPresent = next < blockSize;
        if (rule == PadRule::Strict) {
            if (!padPresent) {
                return Fail(error, offset, "pad byte missing at the end of the block");
            }
            ++length;
        } else if (padPresent && block[next] != '8') {
            ++length;
        }
    }
    record.length = length;
    return true;
}

// An empty block gives true and no records. On failure the records before the bad one stay in the
// list. A parsed record is at least 12 bytes long, so the offset always advances.
bool ParseImageResourceBlock(const uint8_t* block, size_t blockSize, int16_t base, PadRule rule,
                             std::vector<ImageResourceRecord>& records, std::string* error)
{
    records.clear();
    size_t offset = 0;
    while (offset < blockSize) {
        ImageResourceRecord record;
        if (!ParseImageResourceRecord(block, blockSize, offset, base, rule, record, error)) {
            return false;
        }
        offset += record.length;
        records.push_back(std::move(record));
    }
    return true;
}

void PutReversedRecordsFirst(std::vector<ImageResourceRecord>& records)
{
    // Per typed code: whether it was found reversed, and straight. Plain records (type
    // "8BIM") are never reversed.
    std::unordered_map<uint32_t, std::pair<bool, bool>> orders;
    for (const ImageResourceRecord& r : records) {
        if (r.type != kImageResourceSignature) {
            auto& [reversed, straight] = orders[r.type];
            (r.reversedType ? reversed : straight) = true;
        }
    }
    // The map's order does not matter: each pass moves only records of its own type, among the
    // places they already held.
    for (const auto& [type, found] : orders) {
        if (!found.first || !found.second) {
            continue;
        }
        // With a straight record at index 1 and a reversed one of the same type at 4, the reversed
        // one ends at 1 and the straight one at 4.
        std::vector<size_t> places;
        std::vector<ImageResourceRecord> ofType;
        for (size_t i = 0; i < records.size(); ++i) {
            if (records[i].type == type) {
                places.push_back(i);
                ofType.push_back(std::move(records[i]));
            }
        }
        std::stable_partition(ofType.begin(), ofType.end(),
                              [](const ImageResourceRecord& r) { return r.reversedType; });
        for (size_t k = 0; k < places.size(); ++k) {
            records[places[k]] = std::move(ofType[k]);
        }
    }
}

void AppendImageResourceRecord(std::vector<uint8_t>& block, ResType type, int16_t id, std::string_view name,
                               const void* data, uint32_t size, bool pad)
{
    AppendImageResourceRecord(block, type, id, name, data, size, pad, kImageResourceTypedBase);
}

void AppendImageResourceRecord(std::vector<uint8_t>& block, ResType type, int16_t id, std::string_view name,
                               const void* data, uint32_t size, bool pad, int16_t base)
{
    // The reader takes every record at or above the base as typed, whatever its
    // type, so the writer decides the same way.
    const bool typed = id >= base;
    // Both checks come before the first byte is appended, so these throws leave the block as it
    // was.
    if (!typed && type != kImageResourceSignature) {
        throw std::invalid_argument("image resource " + std::to_string(id) + " below the typed base " +
                                    std::to_string(base) + " cannot carry a type");
    }
    if (typed && size > UINT32_MAX - 4) {
        throw std::invalid_argument("image resource " + std::to_string(id) + ": data too large");
    }
    const size_t nameLength = std::min<size_t>(name.size(), 255);
    PutBE32(block, kImageResourceSignature);
    block.push_back(static_cast<uint8_t>(static_cast<uint16_t>(id) >> 8));
    block.push_back(static_cast<uint8_t>(id));
    block.push_back(static_cast<uint8_t>(nameLength));
    block.insert(block.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(nameLength));
    // A name of 4 characters takes 5 bytes with its length byte and gets a zero; one of 3 takes 4
    // and needs none.
    if (ImageResourceNameFieldSize(nameLength) > nameLength + 1) {
        block.push_back(0);
    }
    const uint32_t stored = typed ? size + 4 : size;
    PutBE32(block, stored);
    if (typed) {
        PutBE32(block, type);
    }
    if (size > 0) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        block.insert(block.end(), bytes, bytes + size);
    }
    // The size field does not count this byte, so a reader has to work out the pad from the odd
    // size.
    if (pad && (stored & 1) != 0) {
        block.push_back(0);
    }
}

} // namespace psapi
