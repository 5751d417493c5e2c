/*
 * Shortens name and value to fixed limits; kind stays as given.
 */
#include "framework/recipe/CVar.h"

CVar::CVar(const std::string& name, char kind, const std::string& value)
    : m_name(name.substr(0, kMaxName)), m_kind(kind), m_value(value.substr(0, kMaxValue))
{
}

CVar::~CVar() = default;
