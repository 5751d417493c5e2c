#pragma once
// One library record in a tagged data container (CDataContainer), the colour transfer
// between the library browser, the coloration views, the colour panes and other
// libraries. A record travels in several forms at once so that each receiver takes the
// one it understands (README.md lists the tags):
//
//   'fvPf'  the sender's profile name, NUL-terminated, at most 256 bytes
//   'cXML'  a colour as XML text, 'gXML' a gradient as XML text (item name: the field)
//   'fIkL'  the 66-byte ink-level record, 'fIkC' the 2372-byte ink table (written only)
//   'fvBO'  the whole record as a keyed record stream (VDBRecordStream.h)
//   'fRGB' ... 'fXYZ'  one colour as four floats (CMYK stored inverted), 16 bytes
//   'gRGB' ... 'gXYZ'  a 256-level float table in the 32-bit gradient layout, 4576 bytes
//   'cPTR', 'gPTR'  a colour or gradient this process put beside the container
//
// Containers arrive from drops of other programs, the clipboard and files: every item is
// read with its length checked against the tag's size (an item of another size counts as
// missing), XML goes through the colour records' parsers (which refuse what they cannot
// read), and 'cPTR' / 'gPTR' never carry an address: they hold a token that names a
// colour or gradient kept in this process for the container that was given it
// (PutContainerColorReference). A token from any other container, or bytes from
// outside, name nothing, and the container's other items serve.

#include "framework/colorfilters/TInkLevelBlock.h"
#include "plugins/colorations/library/VDBFields.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CDataContainer;
class NColor;
class NGradient;
class NInkScheme;
struct InkSchemeTable;

namespace libcontainer {

// Not framework/cms' FourCharCode, whose name the host's types also take for the type.
constexpr uint32_t Tag(const char (&text)[5])
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

// By library space index 0-6: RGB, HSB, CMYK, Lab, Gray, HSL, XYZ.
inline constexpr uint32_t kFloatTags[7] = {Tag("fRGB"), Tag("fHSB"), Tag("fCMY"), Tag("fLab"),
                                           Tag("fGry"), Tag("fHSL"), Tag("fXYZ")};
inline constexpr uint32_t kTableTags[7] = {Tag("gRGB"), Tag("gHSB"), Tag("gCMY"), Tag("gLab"),
                                           Tag("gGry"), Tag("gHSL"), Tag("gXYZ")};
inline constexpr uint32_t kItemTableTags[7] = {Tag("rRGB"), Tag("rHSB"), Tag("rCMY"), Tag("rLab"),
                                               Tag("rGry"), Tag("rHSL"), Tag("rXYZ")};

inline constexpr size_t kProfileItemSize = 256;
inline constexpr size_t kFloatColorSize = 16;
inline constexpr size_t kFloatTableSize = 4576;
inline constexpr size_t kFloatTableCount = kFloatTableSize / sizeof(float);
inline constexpr size_t kInkLevelItemSize = 66;
inline constexpr size_t kInkTableItemSize = 2372;
// 'cOpt' of a dropped gradient is applied with this flag.
inline constexpr int32_t kApplyOpacity = 0x80;

// The bytes of the item with that tag at the ordinal (id 0, counted from 1), when it is
// there and, for exact other than 0, exactly that long.
std::optional<std::vector<uint8_t>> Item(CDataContainer& container, uint32_t tag, int32_t ordinal = 1,
                                         size_t exact = 0);
bool HasItem(CDataContainer& container, uint32_t tag, int32_t ordinal = 1);
// 'fvPf' as text (up to its first NUL, at most 256 bytes); empty when missing.
std::string ProfileNameItem(CDataContainer& container);

// The ink-level record and the ink table in the byte order of the tags (16-bit numbers
// little-endian, field by field), and back; a record read back keeps its stored count
// (readers take at most 32 inks).
std::vector<uint8_t> InkLevelItemBytes(const TInkLevelBlock& levels);
std::vector<uint8_t> InkTableItemBytes(const InkSchemeTable& table);
bool InkLevelsFromItem(const std::vector<uint8_t>& bytes, TInkLevelBlock& levels);

} // namespace libcontainer

// Puts 'cPTR' (or 'gPTR') into the container with a token for a copy of the colour (or
// gradient) that this process keeps for that container; 0 or the container's error. The
// newest 64 references are kept.
int16_t PutContainerColorReference(CDataContainer& container, const NColor& colour);
int16_t PutContainerGradientReference(CDataContainer& container, const NGradient& gradient);
// The colour or gradient a reference item of this container names, when it names one.
bool TakeContainerColorReference(CDataContainer& container, int32_t ordinal, NColor& out);
bool TakeContainerGradientReference(CDataContainer& container, int32_t ordinal, NGradient& out);

// Moves to the record and writes 'fvPf', per field 'cXML' and 'gXML' (a colour field:
// its colour and a flat 256-level gradient of it; a gradient field: its gradient and its
// colour at level 0), 'fIkL' for the ink-level field when the library's RIP ink scheme
// is known, and 'fvBO' last. 0 (nothing written) without a table or when the record
// cannot be reached, else 0 or the first container error; -108 when the record stream
// cannot be made.
int16_t LibraryRecordToContainer(const VDBTableRef& table, fbl::REC_ID record, CDataContainer& container);
// 'fvBO' alone.
int16_t LibraryRecordBlobToContainer(const VDBTableRef& table, fbl::REC_ID record, CDataContainer& container,
                                     int32_t options);
// With a record id, moves to it (0 and nothing done when it cannot be reached) and
// stores it at the end; with 0 writes into the record buffer. A container with 'fvBO'
// is written from the stream alone: a stream whose records do not hold together is
// refused with -36 and nothing is written. Otherwise every field that is not a system
// field takes what the container holds for its kind (colours and gradients asked for in
// the container's profile, the ink levels against the library's RIP ink scheme with its
// mixed preview colour into "Color" and "Gradient"); a field without a source keeps its
// value. mode: kVDBModeNewRecord or kVDBModeCurrentRecord. 0 or an error.
int16_t ContainerToLibraryRecord(const VDBTableRef& table, fbl::REC_ID record, CDataContainer& container,
                                 int32_t ordinal, int32_t mode, const VDBFieldList* fields);

// Four floats (CMYK inverted) in the space of a colour or gradient type and the profile
// named (empty: the space alone): a single-colour tag, else level 0 of a gradient table,
// else (gradient types) a gradient-table tag, else 'cPTR' / 'cXML'. False when none
// gives a colour or a needed conversion fails.
bool ContainerColorOfFieldType(int32_t type, CDataContainer& container, int32_t ordinal, float out[4],
                               const char* profileName);
// A 4576-byte float table (kFloatTableCount floats) likewise: a gradient-table tag, else
// a flat gradient of the colour, else 'gPTR' / 'gXML'. The two fall back on each other
// once: a call made as the other's fallback ends with its own tags and its XML form.
bool ContainerGradientOfFieldType(int32_t type, CDataContainer& container, int32_t ordinal, float* out,
                                  const char* profileName);
// 'cPTR' (a reference of this container), else 'cXML'; true when a colour was read. The
// type gives the precision (32 for a type without depth).
bool ReadContainerColorXML(int32_t type, CDataContainer& container, int32_t ordinal, NColor& out);
bool ReadContainerGradientXML(int32_t type, CDataContainer& container, int32_t ordinal, NGradient& out);

// The four floats of a single-colour tag (the tag of the space first, else the first
// present), converted from the sender's profile and the tag's space into the space and
// profile asked for when either differs. False without a tag or when the conversion
// fails.
bool ContainerFloatColor(CDataContainer& container, int32_t ordinal, int32_t spaceIndex,
                         const std::string& profile, float out[4]);
// The same for a gradient-table tag: the colours of the stop levels converted.
bool ContainerFloatTable(CDataContainer& container, int32_t ordinal, int32_t spaceIndex,
                         const std::string& profile, float* out);

// A colour of a library space from four floats of the storage form (CMYK inverted back),
// with the profile named when not empty; a colour of no space for HSB and unknown spaces.
NColor ColorFromStorageFloats(int32_t spaceIndex, const float values[4], const std::string& profile);
// The 4576-byte float table (CMYK inverted) of a gradient at 256 levels; false when it
// cannot be made.
bool FloatTableOfGradient(NGradient& gradient, float* out);

// 'cXML' / 'gXML' of a colour or gradient under an item name (length-prefixed).
int16_t PutColorXML(CDataContainer& container, const unsigned char* name, const NColor& colour);
int16_t PutGradientXML(CDataContainer& container, const unsigned char* name, const NGradient& gradient);

// The print scheme of the library's RIP ink scheme when its settings are enabled, its
// name fits in 64 bytes and the process-wide ink-scheme folder knows it; else null. name
// (may be null) receives the name whenever the settings are enabled.
NInkScheme* LibraryInkScheme(const VDBTableRef& table, std::string* name);
// The current record's ink-level text of a field read against the scheme's inks; false
// for an empty text or a failed read.
bool InkLevelsOfField(const VDBTableRef& table, uint16_t index, const NInkScheme& scheme,
                      TInkLevelBlock& levels);

// The preview colour mixed from dropped ink levels, stored into "Color" and "Gradient"
// after the fields.
struct MixedInkColor
{
    bool mixed = false;
    uint8_t bytes[4] = {};
    int32_t spaceIndex = 0;
    std::string profile;
};
// 'fIkL' (66 bytes) into the ink-level field as the text of the scheme's short names
// (stored empty when it would pass 255 bytes), and the scheme's preview colour of the
// levels into mixed when it has a library space. False without a whole 'fIkL'.
bool StoreInkLevelsFromContainer(const VDBTableRef& table, uint16_t index, int32_t mode,
                                 CDataContainer& container, const NInkScheme& scheme, MixedInkColor& mixed);
void StoreMixedInkColor(const VDBTableRef& table, int32_t mode, const MixedInkColor& mixed);
// The scheme's preview colour of the levels (in its output profile) into mixed; false
// when it has no library space.
bool MixSchemeInkLevels(const NInkScheme& scheme, const TInkLevelBlock& levels, MixedInkColor& mixed);
