/*
 * Finds, replaces and removes entries by scanning a vector from the front, which keeps the order
 * of first insertion at a cost that grows with the number of keys.
 */
#include "platform/psapi/ActionDescriptor.h"

namespace psapi {

// On false, key is left untouched.
bool ActionDescriptor::GetKey(size_t index, DescriptorKeyID& key) const
{
    if (index >= m_entries.size()) {
        return false;
    }
    key = m_entries[index].first;
    return true;
}

// The pointer refers into m_entries: adding a key, Erase or Clear can invalidate it.
const ActionValue* ActionDescriptor::Find(DescriptorKeyID key) const
{
    for (const auto& entry : m_entries) {
        if (entry.first == key) {
            return &entry.second;
        }
    }
    return nullptr;
}

void ActionDescriptor::Put(DescriptorKeyID key, ActionValue value)
{
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    m_entries.emplace_back(key, std::move(value));
}

bool ActionDescriptor::Erase(DescriptorKeyID key)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->first == key) {
            m_entries.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace psapi
