#pragma once
// The drop as the engraver and plotter dialogs show and read it: a fraction of the image
// height ("1/1" to "1/4") when it is one, else millimetres along the image with three
// decimals.
#include "plugins/storkcommon/StorkHeader.h"

#include <optional>
#include <string>
#include <string_view>

namespace tvrk::stork {

// "1/1" for no drop, "1/2" .. "1/4" for those fractions of sizeY (whole pixels), else
// drop / resolutionY in mm, e.g. "12.500".
std::string DropText(const CSTK_SEP_Header& record);

// A typed drop in pixels: "a/b" is sizeY x a / b, anything else a number of millimetres
// ('.' or ',' as the decimal sign) times resolutionY; truncated. Nothing (the drop stays)
// for a fraction with denominator 0 or text that is no number.
std::optional<int32_t> DropFromText(std::string_view text, const CSTK_SEP_Header& record);

} // namespace tvrk::stork
