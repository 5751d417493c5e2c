#pragma once
// The source file record of a coloration item or a coloration: 264 bytes in a memory
// handle (8 bytes kept as given, then a length-prefixed file path of up to 255 bytes),
// the map read from the named file and its file name (at most 63 bytes). The record is
// copied exactly: a handle shorter than 264 bytes is refused, and the path is exactly
// the bytes its length byte counts.

#include "framework/filters/MemoryHandles.h"

#include <cstdint>
#include <memory>

class CArbitraryMap;
class CSerializer;
namespace tvrk::base {
class ByteReader;
}
class CMemoryController;

class ColorationSourceRecord
{
public:
    static constexpr int32_t kSize = 264;

    ColorationSourceRecord();
    ColorationSourceRecord(const ColorationSourceRecord&) = delete;
    ColorationSourceRecord& operator=(const ColorationSourceRecord&) = delete;
    ~ColorationSourceRecord();

    bool Has() const { return m_handle != nullptr; }
    // 1 without a record; -50 (nothing copied) for a null or shorter handle.
    int16_t Get(HostMemoryHandle record) const;
    // -50 for a null or shorter handle, -108 without memory (the former record stays);
    // otherwise the result of Load.
    int16_t Set(HostMemoryHandle record, CMemoryController* allocator);
    // The same from the 264 bytes of a stream.
    int16_t SetBytes(const uint8_t record[264], CMemoryController* allocator);
    // Reads a record's length and the record from a stream: the record's bytes, or null
    // for length 0; any length but 0 and 264 fails the reader.
    static const uint8_t* Take(tvrk::base::ByteReader& in);
    // Writes the record's length (0 or 264, big-endian) and the record.
    void Write(CSerializer& out) const;
    // Copies the 264 bytes out (zeros without a record).
    void CopyBytes(uint8_t record[264]) const;
    // Takes a copy of another record (nothing when it has none or there is no memory).
    void CopyFrom(const ColorationSourceRecord& other, CMemoryController* allocator);
    void Clear();
    // Reads the map of the file the record names; on success its file name becomes the
    // source name. The map reader's result.
    int16_t Load(const uint8_t record[264], CMemoryController* allocator);
    CArbitraryMap* GetMap() const { return m_map.get(); }
    // 64 bytes: length byte and at most 63 bytes.
    void GetName(unsigned char name[64]) const;
    // Neither has a record, or both have one with equal maps.
    bool IsEqual(const ColorationSourceRecord& other) const;

private:
    HostMemoryHandle m_handle = nullptr;
    std::unique_ptr<CArbitraryMap> m_map;
    uint8_t m_name[64] = {};
};
