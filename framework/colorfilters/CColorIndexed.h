#pragma once
// The palette of an indexed-colour separation: an owning, sortable list of
// CColorIndexedItem pointers. Sort modes: 0 by hue (libs/color's RGBToHSB), 3, 4 and 5
// by the first, second and third colour byte; any other mode keeps the order. Stream:
// the item count as a big-endian int32, then each item's 8-byte record.

#include "framework/colorfilters/CColorIndexedItem.h"
#include "libs/utilities/CSortableList.h"

#include <cstdint>

class CColorIndexed : public CSortableList
{
public:
    explicit CColorIndexed(CMemoryController* controller);
    // On the other's controller, with its sort mode and a copy of each of its items.
    CColorIndexed(const CColorIndexed& other);
    CColorIndexed& operator=(const CColorIndexed&) = delete;
    ~CColorIndexed() override;

    // 4 + 8 per item.
    int32_t GetFlattenedSize() const override;
    int16_t Flatten(void* buffer) const override;
    int16_t Flatten(void* buffer, int32_t* written) const override;
    // Reads from length bytes: the count must be 0 or more and its records must fit, or
    // -1 before anything is read; items read are appended to those already held.
    int16_t Unflatten(const void* buffer, int32_t length, int32_t* read) override;
    // The forms without a length cannot be bounded: refused with -50.
    int16_t Unflatten(const void* buffer) override;
    int16_t Unflatten(const void* buffer, int32_t* read) override;

    int32_t Compare(int32_t i, int32_t j) override;
    virtual void SetSortMode(int32_t mode);
    virtual int32_t GetSortMode() const;
    virtual void ResetSortMode();
    virtual void DeleteAllItems();
    virtual void CopyItemsFrom(const CColorIndexed& other);

    // A copy of source (or a default item) appended and owned by this list; null when
    // it cannot be made.
    CColorIndexedItem* NewItem(const CColorIndexedItem* source);
    // Takes the item out of the list without deleting it: the caller owns it now.
    void RemoveItem(CColorIndexedItem* item);
    void DeleteAll();
    // The item at index (0-based), or null.
    CColorIndexedItem* GetItemAt(int32_t index) const;

private:
    int32_t m_sortMode = 0;
};
