/*
 * Builds a small document in the host and gives the pixel values expected of it before and after
 * trapping. MakeTwoInksDocument writes rows made by InkBefore into the channels, then attaches the
 * resources the options ask for, among them the stream that ExampleSetStream flattens from a real
 * trapping set. Plane uses the same ink functions, so the stored pixels and the expected ones come
 * from one definition.
 */
#include "plugins/saltrix/tests/TwoInksExample.h"

#include "framework/filters/PSChannelInfo.h"
#include "libs/rapport/RepeatRecords.h"
#include "libs/rapport/VRapport.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/doc/ImageResourceBlock.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/saltrix/CTrapping.h"

#include <cstring>
#include <stdexcept>

namespace saltrixtest {

namespace {

// The third name serves documents made with three channels; the example's set uses the first two.
const char* const kNames[] = {"Cyan", "Magenta", "Yellow"};

} // namespace

// Any channel other than 0 gets the right half, so a third channel has the same pixels as Magenta.
uint8_t InkBefore(int32_t channel, int32_t x)
{
    return (channel == 0 ? x < 8 : x >= 8) ? 0 : 255;
}

uint8_t InkAfter(int32_t channel, int32_t x)
{
    // Column 15 too: the reader repeats the document, so column 0 of the next repeat, with
    // Cyan's ink, lies beyond Magenta's last column.
    return channel == 0 && (x == 8 || x == kWidth - 1) ? 0 : InkBefore(channel, x);
}

std::vector<uint8_t> Plane(int32_t channel, bool trapped)
{
    std::vector<uint8_t> plane;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            plane.push_back(trapped ? InkAfter(channel, x) : InkBefore(channel, x));
    return plane;
}

std::vector<uint8_t> ExampleSetStream()
{
    CNewDataController controller;
    CTrapping set(&controller, nullptr);
    ChannelSelection info{};
    info.mode = 7;
    info.mask[kChannelListAlpha] = 0b11;
    std::vector<PSChannelInfo> channels(2);
    for (int c = 0; c < 2; ++c) {
        // Clearing the whole record first leaves the fields not set below at zero.
        std::memset(&channels[size_t(c)], 0, sizeof(PSChannelInfo));
        std::strcpy(channels[size_t(c)].name, kNames[c]);
        channels[size_t(c)].itemIndex = c + 1;
        channels[size_t(c)].isAlpha = 1;
    }
    set.BuildFromChannels(info, channels);
    // The first byte is the length: "two-inks" has 8 characters.
    const unsigned char name[] = "\x08two-inks";
    set.SetName(name);
    set.SetTolerance(255);
    // BuildFromChannels must come first, as this loop relies on each item already having an
    // element 0.
    for (int32_t i = 0; i < set.GetItemCount(); ++i) {
        CTrappingItemElement* element = set.GetItem(i)->GetElement(0);
        element->SetShape(2);
        element->SetSize(i == 0 ? 1 : 0);
        element->SetHardness(100);
        element->SetMethod(0);
    }
    // The size is asked for after the last change to the set, so that the buffer fits what Flatten
    // writes.
    std::vector<uint8_t> bytes(size_t(set.GetFlattenedSize()));
    if (set.Flatten(bytes.data()) != 0)
        throw std::runtime_error("the example's set does not flatten");
    return bytes;
}

int32_t MakeTwoInksDocument(tvrk::host::Host& host, const TwoInksOptions& options, const std::string& title)
{
    using tvrk::host::Document;
    const int32_t id = host.NewDocument(Document::kMultichannel, kWidth, kHeight, options.depth, 72.0, title);
    Document& doc = *host.FindDocument(id)->doc;
    // Names and colours have three entries each, so options.channels may be at most 3.
    const tvrk::host::DocColor colors[] = {
        {2, {0, 65535, 65535, 65535}}, {2, {65535, 0, 65535, 65535}}, {2, {65535, 65535, 0, 65535}}};
    for (int c = 0; c < options.channels; ++c) {
        tvrk::host::DocChannel& channel = doc.AddChannel(kNames[c], FourCC("Spot"), colors[c], 100, 255);
        // At other depths the channel is added but no ink is written, since the rows here hold one
        // byte per pixel.
        if (options.depth != 8)
            continue;
        std::vector<uint8_t> row(kWidth);
        for (int32_t x = 0; x < kWidth; ++x)
            row[size_t(x)] = InkBefore(c, x);
        for (int32_t y = 0; y < kHeight; ++y)
            channel.plane.WriteRow(y, 0, kWidth, row.data());
    }
    if (options.withSet) {
        std::vector<uint8_t> stream = ExampleSetStream();
        // Keeps 1228 bytes of the stream.
        if (options.unreadableSet)
            stream.resize(1028 + 200);
        // The version is stored high byte first, so a 2 in the second byte reads as 0x00020000.
        if (options.laterSet)
            stream[1] = 2;
        doc.Resources().Add(FourCC("HtSc"), stream);
    }
    if (options.originV != 0 || options.originH != 0) {
        VRapport repeat{};
        // The reset fills the record, so the origin is set after it, and the byte order is changed
        // last, once no field is to be written any more.
        rapport::ResetVRapport(&repeat, kWidth, kHeight, 300000);
        repeat.originV = options.originV;
        repeat.originH = options.originH;
        rapport::EndianVRapport(&repeat);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&repeat);
        doc.Resources().Add(FourCC("VRap"), std::vector<uint8_t>(bytes, bytes + sizeof repeat));
    }
    if (options.withTrap)
        doc.Resources().Add(FourCC("Trap"), std::vector<uint8_t>(16, 0));
    return id;
}

} // namespace saltrixtest
