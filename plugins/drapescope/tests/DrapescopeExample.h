#pragma once
// The bundled example of the 3D preview: a document with a stored model of two panels
// filled with colours, the second in group 2.

#include "platform/host/Host.h"

#include <cstdint>
#include <string>
#include <vector>

class CDrapescopeData;

namespace drapescope::test {

// The model text as the document stores it in 'XVM ', for a model of width x height at
// the resolution.
std::string ExampleModelText(int32_t width, int32_t height, double resolution);
// The text of any model as 'XVM ' holds it.
std::string ModelText(const CDrapescopeData& model);
// A document of the mode (Document::kGrayscale, kRGB ...) with a soft gradient, the
// model, (with transparency) a layer that covers only its left half, and the embedded
// profile when one is given.
// With scale > 1 the document is that many times larger and finer than the model.
int32_t MakeExampleDocument(tvrk::host::Host& host, int16_t mode, const std::string& title, bool transparency,
                            std::vector<uint8_t> profile = {}, int32_t scale = 1);

// A grey document whose panels are stored only in the older form: one 'TvPn' record per
// panel of the example model.
int32_t MakeOlderExampleDocument(tvrk::host::Host& host, const std::string& title);

} // namespace drapescope::test
