// An action descriptor: keys in the order they were first put, each with one
// typed value. Putting an existing key replaces its value in place.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/psapi/ActionValue.h"
#include "platform/psapi/PSTypes.h"

namespace psapi {

class ActionDescriptor
{
public:
    ActionDescriptor() { ++s_live; }
    ActionDescriptor(const ActionDescriptor& other) : m_entries(other.m_entries), m_fromText(other.m_fromText)
    {
        ++s_live;
    }
    ActionDescriptor& operator=(const ActionDescriptor&) = default;
    ~ActionDescriptor() { --s_live; }

    // How many descriptors exist in this module at the moment, nested objects included,
    // so that tests can see that a plug-in freed every descriptor it was handed or made.
    static int64_t LiveCount() { return s_live.load(); }

    size_t GetCount() const { return m_entries.size(); }
    bool HasKey(DescriptorKeyID key) const { return Find(key) != nullptr; }
    // The key at a 0-based position; false when there is none.
    bool GetKey(size_t index, DescriptorKeyID& key) const;
    const ActionValue* Find(DescriptorKeyID key) const;
    void Put(DescriptorKeyID key, ActionValue value);
    bool Erase(DescriptorKeyID key);
    void Clear() { m_entries.clear(); }

    const std::vector<std::pair<DescriptorKeyID, ActionValue>>& Entries() const { return m_entries; }

    // Set on descriptors (and their nested objects) read from the text form:
    // addresses must never be taken from such a descriptor.
    bool IsFromText() const { return m_fromText; }
    void SetFromText(bool fromText) { m_fromText = fromText; }

    // Same keys in the same order with equal values (floats compared by bits).
    bool operator==(const ActionDescriptor& other) const { return m_entries == other.m_entries; }

private:
    std::vector<std::pair<DescriptorKeyID, ActionValue>> m_entries;
    bool m_fromText = false;
    static inline std::atomic<int64_t> s_live{0};
};

} // namespace psapi
