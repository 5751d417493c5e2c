#pragma once
// The shared list of image files: image files named by path, each opened once for the
// whole plug-in and kept while anybody holds it. The framework extensions implement it
// (reading the files through libvips) and install one at start-up; the stages of this
// layer only see this interface, so a plug-in without the extensions passes none and
// the stages skip the work that needs it.
//
// The record is the one the list copies out for a path, field for field, so that the
// implementation keeps it as it stands and no second record exists.
//
// Statuses are 16-bit host codes. Host thread only.

#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "libs/utilities/NPath.h"

#include <cstdint>

class CPILayerPort;
class CPSRsrcController;

struct CPIFileSharedRecord
{
    int32_t refCount = 0;
    const NPath* path = nullptr;
    uint8_t loaded = 0;
    // The file's pixels (null while the file is not loaded).
    CPILayerPort* image = nullptr;
    CPSRsrcController* resources = nullptr;
    // Resolutions in pixels per inch, 16.16 fixed point.
    int32_t resolutionH = 0;
    int32_t resolutionV = 0;
    VRapport repeat{};
    Repeat display{};
    // The file's ICC profile bytes (null when it has none).
    const void* profile = nullptr;
    uint64_t profileSize = 0;
};

class CPIFileSharedList
{
public:
    virtual ~CPIFileSharedList() = default;

    // Finds or opens the file and retains it: 0, or -108 when it cannot be added.
    virtual int16_t Open(const NPath& path) = 0;
    // Releases one retention when the path is listed.
    virtual void Release(const NPath& path) = 0;
    // Copies the file's record: 0, or -1 when the path is not listed.
    virtual int16_t GetInfo(const NPath& path, CPIFileSharedRecord& record) const = 0;
};
