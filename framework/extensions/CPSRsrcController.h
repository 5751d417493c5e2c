#pragma once
// A block of document image resources ("8BIM" records) kept in one handle of a memory
// controller. Resources of a four-character type other than "8BIM" travel in typed
// records: identifier at or above the base (4000 unless given), data beginning with
// the type. The block is always padded: SetData and AddResource write every record
// at an even length, pad bytes 0.
//
// Matching (type, index): for "8BIM" the record whose identifier is the index; for any
// other type the index-th typed record of that type in block order, from 1.
// Statuses are 16-bit: 0, -108 memory or lock failure, -1 no match, not locked
// (GetResource) or a malformed record (SetData).

#include "framework/extensions/records/CountedHandle.h"
#include "libs/utilities/CMemoryController.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class CPSRsrcController
{
public:
    static constexpr int16_t kDefaultBase = 4000;

    explicit CPSRsrcController(CMemoryController* controller, int16_t base = kDefaultBase);
    CPSRsrcController(const CPSRsrcController&) = delete;
    CPSRsrcController& operator=(const CPSRsrcController&) = delete;
    virtual ~CPSRsrcController();

    // name: a length byte and that many characters, or null for an empty name. A typed
    // resource gets the identifier base + its count of that type; an "8BIM" one takes id.
    virtual int16_t AddResource(ResType type, int16_t id, const unsigned char* name, int32_t size,
                                const void* data);
    virtual int16_t RemoveResource(ResType type, int16_t index);
    // Needs the block locked. name (256 bytes: length byte and characters), size (without
    // the type) and data (after the type, inside the locked block) may each be null.
    virtual int16_t GetResource(ResType type, int16_t index, unsigned char* name, int32_t* size, void** data);
    // Records whose type is the type (plain records count as "8BIM").
    virtual int16_t CountResources(ResType type);
    virtual void Reset();
    // Null for an empty block; locks nest.
    virtual void* Lock();
    virtual void Unlock();
    virtual bool IsLocked() const;
    virtual int32_t GetSize() const;
    // Takes a block from outside: records without their last pad byte are accepted and
    // padded; a code an earlier build stored reversed is kept as its true code, its
    // records first among those of their type (psapi::PutReversedRecordsFirst); a record
    // without the signature or whose sizes run past the block is dropped with everything
    // after it, and the result is then -1.
    virtual int16_t SetData(const void* block, int32_t size);
    // Empties the block (its handle goes back to the old controller) and sets controller and base.
    virtual void Init(CMemoryController* controller, int16_t base);
    // Resizes the block keeping its first bytes; 0 bytes empties it.
    virtual int16_t SetSize(int32_t size);
    virtual void Clear();
    virtual int16_t CopyFrom(CPSRsrcController& other);

    int16_t GetBase() const { return m_base; }

private:
    // The block's bytes as a copy of the given ones (size 0 empties it).
    int16_t Store(const uint8_t* bytes, size_t size);

    CMemoryController* m_controller;
    tvrk::extensions::CountedHandle m_block;
    int32_t m_size = 0;
    int16_t m_base;
};
