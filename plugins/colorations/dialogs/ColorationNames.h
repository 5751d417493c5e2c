#pragma once
// Looking colorations up by name inside a set, as the coloration dialogs and the list of
// the main window do: names compare without regard to case (NString's comparison), the
// first match in set order wins, and a member without a "Name" never matches.
//
// Locations count by their bits (NColoration::Location): "Local" 1, "Remote" 2, "Binary"
// 4; "Embeded", a missing "Location" or any other text is 0 and is found by no mask.

#include "libs/utilities/NString.h"

#include <cstdint>
#include <string>

class NColoration;
class NColorations;
class wxWindow;
struct SPPlugin;

inline constexpr int32_t kInvalidColorationNameText = 16016;

// The plug-in whose texts the refusal shows (the colorations plug-in sets itself).
void SetColorationNamesPlugin(SPPlugin* plugin);

// Whether the name may be given to the coloration: not empty, and no other coloration of
// the set (which may be null) has it. A refusal shows the error alert 16016 over the
// window.
bool ValidateColorationName(const NColorations* set, const NColoration* coloration, const NString& name,
                            wxWindow* window = nullptr);
// The first coloration of the set other than excluded named name; null for none or no set.
NColoration* FindOtherColorationByName(const NColorations* set, const NColoration* excluded,
                                       const NString& name);
// The same, counting only colorations whose location bit is in the mask.
NColoration* FindColorationByNameInLocations(const NColorations* set, const NColoration* excluded,
                                             const NString& name, int32_t locationMask);

// The name of a coloration made from the document's channels (not yet in the set): the
// new-coloration name, followed by "-" and the number of colorations when the set is not
// empty; while a coloration of the set has it, "-1", "-2", ... are added to that name.
NString NameForDocumentColoration(const NColorations& set, const NString& newName);
// The name of a new coloration: the new-coloration name for an empty set, else that name
// followed by "-" and n for the first n from the number of colorations on that no
// coloration of the set has.
NString NewColorationName(const NColorations& set, const NString& newName);
// The name of a copy of source: its name (less its last character for an old binary
// coloration), cut where " " + the copy word starts, then " " + the copy word; while a
// coloration of the set has it, " " + 1, 2, ... is added.
NString DuplicateColorationName(const NColorations& set, const NColoration& source, const NString& copyWord);
// Whether coloration a sorts before b by their names: the text before the first '-' in
// byte order, then the number at the start of what follows it (0 without one, and for a
// name without '-').
bool CompareColorationNames(const NColoration* a, const NColoration* b);
// The text without its last character: a whole UTF-8 sequence, never a byte of one.
std::string WithoutLastCharacter(std::string text);
