#pragma once
// The white separation filter ("Blanco"): ink for the light pixels of a
// design, the HSL lightness weighted by a light curve and mapped through the
// item's contrast and a levels curve.
//
// Record after the base record: version 0x10000, intensity (4), the light and
// levels curves' records, light curve mode and active flag (4 each), marks (4),
// 1012 zero bytes.

#include "framework/separation/CSepFilterWithLevels.h"

class CCurveLight;
class CMemoryController;
class CSeparationWIF;

class CSepFilterW : public CSepFilterWithLevels
{
public:
    static constexpr uint32_t kType = FourCC("sW  ");
    static constexpr int32_t kVersion = 0x10000;

    // Intensity 100, light curve preset 4, levels curve preset 1.
    CSepFilterW(CMemoryController* controller, CSeparationItem* owner);
    CSepFilterW(const CSepFilterW& other, CSeparationItem* owner);
    ~CSepFilterW() override;

    uint32_t GetFilterType() const override;
    // The black kernel's block with the first two tables zero, the inverted
    // light table and the reversed levels table.
    int16_t PrepareFilter(const int32_t* sourceKind) override;
    int32_t GetStreamSize() const override;
    int16_t WriteToStream(uint8_t* buffer, int32_t* written) const override;
    int16_t ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read) override;

    virtual CCurveLight* GetLightCurve() const;

    // Merges a delta into the light curve's table when its mode is 1 (rebuilt
    // with preset 6); false for a null delta.
    bool AddCurveDelta(const uint8_t* delta, int32_t count, int32_t sign);
    bool SubtractCurveDelta(const uint8_t* delta, int32_t count);

    CSeparationWIF* GetKernel() const;

private:
    std::unique_ptr<CCurveLight> m_light;
};
