#pragma once
// The mixing methods of a coloration channel: how its colour is laid over the colour
// mixed from the channels before it. Every mixer of the suite (the coloration filter,
// the ink channel filters, the colour sampler) speaks of a channel's method in these
// numbers; an item's "Method" text becomes one through MethodKindOf.
#include <cstdint>

class NColorationItem;

namespace colormix {

enum MethodKind : int32_t {
    kMethodNone = 1, // the channel mixes nothing (the item's Disable, or text of no method)
    kMethodAdd = 2,
    kMethodMultiply = 3,
    kMethodPigment = 4,
    kMethodCorrosion = 5,
    kMethodTexture = 6
};

// The methods that look the channel's colour up in its colour table.
constexpr bool MixesFromTable(int32_t kind)
{
    return kind >= kMethodAdd && kind <= kMethodCorrosion;
}

// The methods that lay their colour over what lies beneath it instead of blending with
// it; a channel of such a method without a plane of its own is the background.
constexpr bool Covers(int32_t kind)
{
    return kind == kMethodPigment || kind == kMethodCorrosion;
}

// The method the mixers run for an item: its "Method" text without regard to case,
// "Normal" mixing as Multiply and anything that names no method as kMethodNone.
int32_t MethodKindOf(const NColorationItem& item);

} // namespace colormix
