#pragma once
// The HSL separation filter: ink by a pixel's hue, saturation and lightness
// (the light curve is the third curve of CSepFilterHueModel).

#include "framework/separation/CSepFilterHueModel.h"

class CCurveLight;
class CSeparationHSLIF;

class CSepFilterHSL : public CSepFilterHueModel
{
public:
    static constexpr uint32_t kType = FourCC("sHSL");

    // For an item colour: the hue curve notched at the hue of the colour word
    // (bytes 0, 1, 2: hue, saturation, lightness), the other curves preset 1.
    CSepFilterHSL(CMemoryController* controller, int32_t colorWord, CSeparationItem* owner);
    // To read a record into: the hue curve preset 2.
    CSepFilterHSL(CMemoryController* controller, CSeparationItem* owner);
    CSepFilterHSL(const CSepFilterHSL& other, CSeparationItem* owner);
    ~CSepFilterHSL() override;

    uint32_t GetFilterType() const override;
    virtual CCurveLight* GetLightCurve() const;
    // The deltas subtracted; a null delta skips only its own curve.
    bool SubtractCurveDeltas(const uint8_t* hueDelta, const uint8_t* saturationDelta,
                             const uint8_t* lightDelta, int32_t count);

    CSeparationHSLIF* GetKernel() const;
};
