#pragma once
// NImageDesc: the description of one image or band that the coloration filter reads
// or writes. Sample k of the pixel at (row r, column c) lies at
// data + r * rowStep + c * columnStep + k * sampleStep.
#include <cstdint>

#include "platform/cmm/jovCMM.h"

struct NImageDesc
{
    // 1: a plain buffer; 2: space, profile and channelOffset are valid as well;
    // 3: format is valid as well.
    int32_t kind = 1;
    // Where the band lies in the document: carried along, never read by the stages.
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Bits per sample: 8, 16, or 32 for 32-bit floating point.
    int16_t depth = 8;
    int16_t channels = 0;
    int32_t columnStep = 0;
    int32_t rowStep = 0;
    int32_t sampleStep = 0;
    void* data = nullptr;
    // The colour-management library's space code of the pixels.
    int16_t space = 0;
    jovCMMProfile profile = nullptr;
    // Leading channels before the first ink channel.
    int16_t channelOffset = 0;
    // The colour-management library's pixel format.
    int32_t format = 0;
    // 16-bit samples of a plain buffer (kind 1 or 2) on the host's scale, 0..32768 (32768
    // and above full), in the caller's own copy: the coloration's mixer reads them as
    // they stand where it can, and brings them to the full scale in place where not.
    bool onHostScale = false;
};
