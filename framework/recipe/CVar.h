#pragma once
// One variable definition as the recipe reader found it, before it is stored.

#include <string>

class CVar
{
public:
    static constexpr size_t kMaxName = 49;
    static constexpr size_t kMaxValue = 100;
    static constexpr char kNumeric = 'n';
    static constexpr char kAlpha = 'a';

    // Name and value are cut at kMaxName and kMaxValue characters.
    CVar(const std::string& name, char kind, const std::string& value);
    virtual ~CVar();

    const std::string& GetName() const { return m_name; }
    char GetKind() const { return m_kind; }
    const std::string& GetValue() const { return m_value; }

private:
    std::string m_name;
    char m_kind;
    std::string m_value;
};
