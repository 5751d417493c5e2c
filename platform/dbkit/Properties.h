#pragma once
// Properties handed to field creation: a container of named values. The kit reads one,
// Prop_MaxLen, the maximum length of a fixed-length binary field.

#include "platform/dbkit/SmartPtr.h"
#include "platform/dbkit/String.h"

#include <cstdint>
#include <vector>

namespace fbl {

class Property_Imp : public I_Unknown
{
public:
    explicit Property_Imp(String name) : m_name(std::move(name)) {}
    const String& get_Name() const { return m_name; }

private:
    String m_name;
};

class PropertyLong : public Property_Imp
{
public:
    PropertyLong(String name, int64_t value) : Property_Imp(std::move(name)), m_value(value) {}
    int64_t get_Value() const { return m_value; }

private:
    int64_t m_value;
};

// The maximum length, in bytes, of a field that has one.
class Prop_MaxLen : public PropertyLong
{
public:
    explicit Prop_MaxLen(int64_t value) : PropertyLong(String("MaxLen"), value) {}
};

class PropertyContainer : public I_Unknown
{
public:
    void Add(smart_ptr<Property_Imp> property) { m_items.push_back(std::move(property)); }
    // The first property of that name, or null.
    smart_ptr<Property_Imp> FindProperty(const String& name) const;
    size_t get_Count() const { return m_items.size(); }

private:
    std::vector<smart_ptr<Property_Imp>> m_items;
};

} // namespace fbl
