#pragma once
// The periodic hue curve editor: hue across with wrap-around (scrolled by the hue
// shift), output 0 .. 100 up. The curve holds four periods of k = n / 4 records,
// record i + j k a copy of record i moved j x 255 in input, the first period
// covering inputs -255 .. 0; an edit of a point changes it in all four periods. A
// curve in mode 0 is edited point by point, in mode 1 (k = 256) drawn free hand
// with the pencil, which wraps round the hue circle; other modes are not tracked.

#include "framework/panes/CurvePane.h"

#include <array>

class CurveHue256Pane : public CurvePane
{
public:
    CurveHue256Pane(wxControl* item, void* userData);

    ItemPane* Clone() override { return ClonePane(this); }
    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    void RecomputeControls() override;
    // Input in hue degrees (0 .. 359) of an input of the first period, output 100 - v.
    void BroadcastPosition(int32_t h, int32_t v) override;
    // The hue shift (the base colour's marker) and the marker hue (the current colour's),
    // each stored as (hue + 128) mod 255 and answered less 128: the hue modulo 255 in
    // -128 .. 126; the marker hue answers -129 while there is no marker.
    virtual int32_t GetHueShift();
    virtual int32_t GetMarkerHue();

protected:
    // Also a period of at least a pixel and four records.
    bool CanEdit() const override;
    // Point editing, in all four periods at once.
    void TrackPoints(jovADMTracker* tracker) override;
    // Free-hand drawing, in all four periods at once.
    void TrackPencil(jovADMTracker* tracker) override;
    // The pencil's selection and its copies; a step wraps round the hue circle.
    void SelectPencil(int32_t index) override;
    void PaintPencil(int32_t value) override;
    void StepPencil(int32_t step) override;
    // The pixels of one period, and the scroll in pixels.
    int32_t PeriodPixels() const;
    int32_t ShiftPixels() const;
    // x folded into the first period: -period .. -1.
    int32_t Fold(int32_t x) const;
    // The selection and its copies at + k, + 2k, + 3k; -1 for none.
    void Select(int32_t index, int32_t k);

    int32_t m_hueShift = 0;
    int32_t m_markerHue = -1;
    std::array<int32_t, 4> m_copies{-1, -1, -1, -1};
    std::array<BezierPoint, 4> m_savedCopies{};
    int32_t m_hueShiftMessage = kPaneCurveHueShift;
    int32_t m_markerHueMessage = kPaneCurveMarkerHue;
};
