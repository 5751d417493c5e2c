#pragma once
// A one-dimensional array of fixed-size elements in one handle of a memory controller
// (not owned), with nested locking and a flattened form: element count and element
// size (32-bit big-endian each), then count x size bytes of element data as they lie
// in memory. Statuses are 16-bit, 0 = success; allocation failures give the
// controller's last error (-108 when it recorded none) and leave the array unchanged.

#include "framework/extensions/records/CountedHandle.h"
#include "libs/utilities/CMemoryController.h"

#include <cstdint>

class CArray
{
public:
    static constexpr int32_t kFlattenedHeaderSize = 8;

    CArray(const CArray& other);
    explicit CArray(CMemoryController* controller);
    CArray(CMemoryController* controller, int32_t size);
    CArray(CMemoryController* controller, int32_t count, int32_t size);
    virtual ~CArray();

    // Does nothing on a locked array or on itself; otherwise Clear, then CopyFrom.
    virtual CArray& operator=(const CArray& other);
    virtual CMemoryController* GetController() const;
    virtual int32_t GetCount() const;
    // 0 at once when both equal the current ones. An array without elements (or
    // with element size 0) takes the new element size; one with elements keeps its own.
    virtual int16_t Resize(int32_t count, int32_t size);
    // Copy one element in or out; false for an index out of range or storage that
    // cannot be locked. The storage is locked for the copy when it is not already.
    virtual bool SetItem(int32_t index, const void* source);
    virtual bool GetItem(int32_t index, void* destination);
    // Null when the index is out of range or the array is not locked.
    virtual void* GetItemPtr(int32_t index) const;
    virtual void* Lock();
    virtual void Unlock();
    virtual bool IsLocked() const;
    virtual int64_t GetFlattenedSize() const;
    virtual int32_t GetFlattenedHeaderSize() const;
    // Writes the flattened form at the cursor and advances it; the caller sizes the
    // buffer (GetFlattenedSize). -108 after the header when the storage cannot be locked.
    virtual int16_t Flatten(unsigned char** cursor);
    // Replaces the contents from the flattened form at the cursor, reading at most
    // available bytes, and advances the cursor past it. A form that does not fit in
    // them, or whose count x size is negative or above 32 bits, is refused with -1 and
    // the array stays as it was.
    virtual int16_t Unflatten(unsigned char** cursor, int64_t available);
    virtual void Init(CMemoryController* controller, int32_t size);
    virtual int16_t SetCount(int32_t count);
    virtual void Clear();
    virtual int16_t CopyFrom(const CArray& other);
    // index x size, or -1 when the index is negative or not below the count.
    virtual int32_t OffsetOf(int32_t index) const;

    int32_t GetItemSize() const { return m_size; }

private:
    // count x size in bytes, or -1 when it is negative or does not fit in 32 bits.
    static int32_t ByteCount(int64_t count, int64_t size);
    bool CopyItem(int32_t index, const void* source, void* destination);

    CMemoryController* m_controller = nullptr;
    tvrk::extensions::CountedHandle m_storage;
    int32_t m_count = 0;
    int32_t m_size = 0;
};
