#pragma once
// The levels curve editor: input 0 .. 255 across, output 0 .. 255 up, with red,
// green and blue input markers. Records 0 .. n - 3 are the user's points in
// increasing input; the last two are extension records at input 510 that follow
// the last point's level. A click on a dot (within 3 pixels) picks it up, a click
// elsewhere between the first and the last point inserts one; a dot is dragged
// between its neighbours inside the area; a double click removes a middle point.

#include "framework/panes/CurvePane.h"

class CurveLevelPane : public CurvePane
{
public:
    CurveLevelPane(wxControl* item, void* userData);

    ItemPane* Clone() override { return ClonePane(this); }
    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    void RecomputeControls() override;
    // Input and output as percentages of 255, rounded half up.
    void BroadcastPosition(int32_t h, int32_t v) override;

    int32_t GetRedLevel() const { return m_redLevel; }
    int32_t GetGreenLevel() const { return m_greenLevel; }
    int32_t GetBlueLevel() const { return m_blueLevel; }

protected:
    // The value range over the area's height, and the input of the extension records.
    CurveLevelPane(wxControl* item, void* userData, double valueRange, int32_t extensionInput);
    void TrackPoints(jovADMTracker* tracker) override;

    int32_t m_redLevel = 0;
    int32_t m_greenLevel = -1;
    int32_t m_blueLevel = -1;
    int32_t m_extensionInput;
    BezierPoint m_saved{};
    int32_t m_redMessage = kPaneCurveRedLevel;
    int32_t m_greenMessage = kPaneCurveGreenLevel;
    int32_t m_blueMessage = kPaneCurveBlueLevel;
};
