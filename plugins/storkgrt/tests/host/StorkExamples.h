#pragma once
// The bundled engraving examples, made the same way every time.

#include <string>

namespace tvrk::stork::examples {

// motif.psd: 512 x 400 grey at 254 ppi, a pattern of bands and a disc, with a 'Rapp'
// whose drop is half the height (1/2).
void WriteGreyMotif(const std::string& path);
// motif-sep.psd: the same size and drop in bitmap mode, the motif's dark half set.
void WriteBitmapMotif(const std::string& path);
// motif-pub.psd: the same size and drop in RGB, the grey tinted per channel.
void WriteRgbMotif(const std::string& path);

} // namespace tvrk::stork::examples
