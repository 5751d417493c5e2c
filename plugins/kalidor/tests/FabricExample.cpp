/*
 * Makes the example document from a fixed design, so that it can be built again and compared with
 * the committed file. MakeFabricDocument fills the channels from FabricPixel and adds the record
 * of a temporary separation, which BuildFabricSeparation fills from the ink table. Changing a
 * colour, a name, an opacity or the rounding changes the document, and the committed example then
 * has to be written again.
 */
#include "plugins/kalidor/tests/FabricExample.h"

#include "framework/separation/CSepFilterHSL.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/doc/ImageResourceBlock.h"
#include "platform/psapi/PSCodes.h"

#include <stdexcept>

namespace kalidortest {

namespace {
// In the order top left, top right, bottom left, bottom right. The colours repeat those of
// FabricInks in the same order, and the two tables have to change together for the filters to fit
// the areas.
constexpr uint8_t kAreas[4][3] = {{205, 38, 42}, {36, 150, 70}, {40, 66, 190}, {235, 205, 60}};
} // namespace

const std::vector<FabricInk>& FabricInks()
{
    static const std::vector<FabricInk> inks = {{"Rojo", {205, 38, 42}, 100},
                                                {"Verde", {36, 150, 70}, 80},
                                                {"Azul", {40, 66, 190}, 50},
                                                {"Amarillo", {235, 205, 60}, 100}};
    return inks;
}

void BuildFabricSeparation(CSeparation& separation, int32_t inks)
{
    // A Pascal string: the length 4 comes first and no zero ends it.
    const uint8_t name[] = {4, 'T', 'e', 'l', 'a'};
    separation.SetName(name);
    for (int32_t i = 0; i < inks; ++i) {
        // The bounds check of at() throws when more inks are asked for than the table's four.
        const FabricInk& ink = FabricInks().at(size_t(i));
        CSeparationItem* item = separation.AddItem(nullptr);
        if (!item)
            throw std::runtime_error("the separation refused an item");
        const uint8_t color[4] = {ink.rgb[0], ink.rgb[1], ink.rgb[2], 0};
        // The colour has to be set before AddNewFilter below, or the filter would start from
        // another hue.
        item->SetColor(color, 0);
        item->SetName(ink.name);
        item->SetOpacity(ink.opacity);
        // A new hue filter starts from the item's colour: a notch around its hue. It is
        // named as the editor names a new filter of its kind, so that the editor's filter
        // list shows it.
        CSeparationFilter* filter = item->AddNewFilter(CSepFilterHSL::kType);
        if (!filter)
            throw std::runtime_error("no hue and lightness filter");
        filter->SetName("HSL-1");
    }
}

std::vector<uint8_t> FabricSeparationRecord(int32_t inks)
{
    CNewDataController controller;
    CSeparation separation(&controller);
    BuildFabricSeparation(separation, inks);
    // The announced size only sets the room. The record is cut afterwards to the length that was
    // really written, so no spare bytes reach the document.
    std::vector<uint8_t> bytes(static_cast<size_t>(separation.GetStreamSize()));
    int32_t written = 0;
    if (separation.WriteToStream(bytes.data(), &written) != 0)
        throw std::runtime_error("the separation did not write its record");
    bytes.resize(static_cast<size_t>(written));
    return bytes;
}

void FabricPixel(int32_t x, int32_t y, uint8_t rgb[3], int32_t size)
{
    // The areas take the upper three quarters; the gradient the rest.
    const int32_t areaRows = size * 3 / 4;
    if (y < areaRows) {
        // The row adds 0 or 2 and the column 0 or 1. At size 512 the areas end at row 384 and
        // split at row 192 and column 256, so pixel (300, 200) gives 2 + 1 = 3, the yellow.
        const uint8_t* area = kAreas[(y < areaRows / 2 ? 0 : 2) + (x < size / 2 ? 0 : 1)];
        for (int c = 0; c < 3; ++c)
            rgb[c] = area[c];
        return;
    }
    // From a light beige on the left to a dark brown on the right.
    constexpr uint8_t from[3] = {240, 225, 200};
    constexpr uint8_t to[3] = {70, 45, 30};
    // Adding half the divisor rounds to the nearest value. At size 512 the red is 240 at x = 0,
    // 155 at x = 255 and 70 at x = 511. The divisor is size - 1, so the size has to be at least 2.
    for (int c = 0; c < 3; ++c)
        rgb[c] = static_cast<uint8_t>((from[c] * (size - 1 - x) + to[c] * x + (size - 1) / 2) / (size - 1));
}

int32_t MakeFabricDocument(tvrk::host::Host& host, int32_t size, int32_t inks)
{
    using tvrk::host::Document;
    const int32_t id = host.NewDocument(Document::kRGB, size, size, 8, 150.0, "fabric.psd");
    Document& doc = *host.FindDocument(id)->doc;
    auto& channels = doc.MutableChannels();
    // One row buffer per channel, reused for each row, because the document keeps its channels as
    // separate planes.
    std::vector<uint8_t> rows[3];
    for (auto& row : rows)
        row.resize(size_t(size));
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            uint8_t rgb[3];
            FabricPixel(x, y, rgb, size);
            for (int c = 0; c < 3; ++c)
                rows[c][size_t(x)] = rgb[c];
        }
        for (int c = 0; c < 3; ++c)
            channels[size_t(c)].plane.WriteRow(y, 0, size, rows[c].data());
    }
    doc.Resources().Add(FourCC("Sep "), FabricSeparationRecord(inks));
    return id;
}

} // namespace kalidortest
