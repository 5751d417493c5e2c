#pragma once
// The parameter block of the colour sampler (CColorSamplerIF), filled in place by its
// owner through GetParameters or copied whole by SetParameters. Every address is borrowed:
// ramps, curves, tables and textures belong to the owner and must outlive the filtering.

#include "libs/geometric/TImageRect.h"
#include "libs/rapport/VRapport.h"

#include <cstdint>

constexpr int32_t kColorSamplerChannels = 57;
constexpr int32_t kColorSamplerInteractionTables = 256;

struct TColorSamplerParams
{
    int32_t version;      // 2 for every owner; any other value selects the legacy RGB mix
    int16_t colorSpace;   // result colour type: 0 RGB, 2 CMYK, 3 Lab
    int32_t channelCount; // channels in use; clamped to 0..57
    const uint8_t* ramps[kColorSamplerChannels];    // 256 entries of 4 bytes; null: mixes nothing
    const uint8_t* rgbRamps[kColorSamplerChannels]; // RGB ramps, read by the Lab production mix
    char rgbRampProfile[64];                        // NUL-terminated profile name of rgbRamps
    int32_t planes[kColorSamplerChannels];          // source plane; -1 skipped; -2 no plane
    int32_t opacities[kColorSamplerChannels];       // 0..255
    int32_t methods[kColorSamplerChannels];         // 1 Disable, 2 Add, 3 Multiply, 4 Pigment,
                                                    // 5 Corrosion, 6 Texture; others mix nothing
    const uint8_t* curves[kColorSamplerChannels];   // 256-byte tone curves or null
    const uint8_t* globalCurve;                     // used for every channel when set
    int32_t productionMode;                         // 0 Methods, 1 Production, 2 ProductionPigment (refused)
    int32_t backPredominance;                       // 0..255
    int32_t forePredominance;                       // 0..255
    int32_t darkPredominance; // 0..255, weight of the darkest colour in production mode 1
    int32_t darkMode;         // not read
    int32_t supportDensity;   // 0..255
    int32_t maxInk;           // total ink per pixel, 255 per fully inked channel
    const double* interactionTables[kColorSamplerInteractionTables]; // legacy mix only
    const TImageRect* textureImages[kColorSamplerChannels];          // null: no texture
    int32_t textureAlphaPlanes[kColorSamplerChannels];               // alpha byte; -1 none
    const VRapport* textureRepeats[kColorSamplerChannels];
    int32_t textureOffsetsX[kColorSamplerChannels];
    int32_t textureOffsetsY[kColorSamplerChannels];
    int32_t textureModes[kColorSamplerChannels]; // 0 repeat, 1 inside the repeat area, 2 image only
    uint8_t convertToLab; // non-zero: the Lab production mix converts its RGB result to Lab
};
