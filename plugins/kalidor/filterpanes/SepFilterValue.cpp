/*
 * Describes each filter setting as a list of kinds with a read and a write function, so that one
 * slider class can serve them all. Callers ask Carries first, because read and write take a
 * reference and need a filter of a listed kind to have an effect. The same panes use the undo
 * helpers, which accept a null separation, and the palette helpers, which convert intensities and
 * find the nearest colour.
 */
#include "plugins/kalidor/filterpanes/SepFilterValue.h"

#include "framework/colorfilters/CColorIndexed.h"
#include "framework/separation/CSepFilterCMY.h"
#include "framework/separation/CSepFilterChannel.h"
#include "framework/separation/CSepFilterColorIndexed.h"
#include "framework/separation/CSepFilterHSB.h"
#include "framework/separation/CSepFilterHSL.h"
#include "framework/separation/CSepFilterK.h"
#include "framework/separation/CSepFilterLAB.h"
#include "framework/separation/CSepFilterMedian.h"
#include "framework/separation/CSepFilterSeparation.h"
#include "framework/separation/CSepFilterW.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"

#include <algorithm>
#include <cmath>

// Compares the filter's type code with the list; a null filter is refused before its type is asked
// for.
bool SepFilterValue::Carries(const CSeparationFilter* filter) const
{
    return filter && std::find(kinds.begin(), kinds.end(), filter->GetFilterType()) != kinds.end();
}

namespace {

// A number read and written through a member pair of one filter class. Every kind reached
// here was checked by Carries, so the cast holds; a failed cast still reads 0 and writes
// nothing rather than trusting that.
template <class Filter, auto Get, auto Set> SepFilterValue Member(std::vector<uint32_t> kinds)
{
    // Get and Set are template arguments, so the lambdas capture nothing and can convert to the
    // plain function pointers of the struct.
    return {std::move(kinds),
            [](const CSeparationFilter& f) {
                const auto* t = dynamic_cast<const Filter*>(&f);
                return t ? static_cast<int32_t>((t->*Get)()) : 0;
            },
            [](CSeparationFilter& f, int32_t v) {
                if (auto* t = dynamic_cast<Filter*>(&f))
                    (t->*Set)(v);
            }};
}

} // namespace

SepFilterValue SepFilterValue::Intensity()
{
    // The accessors belong to CSepFilterWithLevels, so a kind added to this list must derive from
    // it; otherwise the cast fails, the value reads 0 and writes are dropped.
    return Member<CSepFilterWithLevels, &CSepFilterWithLevels::GetIntensity,
                  &CSepFilterWithLevels::SetIntensity>(
        {CSepFilterColorIndexed::kType, CSepFilterCMY::kType, CSepFilterChannel::kType, CSepFilterHSB::kType,
         CSepFilterHSL::kType, CSepFilterK::kType, CSepFilterLAB::kType, CSepFilterSeparation::kType,
         CSepFilterW::kType});
}

SepFilterValue SepFilterValue::Cyan()
{
    return Member<CSepFilterCMY, &CSepFilterCMY::GetCyan, &CSepFilterCMY::SetCyan>({CSepFilterCMY::kType});
}

SepFilterValue SepFilterValue::Magenta()
{
    return Member<CSepFilterCMY, &CSepFilterCMY::GetMagenta, &CSepFilterCMY::SetMagenta>(
        {CSepFilterCMY::kType});
}

SepFilterValue SepFilterValue::Yellow()
{
    return Member<CSepFilterCMY, &CSepFilterCMY::GetYellow, &CSepFilterCMY::SetYellow>(
        {CSepFilterCMY::kType});
}

SepFilterValue SepFilterValue::Tolerance()
{
    // The tolerance is kept as a float; the slider shows it rounded.
    return {{CSepFilterLAB::kType},
            [](const CSeparationFilter& f) {
                const auto* l = dynamic_cast<const CSepFilterLAB*>(&f);
                // Member would cut the fraction off, so this setting has its own pair: 12.6 shows
                // as 13 here, not 12. Writing the shown number back stores 13.0.
                return l ? static_cast<int32_t>(std::lround(l->GetTolerance())) : 0;
            },
            [](CSeparationFilter& f, int32_t v) {
                if (auto* l = dynamic_cast<CSepFilterLAB*>(&f))
                    l->SetTolerance(static_cast<float>(v));
            }};
}

SepFilterValue SepFilterValue::Radius()
{
    return Member<CSepFilterMedian, &CSepFilterMedian::GetRadius, &CSepFilterMedian::SetRadius>(
        {CSepFilterMedian::kType});
}

CSeparation* OwnerSeparation(const CSeparationFilter* filter)
{
    CSeparationItem* item = filter ? filter->GetItem() : nullptr;
    return item ? item->GetSeparation() : nullptr;
}

int16_t BeginSepChange(CSeparation* separation, bool clearRedo)
{
    return separation ? separation->SaveUndoState(clearRedo) : 0;
}

void CancelSepChange(CSeparation* separation)
{
    if (separation)
        separation->DropUndoState();
}

void CommitSepChange(CSeparation* separation)
{
    if (separation)
        separation->ClearRedo();
}

int PercentFromPaletteIntensity(int intensity)
{
    // Dividing by 255.0 keeps the fraction for the rounding: intensity 127 gives 12800 / 255 =
    // 50.2, so 50.
    return static_cast<int>(std::lround((255 - intensity) * 100 / 255.0));
}

int PaletteIntensityFromPercent(int percent)
{
    // Percentages from 0 to 100 stay within 0..255. A whole percentage in that range survives the
    // trip to an intensity and back, but an intensity may not: 128 becomes 50 percent, which gives
    // 127.
    return 255 - static_cast<int>(std::lround(percent * 255 / 100.0));
}

int NearestPaletteRow(const CColorIndexed& palette, uint8_t r, uint8_t g, uint8_t b)
{
    // The largest possible distance is 3 x 255 x 255 = 195075, below this start value, so the
    // first entry found is always accepted and -1 means that the palette had no entry to compare.
    int32_t best = kFarColorDistance;
    int found = -1;
    for (int32_t row = 0; row < palette.GetCount(); ++row) {
        const CColorIndexedItem* entry = palette.GetItemAt(row);
        if (!entry)
            continue;
        uint8_t c[4];
        entry->GetColorBytes(c);
        const int32_t dr = c[0] - r, dg = c[1] - g, db = c[2] - b;
        const int32_t distance = dr * dr + dg * dg + db * db;
        if (distance == 0)
            return row;
        // The strict comparison keeps the earlier row when two are equally near.
        if (distance < best) {
            best = distance;
            found = row;
        }
    }
    return found;
}
