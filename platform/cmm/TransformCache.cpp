/*
 * Keeps reference-counted transforms in a list ordered by last use, with one reference held per
 * entry. Find moves a hit to the front and Insert drops entries from the back, so the least
 * recently used goes first. One mutex guards the list in all three operations.
 */
#include "platform/cmm/TransformCache.h"

#include "platform/cmm/HandleCounter.h"

using jovcmm::HandleCounter;

jovCMMTransformCacheRec::jovCMMTransformCacheRec(int capacity) : m_capacity(capacity)
{
    HandleCounter::Add(HandleCounter::kCache, 1);
}

jovCMMTransformCacheRec::~jovCMMTransformCacheRec()
{
    magic = 0;
    for (auto& [key, transform] : m_entries)
        jovCMMTransformRec::Release(transform);
    HandleCounter::Add(HandleCounter::kCache, -1);
}

jovCMMTransformCacheRec* jovCMMTransformCacheRec::Check(jovCMMTransformCache handle)
{
    return handle && handle->magic == kMagic ? handle : nullptr;
}

jovCMMTransformRec* jovCMMTransformCacheRec::Find(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->first == key) {
            m_entries.splice(m_entries.begin(), m_entries, it);
            // Retained under the lock, so a concurrent Insert cannot drop the last reference
            // first; the caller must release it.
            m_entries.front().second->Retain();
            return m_entries.front().second;
        }
    }
    return nullptr;
}

void jovCMMTransformCacheRec::Insert(const std::string& key, jovCMMTransformRec* transform)
{
    std::lock_guard lock(m_mutex);
    transform->Retain();
    m_entries.emplace_front(key, transform);
    // With capacity 2, inserting C before B, A releases A.
    while (static_cast<int>(m_entries.size()) > m_capacity) {
        jovCMMTransformRec::Release(m_entries.back().second);
        m_entries.pop_back();
    }
}

int jovCMMTransformCacheRec::Size() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_entries.size());
}
