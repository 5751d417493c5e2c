#pragma once
// The colorations example: an 8-bit RGB document of 64 x 48 pixels at 150 ppi with its
// background and three spot channels ("Oro", "Marino", "Grana"), keeping two colorations
// ("Verano", "Invierno", both embedded) as its 'XCM ' resource and a selection rectangle
// other than the whole document as 'cocf'. The 'XCM ' text is the colorations writer's
// own (profile storage flags 16, those of a run without preferences), so a run that reads
// and writes it back changes none of its bytes.

#include "platform/host/Host.h"
#include "plugins/colorations/core/SelectionRectangle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace colorationstest {

inline constexpr int32_t kExampleWidth = 64;
inline constexpr int32_t kExampleHeight = 48;
inline constexpr int32_t kExampleSaveFlags = 16;

// The example's rectangle: 10 mm from the left, 5 mm from the top, half the document's
// width and height.
SelectionRectangle ExampleSelectionRectangle();
// The 'XCM ' bytes of the example's two colorations.
std::vector<uint8_t> ExampleColorationsText();
// Adds the example to the host as a document titled title; its id.
int32_t MakeExampleDocument(tvrk::host::Host& host, const std::string& title);

// The missing-profile example: a 32 x 24 8-bit RGB document at 150 ppi with its background
// and two spot channels ("Oro", "Marino"), keeping one embedded coloration ("Primavera")
// whose "Oro" channel names an RGB profile that no machine has installed
// (kMissingChannelProfile) and whose "Marino" channel names none.
inline constexpr const char* kMissingChannelProfile = "Tvrk Perfil Ausente";
std::vector<uint8_t> MissingProfileColorationsText();
int32_t MakeMissingProfileDocument(tvrk::host::Host& host, const std::string& title);

} // namespace colorationstest
