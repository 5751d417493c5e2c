#pragma once
// The popup of ink sets or profiles of one colour type that every profile dialog of the
// plug-in shows (the library's assign and convert dialogs, the coloration and channel
// profile dialogs, the coloration options), filled the same way everywhere so that the
// entries and their order never differ between dialogs.
//
// The space word: bit 0x4000 asks for ink sets (a space with spot colours), the rest is
// the colour type, 0 RGB, 2 CMYK, 3 Lab.
//   Ink sets: "Generic RGB Inkset" or "Generic CMYK Inkset" (none for another type), then,
//   when the process-wide ink-scheme folder holds schemes, a separator and the "Name" of
//   every scheme whose input space is the type's, in folder order, the two generic names
//   left out (they are listed first already).
//   Profiles: the working-profile entry, then a separator and the built-in profiles of the
//   type's list, then a separator and its installed profiles; a kind without entries adds
//   no separator.

#include <cstddef>
#include <cstdint>
#include <string>

class NString;
class jovADMList;
class wxControl;
struct SPPlugin;

inline constexpr int32_t kInksetSpaceFlag = 0x4000;
inline constexpr const char* kGenericRGBInkset = "Generic RGB Inkset";
inline constexpr const char* kGenericCMYKInkset = "Generic CMYK Inkset";

// Fills the list and selects the current choice. 1 when the choice was found (or is empty:
// entry 0 is selected), 0 when entry 0 had to be selected instead.
int32_t FillInksetOrProfilePopup(jovADMList* list, SPPlugin* plugin, int32_t spaceWord,
                                 const NString& current);
int32_t FillInksetOrProfilePopup(wxControl* popup, SPPlugin* plugin, int32_t spaceWord,
                                 const NString& current);

// String 16205 ("Perfil de trabajo"), " (", the working profile name of the type (nothing
// for a type other than 0, 2 and 3) and ")". Written whole when it is shorter than the
// buffer; else cut at a character boundary within bufferSize - 4 bytes and ended with "..."
// and the NUL. Nothing is written into a buffer of size 0.
void GetWorkingProfileEntryText(SPPlugin* plugin, int16_t colorType, char* buffer, size_t bufferSize);
std::string WorkingProfileEntryText(SPPlugin* plugin, int16_t colorType);

// The generic ink set of a type: "Generic RGB Inkset" for 0 (and 0x4000), "Generic CMYK
// Inkset" for 2 (and 0x4002), empty for any other.
std::string GenericInksetName(int32_t spaceWord);

// The text of a popup's entry, empty for a separator or an index outside the list.
std::string PopupEntryTextAt(wxControl* popup, int32_t index);
