#pragma once
// Keyed info blocks of coloration items and colorations: a 4-byte big-endian total
// length (the offset just past the last record, 4 when empty), then records of
//
//   type (1), key length k (1), key (k bytes), data length n (4, big-endian), data (n)
//
// k + n + 6 bytes each. The blocks come from documents and undo data, so reading checks
// every length against the block; a type is normalised by its data length as it is read
// (older writers used other codes for the same values).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Record types this system writes.
enum ColorationInfoType : uint8_t {
    kInfoDate = 16,
    kInfoTime = 17,
    kInfoText = 19,    // length-prefixed text
    kInfoProfile = 90, // zero-ended profile name
    kInfoInkLevels = 92,
    kInfoColor = 100,   // + colour space
    kInfoGradient = 107 // + colour space
};

struct ColorationInfoRecord
{
    uint8_t type = 0; // normalised
    std::string key;
    const uint8_t* data = nullptr; // inside the block that was read
    uint32_t length = 0;
};

// The type a stored type stands for, given the record's data length.
uint8_t NormaliseInfoRecordType(uint8_t storedType, uint32_t length);

// k + n + 6.
size_t InfoRecordSize(size_t keyLength, size_t dataLength);

// Every record of block[0..size): 0, or -1 (records as far as they were whole) when the
// total length is below 4 or past size, or a record passes the total length.
int16_t ReadInfoRecords(const uint8_t* block, size_t size, std::vector<ColorationInfoRecord>& records);

// Appends one record to a block under construction (start from NewInfoBlock); keys
// longer than 255 bytes are cut. FinishInfoBlock writes the total length.
std::string NewInfoBlock();
void AppendInfoRecord(std::string& block, uint8_t type, std::string_view key, const void* data,
                      uint32_t length);
void FinishInfoBlock(std::string& block);

// Data equality of two records of the same normalised type: types 2 to 5, 8, 9, 12 and
// 13 compare their bytes, 19 and 91 compare as length-prefixed texts (each bounded by
// its record), every other type counts as equal.
bool InfoRecordDataEqual(uint8_t type, const ColorationInfoRecord& a, const ColorationInfoRecord& b);
