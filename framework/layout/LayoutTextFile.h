#pragma once
// A container's text export written to and read from a file. The save goes
// through a temporary file renamed over the target, so a failed export leaves the
// old file as it was.

#include <cstdint>
#include <string>

class CLayoutContainer;

// 0; nothing is written when the container has no texts. -36 when the file cannot
// be written, -50 when the text would pass 2^31 - 1 bytes (the old file stays).
int16_t ExportLayoutTextFile(const CLayoutContainer& container, const std::string& path);
// Reads the whole file and imports it: ImportText's code, -36 when the file cannot
// be read, -50 when it is larger than a text export can be.
int16_t ImportLayoutTextFile(CLayoutContainer& container, const std::string& path);
