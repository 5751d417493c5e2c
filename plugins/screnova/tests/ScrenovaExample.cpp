/*
 * Builds a small multichannel document with predictable pixels and hands it to the host. The
 * channels are added first from a fixed table, then each plane is filled row by row with a pattern
 * chosen by channel index. The document is complete before its ownership moves to the host, whose
 * answer is returned.
 */
#include "plugins/screnova/tests/ScrenovaExample.h"

#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/psapi/PSCodes.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace screnova::test {

const ExampleChannel kExampleChannels[3] = {
    {"Azul", FourCC("Spot"), 0, {0, 0, 65535, 0}, 100},
    {"Fondo", FourCC("MskA"), 0, {65535, 0, 0, 0}, 50},
    {"Reserva", FourCC("SlcA"), 2, {0, 65535, 65535, 65535}, 75},
};

int32_t MakeExampleDocument(tvrk::host::Host& host, const std::string& title, int count, int32_t width,
                            int32_t height, int depth, double resolution)
{
    using tvrk::host::Document;
    // The upper bound is the length of the table, and a bad count throws before anything is
    // allocated.
    if (count < 1 || count > 3)
        throw std::invalid_argument("one to three channels");
    auto doc = std::make_unique<Document>(Document::kMultichannel, width, height, depth, resolution);
    doc->SetTitle(title);
    std::vector<tvrk::host::DocChannel> channels;
    for (int c = 0; c < count; ++c) {
        const ExampleChannel& e = kExampleChannels[c];
        tvrk::host::DocColor color{e.space, {e.color[0], e.color[1], e.color[2], e.color[3]}};
        doc->AddChannel(e.name, e.kind, color, e.opacity);
    }
    // The planes: a horizontal ramp, a vertical ramp and a disc.
    const int bytes = depth / 8;
    for (int c = 0; c < count; ++c) {
        tvrk::host::TiledPlane& plane = doc->MutableChannels().at(size_t(c)).plane;
        std::vector<uint8_t> row(size_t(width) * size_t(bytes));
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                // Dividing by the side less one brings a ramp to exactly 1.0 at the far edge: at
                // width 96, x = 95 gives 95 / 95, stored as 255 in 8 bits. At 96 by 64 the disc
                // has a radius of 21.3 pixels about (48, 32).
                double v = 0;
                if (c == 0)
                    v = double(x) / double(width - 1);
                else if (c == 1)
                    v = double(y) / double(height - 1);
                else
                    v = std::hypot(x - width / 2.0, y - height / 2.0) < height / 3.0 ? 0.2 : 0.9;
                if (bytes == 1) {
                    row[size_t(x)] = uint8_t(std::lround(v * 255.0));
                } else {
                    // Full scale is 32768 in 16 bits, not 65535. The memcpy stores the sample in
                    // the byte row without relying on its alignment.
                    const uint16_t s = uint16_t(std::lround(v * 32768.0));
                    std::memcpy(&row[size_t(x) * 2], &s, 2);
                }
            }
            plane.WriteRow(y, 0, width, row.data());
        }
    }
    return host.AddDocument(std::move(doc));
}

} // namespace screnova::test
