#pragma once
// The colorations stored in the command's document: its XML resource 'XCM ' first; when
// that gives no coloration, the binary resources of earlier versions ('Cols' id 1 the
// set header, then 'Colo' id n with 'Clxo' id n for n = 1, 2, ...), read through the
// resources helper. The set then takes the RGB and CMYK working profiles of those
// names.

#include "framework/extensions/records/BinaryColorations.h"

#include <cstdint>
#include <string>

class NColorations;

// 0, or the status of the last resource lookup or read (a missing resource ending the
// walk counts as 0); a record's own status is not looked at, except an unknown value
// type (-3), which ends the read with -3. A coloration whose records stop part-way is
// still handed to the set with what was read.
int32_t ReadDocumentColorations(NColorations& set, const std::string& rgbProfile,
                                const std::string& cmykProfile, const BinaryReadOptions& options = {});
