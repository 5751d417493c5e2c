#pragma once
#include <string>

namespace tvrk::host::cli {

// Why no window can be shown here, or "" when the display DISPLAY names answers. DISPLAY
// alone is not enough: a stale remote login or a stopped X server names a display nobody
// answers, and the toolkit aborts the whole process when it finds that out, so the
// display is opened before a run relies on it (and kept open, see the source).
std::string DisplayProblem();

} // namespace tvrk::host::cli
