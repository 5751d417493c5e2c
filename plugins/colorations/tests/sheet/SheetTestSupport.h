#pragma once
// The sheet tests' shared pieces: the committed 'mccf' fixtures, the record the golden
// file was written from, and a design of known size.

#include "libs/geometric/LengthUnits.h"
#include "plugins/colorations/dialogs/MulticolorationSheetSettings.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace sheettest {

inline std::vector<uint8_t> Fixture(const std::string& name)
{
    std::ifstream in(std::string(SHEET_DATA) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 254 pixels per inch: ten pixels to the millimetre, so lengths read plainly.
inline MulticolorationSheetSettings Design(double widthMm, double heightMm)
{
    MulticolorationSheetSettings s;
    s.documentInfo = {widthMm * 10, heightMm * 10, 254};
    s.resolution = 254;
    s.selectionArea.widthUnits = s.selectionArea.heightUnits = kLengthMillimetres;
    s.selectionArea.originHUnits = s.selectionArea.originVUnits = kLengthMillimetres;
    s.widthUnits = s.heightUnits = kLengthMillimetres;
    s.separationHUnits = s.separationVUnits = kLengthMillimetres;
    s.sampleOriginHUnits = s.sampleOriginVUnits = kLengthMillimetres;
    s.sampleWidthUnits = s.sampleHeightUnits = kLengthMillimetres;
    return s;
}

// Every stored field a value of its own; the reserved bytes a running pattern. The
// golden file golden.mccf holds exactly this record.
inline MulticolorationSheetSettings GoldenRecord()
{
    MulticolorationSheetSettings s;
    s.adjustMode = true;
    s.widthSize = 210.5;
    s.heightSize = 297.25;
    s.widthUnits = 4;
    s.heightUnits = 2;
    s.resolution = 150.125;
    s.resUnits = 1;
    s.horizontal = true;
    s.multicoloration = true;
    s.samplesH = 7;
    s.samplesV = 9;
    s.sampleOriginHPos = 12.5;
    s.sampleOriginVPos = -3.75;
    s.sampleOriginHUnits = 1;
    s.sampleOriginVUnits = 5;
    s.separationHSize = 4.5;
    s.separationVSize = 6.25;
    s.separationHUnits = 6;
    s.separationVUnits = 7;
    s.sampleSizeMode = 2;
    s.sampleWidthSize = 55.5;
    s.sampleHeightSize = 66.75;
    s.sampleWidthUnits = 0;
    s.sampleHeightUnits = 3;
    s.sampleScale = 0.375;
    s.sampleFilled = true;
    s.exportSamples = true;
    for (size_t i = 0; i < s.reserved.size(); ++i)
        s.reserved[i] = static_cast<uint8_t>((i * 7 + 3) & 0xFF);
    s.scale = 1.5;
    s.position = 4;
    s.justification = 2;
    s.compactSamples = 1;
    s.backOutOfSamples = 1;
    s.outputKind = 1;
    return s;
}

} // namespace sheettest
