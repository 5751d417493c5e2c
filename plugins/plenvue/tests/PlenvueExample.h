#pragma once
// The example documents of the repeat view: an RGB 8-bit document of 60 x 40 pixels at
// 200 ppi whose every pixel tells where it lies, with an extra channel, and, in the
// repeat example, a repeat description (half drop by row, a final size of three by two
// tiles, guides, an offset) and display settings (preview at 100 ppi).

#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"

#include <cstdint>
#include <string>

namespace tvrk::host {
class Host;
class Document;
} // namespace tvrk::host

namespace plenvue::test {

constexpr int32_t kWidth = 60;
constexpr int32_t kHeight = 40;
constexpr double kResolution = 200.0;

VRapport ExampleRepeat();
Repeat ExampleDisplay();
// The sample of a channel at a pixel of the example.
uint8_t ExampleSample(int channel, int32_t x, int32_t y);

// Writes the description and the display settings into the document's resources as the
// resources helper stores them (big-endian).
void StoreRepeat(tvrk::host::Document& doc, const VRapport& repeat, const Repeat* display);

// The example made in the host: with the repeat records when withRepeat, of the mode and
// depth given (host image modes).
int32_t MakeExampleDocument(tvrk::host::Host& host, const std::string& title, bool withRepeat,
                            int16_t mode = 3, int depth = 8);

} // namespace plenvue::test
