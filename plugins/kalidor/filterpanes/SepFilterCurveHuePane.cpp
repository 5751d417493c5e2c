/*
 * Turns an eyedropper release on the image into a preset of the bound filter's hue curve.
 * OwnMessage claims the release, so the base editor never receives it, and hands any sample to
 * SelectHue. That method works on the curve Bind stored, and opens an undo step before it touches
 * it.
 */
#include "plugins/kalidor/filterpanes/SepFilterCurveHuePane.h"

#include "framework/separation/CSepFilterHSB.h"
#include "framework/separation/CSepFilterHSL.h"
#include "libs/color/HueArithmetic.h"

namespace {

// Both bits must be set: a sample with only 32 masks to 32, not 96, and is refused.
constexpr int32_t kShiftCtrl = 32 | 64;

} // namespace

SepFilterCurveHuePane::SepFilterCurveHuePane(wxControl* item, int32_t histogramCount, const double* histogram)
    : SepFilterCurvePane(item, SepCurveAxis::kHue, histogramCount, histogram)
{
}

bool SepFilterCurveHuePane::OwnMessage(int32_t message, void* parameter)
{
    if (message != KalidorMessages::kImagePickRelease)
        return false;
    if (parameter)
        SelectHue(*static_cast<const EyedropperSample*>(parameter));
    return true;
}

void SepFilterCurveHuePane::SelectHue(const EyedropperSample& sample)
{
    if (!m_filter || (m_filter->GetFilterType() != CSepFilterHSB::kType &&
                      m_filter->GetFilterType() != CSepFilterHSL::kType))
        return;
    uint8_t rgb[4];
    if ((sample.modifiers & kShiftCtrl) != kShiftCtrl || !ReduceSampleTo8(sample, rgb) || !m_curve)
        return;
    uint8_t h = 0, s = 0, l = 0;
    RGBToHSL8(rgb[0], rgb[1], rgb[2], h, s, l);
    BeginChange(false);
    m_backup->CopyFrom(*m_curve);
    // A locked curve is left alone, and so is one that cannot leave free-hand drawing:
    // the undo state would restore nothing.
    if (m_curve->IsActive() || (m_curve->GetMode() != 0 && (m_curve->SetMode(0), m_curve->GetMode() != 0))) {
        // Withdraws the step opened above, since no preset will be written.
        CancelChange();
        return;
    }
    CurvePresetParameters around;
    // The preset takes the plain hue, without the rotation SepCurvePosition applies to the
    // markers.
    around.p0 = h;
    m_curve->SetPreset(3, around);
    BroadcastCurve();
    Invalidate();
}
