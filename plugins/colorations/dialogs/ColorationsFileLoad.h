#pragma once
// Loading a colorations file the user picked into the document's set, as the list's
// Load does: the kind comes from the extension in any letter case ("xcm" the XML
// colorations file, "xcl" the old binary list, "ccl" the same chunks read without asking
// for missing files), the file is read into a set of its own, adapted and checked by the
// caller, and copies of its colorations join the document's set under names no
// coloration there has, unlocked, without password or file path, at the caller's
// location.
//
// Missing files a loaded file names (a profile, a texture) are asked about through
// LocateMissingFile: each path once while the plug-in is loaded (MissingFileAnswers);
// loading an "xcm" or "xcl" file forgets the earlier answers.

#include "libs/utilities/NString.h"
#include "plugins/colorations/core/MissingFileAnswers.h"

#include <cstdint>
#include <functional>
#include <string>

class NColoration;
class NColorations;

enum class ColorationsFileKind { kNone, kXcm, kXcl, kCcl };

// The kind of the file by its extension, letter case aside; kNone for any other.
ColorationsFileKind ColorationsFileKindOf(const std::string& path);

// The missing-file callback of the colorations readers: context is the
// MissingFileAnswers::Ask that asks the user (null: nobody is asked). 1 with a path
// allocated with malloc in out (the reader frees it), else 0.
int LocateMissingFile(const char* missing, const char* text, char** out, void* context);

// Reads the file into loaded (its colour space given): 0 or the reader's code; -43 for a
// file of no known kind.
int32_t ReadColorationsFileForLoad(const std::string& path, NColorations& loaded,
                                   const MissingFileAnswers::Ask& ask);

// The name itself when no coloration of the set has it (letter case aside), else the
// name followed by "-" and the first n from 1 on that none has.
NString FreeColorationName(const NColorations& set, const NString& name);

// Appends a copy of every loaded coloration to target, named by FreeColorationName,
// without file path and password, unlocked and at location; map gives each copy the
// document's channels, told whether composite channels apply (composites, but never
// for a coloration that copies its source). The number appended.
using LoadedItemsMap = std::function<void(NColoration& copy, bool composite)>;
int32_t AppendLoadedColorations(NColorations& target, const NColorations& loaded, const std::string& location,
                                bool composites, const LoadedItemsMap& map);
