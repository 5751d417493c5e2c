#pragma once
// Saving one coloration into a storage folder (the local or the remote colorations
// folder): the folder is made with its parents when missing, a given old file of the
// coloration is removed first, and the coloration is written alone as colorations XML to
// "<folder>/<name>.XCM" (save formats 0 and 1; other formats write nothing).
//
// The name is the coloration's "Name", outside input: it is reduced to one file-name
// component (path separators and the characters a file name cannot hold become "_"), and
// a name "", "." or ".." is refused, so the file never lands outside the folder.

#include "libs/color/NColorations.h"

#include <cstdint>
#include <string>

class NColoration;

inline constexpr int32_t kSaveFolderMissing = -43;
inline constexpr int32_t kSaveNameRefused = -37;

// One file-name component made of a name taken from outside (a coloration's "Name", a
// document title): separators and the characters a file name cannot hold become "_";
// empty for "", "." and "..".
std::string ColorationFileStem(const std::string& name);

// 0; -43 when the folder cannot be made; -37 for a refused name; -36 when the file could
// not be written (an existing file then stays as it was). holder is emptied and left
// holding the copy written. The old file is removed only when it is a regular file.
int32_t SaveColorationToFolder(NColorations& holder, const std::string& folder, const std::string& name,
                               const NColoration& coloration, int32_t saveFormat, const std::string& oldFile,
                               int32_t saveOption);
