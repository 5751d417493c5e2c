/*
 * Keeps one origin for the whole process, written by either setter and read back in pixels or in
 * units. Pixel values are converted to points before they are stored, so an origin set at one
 * resolution can be read at another.
 */
#include "framework/layout/LayoutOutputOrigin.h"

#include "framework/layout/CLayoutElement.h"
#include "libs/geometric/CScaledDouble.h"

namespace {

// Both setters replace the two coordinates together; a getter sees whatever the last setter call
// left.
CScaledDouble sOriginH;
CScaledDouble sOriginV;

} // namespace

void SetOutputOrigin(double resolution, int32_t h, int32_t v, double scale)
{
    sOriginH.SetScaled(LayoutPixelsToPoints(h, resolution), scale);
    sOriginV.SetScaled(LayoutPixelsToPoints(v, resolution), scale);
}

void SetOutputOriginUnits(double h, double v, double scale)
{
    sOriginH.SetScaled(h, scale);
    sOriginV.SetScaled(v, scale);
}

int32_t GetOutputOriginH(double resolution, double scale)
{
    return LayoutPointsToPixels(sOriginH.GetScaled(scale), resolution);
}

int32_t GetOutputOriginV(double resolution, double scale)
{
    return LayoutPointsToPixels(sOriginV.GetScaled(scale), resolution);
}

double GetOutputOriginHUnits(double scale)
{
    return sOriginH.GetScaled(scale);
}

double GetOutputOriginVUnits(double scale)
{
    return sOriginV.GetScaled(scale);
}
