#pragma once
// What most separation filters share: an intensity in percent (negative values
// reverse the filter) and a levels curve (new: preset 1) that maps the
// filter's measure to ink, with the kernel the subclass hands in.

#include "framework/separation/CSeparationFilter.h"

class CCurveLevel;
class CMemoryController;

class CSepFilterWithLevels : public CSeparationFilter
{
public:
    ~CSepFilterWithLevels() override;

    virtual int32_t GetIntensity() const;
    virtual void SetIntensity(int32_t intensity);
    virtual CCurveLevel* GetLevelCurve() const;

protected:
    // Intensity 100, levels curve preset 1.
    CSepFilterWithLevels(CMemoryController* controller, std::unique_ptr<CSeparationIF> kernel,
                         CSeparationItem* owner);
    // The other's intensity and a copy of its levels curve.
    CSepFilterWithLevels(const CSepFilterWithLevels& other, std::unique_ptr<CSeparationIF> kernel,
                         CSeparationItem* owner);

    // The intensity as 0..255 for a kernel block.
    int32_t Amount() const;

    int32_t m_intensity = 100;
    std::unique_ptr<CCurveLevel> m_levels;
};
