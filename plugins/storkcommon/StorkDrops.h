#pragma once
// The drop of a Stork file as the document's repeat record ('Rapp', native order), for
// the two ways the formats count it. A GRT (and SEP) file stores the drop as the column
// height minus the shift of the next repeat; a PUB file stores the shift itself, along a
// row. Either way a shift that divides the length becomes the fraction 1/(length/shift),
// any other one `shift` pixels (denominator 0), and a drop outside the length is taken
// modulo it, so the record's fields stay in range.
#include "libs/rapport/Rapport.h"

#include <cstdint>

namespace tvrk::stork {

Rapport GrtDropToRapport(int32_t width, int32_t height, int32_t drop);
int32_t GrtDropFromRapport(const Rapport& record, int32_t height);

// lines rows of `length` pixels; the drop runs along a row.
Rapport PubDropToRapport(int32_t lines, int32_t length, uint32_t drop);
int32_t PubDropFromRapport(const Rapport& record, int32_t length);

} // namespace tvrk::stork
