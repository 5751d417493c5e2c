// Every test process gets its own profile folders (a fresh $TVRK_ICC_PATH and
// $XDG_DATA_HOME), set before the library first looks at them.
#pragma once

#include <string>
#include <vector>

namespace cmmtest {

// The temporary folder of this process (holds "icc" for TVRK_ICC_PATH and "data").
const std::string& TempRoot();
std::string IccFolder();

// The bytes of a profile made by LittleCMS: "srgb", "gray", "lab".
std::vector<unsigned char> ProfileBytes(const std::string& which, const char* description);
void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes);

} // namespace cmmtest
