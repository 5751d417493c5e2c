#pragma once
// A recipe variable whose value is a number.

#include <string>

class CNumericVar
{
public:
    static constexpr size_t kMaxName = 55;

    // The name is cut at kMaxName characters.
    CNumericVar(const std::string& name, double value);
    virtual ~CNumericVar();

    const std::string& GetName() const { return m_name; }
    double GetValue() const { return m_value; }
    // Formula parsers keep this address: the variable never moves while the
    // recipe that holds it lives.
    double* GetValueAddress() { return &m_value; }

private:
    std::string m_name;
    double m_value;
};
