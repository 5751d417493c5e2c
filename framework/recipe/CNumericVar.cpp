/*
 * Stores a recipe number under a name cut to 55 characters.
 */
#include "framework/recipe/CNumericVar.h"

CNumericVar::CNumericVar(const std::string& name, double value)
    : m_name(name.substr(0, kMaxName)), m_value(value)
{
}

CNumericVar::~CNumericVar() = default;
