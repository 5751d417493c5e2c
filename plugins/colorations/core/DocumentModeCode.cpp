/*
 * Maps a document's mode class to the run's mode code; deep modes are refused and a class without
 * a mode falls back to helperCode.
 */
#include "plugins/colorations/core/DocumentModeCode.h"

#include "platform/psapi/ImageModes.h"

int32_t DocumentModeCode(int32_t modeClass, int32_t helperCode)
{
    const int16_t mode = psapi::ImageModeOfDocumentMode(uint32_t(modeClass));
    if (mode == psapi::kImageModeNone)
        return helperCode;
    // The run works on 8 bits a channel.
    return psapi::IsDeepImageMode(mode) ? kRefusedModeClass : mode;
}
