#pragma once
// The masked histogram run that the automatic separation asks for, behind an
// interface so that the separation's algorithms run without a document: the chain
// over the document (ChainHistogramRun) in the plug-in, a table of prepared answers
// in the tests.
//
// A run counts the pixels of the document, reduced as AnalysisSize says, into the
// four tables of a histogram block (hue, saturation, lightness, brightness, 0..255
// each). A pixel counts when its lightness lies strictly between the lower and upper
// lightness limits, its saturation lies above the minimum saturation and inside the
// saturation range, and each table gains the hue mask's value at the pixel's hue;
// the tables are then divided by 255, so that a mask of 255 counts pixels.

#include "framework/filters/THistogramHSLB.h"

#include <cstdint>

struct MaskedHistogramRequest
{
    uint8_t hueMask[256] = {};
    int32_t minimumSaturation = 0;
    int32_t saturationLow = 0;
    int32_t saturationHigh = 255;
    int32_t lightnessLower = 0;
    int32_t lightnessUpper = 255;
};

class MaskedHistogramRun
{
public:
    virtual ~MaskedHistogramRun() = default;
    // Reserves a run of the chain for the runs that follow; false when none can be had.
    virtual bool ReserveRun() = 0;
    // Lets the reserved run go (nothing without one).
    virtual void ReleaseRun() = 0;
    // 0 with the histogram in out, -108 without a reserved run, -1 for a document
    // without pixels, or the chain's error code.
    virtual int32_t RunHistogram(const MaskedHistogramRequest& request, THistogramHSLB& out) = 0;
};

// The size at which the document is analysed: each side, truncated to whole pixels,
// times min(width, height, 1024) / max(width, height), rounded to the nearest pixel and
// kept at one pixel at least. False (0 x 0) for a document without pixels.
bool AnalysisSize(double width, double height, int32_t& scaledWidth, int32_t& scaledHeight);
