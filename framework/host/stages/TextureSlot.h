#pragma once
// What the coloration stage keeps for one coloration item mixed with a texture: the
// item, its opacity and method, the private chain that reads and converts the texture
// file, the rendered texture as the texture cache hands it out with its key, the
// texture's repeat scaled to the view, its origin and repeat mode, and the sampler the
// texture kernels read it through. The kernels only read a slot; the stage fills it
// before a render and empties it after.

#include "framework/host/stages/CPIImageRectSharedList.h"
#include "framework/host/stages/CPILayerConvertColorProfile.h"
#include "framework/host/stages/CPILayerFileSharedReader.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "libs/geometric/CImageRapp.h"
#include "libs/geometric/TImageRect.h"
#include "libs/rapport/VRapport.h"

#include <cstdint>
#include <memory>

class NColorationItem;

struct TextureSlot
{
    const NColorationItem* item = nullptr;
    // Set once the texture is held in the cache and may be sampled.
    uint8_t ready = 0;
    // The kernels use the low byte as a 0..255 weight.
    int32_t opacity = 0;
    int16_t method = 1;
    // The private chain (made on first use, kept afterwards): the shared-file reader,
    // then the profile conversion. Declared chain first, so that the stages go before it.
    std::unique_ptr<CPILayerFilterCTNR> chain;
    std::unique_ptr<CPILayerFileSharedReader> reader;
    std::unique_ptr<CPILayerConvertColorProfile> converter;
    TImageRect texture{};
    // The plane of the texture that erases the pixel under it, or -1.
    int32_t extraChannel = -1;
    VRapport repeat{};
    // The cache key: path checksum, bounds, request, image mode, scale, profile name.
    CPIImageRectKey key;
    // The texture's origin in view pixels.
    int32_t originH = 0;
    int32_t originV = 0;
    // 0 everywhere, 1 inside the repeat-size area, 2 inside the first tile.
    int32_t repeatMode = 0;
    CImageRapp sampler;
};
