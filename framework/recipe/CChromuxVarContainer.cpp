/*
 * Keeps the recipe's variables in a text list and a numeric list and replaces field texts that
 * name one. Resolve is the way in for the section readers: it passes the name to GetValue, which
 * copies the value as text into a fixed buffer. Numbers are therefore printed here and parsed
 * again by the reader.
 */
#include "framework/recipe/CChromuxVarContainer.h"

#include "framework/recipe/CChromuxParser.h"

#include <cmath>
#include <cstring>

CChromuxVarContainer::CChromuxVarContainer() = default;

CChromuxVarContainer::~CChromuxVarContainer() = default;

void CChromuxVarContainer::AddVariable(const CVar& var)
{
    // A numeric variable whose text is not a number is stored as 0, and a variable of another kind
    // is dropped.
    if (var.GetKind() == CVar::kAlpha)
        m_alpha.push_back(std::make_unique<CAplhaVar>(var.GetName(), var.GetValue()));
    else if (var.GetKind() == CVar::kNumeric)
        m_numeric.push_back(std::make_unique<CNumericVar>(
            var.GetName(), static_cast<double>(CChromuxParser::ToInt(var.GetValue()))));
}

void CChromuxVarContainer::GetValue(const char* name, char* buffer, int32_t& capacity) const
{
    if (name == nullptr || buffer == nullptr || capacity <= 0)
        return;
    // Taken before the loops because `capacity` is overwritten with the length of a found value.
    const size_t room = static_cast<size_t>(capacity);
    for (const auto& var : m_alpha) {
        if (var->GetName() == name && var->GetValue().size() < room) {
            std::memcpy(buffer, var->GetValue().c_str(), var->GetValue().size() + 1);
            capacity = static_cast<int32_t>(var->GetValue().size());
            break;
        }
    }
    // Runs even after a text match and does not stop at the first hit, so a numeric variable
    // replaces a text one of the same name, and the last fitting one wins.
    for (const auto& var : m_numeric) {
        if (var->GetName() != name)
            continue;
        // Numeric values come from whole numbers, so they print without fraction.
        const std::string text = std::to_string(static_cast<long long>(std::trunc(var->GetValue())));
        if (text.size() < room) {
            std::memcpy(buffer, text.c_str(), text.size() + 1);
            capacity = static_cast<int32_t>(text.size());
        }
    }
}

const std::vector<std::unique_ptr<CAplhaVar>>& CChromuxVarContainer::GetAlphaList() const
{
    return m_alpha;
}

const std::vector<std::unique_ptr<CNumericVar>>& CChromuxVarContainer::GetNumericList() const
{
    return m_numeric;
}

void CChromuxVarContainer::Init()
{
    Release();
}

void CChromuxVarContainer::Reset()
{
    Clear();
}

void CChromuxVarContainer::Release()
{
    Clear();
}

// Init, Reset and Release all end here. The lists own their variables, so pointers to them dangle
// afterwards.
void CChromuxVarContainer::Clear()
{
    m_alpha.clear();
    m_numeric.clear();
}

std::string CChromuxVarContainer::Resolve(const char* field) const
{
    if (field == nullptr)
        return std::string();
    // The underscore is part of the name looked up. White space before it makes the field plain
    // text.
    if (field[0] != '_')
        return std::string(field);
    // Zero-filled because GetValue leaves the buffer alone when the name is unknown or its value
    // too long; the result is then an empty string.
    char buffer[kLookupCapacity] = {};
    int32_t capacity = kLookupCapacity;
    GetValue(field, buffer, capacity);
    return std::string(buffer);
}
