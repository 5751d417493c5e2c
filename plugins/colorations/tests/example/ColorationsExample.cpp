/*
 * Builds two small RGB documents with spot channels in memory and hands them to a host, which
 * returns an id for each. The colorations start as the XML constants below; WrittenText parses,
 * loads and writes them again, and the resulting bytes become a document resource. Pixels are
 * filled channel by channel, the composite first and the spots after it, so the channel order, the
 * names and the ChannelNo values in the XML have to agree. A failed step in WrittenText throws,
 * and no document reaches the host then.
 */
#include "plugins/colorations/tests/example/ColorationsExample.h"

#include "libs/color/NColorBaseXML.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/NXML.h"
#include "platform/host/doc/Document.h"

#include <sstream>
#include <stdexcept>

namespace colorationstest {

namespace {

// Two colorations of the document's three spot channels, as a designer would keep them.
constexpr const char* kColorations = R"(<?xml version="1.0" encoding="UTF-8"?>
<Rodovarerov>
  <Coloration Name="Verano" Location="Embeded">
    <ColorationItem ChannelName="Oro" ChannelNo="3" Method="Multiply">
      <Gradient MaxIndex="255" Space="RGB" UseProfile="N">230,180,40@0.00;255,255,255@255.00</Gradient>
    </ColorationItem>
    <ColorationItem ChannelName="Marino" ChannelNo="4" Method="Multiply">
      <Gradient MaxIndex="255" Space="RGB" UseProfile="N">20,40,110@0.00;255,255,255@255.00</Gradient>
    </ColorationItem>
    <ColorationItem ChannelName="Grana" ChannelNo="5" Method="Multiply">
      <Gradient MaxIndex="255" Space="RGB" UseProfile="N">150,20,50@0.00;255,255,255@255.00</Gradient>
    </ColorationItem>
  </Coloration>
  <Coloration Name="Invierno" Location="Embeded">
    <ColorationItem ChannelName="Oro" ChannelNo="3" Method="Multiply">
      <Gradient MaxIndex="255" Space="RGB" UseProfile="N">90,90,90@0.00;255,255,255@255.00</Gradient>
    </ColorationItem>
    <ColorationItem ChannelName="Marino" ChannelNo="4" Method="Multiply">
      <Gradient MaxIndex="255" Space="RGB" UseProfile="N">10,10,30@0.00;255,255,255@255.00</Gradient>
    </ColorationItem>
    <ColorationItem ChannelName="Grana" ChannelNo="5" Method="Multiply">
      <Gradient MaxIndex="255" Space="RGB" UseProfile="N">200,200,210@0.00;255,255,255@255.00</Gradient>
    </ColorationItem>
  </Coloration>
</Rodovarerov>
)";

// One coloration of two spot channels, the first in a profile of a press nobody has here.
constexpr const char* kMissingProfileColorations = R"(<?xml version="1.0" encoding="UTF-8"?>
<Rodovarerov>
  <Coloration Name="Primavera" Location="Embeded">
    <ColorationItem ChannelName="Oro" ChannelNo="3" Method="Multiply">
      <Gradient MaxIndex="255" Space="RGB" UseProfile="Y" ProfileName="Tvrk Perfil Ausente">40,160,60@0.00;255,255,255@255.00</Gradient>
    </ColorationItem>
    <ColorationItem ChannelName="Marino" ChannelNo="4" Method="Multiply">
      <Gradient MaxIndex="255" Space="RGB" UseProfile="N">20,40,110@0.00;255,255,255@255.00</Gradient>
    </ColorationItem>
  </Coloration>
</Rodovarerov>
)";

// The colorations writer's own text of colorations written as text.
std::vector<uint8_t> WrittenText(const char* colorations, size_t count)
{
    NXML parsed;
    const std::string text(colorations);
    if (!NColorBaseXML::ParseText(text.data(), uint32_t(text.size()), parsed))
        throw std::runtime_error("the example colorations do not parse");
    // The count is checked as well as the result code, so a load that returns 0 but keeps fewer
    // colorations than the text holds also fails.
    NColorations set;
    if (set.Load(parsed, NColorations::kLoadAll, nullptr, nullptr, 0) != 0 ||
        set.GetColorationCount() != count)
        throw std::runtime_error("the example colorations do not load");
    // A second, empty NXML receives the output, so the bytes come from what the writer produces
    // and keep none of the layout of the constants above.
    NXML xml;
    if (set.WriteXMLDocument(xml, NColorations::kSaveAll, kExampleSaveFlags) != 0)
        throw std::runtime_error("the example colorations are not written");
    std::ostringstream stream;
    if (!xml.SaveStream(stream, uint32_t(-1)))
        throw std::runtime_error("the example colorations are not saved");
    // The string is kept in a variable because both iterators must come from the same object; two
    // calls of str() would give two separate strings. The terminating zero is not part of the
    // bytes.
    const std::string saved = stream.str();
    return {saved.begin(), saved.end()};
}

// The spot channels' samples: a band each, Oro across the top, Marino down the left,
// Grana a square in the middle (0 is full ink).
uint8_t SpotSample(int32_t spot, int32_t x, int32_t y)
{
    // spot counts from 0 at the first spot channel, so callers subtract the three composite
    // channels first.
    switch (spot) {
    case 0:
        // 48 / 3 gives rows 0 to 15 in full ink.
        return y < kExampleHeight / 3 ? 0 : 255;
    case 1:
        // Columns 0 to 15 hold a ramp. Dividing by height - 1 makes the last row reach exactly
        // 255: y = 0 gives 0, y = 24 gives 130, y = 47 gives 255.
        return x < kExampleWidth / 4 ? uint8_t((y * 255) / (kExampleHeight - 1)) : 255;
    default:
        // A 16 x 16 square centred in 64 x 48, at 64, roughly three quarters ink. Its limits are
        // plain numbers and do not follow the size constants. It touches neither of the other two
        // bands.
        return x >= 24 && x < 40 && y >= 16 && y < 32 ? 64 : 255;
    }
}

} // namespace

SelectionRectangle ExampleSelectionRectangle()
{
    SelectionRectangle r;
    // The units are mixed: left and top are millimetres, width and height are fractions of the
    // document.
    r.left = 10.0;
    r.top = 5.0;
    r.width = 0.5;
    r.height = 0.5;
    return r;
}

std::vector<uint8_t> ExampleColorationsText()
{
    return WrittenText(kColorations, 2);
}

std::vector<uint8_t> MissingProfileColorationsText()
{
    return WrittenText(kMissingProfileColorations, 1);
}

int32_t MakeExampleDocument(tvrk::host::Host& host, const std::string& title)
{
    using tvrk::host::Document;
    auto doc = std::make_unique<Document>(Document::kRGB, kExampleWidth, kExampleHeight, 8, 150.0);
    doc->SetTitle(title);
    doc->MakeBackgroundLayer();
    // Components are 8-bit values times 257, so 230,180,40 becomes 59110,46260,10280. They equal
    // the solid ends of the "Verano" gradients.
    const tvrk::host::DocColor colors[] = {
        {0, {59110, 46260, 10280, 0}}, {0, {5140, 10280, 28270, 0}}, {0, {38550, 5140, 12850, 0}}};
    const char* names[] = {"Oro", "Marino", "Grana"};
    // Oro, Marino and Grana become channels 3, 4 and 5, the ChannelNo values of the XML.
    // SpotSample relies on the same order.
    for (int i = 0; i < 3; ++i)
        doc->AddChannel(names[i], FourCC("Spot"), colors[i], 100, 255);
    auto& channels = doc->MutableChannels();
    std::vector<uint8_t> row(static_cast<size_t>(kExampleWidth));
    for (size_t c = 0; c < channels.size(); ++c) {
        for (int32_t y = 0; y < kExampleHeight; ++y) {
            for (int32_t x = 0; x < kExampleWidth; ++x) {
                // The composite: a warm ground lighter towards the bottom right.
                const uint8_t ground = uint8_t(160 + (x + y) * 95 / (kExampleWidth + kExampleHeight - 2));
                // The ground runs from 160 at the top left to 255 at the bottom right, where x + y
                // is 110. Blue is 40 lower, 120 to 215, which gives the warm tint without leaving
                // the 8-bit range.
                row[size_t(x)] =
                    c < 3 ? uint8_t(ground - (c == 2 ? 40 : 0)) : SpotSample(int32_t(c) - 3, x, y);
            }
            channels[c].plane.WriteRow(y, 0, kExampleWidth, row.data());
        }
    }
    // The resources go in before the document is moved to the host; doc is empty after that.
    doc->Resources().Add(FourCC("XCM "), ExampleColorationsText());
    doc->Resources().Add(FourCC("cocf"), WriteSelectionRectangle(ExampleSelectionRectangle()));
    return host.AddDocument(std::move(doc));
}

int32_t MakeMissingProfileDocument(tvrk::host::Host& host, const std::string& title)
{
    using tvrk::host::Document;
    // This document has its own size, so it computes its samples here; SpotSample is tied to the
    // 64 x 48 example.
    constexpr int32_t width = 32, height = 24;
    auto doc = std::make_unique<Document>(Document::kRGB, width, height, 8, 150.0);
    doc->SetTitle(title);
    doc->MakeBackgroundLayer();
    const tvrk::host::DocColor colors[] = {{0, {10280, 41120, 15420, 0}}, {0, {5140, 10280, 28270, 0}}};
    const char* names[] = {"Oro", "Marino"};
    for (int i = 0; i < 2; ++i)
        doc->AddChannel(names[i], FourCC("Spot"), colors[i], 100, 255);
    auto& channels = doc->MutableChannels();
    std::vector<uint8_t> row(static_cast<size_t>(width));
    for (size_t c = 0; c < channels.size(); ++c) {
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                // A light ground; "Oro" full ink on the left half, "Marino" a band at the bottom.
                const bool left = x < width / 2, bottom = y >= height * 2 / 3;
                // Channel 3 is full ink in columns 0 to 15, channel 4 in rows 16 to 23, since 24 *
                // 2 / 3 is 16.
                row[size_t(x)] = c < 3 ? uint8_t(230) : (c == 3 ? (left ? 0 : 255) : (bottom ? 0 : 255));
            }
            channels[c].plane.WriteRow(y, 0, width, row.data());
        }
    }
    doc->Resources().Add(FourCC("XCM "), MissingProfileColorationsText());
    return host.AddDocument(std::move(doc));
}

} // namespace colorationstest
