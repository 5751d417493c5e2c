#pragma once
// The black separation filter ("Negro"): ink for the dark pixels of a design,
// measured from the HSL lightness through a light curve and, in the full
// evaluation, the HSB saturation through a saturation curve, then mapped
// through the item's contrast and a levels curve.
//
// Record after the base record: version 0x20000, intensity (4), the light,
// levels and saturation curves' own records, light curve mode and active flag
// (4 each), saturation curve mode and active flag (4 each), marks (4), 1004
// zero bytes. Versions 0 and 0x10000 hold only the intensity and the light and
// levels curves, then 1024 bytes.

#include "framework/separation/CSepFilterWithLevels.h"

class CCurveLight;
class CCurveSaturation;
class CMemoryController;
class CSeparationKIF;

class CSepFilterK : public CSepFilterWithLevels
{
public:
    static constexpr uint32_t kType = FourCC("sK  ");
    static constexpr int32_t kVersion = 0x20000;

    // Intensity 100, light curve preset 3, saturation and levels curves preset 1.
    CSepFilterK(CMemoryController* controller, CSeparationItem* owner);
    CSepFilterK(const CSepFilterK& other, CSeparationItem* owner);
    ~CSepFilterK() override;

    uint32_t GetFilterType() const override;
    // Source kind, amount, mode, the saturation, light and reversed levels
    // tables and the owner's contrast and plain-ink flag.
    int16_t PrepareFilter(const int32_t* sourceKind) override;
    int32_t GetStreamSize() const override;
    int16_t WriteToStream(uint8_t* buffer, int32_t* written) const override;
    int16_t ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read) override;

    virtual CCurveLight* GetLightCurve() const;
    virtual CCurveSaturation* GetSaturationCurve() const;

    // Adds sign x delta to the first count bytes of the tables of the
    // saturation and light curves (clamped to 0..255) and rebuilds each changed
    // curve from its table (preset 6). A curve whose mode is not 1, or a null
    // delta, is skipped; false when a curve is missing.
    bool AddCurveDeltas(const uint8_t* saturationDelta, const uint8_t* lightDelta, int32_t count,
                        int32_t sign);
    bool SubtractCurveDeltas(const uint8_t* saturationDelta, const uint8_t* lightDelta, int32_t count);

    CSeparationKIF* GetKernel() const;

private:
    std::unique_ptr<CCurveLight> m_light;
    std::unique_ptr<CCurveSaturation> m_saturation;
};
