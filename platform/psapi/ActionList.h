// An action list: an ordered run of typed values.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/psapi/ActionValue.h"

namespace psapi {

// Items keep the order of Append. At gives null for an index past the end; otherwise its pointer
// is good only until the next Append or Clear, since the vector may move its items.
class ActionList
{
public:
    size_t GetCount() const { return m_items.size(); }
    const ActionValue* At(size_t index) const { return index < m_items.size() ? &m_items[index] : nullptr; }
    void Append(ActionValue value) { m_items.push_back(std::move(value)); }
    void Clear() { m_items.clear(); }
    const std::vector<ActionValue>& Items() const { return m_items; }
    bool operator==(const ActionList& other) const { return m_items == other.m_items; }

private:
    std::vector<ActionValue> m_items;
};

} // namespace psapi
