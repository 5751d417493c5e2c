/*
 * Supplies the light curve, its table preset 6 and the HSL kernel to CSepFilterHueModel, which
 * does the preparing, the curve merging and the streaming.
 */
#include "framework/separation/CSepFilterHSL.h"

#include "framework/separation/CSeparationHSLIF.h"
#include "libs/geometric/CCurveLight.h"

CSepFilterHSL::CSepFilterHSL(CMemoryController* controller, int32_t colorWord, CSeparationItem* owner)
    : CSepFilterHueModel(controller, colorWord & 0xFF, std::make_unique<CCurveLight>(controller), 6,
                         std::make_unique<CSeparationHSLIF>(), owner)
{
}

// The -1 selects hue preset 2 in the base; a masked hue byte can never be negative.
CSepFilterHSL::CSepFilterHSL(CMemoryController* controller, CSeparationItem* owner)
    : CSepFilterHueModel(controller, -1, std::make_unique<CCurveLight>(controller), 6,
                         std::make_unique<CSeparationHSLIF>(), owner)
{
}

CSepFilterHSL::CSepFilterHSL(const CSepFilterHSL& other, CSeparationItem* owner)
    : CSepFilterHueModel(other, std::make_unique<CCurveLight>(*other.GetLightCurve()),
                         std::make_unique<CSeparationHSLIF>(), owner)
{
}

CSepFilterHSL::~CSepFilterHSL() = default;

uint32_t CSepFilterHSL::GetFilterType() const
{
    return kType;
}

// The cast holds because each constructor passes a CCurveLight as the third curve.
CCurveLight* CSepFilterHSL::GetLightCurve() const
{
    return static_cast<CCurveLight*>(Third());
}

// Null deltas are passed on, so the other curves still change; the sign of -1 turns the merge into
// a subtraction.
bool CSepFilterHSL::SubtractCurveDeltas(const uint8_t* hueDelta, const uint8_t* saturationDelta,
                                        const uint8_t* lightDelta, int32_t count)
{
    return AddCurveDeltas(hueDelta, saturationDelta, lightDelta, count, -1);
}

CSeparationHSLIF* CSepFilterHSL::GetKernel() const
{
    return static_cast<CSeparationHSLIF*>(m_kernel.get());
}
