#pragma once
// The pixel display a preview hands its rendered blocks to: the current global colour
// drawer (CStDraw), which converts them to the screen's colours and paints them into the
// drawing context. Without a current drawer nothing is painted.

#include "framework/host/preview/CPIPixelDisplay.h"

class CurrentDrawerDisplay : public CPIPixelDisplay
{
public:
    // The one display every preview of the process may share.
    static CurrentDrawerDisplay& Shared();

    void DisplayPixels(const TImageRect& image, int32_t displayMode, int32_t left, int32_t top,
                       void* platformContext, void* extra) override;
};
