/*
 * Maps a separation item's tag to the functions that create or copy its filter. A lookup walks a
 * constant table and returns the matching row, whose function pointers are template instances for
 * one filter class. Rows without functions mark tags that are known but cannot be built.
 */
#include "framework/cms/separation/SepFilterFactory.h"

#include "framework/cms/separation/CSepFilterChannel.h"
#include "framework/cms/separation/CSepFilterK.h"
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
    const auto* typed = dynamic_cast<const Filter*>(&source);
    // A source of another class gives null instead of a bad copy.
    if (!typed)
        return nullptr;
    return std::make_unique<Filter>(*typed, owner);
}

template <class Filter> constexpr SepFilterClass Plain(uint32_t tag)
{
    // Both creation slots share one function.
    return SepFilterClass{tag, &MakeNew<Filter>, &MakeNew<Filter>, &MakeCopy<Filter>};
}

constexpr SepFilterClass NotBuilt(uint32_t tag)
{
    // Such a tag is found, so callers must test the pointers before calling.
    return SepFilterClass{tag, nullptr, nullptr, nullptr};
}

// Every tag an item's record may hold, in the order of the item's tag table.
const SepFilterClass kClasses[] = {
    NotBuilt(FourCC("sCID")), NotBuilt(FourCC("sCMY")), Plain<CSepFilterChannel>(CSepFilterChannel::kType),
    NotBuilt(FourCC("sHSB")), NotBuilt(FourCC("sHSL")), Plain<CSepFilterK>(CSepFilterK::kType),
    NotBuilt(FourCC("sLAB")), NotBuilt(FourCC("sMed")), NotBuilt(FourCC("sSep")),
    NotBuilt(FourCC("sW  ")),
};

} // namespace

const SepFilterClass* FindSepFilterClass(uint32_t tag)
{
    for (const SepFilterClass& c : kClasses)
        if (c.tag == tag)
            return &c;
    // Null means the tag is not in the table.
    return nullptr;
}
