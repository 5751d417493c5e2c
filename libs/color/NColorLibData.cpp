/*
 * Sets up an information record with no defaults and fills it from XML under its own tag.
 */
#include "libs/color/NColorLibData.h"

NColorLibData::NColorLibData()
{
    WriteDefaults({});
}

NColorLibData::NColorLibData(const NXML& xml) : NColorLibData()
{
    SetXML(xml);
}

NColorLibData::~NColorLibData() = default;

std::string NColorLibData::GetTagName() const
{
    return "ColorLibData";
}
