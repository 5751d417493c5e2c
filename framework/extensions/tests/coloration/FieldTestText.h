#pragma once
// What the layout-field tests read back from elements and records.

#include "framework/layout/CLayoutFieldItem.h"
#include "libs/color/NColorBaseXML.h"
#include "libs/utilities/NString.h"

#include <string>

inline std::string WithoutMark(std::string text)
{
    return text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
}

// The element's text without its byte-order mark.
inline std::string Shown(const CLayoutFieldItem& field)
{
    return WithoutMark(field.GetCString());
}

inline std::string PathOf(const CLayoutFieldItem& field)
{
    return WithoutMark(field.GetPath());
}

// The record's value of key, "(none)" when it has none.
inline std::string Text(const NColorBaseXML& record, const char* key)
{
    NString value;
    return record.GetString(key, value) ? value.GetUtf8() : std::string("(none)");
}
