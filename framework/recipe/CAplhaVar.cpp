/*
 * Keeps a text variable's name and value, silently shortening over-long ones.
 */
#include "framework/recipe/CAplhaVar.h"

CAplhaVar::CAplhaVar(const std::string& name, const std::string& value)
    : m_name(name.substr(0, kMaxName)), m_value(value.substr(0, kMaxValue))
{
}

CAplhaVar::~CAplhaVar() = default;
