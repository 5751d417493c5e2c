#include "framework/cms/CPSConvertColor.h"

CPSConvertColor::CPSConvertColor(const PSColorSpaceSuite1* suite) : m_suite(suite) {}

CPSConvertColor::~CPSConvertColor() = default;

bool CPSConvertColor::ConvertFloatColor(float*, const ColorConversionArgs&)
{
    return false;
}

bool CPSConvertColor::Convert16BitColor(uint16_t*, const ColorConversionArgs&)
{
    return false;
}

bool CPSConvertColor::Convert8BitColor(uint8_t*, const ColorConversionArgs&)
{
    return false;
}

bool CPSConvertColor::ConvertPixels(TImageRect*, const ColorConversionArgs&)
{
    return false;
}
