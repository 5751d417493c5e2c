#pragma once
// The shared list of rendered image rectangles: pixels a layer filter chain rendered
// for a key, kept after their last user released them so that the next user with the
// same key finds them ready (the coloration stage keeps its textures here). The
// framework extensions implement it and install one at start-up; see
// CPIFileSharedList.h for why only the interface lives here.
//
// The key and the record are the ones the implementation keeps, field for field.
// Statuses are 16-bit host codes. Host thread only.

#include "libs/geometric/TImageRect.h"
#include "platform/psapi/ChannelSelection.h"

#include <cstdint>

class CPILayerFilterCTNR;

struct CPIImageRectKey
{
    // The CRC-32 of the source's absolute path in UTF-8.
    uint32_t identifier = 0;
    VRect bounds{};
    ChannelSelection request = EmptyChannelSelection();
    int32_t mode = -1;
    // Empty, or a profile name (at most 256 bytes of UTF-8 and the terminator).
    char name[257] = {};
    double scale = 0;
};

struct CPIImageRectSharedRecord
{
    int32_t refCount = 0;
    uint32_t identifier = 0;
    // The cached pixels: planar, 8 bits per sample.
    TImageRect pixels{};
    TImageMask mask{};
    // The plane of the transparency channel inside pixels, or -1.
    int32_t transparencyPlane = -1;
    CPIImageRectKey key;
    uint32_t lastUse = 0;
};

class CPIImageRectSharedList
{
public:
    virtual ~CPIImageRectSharedList() = default;

    // Finds or creates the entry and adds a reference: 0, or -108 when it cannot be kept.
    virtual int16_t Acquire(const CPIImageRectKey& key) = 0;
    // -1 for an unknown key; else renders the entry through the chain when it has no
    // pixels yet and copies its record out: 0, or the chain's code.
    virtual int16_t Render(const CPIImageRectKey& key, CPILayerFilterCTNR& chain,
                           CPIImageRectSharedRecord& record) = 0;
    // Drops a reference when the entry exists: 0.
    virtual int16_t Release(const CPIImageRectKey& key) = 0;
};
