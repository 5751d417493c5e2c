// An action descriptor: keys in the order they were first put, each with one
// typed value. Putting an existing key replaces its value in place.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/psapi/ActionValue.h"
#include "platform/psapi/PSTypes.h"

namespace psapi {

class ActionDescriptor
{
public:
    ActionDescriptor() = default;
    ActionDescriptor(const ActionDescriptor&) = default;
    ActionDescriptor& operator=(const ActionDescriptor&) = default;
    ~ActionDescriptor() = default;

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
};

} // namespace psapi
