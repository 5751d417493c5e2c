#pragma once
// ColorEngineCalls: the calls of the colour-engine libraries (the separation engine face
// and the colour-engine transforms) that the gradient conversion makes, as one table of
// function pointers. It defaults to the real libraries; tests install a recording table
// to see buffers and statuses the libraries themselves cannot produce.
#include <cstdint>

#include "platform/colorengine/Chromux.h"
#include "platform/colorengine/chromuxCMM.h"

class ColorEngineCalls
{
public:
    jovChromux (*m_initChromux)();
    // The initialiser that takes the base configuration and the extra parameters.
    jovChromux (*m_initChromuxWithConfig)(const char* baseConfig, const char* extraParams);
    int (*m_setFlags)(jovChromux engine, int flags);
    int16_t (*m_getChannels)(jovChromux engine);
    int (*m_rgb2Multichannel)(jovChromux engine, const uint16_t* input, uint16_t* output, int32_t count);
    void (*m_endChromux)(jovChromux engine);

    cmxTransform (*m_createTransform)(const char* configurationPath, const char* variablesPath);
    int (*m_getInBPC)(cmxTransform transform);
    int (*m_getInChannels)(cmxTransform transform);
    int (*m_getOutBPC)(cmxTransform transform);
    int (*m_getOutChannels)(cmxTransform transform);
    int (*m_convertColors)(cmxTransform transform, const void* input, void* output, int32_t width,
                           int32_t height, int32_t inStride, int32_t outStride);
    void (*m_closeTransform)(cmxTransform* transform);

    // The table of the real libraries.
    static const ColorEngineCalls& Libraries();
    // The table in use.
    static const ColorEngineCalls& Current();
    // Installs a table (null: the real libraries again); the caller keeps it alive while
    // it is installed. Not for use while a conversion runs on another thread.
    static void Install(const ColorEngineCalls* calls);
};
