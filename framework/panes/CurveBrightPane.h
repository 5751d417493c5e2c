#pragma once
// The brightness curve editor: input 0 .. 255 across, output 0 .. 100 up, the
// extension records at input 382. A curve in mode 0 is edited point by point as
// the levels curve is; in mode 1 (one record per input step) the pencil draws it
// free hand; curves in other modes are not tracked.

#include "framework/panes/CurveLevelPane.h"

class CurveBrightPane : public CurveLevelPane
{
public:
    CurveBrightPane(wxControl* item, void* userData);

    ItemPane* Clone() override { return ClonePane(this); }
    bool Track(jovADMTracker* tracker) override;
    // Input as a percentage of 255 (half away from zero), output 100 - v, both 0 .. 100.
    void BroadcastPosition(int32_t h, int32_t v) override;

protected:
    // Free-hand drawing: the record under the pencil and those it passes take its value.
    void TrackPencil(jovADMTracker* tracker) override;
};
