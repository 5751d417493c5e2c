/*
 * Orders achromatic items by lightness or name and fits the curves of their black filters to the
 * gaps between neighbouring lightness levels. AutoAdjustBlackFilters asks GetDarkerLevel and
 * GetLighterLevel for an item's neighbours; these scan in list order, so the items should be in
 * ascending lightness first, as SortByLightness arranges.
 */
#include "framework/separation/CSeparationGray.h"

#include "framework/separation/CSepFilterK.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/SeparationPixels.h"
#include "libs/geometric/CCurveLight.h"
#include "libs/geometric/CCurveSaturation.h"

#include <cstring>

namespace {
int32_t Lightness(const CSeparationItem& item)
{
    uint8_t hsl[3];
    CSeparation::ItemHSL(item, hsl);
    return hsl[2];
}

void PresetSampled(CCurveBezier& curve, const CurvePresetParameters& p)
{
    // The mode is tested only after sampling, and a curve then in mode 1 gets preset 6 with
    // default parameters in place of p.
    curve.SetPreset(5, p);
    int32_t samples[256];
    SampleCurve(curve, 256, 100, samples);
    if (curve.GetMode() == 1)
        curve.SetPreset(6, CurvePresetParameters{});
}
} // namespace

CSeparationGray::CSeparationGray(CMemoryController* controller) : CSeparation(controller)
{
    const uint8_t empty[1] = {0};
    SetName(empty);
    SetSortKey(0);
}

CSeparationGray::~CSeparationGray() = default;

int32_t CSeparationGray::CompareItems(const CSeparationItem& a, const CSeparationItem& b) const
{
    // Lightness is a byte, so the difference stays within -255..255 and cannot overflow.
    if (GetSortKey() == 0)
        return Lightness(a) - Lightness(b);
    if (GetSortKey() == 1) {
        const int c = std::strcmp(a.Name().c_str(), b.Name().c_str());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return 0;
}

int16_t CSeparationGray::SortByLightness()
{
    SetSortKey(0);
    return Sort();
}

int32_t CSeparationGray::GetDarkerLevel(int32_t lightness) const
{
    int32_t level = 0;
    for (int32_t i = 0; i < GetCount(); ++i) {
        const int32_t l = Lightness(*GetSepItem(i));
        // There is no early exit: later matches overwrite earlier ones, so with 40, 90, 200 in the
        // list a lightness of 200 yields 90.
        if (l < lightness)
            level = l;
    }
    return level;
}

int32_t CSeparationGray::GetLighterLevel(int32_t lightness) const
{
    for (int32_t i = 0; i < GetCount(); ++i) {
        const int32_t l = Lightness(*GetSepItem(i));
        if (l > lightness)
            return l;
    }
    return 255;
}

void CSeparationGray::AutoAdjustBlackFilters()
{
    for (int32_t i = 0; i < GetCount(); ++i) {
        CSeparationItem* item = GetSepItem(i);
        // Automatic items keep their curves but still count as neighbours of the others.
        if (item->IsAutomatic())
            continue;
        const int32_t l = Lightness(*item);
        const int32_t d = GetDarkerLevel(l);
        const int32_t t = GetLighterLevel(l);
        for (int32_t f = 0; f < item->GetCount(); ++f) {
            CSeparationFilter* filter = item->GetFilter(f);
            if (filter->GetFilterType() != CSepFilterK::kType)
                continue;
            auto* black = static_cast<CSepFilterK*>(filter);
            // The second and third parameters lie halfway to each neighbour: l 100, d 40, t 200
            // give {100, 70, 150, 40, 200}.
            PresetSampled(*black->GetLightCurve(),
                          CurvePresetParameters{l, l - (l - d) / 2, l + (t - l) / 2, d, t});
            PresetSampled(*black->GetSaturationCurve(), CurvePresetParameters{0, 0, 10, 0, 10});
        }
    }
}
