#pragma once
// The small conversions the coloration fillers of layouts share: a record's text by key,
// an element's text without its byte-order mark, and a text shown with it.

#include "framework/layout/CLayoutFieldItem.h"
#include "libs/color/NColorBaseXML.h"
#include "libs/utilities/NString.h"

#include <string>

// Field, colour-chip and gradient elements; null for every other element.
inline CLayoutFieldItem* AsLayoutField(CLayoutElement& element)
{
    const uint32_t kind = element.GetKind();
    if (kind != kLayoutKindField && kind != kLayoutKindFilterColor && kind != kLayoutKindGradient)
        return nullptr;
    return static_cast<CLayoutFieldItem*>(&element);
}

// The record's value of key (its class default when the record lacks it), empty when none.
inline std::string RecordText(const NColorBaseXML& record, const char* key)
{
    NString value;
    return record.GetString(key, value) ? value.GetUtf8() : std::string();
}

inline void StoreRecordText(NColorBaseXML& record, const char* key, const std::string& text)
{
    record.SetString(key, NString(text, NString::kEncodingUTF8));
}

// Shown with the mark, so that the element reads it as UTF-8.
inline void SetFieldText(CLayoutFieldItem& field, const std::string& text)
{
    field.SetCString(AddBOM(text, NString::kEncodingUTF8).c_str());
}

inline std::string StripTextMark(std::string text)
{
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    return text;
}

// The element's text without its mark.
inline std::string FieldText(const CLayoutFieldItem& field)
{
    return StripTextMark(field.GetCString());
}
