#pragma once
// Colours in library records: the library's space and depth, and the values a new
// record starts with.

#include "plugins/colorations/library/VDBFields.h"

#include <cstdint>
#include <string>

class NColor;
class NGradient;

// The colour model's space (kSpaceRGB ...) and component count of a library space index
// (0 RGB to 6 XYZ); kSpaceNone outside.
int32_t LibraryModelSpace(int32_t spaceIndex);
uint32_t LibraryComponentCount(int32_t spaceIndex);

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

// A colour field of the current record as a colour record in the library's profile (Lab
// libraries: "@CIELAB"; an empty or unknown profile name: no profile, the space alone;
// no profile name property: the working profile of the space). CMYK comes back from
// its inverted stored form; the precision is the field's depth. False when the raw
// read fails (the colour then has the profile but no new components).
bool VDBReadColor(const VDBTableRef& table, uint16_t index, NColor& colour);
// One stored colour entry (four channels at the depth, CMYK inverted, 16-bit Lab on the
// host's scale) into a colour whose space and profile are set, and a colour's first four
// components back into an entry.
void SetColorFromStoredEntry(NColor& colour, int32_t depth, const unsigned char* entry);
void StoredEntryFromColor(NColor colour, int32_t depth, unsigned char* entry);
// Converts the colour into the library's writing profile (a failed conversion stores
// it as it is), inverts CMYK and stores components 0 to 3 at the field's depth.
bool VDBWriteColor(const VDBTableRef& table, uint16_t index, int32_t mode, NColor colour);
// False when no writing profile is found or the conversion fails.
bool VDBConvertToLibraryProfile(const VDBTableRef& table, NColor& colour);
bool VDBReadGradient(const VDBTableRef& table, uint16_t index, NGradient& gradient);
// Stores the gradient's table at the field's depth (256 levels, CMYK inverted).
bool VDBWriteGradient(const VDBTableRef& table, uint16_t index, int32_t mode, NGradient& gradient);
// A gradient record from a stored table (levels marked in the stop mask become stops;
// with fewer than two marks, levels 0 and 255 are stops too), in the library's profile for
// gradients, or by space for Lab libraries and libraries without a loadable profile.
bool GradientFromTable8(const VDBTableRef& table, const void* bytes, int32_t spaceIndex, NGradient& gradient);
bool GradientFromTable16(const VDBTableRef& table, const void* bytes, int32_t spaceIndex,
                         NGradient& gradient);
bool GradientFromTable32(const VDBTableRef& table, const void* bytes, int32_t spaceIndex,
                         NGradient& gradient);
// The stored table of a gradient code made again through a gradient record, so that
// table, stop mask and CMYK inversion agree; false when it cannot be made.
bool RebuildGradientTable(const VDBTableRef& table, int32_t type, const void* in, void* out);

// Stores one 8-bit colour of a space (profile name: the colour's, or null) into the
// fields "Color" and "Gradient", converted into each field's space and the library's
// profile; a "Color" field of 16 or 32 bits gets the colour at its own depth. The
// result of the last store; false when neither field exists.
bool VDBStoreColorAndGradient(const VDBTableRef& table, int32_t mode, const uint8_t* colour,
                              int32_t spaceIndex, const char* profileName);
// The profile name held by the library's colour-management object; empty when there
// is none or it does not fit in size bytes with its NUL.
void VDBGetLibraryProfileName(const VDBTableRef& table, char* out, uint32_t size);
// True when the colour-management object says the RIP settings apply; their name is
// copied when it fits in size bytes with its NUL.
bool VDBGetLibraryRipSettingsName(const VDBTableRef& table, char* out, uint32_t size);
