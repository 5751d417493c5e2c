// The functions over the four repeat records. Each takes a caller-owned record and
// checks no pointer (the records are plain data kept by the callers).
//
// In document resources every multi-byte number of these records is stored
// big-endian; in memory they are used in native order. The four Endian... functions
// swap between the two forms and are their own inverse. They touch only the numeric
// fields: bytes, texts, padding and reserved areas stay as they are.
#pragma once

#include "libs/rapport/AutoRapport.h"
#include "libs/rapport/Rapport.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"

namespace rapport {

// VRapport: reset for a tile of width x height (an aligned grid: brick by row shifted by
// one whole tile), extents limited to maximum; the reserved area is cleared.
void ResetVRapport(VRapport* record, int width, int height, int maximum);
// Rescales a pixel shift and the origin to a new tile size and sets the new tile. An
// empty old tile cannot be scaled from: then only the new tile is set.
void UpdateVRapport(VRapport* record, int width, int height);
// Widens the 16-bit record (sign-extending) and clears the reserved area.
void Rapport2VRapport(VRapport* destination, const Rapport* source);
void EndianRapport(Rapport* record);
void EndianVRapport(VRapport* record);

// Repeat: reset for a reference size; update recomputes lengths from percentages, or
// percentages from lengths when a percentage is 0.
void ResetRepeat(Repeat* record, double size);
void UpdateRepeat(Repeat* record, double size);
void EndianRepeat(Repeat* record);

// AutoRapport.
void ResetAutoRapport(AutoRapport* record);
void EndianAutoRapport(AutoRapport* record);
// Converts a record in stored (big-endian) form, of version 0x10 (516 bytes), 0x20 or
// 0x30, into a native current record; any other version leaves the destination as it
// is. The texts always end with a NUL within their fields.
void CopyAutoRapport(AutoRapport* destination, const void* storedSource);
// Index of the first slot owned by the layer, -1 when none.
int GetAutoRapportLayerIDIndex(const AutoRapport* record, int layerID);
// Takes the first free slot for the layer (values cleared); -1 when all are taken.
int AddAutoRapportLayerIDIndex(AutoRapport* record, int layerID);
// Frees the first slot owned by the layer; nothing when it owns none.
void RemoveAutoRapportLayerIDIndex(AutoRapport* record, int layerID);

} // namespace rapport
