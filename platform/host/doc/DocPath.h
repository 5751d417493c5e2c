#pragma once
// A path of a document: its name and its subpaths of anchor points, in pixels.

#include "platform/host/doc/DocTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tvrk::host {

struct DocPath
{
    static constexpr int16_t kWorkPathId = 1025;
    static constexpr int16_t kFirstSavedPathId = 2000;
    static constexpr int16_t kLastSavedPathId = 2997;

    std::string name;       // UTF-8; empty for the work path
    int16_t resourceId = 0; // 2000..2997 saved paths, 1025 the work path, 0 = assign on save
    bool hasInitialFillRule = false;
    bool initialFillAll = false;
    std::vector<Subpath> subpaths;

    bool operator==(const DocPath&) const = default;
};

} // namespace tvrk::host
