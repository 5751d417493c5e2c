#pragma once

#include "libs/utilities/CList.h"

// A bounded stack despite its name: Push and Pop work at index 0 (last in,
// first out); when maxCount items are held, a push drops the oldest (the last
// item). maxCount -1 means no limit. The one-argument flatten forms carry
// maxCount (little-endian) in front of the list form.
class CFIFO : public CList
{
public:
    explicit CFIFO(const CList& source);
    CFIFO(const CFIFO& source);
    explicit CFIFO(CMemoryController* controller);
    CFIFO(CMemoryController* controller, int32_t itemSize);
    CFIFO(CMemoryController* controller, int32_t itemSize, int32_t maxCount);
    ~CFIFO() override;

    int32_t GetFlattenedSize() const override;
    using CList::Flatten;
    using CList::Unflatten;
    int16_t Flatten(void* buffer) const override;
    int16_t Unflatten(const void* buffer) override;

    using CList::operator=;
    virtual CFIFO& operator=(const CFIFO& other);
    virtual void SetMaxCount(int32_t maxCount);
    virtual int32_t GetMaxCount() const;
    // dropped (may be null) receives the item that fell off; -108 when the
    // item could not be inserted.
    virtual int16_t Push(const void* item, void* dropped);
    virtual bool Pop(void* target);
    virtual void InitMaxCount(int32_t maxCount);
    virtual void CopyFrom(const CFIFO& other);
    using CList::CopyFrom;

private:
    int32_t m_maxCount = -1;
};
