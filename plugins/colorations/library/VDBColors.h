#pragma once
// Colours in library records: the library's space and depth, and the values a new
// record starts with.

#include "plugins/colorations/library/VDBFields.h"

#include <cstdint>
#include <string>

// The gradients mode given to gradients read from libraries (0 or 1); the plug-in's
// settings set it at start-up.
void SetLibraryGradientsMode(int32_t mode);
int32_t GetLibraryGradientsMode();

// The default profile names of RGB, CMYK and Lab used by libraries without a profile
// name; the plug-in's settings set them at start-up ("Generic RGB Profile", "Generic
// CMYK Profile", "Generic Lab Profile" until then).
void SetLibraryDefaultProfileNames(const std::string& rgb, const std::string& cmyk, const std::string& lab);
std::string GetLibraryDefaultProfileName(int32_t spaceIndex);

// The space index of the table's last colour or gradient field, -1 when it has none.
int16_t VDBTableSpaceIndex(const VDBTableRef& table);
// The depth of the field with the base name "Color", else of "Gradient"; -1 without.
int32_t VDBLibraryBitDepth(const VDBTableRef& table);
// Blanks the record buffer and gives every colour field the white of its space and
// every gradient field a flat 256-level gradient of the space's default colour.
void VDBSetRecordDefaults(const VDBTableRef& table);
