/*
 * Keeps the table of colour-engine functions in use behind one pointer, which starts at the
 * library table and can be redirected.
 */
#include "libs/color/ColorEngineCalls.h"

namespace {

// Filled by position, so the order must match the member declarations in ColorEngineCalls.
const ColorEngineCalls kLibraries = {
    jov_InitChromux,   jov_InitChromuxWithConfig, jov_SetFlags,     jov_GetChannels,  jov_RGB2Multichannel,
    jov_EndChromux,    cmxCreateTransform,        cmxGetInBPC,      cmxGetInChannels, cmxGetOutBPC,
    cmxGetOutChannels, cmxConvertColors,          cmxCloseTransform};

const ColorEngineCalls* g_current = &kLibraries;

} // namespace

const ColorEngineCalls& ColorEngineCalls::Libraries()
{
    return kLibraries;
}

const ColorEngineCalls& ColorEngineCalls::Current()
{
    return *g_current;
}

void ColorEngineCalls::Install(const ColorEngineCalls* calls)
{
    g_current = calls != nullptr ? calls : &kLibraries;
}
