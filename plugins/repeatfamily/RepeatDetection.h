#pragma once
// Repeat detection from a document's four one-pixel edges (left column, top row, right
// column, bottom row), read through the channel-pixels helper into strip records and
// handed to the repeat detector (jovRapp_RapportDetection), which proposes a repeat with
// a confidence. The strip record is an image record (TImageRect, 176 bytes): version 3,
// the strip's bounds, planes 0 to channels - 1, planar 8-bit samples (column bytes 1,
// row bytes the width, plane bytes the area), the plane map 0 to 55, the pixel block on
// the C heap, depth 8.

#include "libs/geometric/TImageRect.h"
#include "libs/rapport/VRapport.h"
#include "platform/psapi/ChannelSelection.h"

#include <array>
#include <cstdint>

class CNewDataController;
class CPILayerView;
struct PSChannelPortsSuite3;

using EdgeStripBuffer = TImageRect;

// The strips of a width x height document, in the order left column, top row, right
// column, bottom row (top, left, bottom, right).
std::array<VRect, 4> EdgeStripRects(int32_t width, int32_t height);
// The channels of the seven masks of a document record.
int32_t CountStripChannels(const ChannelSelection& record);
// The buffer described for the strip with a block of channels x area bytes from the C
// heap (null when it cannot be had, or for more than 56 channels or an empty strip);
// the buffer.
EdgeStripBuffer* InitEdgeStripBuffer(EdgeStripBuffer* buffer, const VRect& strip, int32_t channels,
                                     int16_t depth);
// Frees the buffer's block (the buffer is left without one).
void FreeEdgeStripBuffer(EdgeStripBuffer& buffer);
// The view set up for the strip, filled by the helper's 'Read' with the record's masks,
// then copied plane by plane into the buffer. 0 or the first failing step's code.
int16_t ReadEdgeStrip(CPILayerView& view, const VRect& strip, const ChannelSelection& record,
                      int32_t typeCode, int32_t depth, const PSChannelPortsSuite3* suite,
                      CNewDataController* controller, EdgeStripBuffer& buffer);
// The composite masks of the record are left out; 0 and the detector's proposal, the
// first failing code, or -108 for an exception. The views and blocks are released on
// every path.
int16_t DetectRepeatInDocument(VRapport& result, double& confidence, int32_t width, int32_t height,
                               int32_t maximum, const ChannelSelection& record, int32_t typeCode,
                               int32_t depth, const PSChannelPortsSuite3* suite,
                               CNewDataController* controller);
// One tile of the whole document (ResetVRapport with maximum), with the detector's
// orientation and drop when it found them with a confidence above 0: what a command that
// asks no question about the proposal takes. The edges are read through the shell's
// channel-ports suite, with controller (null: one of the call's own). 0, 'Parm' without
// the suite, or the detection's failure code.
int32_t DetectRepeatOrWholeTile(VRapport& result, int32_t width, int32_t height, int32_t maximum,
                                const ChannelSelection& record, int32_t typeCode, int32_t depth,
                                CNewDataController* controller);
