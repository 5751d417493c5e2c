#pragma once
// A recipe variable whose value is text.

#include <string>

class CAplhaVar
{
public:
    static constexpr size_t kMaxName = 49;
    static constexpr size_t kMaxValue = 133;

    // Name and value are cut at kMaxName and kMaxValue characters.
    CAplhaVar(const std::string& name, const std::string& value);
    virtual ~CAplhaVar();

    const std::string& GetName() const { return m_name; }
    const std::string& GetValue() const { return m_value; }

private:
    std::string m_name;
    std::string m_value;
};
