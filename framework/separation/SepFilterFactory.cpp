/*
 * Maps a filter's tag to the functions that create it. FindSepFilterClass returns a row of a
 * constant table, and the caller uses the row's makers to build a new filter or copy an existing
 * one for an owner item. HSB, HSL and Lab filters have a special first maker that reads the
 * owner's colour; the others use the plain constructor. A new filter class needs a row in the
 * table to be found.
 */
#include "framework/separation/SepFilterFactory.h"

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
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/SeparationColors.h"
#include "platform/psapi/PSTypes.h"

namespace {

template <class Filter>
std::unique_ptr<CSeparationFilter> MakeNew(CMemoryController* controller, CSeparationItem* owner)
{
    return std::make_unique<Filter>(controller, owner);
}

template <class Filter>
std::unique_ptr<CSeparationFilter> MakeCopy(const CSeparationFilter& source, CSeparationItem* owner)
{
    // A source of another class gives null instead of a wrong copy, so callers must test the
    // result.
    const auto* typed = dynamic_cast<const Filter*>(&source);
    if (!typed)
        return nullptr;
    return std::make_unique<Filter>(*typed, owner);
}

// The colour word of the hue filters: bytes 0, 1, 2 of the item colour's
// model (converted from RGB).
int32_t ColorWord(CSeparationItem* owner, void (*model)(const uint8_t rgb[3], uint8_t out[3]))
{
    uint8_t rgb[4] = {};
    owner->GetColorRGB(rgb);
    uint8_t out[3] = {};
    model(rgb, out);
    // Byte 0 goes lowest and the top byte stays 0: 10, 20, 30 give 10 + 5120 + 1966080 = 1971210.
    return out[0] | (out[1] << 8) | (out[2] << 16);
}

std::unique_ptr<CSeparationFilter> NewHSB(CMemoryController* controller, CSeparationItem* owner)
{
    return std::make_unique<CSepFilterHSB>(controller, ColorWord(owner, &SepColorHSB), owner);
}

std::unique_ptr<CSeparationFilter> NewHSL(CMemoryController* controller, CSeparationItem* owner)
{
    return std::make_unique<CSepFilterHSL>(controller, ColorWord(owner, &SepColorHSL), owner);
}

std::unique_ptr<CSeparationFilter> NewLAB(CMemoryController* controller, CSeparationItem* owner)
{
    // The owner is used without a test here and in ColorWord, so the colour makers need an item,
    // not null. Lab values are passed as three floats, not packed into a word.
    uint8_t rgb[4] = {};
    owner->GetColorRGB(rgb);
    float lab[3] = {};
    SepColorLab(rgb, lab);
    return std::make_unique<CSepFilterLAB>(controller, lab[0], lab[1], lab[2], owner);
}

template <class Filter> constexpr SepFilterClass Plain(uint32_t tag)
{
    return SepFilterClass{tag, &MakeNew<Filter>, &MakeNew<Filter>, &MakeCopy<Filter>};
}

// A filter that starts from the item's colour when new.
template <class Filter>
constexpr SepFilterClass
Colored(uint32_t tag, std::unique_ptr<CSeparationFilter> (*makeNew)(CMemoryController*, CSeparationItem*))
{
    // Only the first maker takes the item's colour; the second stays the plain constructor, which
    // is given no colour.
    return SepFilterClass{tag, makeNew, &MakeNew<Filter>, &MakeCopy<Filter>};
}

// Every tag an item's record may hold, in the order of the item's tag table.
const SepFilterClass kClasses[] = {
    Plain<CSepFilterColorIndexed>(CSepFilterColorIndexed::kType),
    Plain<CSepFilterCMY>(CSepFilterCMY::kType),
    Plain<CSepFilterChannel>(CSepFilterChannel::kType),
    Colored<CSepFilterHSB>(CSepFilterHSB::kType, &NewHSB),
    Colored<CSepFilterHSL>(CSepFilterHSL::kType, &NewHSL),
    Plain<CSepFilterK>(CSepFilterK::kType),
    Colored<CSepFilterLAB>(CSepFilterLAB::kType, &NewLAB),
    Plain<CSepFilterMedian>(CSepFilterMedian::kType),
    Plain<CSepFilterSeparation>(CSepFilterSeparation::kType),
    Plain<CSepFilterW>(CSepFilterW::kType),
};

} // namespace

const SepFilterClass* FindSepFilterClass(uint32_t tag)
{
    // The pointer refers to the static table, so it stays valid and must not be freed. An unknown
    // tag gives null.
    for (const SepFilterClass& c : kClasses)
        if (c.tag == tag)
            return &c;
    return nullptr;
}
