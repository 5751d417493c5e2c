/*
 * Gives the entry dictionary of NInformation the element name "IData" instead of "Information".
 */
#include "libs/color/NIData.h"

NIData::NIData()
{
    WriteDefaults({});
}

NIData::NIData(const NXML& xml) : NIData()
{
    SetXML(xml);
}

NIData::~NIData() = default;

std::string NIData::GetTagName() const
{
    return "IData";
}
