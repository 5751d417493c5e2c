#pragma once
// The automatic-rapport slots of a document: 256 slots, each the id of the layer it
// belongs to (-1 free) and the six move values the automatic rapport recorded for it
// (vertical and horizontal pixels, points, and percent of the document height and width).

#include "framework/host/helpers/AutoRapport.h"

#include <cstddef>
#include <cstdint>

// The pixel offset by which a slot's layer moves (vertical, horizontal).
struct SlotOffset
{
    int32_t v = 0;
    int32_t h = 0;
};

// Frees every slot (ids -1, zero moves), then gives slots 0, 1, ... to the layer ids in
// order; layers past the 256th get none.
void ResetAutoRapportSlots(tvrk::framework::AutoRapport& record, const int32_t* layerIds, size_t count);

// The slot of a layer id, or -1.
int32_t FindAutoRapportSlot(const tvrk::framework::AutoRapport& record, int32_t layerId);

// Whether any of the slot's six move values is not zero.
bool HasRecordedMoves(const tvrk::framework::AutoRapport& record, int32_t slot);

// A slot's recorded moves in pixels: points at the resolution (rounded), the percent of
// the width or height (whole pixels, integer division by 100) and the pixels truncated,
// added; each sum clamped to 32 bits.
SlotOffset SlotOffsetFromMoves(const double (&values)[tvrk::framework::AutoRapport::kValuesPerSlot],
                               double width, double height, double resolution);
