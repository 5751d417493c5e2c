/*
 * Turns an item's "Method" text into the number the mixers switch on, and proves at build time
 * that both sets of codes agree.
 */
#include "libs/color/MixMethods.h"

#include "libs/color/NColorationItem.h"

namespace colormix {

// The item's method codes are the file's; the mixing methods share their numbers.
namespace {
constexpr bool SameCode(int32_t kind, int32_t itemMethod)
{
    return kind == itemMethod;
}
} // namespace
// MethodKindOf returns the parsed code without translating it, so a renumbering on either side
// must stop the build here.
static_assert(SameCode(kMethodNone, NColorationItem::kMethodDisable) &&
              SameCode(kMethodAdd, NColorationItem::kMethodAdd) &&
              SameCode(kMethodMultiply, NColorationItem::kMethodMultiply) &&
              SameCode(kMethodPigment, NColorationItem::kMethodPigment) &&
              SameCode(kMethodCorrosion, NColorationItem::kMethodCorrosion) &&
              SameCode(kMethodTexture, NColorationItem::kMethodTexture));

int32_t MethodKindOf(const NColorationItem& item)
{
    NString text;
    item.GetString("Method", text);
    const int32_t method = NColorationItem::ParseChannelMethod(text.GetStdString());
    if (method == NColorationItem::kMethodNormal)
        return kMethodMultiply;
    // Relies on the codes from 2 to 6 being consecutive; Disable is 1 and so falls to kMethodNone.
    return method >= kMethodAdd && method <= kMethodTexture ? method : kMethodNone;
}

} // namespace colormix
