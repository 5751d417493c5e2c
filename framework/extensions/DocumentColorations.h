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

// The colorations a command's preview shows: the set takes the space of the framework's
// colour-management setting (framework/cms ColorManagementSetting.h) and the document's
// folder as the path its relative file names start from, and the document's stored
// colorations are read into it with reading mode 2 when that setting is 2, else 0. The
// status of the read.
int32_t ReadPreviewColorations(NColorations& set, const std::string& documentFolder,
                               const std::string& rgbProfile, const std::string& cmykProfile);
