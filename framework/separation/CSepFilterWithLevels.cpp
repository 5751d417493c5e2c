/*
 * Holds the intensity and levels curve its subclasses share and takes over the kernel a subclass
 * passes in. Copying a filter duplicates the curve, while the kernel is a new one from the
 * subclass. Subclasses use Amount() and m_levels when they prepare the kernel, so a new intensity
 * counts from the next preparation on.
 */
#include "framework/separation/CSepFilterWithLevels.h"

#include "framework/separation/CSeparationIF.h"
#include "framework/separation/SeparationPixels.h"
#include "libs/geometric/CCurveLevel.h"

CSepFilterWithLevels::CSepFilterWithLevels(CMemoryController* controller,
                                           std::unique_ptr<CSeparationIF> kernel, CSeparationItem* owner)
    : CSeparationFilter(owner), m_levels(std::make_unique<CCurveLevel>(controller))
{
    m_levels->SetPreset(1, CurvePresetParameters{});
    // m_kernel is a member of the base class, so it cannot be set in the initialiser list.
    m_kernel = std::move(kernel);
}

CSepFilterWithLevels::CSepFilterWithLevels(const CSepFilterWithLevels& other,
                                           std::unique_ptr<CSeparationIF> kernel, CSeparationItem* owner)
    : CSeparationFilter(other, owner), m_intensity(other.m_intensity),
      m_levels(std::make_unique<CCurveLevel>(*other.m_levels))
{
    m_kernel = std::move(kernel);
}

CSepFilterWithLevels::~CSepFilterWithLevels() = default;

int32_t CSepFilterWithLevels::GetIntensity() const
{
    return m_intensity;
}

void CSepFilterWithLevels::SetIntensity(int32_t intensity)
{
    m_intensity = intensity;
}

CCurveLevel* CSepFilterWithLevels::GetLevelCurve() const
{
    return m_levels.get();
}

int32_t CSepFilterWithLevels::Amount() const
{
    return PercentToAmount(m_intensity);
}
