/*
 * Reads the environment anew at each call and keeps nothing, so a changed variable counts from the
 * next call on. The folders are only named here, not created or looked for on disk.
 */
#include "platform/base/UserFolders.h"

#include <cstdlib>

namespace tvrk::base {
namespace {

bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

std::string WithoutTrailingSlashes(std::string path)
{
    // A lone "/" stays, since an empty text means no folder; "/a//" gives "/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); IsAbsolute(home))
        return WithoutTrailingSlashes(home);
    return {};
}

std::string UserFolderPath(UserFolder which)
{
    const char* variable = "XDG_CONFIG_HOME";
    const char* below = "/.config";
    if (which == UserFolder::kData) {
        variable = "XDG_DATA_HOME";
        below = "/.local/share";
    } else if (which == UserFolder::kCache) {
        variable = "XDG_CACHE_HOME";
        below = "/.cache";
    }
    if (const char* value = std::getenv(variable); IsAbsolute(value))
        return WithoutTrailingSlashes(value);
    const std::string home = HomeFolder();
    if (home.empty())
        return {};
    // A home of "/" would otherwise give "//.config".
    return (home == "/" ? std::string() : home) + below;
}

} // namespace tvrk::base
