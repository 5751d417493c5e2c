#pragma once
// LittleCMS's handle of the profile the colour-management library has for an alias or
// path (a path starting with "/" is read directly, so that device links work too), for
// tests and benchmarks that compare with LittleCMS on the same bytes. Null when none.

#include "platform/cmm/jovCMM.h"

#include <lcms2.h>

namespace cmmtest {

inline cmsHPROFILE LcmsProfile(const char* path)
{
    if (*path == '/')
        return cmsOpenProfileFromFile(path, "r");
    jovCMMProfile p = jovCMM_LoadProfileFromFile(path);
    if (!p)
        return nullptr;
    uint32_t size = 0;
    const void* data = nullptr;
    jovCMM_GetProfileInformation(p, kJovCMMInfoDataSize, &size, sizeof size);
    jovCMM_GetProfileInformation(p, kJovCMMInfoDataPointer, &data, sizeof data);
    cmsHPROFILE h = data ? cmsOpenProfileFromMem(data, size) : nullptr;
    jovCMM_CloseProfile(&p);
    return h;
}

} // namespace cmmtest
