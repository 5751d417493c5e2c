#pragma once
// One rapport change as one step of the host's history named "Cv Tesmaro": the host stops
// watching the document while the layers move, the slots' offsets are computed and the
// layers handed to MoveLayers, and afterwards the layers and channels get back the
// visibility and selection they had when the run read them.

#include "plugins/tesmaro/TesmaroMoveLayers.h"

#include <array>
#include <cstdint>

struct RapportStep
{
    // What MoveLayers works on; its autoRapport and slotOffsets are set by the step.
    RapportMoves moves;
    tvrk::framework::AutoRapport* autoRapport = nullptr;
    // Per slot the offset its layer moves by; entry 256 the change common to all layers.
    std::array<SlotOffset, tvrk::framework::AutoRapport::kSlots + 1> slotOffsets{};
    double width = 0, height = 0, resolution = 72;
    bool hasBackground = false;
};

// 'RpNO': every layer of the list gets a slot (the first free one when it had none) and
// the common offset change. 0, 'fbar' when a layer found no free slot (the others still
// move), or MoveLayers' failure.
int32_t ApplyOffsetChange(RapportStep& step);
// 'RpYO': every layer with a slot moves by what the automatic rapport recorded for it.
int32_t ApplyRecordedMoves(RapportStep& step);
// Runs the mode's callback in the history step, then restores visibility and selection
// (the layers only when the document has more than one). Another mode runs nothing.
// 0, a host error, or 'fbar'.
int32_t RunRapportStep(uint32_t mode, RapportStep& step);
