#pragma once
// A pane's frame moved, grown or sized the way the pane operations do it, every side held
// within the 16 bits a frame keeps.

#include "framework/panes/PaneMessages.h"

#include <algorithm>
#include <cstdint>

inline int16_t PaneSide(int64_t v)
{
    return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

inline PaneRect PaneFrameMovedBy(const PaneRect& r, int32_t dh, int32_t dv)
{
    return {PaneSide(int64_t{r.top} + dv), PaneSide(int64_t{r.left} + dh), PaneSide(int64_t{r.bottom} + dv),
            PaneSide(int64_t{r.right} + dh)};
}

inline PaneRect PaneFrameResizedBy(const PaneRect& r, int32_t dw, int32_t dh)
{
    return {r.top, r.left, PaneSide(int64_t{r.bottom} + dh), PaneSide(int64_t{r.right} + dw)};
}

inline PaneRect PaneFrameSizedTo(const PaneRect& r, int32_t width, int32_t height)
{
    return {r.top, r.left, PaneSide(int64_t{r.top} + height), PaneSide(int64_t{r.left} + width)};
}
