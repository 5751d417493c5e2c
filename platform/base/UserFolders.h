#pragma once
// The per-user folders, by one rule for the whole process: $XDG_CONFIG_HOME,
// $XDG_DATA_HOME and $XDG_CACHE_HOME when they hold an absolute path (a relative or empty
// one is ignored, as the XDG base-directory rule says), else ~/.config, ~/.local/share
// and ~/.cache below the user's home ($HOME, taken only when absolute).

#include <string>

namespace tvrk::base {

enum class UserFolder { kConfig, kData, kCache };

// $HOME when it is absolute; empty when it is not (or unset): a relative one would put the
// user's folders below whatever folder the process runs in.
std::string HomeFolder();

// The folder without a trailing slash; empty when there is neither an absolute variable
// nor a home.
std::string UserFolderPath(UserFolder which);

} // namespace tvrk::base
