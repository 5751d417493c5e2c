#pragma once
// Shell tests write per-user files (the family preferences, the assertion log): they go
// to a fresh folder of their own, never the user's.
#include <cstdlib>
#include <string>

namespace shelltest {

// The tests' per-user folder: a fresh one, never the user's own.
inline const std::string& ConfigHome()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/tvrk-shell-XXXXXX";
        const char* made = mkdtemp(pattern);
        const std::string f = made ? made : "/tmp";
        setenv("XDG_CONFIG_HOME", f.c_str(), 1);
        return f;
    }();
    return folder;
}
inline const bool kConfigHomeSet = !ConfigHome().empty();

} // namespace shelltest
