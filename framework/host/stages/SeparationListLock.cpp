/*
 * Locks a separation's item array on construction and unlocks it on destruction, answering reads
 * in between. Count returns 0 for a lock that is not valid, so a loop bounded by Count does not
 * reach At without an array.
 */
#include "framework/host/stages/SeparationListLock.h"

#include "framework/separation/CSeparation.h"

#include <cstring>

SeparationListLock::SeparationListLock(const CSeparation* separation)
    : m_separation(separation),
      m_items(separation ? static_cast<const unsigned char*>(separation->Lock()) : nullptr)
{
}

SeparationListLock::~SeparationListLock()
{
    // A lock that gave no array counted nothing.
    if (m_items)
        m_separation->Unlock();
}

bool SeparationListLock::IsValid() const
{
    return m_separation && (m_items || m_separation->GetCount() == 0);
}

int32_t SeparationListLock::Count() const
{
    return IsValid() ? m_separation->GetCount() : 0;
}

const CSeparationItem* SeparationListLock::At(int32_t index) const
{
    const CSeparationItem* item = nullptr;
    // The array holds item pointers, which are copied out bytewise.
    std::memcpy(&item, m_items + size_t(index) * sizeof item, sizeof item);
    return item;
}
