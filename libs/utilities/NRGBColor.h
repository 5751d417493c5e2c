#pragma once
// NRGBColor: a colour of three unsigned 16-bit channels, red, green and blue.
// Screens and 8-bit pixels show a channel by its high byte (value >> 8), so
// 0xFF00 and 0xFFFF both draw as 255.

#include <cstdint>

struct NRGBColor
{
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;

    friend bool operator==(const NRGBColor&, const NRGBColor&) = default;

    // The 8-bit value a channel is drawn with.
    static constexpr uint8_t HighByte(uint16_t channel) { return static_cast<uint8_t>(channel >> 8); }
};
static_assert(sizeof(NRGBColor) == 6);
