#pragma once

#include "libs/utilities/CMemoryController.h"
#include "libs/utilities/ControllerBlock.h"

#include <climits>
#include <cstdint>

// Owning array of fixed-size items (plain bytes, never constructed or
// destroyed) in one handle of a memory controller. Grows in whole growth
// blocks; a counted lock pins the storage for direct item access and refuses
// structural changes while held. INT_MAX as an index means the last item.
// Result codes: 0, -108 out of memory or locked, or the controller's error.
class CSerializer;

class CList
{
public:
    static constexpr int32_t kLastItem = INT_MAX;

    CList(const CList& source);
    CList(int32_t growBy, CMemoryController* controller);
    CList(int32_t growBy, CMemoryController* controller, int32_t itemSize);
    CList(int32_t growBy, CMemoryController* controller, int32_t itemSize, int32_t initialCount);
    explicit CList(CMemoryController* controller);
    CList(CMemoryController* controller, int32_t itemSize);
    CList(CMemoryController* controller, int32_t itemSize, int32_t initialCount);

    virtual ~CList();
    virtual CList& operator=(const CList& other);
    virtual bool operator==(const CList& other) const;
    virtual CMemoryController* GetController() const;
    virtual int16_t Reset();
    virtual void SetItemSize(int32_t itemSize);
    virtual int32_t GetItemSize() const;
    virtual void SetGrowBy(int32_t growBy);
    virtual int16_t Grow(int32_t n);
    virtual int32_t GetCount() const;
    virtual bool SetItem(int32_t index, const void* source);
    virtual bool GetItem(int32_t index, void* target) const;
    virtual void* GetItemPtr(int32_t index) const;
    virtual int32_t AddItems(const void* source, int32_t n);
    virtual int32_t InsertItems(int32_t index, const void* source, int32_t n);
    virtual void RemoveItems(int32_t index, int32_t n);
    virtual bool SwapItems(int32_t i, int32_t j);
    virtual bool MoveItems(int32_t from, int32_t to, int32_t n);
    virtual int32_t IndexOf(const void* item) const;
    virtual void RemoveItem(const void* item);
    virtual void* Lock() const;
    virtual void Unlock() const;
    virtual bool IsLocked() const;
    virtual int32_t GetFlattenedSize() const;
    virtual int32_t GetFlattenedHeaderSize() const;
    virtual int16_t Flatten(void* buffer) const;
    virtual int16_t Flatten(void* buffer, int32_t* written) const;
    virtual int16_t Unflatten(const void* buffer);
    // The header is checked before anything is reserved: a negative count or
    // size, a growth block below 1 or 2 GiB of items or more give -108 and an
    // empty list. read receives the bytes consumed.
    virtual int16_t Unflatten(const void* buffer, int32_t* read);
    // The same from length bytes of input, the form for every caller that knows the
    // length: a header whose items do not fit the input is refused with -108 before
    // anything changes, and only the items' own bytes are reserved (the growth block
    // sizes later growth only). read receives the bytes consumed (0 on refusal).
    virtual int16_t Unflatten(const void* buffer, int32_t length, int32_t* read);
    virtual void Init(CMemoryController* controller, int32_t itemSize, int32_t growBy);
    virtual int16_t Reserve(int32_t n);
    virtual void FreeStorage();
    virtual void CopyFrom(const CList& source);
    virtual bool IsEqual(const CList& other) const;

    int32_t GetGrowBy() const { return m_growBy; }
    uint32_t GetAllocatedBytes() const { return m_block.GetAllocatedBytes(); }

protected:
    // Index INT_MAX becomes the last item; -1 when out of range.
    int32_t ResolveIndex(int32_t index) const;

private:
    // Takes count items of the serializer's input after a checked header;
    // reservedBytes is what to reserve for them, -1 for Reserve(count).
    int16_t TakeItems(CSerializer& serializer, int32_t count, int32_t itemSize, int32_t growBy,
                      int64_t reservedBytes, int32_t* read);

    // Controller, storage, locked address, allocation and lock count. A lock
    // without storage, or one the controller refuses, counts nothing.
    ControllerBlock m_block{ControllerBlock::EmptyLock::kCountsNothing, ControllerBlock::Growth::kNewHandle};
    int32_t m_count = 0;
    int32_t m_itemSize = 0;
    int32_t m_growBy = 100;
};
