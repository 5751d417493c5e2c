#pragma once
// Writing records of separation filters and items in the tests.

#include "libs/utilities/CSerializer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// A filter's record (GetStreamSize / WriteToStream) or an item's (its flattened
// size / Flatten), checking that the announced size was written.
template <class Record> std::vector<uint8_t> FilterRecord(const Record& filter)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(filter.GetStreamSize()), 0xEE);
    int32_t written = -1;
    EXPECT_EQ(filter.WriteToStream(bytes.data(), &written), 0);
    EXPECT_EQ(written, filter.GetStreamSize());
    return bytes;
}
template <class Item> std::vector<uint8_t> ItemRecord(const Item& item)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(item.GetFlattenedSize()), 0xEE);
    int32_t written = -1;
    EXPECT_EQ(item.Flatten(bytes.data(), &written), 0);
    EXPECT_EQ(written, item.GetFlattenedSize());
    return bytes;
}

// A big-endian int32 at a place of a record.
inline void PutInt32(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    unsigned char* cursor = bytes.data() + at;
    CSerializer(&cursor).WriteInt32(value);
}
inline uint32_t GetInt32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes.at(at)) << 24 | uint32_t(bytes.at(at + 1)) << 16 | uint32_t(bytes.at(at + 2)) << 8 |
           uint32_t(bytes.at(at + 3));
}
