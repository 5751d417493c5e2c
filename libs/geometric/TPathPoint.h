#pragma once
// One point of a path. Paths are contiguous arrays with a separate count. The
// flags hold the kind in bits 0-2 and the smoothness of an anchor in bits 3-4;
// other bits are 0. A cubic piece is written as kinds 1, 2, 3 after its start
// anchor, a straight piece as one kind-4 point.

#include <cstdint>

enum TPathKind : uint16_t {
    kPathStart = 0,
    kPathControl1 = 1,
    kPathControl2 = 2,
    kPathCurveEnd = 3,
    kPathLineEnd = 4,
};

// Smoothness: both handles at the anchor collinear; collinear and of equal length.
inline constexpr uint16_t kPathSmooth = 8;
inline constexpr uint16_t kPathSymmetric = 16;
inline constexpr uint16_t kPathKindMask = 7;
inline constexpr uint16_t kPathSmoothnessMask = 24;

struct TPathPoint
{
    double x = 0;
    double y = 0;
    uint16_t flags = 0;

    int Kind() const { return flags & kPathKindMask; }
    bool IsAnchor() const
    {
        return Kind() == kPathStart || Kind() == kPathCurveEnd || Kind() == kPathLineEnd;
    }
    void SetKind(int kind)
    {
        flags = static_cast<uint16_t>((flags & ~kPathKindMask) | (kind & kPathKindMask));
    }
    void SetSmoothness(uint16_t smoothness)
    {
        flags = static_cast<uint16_t>((flags & ~kPathSmoothnessMask) | (smoothness & kPathSmoothnessMask));
    }
    // For a control point, the offset of an anchor of its cubic piece: direction
    // 0 its own anchor, negative the piece's start, positive its end. 0 for anchors.
    int AnchorOffset(int direction) const
    {
        if (Kind() == kPathControl1)
            return direction <= 0 ? -1 : 2;
        if (Kind() == kPathControl2)
            return direction < 0 ? -2 : 1;
        return 0;
    }
};
