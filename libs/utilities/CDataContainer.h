#pragma once

#include "libs/utilities/CMemoryController.h"
#include "libs/utilities/ControllerBlock.h"

#include <cstdint>
#include <string>
#include <unordered_map>

// A set of small tagged records (type code, 16-bit id, short name, data bytes)
// back to back in one handle of a memory controller. Records of one type and
// id are told apart by their ordinal, counted from 1 in storage order.
// Record layout, little-endian fields: type (4) at 0, id (2) at 4, name length
// byte and name at 6, a zero pad to an even offset N, data length D (4) at N,
// data at N + 4, a zero pad to an even record size. Names are length-prefixed
// (one length byte, then the bytes); the const char* forms take C strings.
// Result codes: 0, -192 record not found, -108 or the controller's error.
class CDataContainer
{
public:
    static constexpr int16_t kNotFound = -192;
    static constexpr uint32_t kNoOffset = 0xFFFFFFFFu;

    explicit CDataContainer(CMemoryController* controller);
    CDataContainer(CMemoryController* controller, const char* name);
    CDataContainer(CMemoryController* controller, const unsigned char* name);
    CDataContainer(const CDataContainer& other);

    virtual ~CDataContainer();
    virtual CDataContainer& operator=(const CDataContainer& other);
    virtual bool IsEqual(const CDataContainer& other) const;
    virtual void Clear();
    virtual bool IsEmpty() const;
    virtual int16_t AddRecord(uint32_t type, int16_t id, const unsigned char* name, const void* data,
                              uint32_t size, int32_t* ordinal = nullptr);
    virtual int16_t AddRecord(uint32_t type, int16_t id, const char* name, const void* data, uint32_t size,
                              int32_t* ordinal = nullptr);
    virtual int16_t InsertRecord(uint32_t type, int16_t id, const unsigned char* name, const void* data,
                                 uint32_t size, int32_t* ordinal);
    virtual int16_t InsertRecord(uint32_t type, int16_t id, const char* name, const void* data, uint32_t size,
                                 int32_t* ordinal);
    virtual int16_t ReplaceRecord(uint32_t type, int16_t id, const unsigned char* name, const void* data,
                                  uint32_t size, int32_t ordinal);
    virtual int16_t ReplaceRecord(uint32_t type, int16_t id, const char* name, const void* data,
                                  uint32_t size, int32_t ordinal);
    virtual int16_t RemoveRecord(uint32_t type, int16_t id, int32_t ordinal);
    // name receives the length byte and the name (room for 256 bytes).
    virtual int16_t GetRecordInfo(uint32_t type, int16_t id, int32_t ordinal, unsigned char* name,
                                  int32_t* size, uint32_t* offset = nullptr);
    // Ordinal of the first record of that type and id with that name; 0 when none.
    virtual int32_t FindRecordByName(uint32_t type, int16_t id, const unsigned char* name);
    virtual int32_t FindRecordByName(uint32_t type, int16_t id, const char* name);
    // length: in the room of data, out the bytes copied.
    virtual int16_t GetRecordData(uint32_t type, int16_t id, int32_t ordinal, void* data, uint32_t* length);
    // Only while locked: the record's address (its type field) and data length.
    virtual int16_t GetRecordPtr(uint32_t type, int16_t id, int32_t ordinal, void** record, int32_t* size);
    virtual int16_t GetRecordDataByName(uint32_t type, int16_t id, const unsigned char* name, void* data,
                                        uint32_t* length);
    virtual int16_t GetRecordDataByName(uint32_t type, int16_t id, const char* name, void* data,
                                        uint32_t* length);
    virtual int16_t GetRecordPtrByName(uint32_t type, int16_t id, const unsigned char* name, void** record,
                                       int32_t* size);
    virtual int16_t GetRecordPtrByName(uint32_t type, int16_t id, const char* name, void** record,
                                       int32_t* size);
    virtual uint32_t RecordType(const void* record) const;
    virtual int16_t RecordId(const void* record) const;
    virtual unsigned char* RecordName(void* record) const;
    virtual uint32_t RecordDataSize(const void* record) const;
    virtual void* RecordData(void* record) const;
    virtual int32_t CountRecords(uint32_t type, int16_t id);
    virtual int32_t CountAllRecords();
    // Walks the locked records: returns the record's size (0 at the end, or
    // when not locked) and fills every output.
    virtual int32_t ReadRecordAt(void* record, uint32_t* type, int16_t* id, unsigned char* name,
                                 int32_t* size, void** data);
    virtual void* Lock();
    virtual void Unlock();
    virtual bool IsLocked() const;
    virtual uint32_t GetFlattenedSize() const;
    virtual int16_t Flatten(void* buffer);
    // Reads a flattened container. A byte count of 2 GiB or more is refused
    // with -108; a partial last record is dropped.
    virtual int16_t Unflatten(const void* buffer);
    // The same from length bytes of input, the form for every caller that knows the
    // length: a byte count that does not fit the input is refused with -108 before
    // anything changes.
    virtual int16_t Unflatten(const void* buffer, int32_t length);
    // The file (path in UTF-8) holds exactly the flattened form. Reading replaces the
    // contents with the file's: -1 when the file cannot be opened or read, a short
    // header or a stored length the file does not hold (contents unchanged), 0 and
    // nothing changed for an empty file, -108 for a file too large to be a container,
    // else Unflatten's result (a record cut off at the end is dropped).
    virtual int16_t ReadFromFile(const std::string& path);
    // Replaces the file with the flattened contents through a temporary file beside it:
    // a failed write reports -36 and leaves the old file as it was; -108 when the
    // contents cannot be flattened.
    virtual int16_t WriteToFile(const std::string& path);
    virtual void Init(CMemoryController* controller, const unsigned char* name);
    virtual int16_t Reserve(uint32_t n);
    virtual void FreeStorage();
    virtual int16_t PutRecord(uint32_t type, int16_t id, const unsigned char* name, const void* data,
                              uint32_t size, int32_t* ordinal);
    virtual uint32_t FindRecordOffset(uint32_t type, int16_t id, int32_t ordinal);
    virtual void CountMatching(uint32_t type, int16_t id, int32_t* count);
    virtual uint32_t RecordSizeFor(const unsigned char* name, uint32_t size) const;
    virtual uint32_t RecordSize(const void* record) const;
    virtual void WriteRecord(void* record, uint32_t type, int16_t id, const unsigned char* name,
                             const void* data, uint32_t size);

    CMemoryController* GetController() const { return m_block.GetController(); }
    // Copies the length byte and the name (room for 256 bytes).
    void GetName(unsigned char* name) const;
    uint32_t GetUsedBytes() const { return m_usedBytes; }
    uint32_t GetAllocatedBytes() const { return m_block.GetAllocatedBytes(); }

private:
    unsigned char* Bytes() const { return m_block.GetAddress(); }
    int16_t LockFailure();
    static uint64_t TagKey(uint32_t type, int16_t id)
    {
        return (uint64_t{type} << 16) | static_cast<uint16_t>(id);
    }
    // The ordinal an appended record of that type and id gets.
    int32_t AppendOrdinal(uint32_t type, int16_t id);
    int16_t PutOrReplace(uint32_t type, int16_t id, const unsigned char* name, const void* data,
                         uint32_t size, int32_t* ordinal, bool replace);

    // Controller, storage, locked address, allocation and lock count. A lock
    // asked for without storage counts (the first reservation then pins the new
    // block); one the controller refuses does not.
    ControllerBlock m_block{ControllerBlock::EmptyLock::kCounts, ControllerBlock::Growth::kNewHandle};
    unsigned char m_name[256] = {};
    uint32_t m_usedBytes = 0;
    // Records per type and id, so that an append numbers its record without a
    // walk. Valid only while nobody outside can have rewritten the records:
    // every outside lock drops it, and the next walk with no lock held outside
    // rebuilds it.
    std::unordered_map<uint64_t, int32_t> m_tagCounts;
    bool m_tagCountsValid = true;
};
