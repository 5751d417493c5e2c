#pragma once
// Small indexed images written here, for the reader tests, the fuzz seeds and the
// examples: a PSD writer (raw or run-length rows, with or without the resolution
// resource and a layer section) and palette TIFFs through libtiff.

#include <cstdint>
#include <string>
#include <vector>

namespace tvrk::tabrion::fixtures {

struct IndexedImage
{
    int32_t rows = 0;
    int32_t columns = 0;
    std::vector<uint8_t> index;   // rows x columns palette indices
    uint8_t palette[3][256] = {}; // red, green, blue
};

// rows x columns, `used` colours of 256 spread in a pattern every row varies.
IndexedImage Pattern(int32_t rows, int32_t columns, int used);

struct PsdOptions
{
    bool runLength = false;
    bool resolution = true; // resource 1005 at 150 pixels per inch
    bool emptyResources = false;
    bool layerSection = false;
    int16_t extraChannels = 0; // filled with 255
    uint32_t colourModeLength = 768;
};
std::vector<uint8_t> WritePsd(const IndexedImage& image, const PsdOptions& options = {});

struct TiffOptions
{
    int bits = 8; // 8 or 4
    uint16_t compression = 1;
    uint32_t rowsPerStrip = 3;
    bool colorMap = true;
    uint16_t resolutionUnit = 2;
    float resolution = 150;
};
// False when libtiff refused.
bool WriteTiff(const std::string& path, const IndexedImage& image, const TiffOptions& options = {});

std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace tvrk::tabrion::fixtures
