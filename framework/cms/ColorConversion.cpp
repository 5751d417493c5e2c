/*
 * Sends each request to the converter that is current at the moment of the call, looked up afresh
 * and not kept. The four conversions pass through Converter, which also decides whether the
 * arguments ask for no change. The six changes of representation skip that test, because they take
 * one type and have an output to write even when the colour stays the same. The host switch is a
 * stored flag that the functions here do not consult.
 */
#include "framework/cms/ColorConversion.h"

#include "framework/cms/CStConvertColor.h"

#include <cstring>

namespace {

bool g_hostConversion = false;

bool SameName(const char* a, const char* b)
{
    const bool emptyA = !a || !*a, emptyB = !b || !*b;
    if (emptyA || emptyB)
        return emptyA && emptyB;
    return std::strcmp(a, b) == 0;
}

// The converter to forward to, or null; `nothing` when there is nothing to convert.
CStConvertColor* Converter(const ColorConversionArgs& args, bool& nothing)
{
    CStConvertColor* converter = CStConvertColor::GetCurrent();
    // Stays false without a converter, so the callers still answer false then. Intent and the
    // other options play no part: with proofing off, equal types and names settle it.
    nothing = converter && args.m_sourceType == args.m_destinationType &&
              SameName(args.m_sourceProfile, args.m_destinationProfile) && args.m_proofActive == 0;
    return converter;
}

} // namespace

bool StConvertColor8(uint8_t color[4], const ColorConversionArgs& args)
{
    bool nothing = false;
    CStConvertColor* c = Converter(args, nothing);
    // `nothing` is tested first, so an unneeded conversion succeeds with the colour untouched and
    // the converter's conversion not called.
    return c && (nothing || c->Convert8BitColor(color, args));
}

bool StConvertColor16(uint16_t color[4], const ColorConversionArgs& args)
{
    bool nothing = false;
    CStConvertColor* c = Converter(args, nothing);
    return c && (nothing || c->Convert16BitColor(color, args));
}

bool StConvertColorFloat(float color[4], const ColorConversionArgs& args)
{
    bool nothing = false;
    CStConvertColor* c = Converter(args, nothing);
    return c && (nothing || c->ConvertFloatColor(color, args));
}

bool StConvertPixels(TImageRect* pixels, const ColorConversionArgs& args)
{
    bool nothing = false;
    CStConvertColor* c = Converter(args, nothing);
    return c && (nothing || c->ConvertPixels(pixels, args));
}

bool StColor8To16(const uint8_t color[4], uint16_t out[4], int16_t type)
{
    CStConvertColor* c = CStConvertColor::GetCurrent();
    return c && c->Color8To16(color, out, type);
}

bool StColor16To8(const uint16_t color[4], uint8_t out[4], int16_t type)
{
    CStConvertColor* c = CStConvertColor::GetCurrent();
    return c && c->Color16To8(color, out, type);
}

bool StColor8ToFloat(const uint8_t color[4], float out[4], int16_t type)
{
    CStConvertColor* c = CStConvertColor::GetCurrent();
    return c && c->Color8ToFloat(color, out, type);
}

bool StColorFloatTo8(const float color[4], uint8_t out[4], int16_t type)
{
    CStConvertColor* c = CStConvertColor::GetCurrent();
    return c && c->ColorFloatTo8(color, out, type);
}

bool StColor16ToFloat(const uint16_t color[4], float out[4], int16_t type)
{
    CStConvertColor* c = CStConvertColor::GetCurrent();
    return c && c->Color16ToFloat(color, out, type);
}

bool StColorFloatTo16(const float color[4], uint16_t out[4], int16_t type)
{
    CStConvertColor* c = CStConvertColor::GetCurrent();
    return c && c->ColorFloatTo16(color, out, type);
}

void SetHostColorConversion(bool on)
{
    g_hostConversion = on;
}

bool GetHostColorConversion()
{
    return g_hostConversion;
}
