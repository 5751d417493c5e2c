/*
 * Builds the example documents in memory and writes the repeat records into them.
 * MakeExampleDocument fills each channel from ExampleSample, passes the two example records to
 * StoreRepeat when asked for them, and then gives the document to the host, so it is complete
 * before the host holds it.
 */
#include "plugins/plenvue/tests/PlenvueExample.h"

#include "libs/rapport/RepeatRecords.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/psapi/PSCodes.h"

#include <cstring>
#include <memory>
#include <vector>

namespace plenvue::test {

// The reset has to come first, since the assignments after it replace its defaults.
VRapport ExampleRepeat()
{
    VRapport r{};
    rapport::ResetVRapport(&r, kWidth, kHeight, 300000);
    r.tileType = 1; // rows shifted sideways
    r.offsetNum = 1;
    r.offsetDen = 2;
    r.extraByte1 = 0x80;
    r.extentH = 3 * kWidth;
    r.extentV = 2 * kHeight;
    r.originV = 10;
    r.originH = 20;
    return r;
}

Repeat ExampleDisplay()
{
    Repeat d{};
    rapport::ResetRepeat(&d, kResolution);
    d.value1 = 0;
    d.value2 = 0;
    d.value3 = 0;
    d.enabled = 1;
    d.blendMode = REPEAT_BLEND_NORMAL;
    d.length1 = kResolution;
    d.length2 = kResolution / 2;
    d.percent1 = 0;
    d.percent2 = 0;
    return d;
}

// The value grows by 4 per column, 5 per row and 60 per channel; the remainder keeps it at 250 or
// less, so it fits a byte. At (59, 39) of channel 0, 431 becomes 180.
uint8_t ExampleSample(int channel, int32_t x, int32_t y)
{
    return uint8_t((x * 4 + y * 5 + channel * 60) % 251);
}

void StoreRepeat(tvrk::host::Document& doc, const VRapport& repeat, const Repeat* display)
{
    // The byte order is turned in a copy, so the caller's record stays usable.
    VRapport r = repeat;
    rapport::EndianVRapport(&r);
    std::vector<uint8_t> bytes(sizeof r);
    std::memcpy(bytes.data(), &r, sizeof r);
    doc.Resources().Add(FourCC("VRap"), bytes);
    if (display) {
        Repeat d = *display;
        rapport::EndianRepeat(&d);
        std::vector<uint8_t> settings(sizeof d);
        std::memcpy(settings.data(), &d, sizeof d);
        doc.Resources().Add(FourCC("RapD"), settings);
    }
}

int32_t MakeExampleDocument(tvrk::host::Host& host, const std::string& title, bool withRepeat, int16_t mode,
                            int depth)
{
    using tvrk::host::Document;
    auto doc = std::make_unique<Document>(mode, kWidth, kHeight, depth, kResolution);
    doc->SetTitle(title);
    // A bitmap document holds no extra channel.
    if (mode != Document::kBitmap)
        doc->AddChannel("Reserva", FourCC("MskA"), tvrk::host::DocColor{0, {65535, 0, 0, 0}}, 50);
    // Taken after the extra channel is added, so that channel is filled too.
    auto& channels = doc->MutableChannels();
    for (size_t c = 0; c < channels.size(); ++c)
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                channels[c].plane.Set(
                    x, y, depth == 1 ? ExampleSample(int(c), x, y) & 1 : ExampleSample(int(c), x, y));
    if (withRepeat) {
        const Repeat display = ExampleDisplay();
        StoreRepeat(*doc, ExampleRepeat(), &display);
    }
    return host.AddDocument(std::move(doc));
}

} // namespace plenvue::test
