/*
 * Keeps a preview's zoom factor within fixed limits and moves it along two step tables, one for
 * each side of 1. The functions hold no state: they change the caller's value in place, and the
 * stepping ones report whether it moved.
 */
#include "libs/geometric/ZoomSteps.h"

#include <cmath>
#include <iterator>

namespace {
constexpr double kMagnifications[] = {1, 2, 3, 4, 5, 6, 7, 8, 12, 16};
// Runs downward while kMagnifications runs upward. The searches take the first match, so both
// orders matter. Both tables hold 1, which lets stepping from either side land on it.
constexpr double kReductions[] = {1,    0.6667, 0.5,  0.3333, 0.25, 0.1667, 0.125, 0.0833, 0.0625, 0.05,
                                  0.04, 0.03,   0.02, 0.015,  0.01, 0.007,  0.004, 0.003,  0.002};
constexpr double kMin = 0.002;
constexpr double kMax = 16;
} // namespace

bool IsZoomMagnifying(double zoom)
{
    return zoom > 1;
}

bool IsZoomReducing(double zoom)
{
    return zoom < 1;
}

bool IsAtMaxZoom(double zoom)
{
    return zoom >= kMax;
}

bool IsAtMinZoom(double zoom)
{
    return zoom <= kMin;
}

double GetMaxZoomFactor()
{
    return kMax;
}

double GetMinZoomFactor()
{
    return kMin;
}

void ClampZoomFactor(double& zoom)
{
    if (zoom <= kMin)
        zoom = kMin;
    else if (zoom >= kMax)
        zoom = kMax;
    else {
        const double scaled = zoom * 10000;
        // Four decimals match the precision of the reduction steps: 0.66666 becomes 0.6667.
        zoom = (scaled < 0 ? std::ceil(scaled - 0.5) : std::floor(scaled + 0.5)) / 10000;
    }
}

bool NextZoomIn(double& zoom)
{
    if (zoom < 1) {
        for (auto step = std::rbegin(kReductions); step != std::rend(kReductions); ++step)
            if (*step > zoom) {
                zoom = *step;
                return true;
            }
        return false;
    }
    if (zoom >= kMax)
        return false;
    for (double step : kMagnifications)
        if (step > zoom) {
            zoom = step;
            return true;
        }
    return false;
}

bool NextZoomOut(double& zoom)
{
    // Exactly 1 belongs here, since the next step out is 0.6667.
    if (zoom <= 1) {
        if (zoom <= kMin)
            return false;
        for (double step : kReductions)
            if (step < zoom) {
                zoom = step;
                return true;
            }
        return false;
    }
    for (auto step = std::rbegin(kMagnifications); step != std::rend(kMagnifications); ++step)
        if (*step < zoom) {
            zoom = *step;
            return true;
        }
    return false;
}

// Both sides snap toward 1: 0.3 becomes 0.3333 and 10 becomes 8.
void SnapZoomToStep(double& zoom)
{
    if (zoom < 1) {
        for (auto step = std::rbegin(kReductions); step != std::rend(kReductions); ++step)
            if (*step >= zoom) {
                zoom = *step;
                return;
            }
        return;
    }
    for (auto step = std::rbegin(kMagnifications); step != std::rend(kMagnifications); ++step)
        if (*step <= zoom) {
            zoom = *step;
            return;
        }
}
