// The image-resource record format of a document's resource section: a run of
// records, each "8BIM", a signed 16-bit identifier, a name (length byte and
// characters, padded to an even size; empty = two zero bytes), a 32-bit data
// size, for a typed record the 4-byte type, then the data padded to an even
// size. All numbers big-endian. A record whose identifier is at or above the
// base (4000) is typed: its data begins with the four-character type, and its
// size field counts those four bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/psapi/PSTypes.h"

namespace psapi {

constexpr FourCharCode kImageResourceSignature = FourCC("8BIM");
constexpr int16_t kImageResourceTypedBase = 4000;

// The type a resource suite's integer stands for, as a typed record's type field (and
// as the host keys its document resources): the integer's four bytes, most significant
// first, exactly as given. The resource functions take the integer unchanged, so what a
// plug-in writes through them is the record a format plug-in and the document file see:
// 'VRap' reaches the file as the bytes "VRap".
constexpr uint32_t ImageResourceTypeOfSuiteType(ResType suiteType)
{
    return suiteType;
}

// Documents saved by earlier builds hold the plug-ins' own codes with their four bytes
// reversed ("paRV" for 'VRap'): the resources helper carries a type last character first
// and the host stored it as it came. Those codes form a closed list (every code the
// plug-ins name through the helper); the record reader takes each as its true code, so
// every reader sees one byte order and a save writes the true code. Returns the true code
// of such a stored code (and sets *reversed), else the code unchanged.
uint32_t TrueImageResourceType(uint32_t stored, bool* reversed = nullptr);

// One record as found in a block. data points into the block.
struct ImageResourceRecord
{
    ResType type = kImageResourceSignature; // "8BIM" for a plain record; the true code of a typed one
    bool reversedType = false;              // a typed record stored with its code reversed
    int16_t id = 0;
    std::string name;              // without the length byte
    const uint8_t* data = nullptr; // after the type of a typed record
    uint32_t size = 0;             // without the type of a typed record
    size_t offset = 0;             // of the signature in the block
    size_t length = 0;             // bytes the record takes, pad byte included when present
};

enum class PadRule {
    Strict,      // every record carries its pad byte
    MissingPadOk // a missing pad byte is accepted when the next byte is '8' (next record)
};

// Size of the name field for a name of n characters: 1 + n rounded up to even.
constexpr size_t ImageResourceNameFieldSize(size_t nameLength)
{
    return (nameLength + 2) & ~static_cast<size_t>(1);
}

// Reads the record at offset; a typed record's type is its true code
// (TrueImageResourceType). Returns false, with a message in error, when the signature is
// wrong or a field runs past the end of the block.
bool ParseImageResourceRecord(const uint8_t* block, size_t blockSize, size_t offset, int16_t base,
                              PadRule rule, ImageResourceRecord& record, std::string* error = nullptr);

// Reads every record of a block, in block order; false with a message at the first bad
// record.
bool ParseImageResourceBlock(const uint8_t* block, size_t blockSize, int16_t base, PadRule rule,
                             std::vector<ImageResourceRecord>& records, std::string* error = nullptr);

// Where records of one type were stored under both byte orders, the reversed ones are
// the later: a plug-in wrote them through the resources helper without seeing the others
// (its writes replace every record of their type). They go first among the records of
// their type, the others follow in their order, nothing is dropped, and the readers,
// which take the first, see what the plug-in wrote. Every other record keeps its place.
void PutReversedRecordsFirst(std::vector<ImageResourceRecord>& records);

// Appends one record. Whether it is typed follows from its identifier, as the
// reader decides it: a record at or above the base (kImageResourceTypedBase for
// the first form) is typed, its type (which may be "8BIM" too) precedes the data
// and the size field holds size + 4. A record below the base carries no type:
// a type other than "8BIM" for it throws std::invalid_argument, since it could
// not be read back. With pad the record is padded to even. A name longer than
// 255 bytes is cut to 255.
void AppendImageResourceRecord(std::vector<uint8_t>& block, ResType type, int16_t id, std::string_view name,
                               const void* data, uint32_t size, bool pad = true);
void AppendImageResourceRecord(std::vector<uint8_t>& block, ResType type, int16_t id, std::string_view name,
                               const void* data, uint32_t size, bool pad, int16_t base);

} // namespace psapi
