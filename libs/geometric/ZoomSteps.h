#pragma once
// The zoom factors of the previews: limits 0.002 and 16; magnification steps 1,
// 2, 3, 4, 5, 6, 7, 8, 12, 16 and reduction steps 1, 0.6667, 0.5, 0.3333, 0.25,
// 0.1667, 0.125, 0.0833, 0.0625, 0.05, 0.04, 0.03, 0.02, 0.015, 0.01, 0.007,
// 0.004, 0.003, 0.002.

bool IsZoomMagnifying(double zoom);
bool IsZoomReducing(double zoom);
bool IsAtMaxZoom(double zoom);
bool IsAtMinZoom(double zoom);
double GetMaxZoomFactor();
double GetMinZoomFactor();
// Into the limits, four decimals (halves away from zero).
void ClampZoomFactor(double& zoom);
// The next step in; false (unchanged) at 16 or above.
bool NextZoomIn(double& zoom);
// The next step out; false (unchanged) at 0.002 or below.
bool NextZoomOut(double& zoom);
// Below 1 the smallest reduction step not below zoom; from 1 the largest
// magnification step not above it; unchanged when none qualifies.
void SnapZoomToStep(double& zoom);
