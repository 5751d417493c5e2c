/*
 * Default behaviour of the container interface, resting on operations that derived classes supply.
 * Overloads for other text types reduce their argument to std::string and call that form, and
 * conversion to and from a string runs through SaveStream and LoadStream.
 */
#include "libs/utilities/NDataContainer.h"
#include "libs/utilities/Boundary.h"

#include <sstream>

NDataContainer::NDataContainer() = default;

NDataContainer::~NDataContainer() = default;

bool NDataContainer::SetValue(const std::string& key, const NString& value)
{
    NString copy(value);
    // The std::string form receives bare bytes without an encoding, so they must already be in the
    // container's own.
    copy.ConvertTo(m_encoding);
    return SetValue(key, copy.GetStdString());
}

bool NDataContainer::SetValue(const std::string& key, const char* value)
{
    const NString text(value);
    return SetValue(key, text.GetStdString());
}

NDataContainer& NDataContainer::Assign(const NDataContainer& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

bool NDataContainer::IsEmpty() const
{
    return true;
}

bool NDataContainer::GetRootAttribute(const std::string& name, NString* value) const
{
    std::string bytes;
    if (!GetRootAttribute(name, &bytes))
        return false;
    // A null value pointer only asks whether the attribute exists.
    if (value != nullptr)
        value->Set(bytes, m_encoding);
    return true;
}

std::string NDataContainer::ToString(uint32_t options) const
{
    try {
        std::ostringstream stream;
        // A failed save discards whatever was already written to the stream.
        if (!SaveStream(stream, options))
            return std::string();
        return stream.str();
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return std::string();
    }
}

bool NDataContainer::FromString(const std::string& text)
{
    try {
        std::istringstream stream(text);
        return LoadStream(stream);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}
