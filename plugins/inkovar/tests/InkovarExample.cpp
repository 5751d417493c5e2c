/*
 * Fills a small document with ink patterns that depend just on channel and position, and adds it
 * to a host. The spot channel is added before the channel list is walked, so it is painted by the
 * same loop as the others. Each row is built in memory from ExampleSample and written to its
 * plane; ownership of the finished document then leaves with AddDocument.
 */
#include "plugins/inkovar/tests/InkovarExample.h"

#include "platform/host/doc/Document.h"

#include <memory>
#include <vector>

namespace inkovar::test {

uint8_t ExampleSample(int32_t channel, int32_t x, int32_t y)
{
    switch (channel) {
    case 0:
        return x < kExampleWidth / 2 ? 0 : 255;
    case 1:
        return 128;
    case 2:
        return 255;
    case 3:
        // Dividing by the width less one reaches both ends: x = 0 gives 0, x = 47 gives 126 and x
        // = 95 gives 255.
        return uint8_t((x * 255) / (kExampleWidth - 1));
    default: {
        const bool inside = x >= 32 && x < 64 && y >= 16 && y < 48;
        return inside ? 0 : 255;
    }
    }
}

int32_t MakeExampleDocument(tvrk::host::Host& host, const std::string& title, int16_t mode, int32_t depth)
{
    using tvrk::host::Document;
    auto doc = std::make_unique<Document>(mode, kExampleWidth, kExampleHeight, depth, 150.0);
    doc->SetTitle(title);
    doc->MakeBackgroundLayer();
    doc->AddChannel("Gold", FourCC("Spot"), tvrk::host::DocColor{}, 100, 255);
    auto& channels = doc->MutableChannels();
    const int bytes = doc->BytesPerSample();
    std::vector<uint8_t> row(size_t(kExampleWidth) * size_t(bytes));
    for (size_t c = 0; c < channels.size(); ++c) {
        // Components beyond cyan's four take the later patterns in turn ("Gold" last).
        const int32_t pattern = c + 1 == channels.size() ? 4 : int32_t(c % 4);
        for (int32_t y = 0; y < kExampleHeight; ++y) {
            // Every byte of a wider sample gets the same value, so 128 in two bytes is 0x8080.
            for (int32_t x = 0; x < kExampleWidth; ++x)
                for (int b = 0; b < bytes; ++b)
                    row[size_t(x) * size_t(bytes) + size_t(b)] = ExampleSample(pattern, x, y);
            channels[c].plane.WriteRow(y, 0, kExampleWidth, row.data());
        }
    }
    return host.AddDocument(std::move(doc));
}

} // namespace inkovar::test
