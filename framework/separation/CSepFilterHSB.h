#pragma once
// The HSB separation filter: ink by a pixel's hue, saturation and brightness
// (the brightness curve is the third curve of CSepFilterHueModel).

#include "framework/separation/CSepFilterHueModel.h"

class CCurveBright;
class CSeparationHSBIF;

class CSepFilterHSB : public CSepFilterHueModel
{
public:
    static constexpr uint32_t kType = FourCC("sHSB");

    // For an item colour: the hue curve notched at the hue of the colour word
    // (bytes 0, 1, 2: hue, saturation, brightness), the other curves preset 1.
    CSepFilterHSB(CMemoryController* controller, int32_t colorWord, CSeparationItem* owner);
    // To read a record into: the hue curve preset 2.
    CSepFilterHSB(CMemoryController* controller, CSeparationItem* owner);
    CSepFilterHSB(const CSepFilterHSB& other, CSeparationItem* owner);
    ~CSepFilterHSB() override;

    uint32_t GetFilterType() const override;
    virtual CCurveBright* GetBrightnessCurve() const;
    // False, nothing changed, when any delta is null; else the deltas
    // subtracted.
    bool SubtractCurveDeltas(const uint8_t* hueDelta, const uint8_t* saturationDelta,
                             const uint8_t* brightnessDelta, int32_t count);

    CSeparationHSBIF* GetKernel() const;
};
