#pragma once
// The example document of the halftone channels plug-in: a multichannel 8-bit document
// of three channels, a spot colour ("Azul"), a masked-areas channel ("Fondo") and a
// selected-areas channel ("Reserva"), each with its own colour and opacity and a ramp
// or a disc of its own, so that every method leaves a pattern of its own.

#include <cstdint>
#include <string>

namespace tvrk::host {
class Host;
}

namespace screnova::test {

struct ExampleChannel
{
    const char* name;
    uint32_t kind;     // 'Spot', 'MskA' or 'SlcA'
    int16_t space;     // 0 RGB, 2 CMYK
    uint16_t color[4]; // 16-bit components as the host keeps them
    int16_t opacity;   // percent
};

// The channels of the example, in order.
extern const ExampleChannel kExampleChannels[3];

// A multichannel document of the first count example channels (1 to 3), of the side and
// depth given, made in the host and answered by its ID.
int32_t MakeExampleDocument(tvrk::host::Host& host, const std::string& title, int count = 3,
                            int32_t width = 96, int32_t height = 64, int depth = 8,
                            double resolution = 100.0);

} // namespace screnova::test
