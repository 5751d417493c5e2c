#pragma once
// The converter over the host's colour services (its colour-space suite). It keeps the
// suite's procedures; until its conversions are built every conversion answers false.

#include "framework/cms/CStConvertColor.h"

struct PSColorSpaceSuite1;

class CPSConvertColor : public CStConvertColor
{
public:
    explicit CPSConvertColor(const PSColorSpaceSuite1* suite);
    ~CPSConvertColor() override;

    bool ConvertFloatColor(float color[4], const ColorConversionArgs& args) override;
    bool Convert16BitColor(uint16_t color[4], const ColorConversionArgs& args) override;
    bool Convert8BitColor(uint8_t color[4], const ColorConversionArgs& args) override;
    bool ConvertPixels(TImageRect* pixels, const ColorConversionArgs& args) override;

    const PSColorSpaceSuite1* GetSuite() const { return m_suite; }

private:
    const PSColorSpaceSuite1* m_suite;
};
