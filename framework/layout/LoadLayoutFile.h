#pragma once
// Loading a layout template file into a layout (a member of the memory controller
// elsewhere; here a free function, since the core library never depends on the
// layout engine).

#include <cstdint>

class CLayout;
class CMemoryController;
class NPath;

// The largest template file that is read.
constexpr int64_t kLayoutFileLimit = 16 * 1024 * 1024;

// Clears the layout, reads the whole file and parses it (the file's folder is the
// base folder); the path is kept when the parse succeeds. Returns the parse result,
// the error of opening the file, -50 for a file over 16 MiB or one that cannot be
// read completely, or the controller's error when no buffer can be had (-108).
int16_t LoadLayoutFile(CMemoryController* controller, CLayout* layout, const NPath& path);
