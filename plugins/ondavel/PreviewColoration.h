#pragma once
// The coloration the repeat preview is rendered through ("PreviewPS"): a white
// background item, then one item a document channel in document order, each in its
// channel's colour (converted to RGB), alpha and spot channels with their opacity and
// method, hidden channels left out, and a coloration filter prepared for 8-bit RGB
// work. Built through the colour library's C interface (support/color).

#include "framework/filters/PSChannelInfo.h"
#include "support/color/jovColorDLL.h"

#include <cstdint>
#include <string>
#include <vector>

// mode: the document's mode code ('RGBC', 'CMSF', ...). copySource: the image holds the
// colour bands already converted, only the other channels are drawn over them.
// alphaShift: an alpha band stands between the colour bands and the others. 0 with both
// handles the caller's (jovColor_DeleteColoration, jovColor_DeleteFilter); -104 when
// no colour transform could be made, -108 when a call failed: both handles null then.
int32_t CreatePreviewColoration(const std::vector<PSChannelInfo>& channels, const std::string& rgbProfileName,
                                uint32_t mode, bool copySource, bool alphaShift, NColoration** coloration,
                                NColorationFilter** filter);

// The RGB bytes of a channel colour by its colour kind (0 RGB, 1 HSB, 2 CMYK, 3 Lab, 4
// grey, 5 HSL, 6 XYZ; any other kind black). false when the conversion failed.
bool PreviewChannelRGB(void* transform, const PSChannelInfo& channel, uint8_t rgb[3]);
