#pragma once

#include "libs/utilities/CMemoryController.h"
#include "libs/utilities/ControllerBlock.h"

class NFileStream;
class NPath;

#include <cstdint>
#include <string>

// A table of 256-byte lookup maps (entry i is the output for input i) in one
// handle of a memory controller. Map indexes are 16-bit: 16383 names the last
// map, 32767 every map (FillRamp) or map 0 (GetMapPtr). Growing the table
// resizes its handle in place, which CNewDataController refuses (-111): a
// table keeps the capacity of its first allocation.
class CArbitraryMap
{
public:
    static constexpr int32_t kMapSize = 256;
    static constexpr int16_t kLastMap = 16383;
    static constexpr int16_t kAllMaps = 32767;

    explicit CArbitraryMap(CMemoryController* controller);
    CArbitraryMap(CMemoryController* controller, int32_t count);
    CArbitraryMap(const CArbitraryMap& other);

    virtual ~CArbitraryMap();
    virtual void* Lock();
    virtual void Unlock();
    virtual bool IsLocked() const;
    virtual int32_t GetFlattenedSize() const;
    virtual int16_t Flatten(void* buffer);
    // A stored count below 0 or of 2 GiB of maps or more is refused with -108.
    virtual int16_t Unflatten(const void* buffer);
    // The same from length bytes of input, the form for every caller that knows the
    // length: a count whose maps do not fit the input is refused with -108 before
    // anything changes.
    virtual int16_t Unflatten(const void* buffer, int32_t length);

    void Init(CMemoryController* controller);
    void FreeStorage();
    // -108 for a negative count or one beyond the 32-bit sizes.
    int16_t SetCount(int32_t count);
    int32_t GetCount() const { return m_count; }
    unsigned char* GetMapPtr(int16_t index) const;
    int16_t InsertMap(int16_t index);
    int16_t RemoveMap(int16_t index);
    void FillRamp(int16_t index, int32_t low, int32_t high);
    void CopyFrom(const CArbitraryMap& other);
    CArbitraryMap& operator=(const CArbitraryMap& other);
    bool operator==(const CArbitraryMap& other) const;
    bool IsEqual(const CArbitraryMap& other) const;

    // Map files: the maps back to back, 256 bytes each, no header. A whole-table
    // file gives size / 256 maps (a shorter rest is ignored); a single-map file
    // is read for its first 256 bytes. Opening failures give -1. Writing
    // replaces the file only once the new one is complete.
    int16_t ReadFromFile(const NPath& path);
    int16_t ReadAllFromStream(NFileStream& stream, int32_t byteCount);
    int16_t ReadMapFromFile(int16_t index, const NPath& path);
    int16_t ReadMapFromStream(int16_t index, NFileStream& stream);
    int16_t WriteToFile(const NPath& path);
    int16_t WriteAllToStream(NFileStream& stream);
    int16_t WriteMapToFile(int16_t index, const NPath& path);
    int16_t WriteMapToStream(int16_t index, NFileStream& stream);

    CMemoryController* GetController() const { return m_block.GetController(); }

private:
    unsigned char* Bytes() const { return m_block.GetAddress(); }
    int16_t CollectBytes(int16_t index, bool wholeTable, std::string& bytes);
    int16_t WriteFile(const NPath& path, int16_t index, bool wholeTable);

    // Controller, storage, locked address, allocation and lock count. A lock
    // without storage, or one the controller refuses, counts nothing; the table
    // grows by resizing its handle in place.
    ControllerBlock m_block{ControllerBlock::EmptyLock::kCountsNothing,
                            ControllerBlock::Growth::kResizeInPlace};
    int32_t m_count = 0;
};
