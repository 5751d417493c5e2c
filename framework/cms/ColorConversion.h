#pragma once
// The process-wide conversion functions: each forwards to the current converter
// (CStConvertColor::GetCurrent) and answers false when there is none. The four
// conversions first answer true without converting when source and destination type
// are equal, both profile names are the same (both null or empty, or equal byte for
// byte) and proofing is not active.

#include "framework/cms/ColorConversionArgs.h"

#include <cstdint>

struct TImageRect;

bool StConvertColor8(uint8_t color[4], const ColorConversionArgs& args);
bool StConvertColor16(uint16_t color[4], const ColorConversionArgs& args);
bool StConvertColorFloat(float color[4], const ColorConversionArgs& args);
bool StConvertPixels(TImageRect* pixels, const ColorConversionArgs& args);

bool StColor8To16(const uint8_t color[4], uint16_t out[4], int16_t type);
bool StColor16To8(const uint16_t color[4], uint8_t out[4], int16_t type);
bool StColor8ToFloat(const uint8_t color[4], float out[4], int16_t type);
bool StColorFloatTo8(const float color[4], uint8_t out[4], int16_t type);
bool StColor16ToFloat(const uint16_t color[4], float out[4], int16_t type);
bool StColorFloatTo16(const float color[4], uint16_t out[4], int16_t type);

// The host-conversion switch: when on, conversions without profile names go through the
// host's colour services. Off unless a plug-in turns it on; kept for the process's life.
void SetHostColorConversion(bool on);
bool GetHostColorConversion();
