#pragma once
// A separation's item array held locked for a scope, as the separation stages read it:
// valid when there is a separation whose array could be had (an empty separation has
// none to lock and is valid with no items). Unlocked when the scope ends.

#include <cstdint>

class CSeparation;
class CSeparationItem;

class SeparationListLock
{
public:
    explicit SeparationListLock(const CSeparation* separation);
    ~SeparationListLock();
    SeparationListLock(const SeparationListLock&) = delete;
    SeparationListLock& operator=(const SeparationListLock&) = delete;

    bool IsValid() const;
    // 0 when not valid.
    int32_t Count() const;
    // The item at a position below Count.
    const CSeparationItem* At(int32_t index) const;

private:
    const CSeparation* m_separation;
    const unsigned char* m_items;
};
