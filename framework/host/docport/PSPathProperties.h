#pragma once
// The paths of the target document as fixed-size records: name, index and the first two
// anchor points of the path's contents, in pixels.

#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <vector>

struct PSPathInfo
{
    char name[256]; // marked UTF-8, zero-terminated
    int32_t itemIndex;
    double h[2]; // first and second anchor, horizontal
    double v[2]; // first and second anchor, vertical
    uint64_t reserved;
};

// Empties the list and reads paths 1 .. count (the document's path count; below 1 the
// host is asked nothing). extentH, extentV and resolution turn points and percentages
// into pixels. Every subpath writes its first two points into the same two places, so a
// record keeps those of the last subpath. The first failing read ends the list with the
// paths read before it and is returned.
SPErr PSGetPathList(double extentH, double extentV, double resolution, int32_t count,
                    std::vector<PSPathInfo>& out);

// One anchor coordinate in pixels: '#Rlt' (points) x / 72 x resolution rounded half away
// from zero; '#Prc' (percent of the extent) extent x x / 72 x resolution rounded the
// same way, then divided by 100 as integers (cut toward zero); any other unit as read.
double PSPathCoordinate(DescriptorUnitID unit, double value, double extent, double resolution);
