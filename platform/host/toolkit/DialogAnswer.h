#pragma once

#include <cstdint>

namespace tvrk::host {

// An answer given in advance for a modal dialog made from a dialog resource: the next
// such dialog ends with the item once it is shown, as if the person had pressed it.
struct DialogAnswer
{
    int32_t resource = 0;
    int32_t item = 0;
};

} // namespace tvrk::host
