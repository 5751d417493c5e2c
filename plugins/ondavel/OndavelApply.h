#pragma once
// What a run without the dialog does with the given parameter groups: distances into the
// repeat display record, the final area into the repeat description, the working
// resolutions; and whether the document shows enough colour channels for its mode.

#include "framework/filters/PSChannelInfo.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "plugins/repeatfamily/OndavelParameters.h"

#include <cstdint>
#include <vector>

// The source document of a run.
struct OndavelDocument
{
    double width = 0.0; // pixels
    double height = 0.0;
    double resolution = 72.0; // pixels per inch
};

// A length in its unit as whole pixels: 5 and -1 as pixels, 8 as repeats of size, 0, 1,
// 2, 3, 6, 7 through the resolution; false (nothing to store) for any other unit.
bool LengthToPixels(double value, int32_t unit, double size, double resolution, double& pixels);

// The distances (clamped to the 16-bit fields, -32768..32767), mode, method, direction
// and gap colour into the display record (Repeat: value1 vertical, value2 horizontal
// distance, value3 direction, colorSpace, color, enabled = relative, blendMode = method).
void ApplyDistanceParameters(const OndavelParameters& p, const OndavelDocument& document, Repeat& display);
// The final area (top secondBottom, left secondRight, bottom extentV, right extentH): the
// minimum repeat of a fractional drop when minimum is set, else the given origin and size.
void ApplyFinalSizeParameters(const OndavelParameters& p, const OndavelDocument& document, bool minimum,
                              VRapport& rapport);
// The drop into the repeat description: the orientation, then a fraction as it stands
// (truncated), or a length in pixels with no denominator: pixels truncated, repeats of
// the width (horizontal) or height, physical lengths through the resolution (a pica is
// 12 points). A drop in percent or another unit leaves the offset as it was.
void ApplyScriptDrop(const OndavelParameters& p, const OndavelDocument& document, VRapport& rapport);
// The working repeat and preview resolutions; answers the repeat one.
double ApplyResolutionParameters(const OndavelParameters& p, const OndavelDocument& document,
                                 double* previewResolution);

int32_t CountVisibleChannels(const std::vector<PSChannelInfo>& channels);
int32_t CountVisibleAlphaChannels(const std::vector<PSChannelInfo>& channels);
int32_t CountVisibleColorChannels(const std::vector<PSChannelInfo>& channels);
// Visible colour channels >= what the mode needs (4 CMYK, 3 RGB and Lab, 1 grey, else 0).
bool HasEnoughColorChannels(const std::vector<PSChannelInfo>& channels, uint32_t mode);
