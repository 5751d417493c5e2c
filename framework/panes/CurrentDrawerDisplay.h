#pragma once
// The pixel display a preview hands its rendered blocks to: the current global colour
// drawer (CStDraw), which converts them to the screen's colours and paints them into the
// drawing context. Without a current drawer nothing is painted.
//
// The extra value of a block is the name of the profile its numbers are in (the profile the
// chain's last stage in the view names, as the preview hands it to its swap drawer): the
// drawer converts from that profile to the monitor's, so a coloration assigned another
// profile shows what the same numbers mean there. A block without a name, with an empty
// one or with one longer than a profile name is shown as its numbers stand.

#include "framework/host/preview/CPIPixelDisplay.h"

class CurrentDrawerDisplay : public CPIPixelDisplay
{
public:
    // The one display every preview of the process may share.
    static CurrentDrawerDisplay& Shared();

    void DisplayPixels(const TImageRect& image, int32_t displayMode, int32_t left, int32_t top,
                       void* platformContext, void* extra) override;
};
