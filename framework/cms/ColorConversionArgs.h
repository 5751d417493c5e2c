#pragma once
// The profile arguments of every colour conversion, in their traditional order: source
// and destination colour types and profile names (null or empty: the working profile of
// the type), rendering intent (-1: the default intent of the pair), black-point
// compensation, proof profile name, paper white, black ink (tri-states: 1 on, 0 off,
// -1 the colour settings' value), proofing active, gamut warning (tri-state) and gamut
// colour (four bytes, or null for the colour settings' colour).
// A default-made value converts between two types with every setting from the colour
// settings and no proofing.

#include <cstdint>

struct ColorConversionArgs
{
    ColorConversionArgs() = default;
    ColorConversionArgs(int16_t sourceType, int16_t destinationType)
        : m_sourceType(sourceType), m_destinationType(destinationType)
    {
    }

    int16_t m_sourceType = 0;
    int16_t m_destinationType = 0;
    const char* m_sourceProfile = nullptr;
    const char* m_destinationProfile = nullptr;
    int16_t m_intent = -1;
    int8_t m_blackPoint = -1;
    const char* m_proofProfile = nullptr;
    int8_t m_paperWhite = -1;
    int8_t m_blackInk = -1;
    uint8_t m_proofActive = 0;
    int8_t m_gamutWarning = -1;
    const uint8_t* m_gamutColor = nullptr;
};

// A tri-state option: -1 takes the colour settings' value.
inline bool TriStateOn(int8_t value, bool setting)
{
    return value < 0 ? setting : value != 0;
}
