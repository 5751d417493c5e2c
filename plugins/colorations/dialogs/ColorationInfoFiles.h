#pragma once
// The files of a coloration's information: a layout's field values written to a ".dat"
// file and read back, and the same values kept as defaults for "Autofill" in
// "TvrkIDataDefault.prf" in the folder "Tavorin Software" of the user's application-data
// folder ($XDG_CONFIG_HOME, else ~/.config).
//
// Writes go through a temporary file renamed over the old one, so a failed write leaves
// the previous file as it was. A read takes at most kInfoFileLimit bytes and checks the
// record before a field changes: a damaged or foreign file changes nothing. Every
// answer is 0 or an error code (-108 when memory runs out).

#include "libs/utilities/NPath.h"

#include <cstdint>

class CLayoutElement;

inline constexpr uint64_t kInfoFileLimit = 16u << 20;
// No file, or one that cannot be read.
inline constexpr int16_t kInfoFileNotFound = -43;
// A write that failed (a full disk, a folder that is not ours).
inline constexpr int16_t kInfoFileWriteError = -36;
// A file larger than kInfoFileLimit.
inline constexpr int16_t kInfoFileTooLarge = -34;

int16_t ExportInformation(CLayoutElement& layout, const NPath& path);
// An empty file reads nothing and is 0, the fields as they were.
int16_t ImportInformation(CLayoutElement& layout, const NPath& path);
NPath GetInformationDefaultsPath();
int16_t SaveInformationDefaults(CLayoutElement& layout);
int16_t LoadInformationDefaults(CLayoutElement& layout);
