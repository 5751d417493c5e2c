// An action reference: the path to a host object. The first part put names the
// object itself (for instance a property), each later part its container (the
// document that holds it). The host resolves a reference part by part.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/psapi/PSTypes.h"

namespace psapi {

struct ReferencePart
{
    DescriptorFormID form = 0; // kFormClass, kFormIndex, ...
    DescriptorClassID desiredClass = 0;
    uint32_t value = 0;                // index, identifier, property key, enumeration value
    int32_t offset = 0;                // kFormOffset
    DescriptorEnumTypeID enumType = 0; // kFormEnumerated
    std::u16string name;               // kFormName

    bool operator==(const ReferencePart& other) const = default;
};

class ActionReference
{
public:
    size_t GetCount() const { return m_parts.size(); }
    const ReferencePart* At(size_t index) const { return index < m_parts.size() ? &m_parts[index] : nullptr; }
    void Append(ReferencePart part) { m_parts.push_back(std::move(part)); }
    const std::vector<ReferencePart>& Parts() const { return m_parts; }
    bool operator==(const ActionReference& other) const { return m_parts == other.m_parts; }

private:
    std::vector<ReferencePart> m_parts;
};

} // namespace psapi
