#pragma once
// What the coloration stages share of preparing a texture slot: the slot's private chain
// (shared-file reader, then profile conversion), made on first use, and the texture file
// rendered through it into the texture cache: the key, the rendered pixels, the plane
// that erases and the file's repeat scaled to the rendering. Origins, repeat mode and the
// sampler are the caller's.

#include "framework/host/stages/TextureSlot.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"

#include <cstdint>

class CPIFileSharedList;
class CNewDataController;

// Makes the chain when the slot has none: 0, or -4 / -5 when its first or second stage is
// not the slot's reader or converter.
int16_t MakeTextureChain(TextureSlot& slot, const PSChannelPortsSuite3* suite, CNewDataController* controller,
                         CPIFileSharedList* files);

// The framework colour type (0 RGB, 1 HSB, 2 CMYK, 3 Lab, 4 grey, 5 HSL) of a host image
// mode, -1 for another mode; and the host mode of a colour type, -1 for another type.
int16_t TextureColorTypeOfMode(int32_t mode);
int16_t TextureModeOfColorType(int32_t type);

// The slot's reader holds the file at path: its pixels, converted from the file's type
// and embedded profile (else the working profile of its type) into destinationType with
// destinationProfile (empty: the working profile of that type), rendered at scale into
// the cache. 0 with the rendering held (slot.key names it), else the failing code
// with nothing held: -108 without an image or a profile name that does not fit the key,
// or the cache's and the reader's codes.
int16_t RenderSlotTexture(TextureSlot& slot, CPIImageRectSharedList& cache, const NPath& path,
                          int32_t destinationType, const NString& destinationProfile, double scale);
