#pragma once
// What the HSB and HSL separation filters share: an intensity and four curves
// (hue, a third curve — brightness or light —, saturation and levels), their
// kernel block (SepHueParams) and their record.
//
// Record after the base record: version 0x20000, intensity (4), the hue, third,
// levels and saturation curves' records, mode and active flag (4 each) of the
// hue, third and saturation curves, marks (4), 996 zero bytes. Versions 0 and
// 0x10000 hold the intensity and the hue, third and levels curves, then 996
// bytes (the saturation curve keeps its preset).

#include "framework/separation/CSepFilterWithLevels.h"

class CCurveBezier;
class CCurveHue256;
class CCurveSaturation;
class CMemoryController;

class CSepFilterHueModel : public CSepFilterWithLevels
{
public:
    static constexpr int32_t kVersion = 0x20000;

    ~CSepFilterHueModel() override;

    // Source kind, amount, mode, the inverted hue, saturation and third tables,
    // the reversed levels table and the owner's contrast and plain-ink flag.
    int16_t PrepareFilter(const int32_t* sourceKind) override;
    int32_t GetStreamSize() const override;
    int16_t WriteToStream(uint8_t* buffer, int32_t* written) const override;
    int16_t ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read) override;

    virtual CCurveHue256* GetHueCurve() const;
    virtual CCurveSaturation* GetSaturationCurve() const;

    // Merges deltas into the hue, saturation and third curves, in that order
    // (those of mode 1; a null delta skips its curve; the hue curve is rebuilt
    // with preset 5): false when a curve is missing.
    bool AddCurveDeltas(const uint8_t* hueDelta, const uint8_t* saturationDelta, const uint8_t* thirdDelta,
                        int32_t count, int32_t sign);

protected:
    // hueColor: the hue to notch the hue curve at (a filter for an item colour),
    // or -1 for the reading defaults (hue curve preset 2). third is the
    // brightness or light curve at preset 1, rebuilt from its table with
    // thirdTablePreset.
    CSepFilterHueModel(CMemoryController* controller, int32_t hueColor, std::unique_ptr<CCurveBezier> third,
                       int32_t thirdTablePreset, std::unique_ptr<CSeparationIF> kernel,
                       CSeparationItem* owner);
    CSepFilterHueModel(const CSepFilterHueModel& other, std::unique_ptr<CCurveBezier> third,
                       std::unique_ptr<CSeparationIF> kernel, CSeparationItem* owner);

    CCurveBezier* Third() const { return m_third.get(); }

private:
    int32_t m_thirdTablePreset;
    std::unique_ptr<CCurveHue256> m_hue;
    std::unique_ptr<CCurveBezier> m_third;
    std::unique_ptr<CCurveSaturation> m_saturation;
};
