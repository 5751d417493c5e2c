/*
 * Supplies the brightness curve, its table preset 5 and the HSB kernel to CSepFilterHueModel,
 * which does the preparing, the curve merging and the streaming.
 */
#include "framework/separation/CSepFilterHSB.h"

#include "framework/separation/CSeparationHSBIF.h"
#include "libs/geometric/CCurveBright.h"

// The low byte of the colour word is the hue: 0x804020 gives 32. The mask keeps it within 0..255,
// so it cannot be taken for the base's -1.
CSepFilterHSB::CSepFilterHSB(CMemoryController* controller, int32_t colorWord, CSeparationItem* owner)
    : CSepFilterHueModel(controller, colorWord & 0xFF, std::make_unique<CCurveBright>(controller), 5,
                         std::make_unique<CSeparationHSBIF>(), owner)
{
}

CSepFilterHSB::CSepFilterHSB(CMemoryController* controller, CSeparationItem* owner)
    : CSepFilterHueModel(controller, -1, std::make_unique<CCurveBright>(controller), 5,
                         std::make_unique<CSeparationHSBIF>(), owner)
{
}

// The base knows the third curve only as a CCurveBezier, so the copy of the right type is made
// here.
CSepFilterHSB::CSepFilterHSB(const CSepFilterHSB& other, CSeparationItem* owner)
    : CSepFilterHueModel(other, std::make_unique<CCurveBright>(*other.GetBrightnessCurve()),
                         std::make_unique<CSeparationHSBIF>(), owner)
{
}

CSepFilterHSB::~CSepFilterHSB() = default;

uint32_t CSepFilterHSB::GetFilterType() const
{
    return kType;
}

CCurveBright* CSepFilterHSB::GetBrightnessCurve() const
{
    return static_cast<CCurveBright*>(Third());
}

bool CSepFilterHSB::SubtractCurveDeltas(const uint8_t* hueDelta, const uint8_t* saturationDelta,
                                        const uint8_t* brightnessDelta, int32_t count)
{
    // Checked before any merging, so a null delta leaves all three curves untouched.
    if (!hueDelta || !saturationDelta || !brightnessDelta)
        return false;
    return AddCurveDeltas(hueDelta, saturationDelta, brightnessDelta, count, -1);
}

CSeparationHSBIF* CSepFilterHSB::GetKernel() const
{
    return static_cast<CSeparationHSBIF*>(m_kernel.get());
}
