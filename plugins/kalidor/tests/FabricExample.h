#pragma once
// The bundled example of the combinations plug-in, examples/kalidor/fabric.psd: a
// 512 x 512 8-bit RGB document without layers (four flat colour areas above a soft
// gradient) that keeps a separation of three inks, each chosen by one hue and
// lightness filter around its colour, as its 'Sep ' resource.
//
// The example file is written by the program MakeFabricExample from these functions;
// the tests build the same document again and compare it with the committed file.

#include <cstdint>
#include <string>
#include <vector>

class CSeparation;

namespace tvrk::host {
class Host;
}

namespace kalidortest {

inline constexpr int32_t kFabricSize = 512;

// The inks: name, RGB colour, opacity in per cent. The example keeps the first three;
// the benchmark's larger document all four.
struct FabricInk
{
    const char* name;
    uint8_t rgb[3];
    int32_t opacity;
};
const std::vector<FabricInk>& FabricInks();

inline constexpr int32_t kFabricInks = 3;

// Fills an empty separation with the first inks.
void BuildFabricSeparation(CSeparation& separation, int32_t inks = kFabricInks);
// The separation's stream record, as the document stores it.
std::vector<uint8_t> FabricSeparationRecord(int32_t inks = kFabricInks);
// The colour of a pixel of the example, or of the same design at another size.
void FabricPixel(int32_t x, int32_t y, uint8_t rgb[3], int32_t size = kFabricSize);
// Makes the example document in the host (title "fabric.psd") and answers its id.
int32_t MakeFabricDocument(tvrk::host::Host& host, int32_t size = kFabricSize, int32_t inks = kFabricInks);

} // namespace kalidortest
