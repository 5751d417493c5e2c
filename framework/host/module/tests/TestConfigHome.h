#pragma once
// Shell tests write per-user files (the family preferences, the assertion log): they go
// to a fresh folder of their own, never the user's, and the folder goes when the test
// process ends (ctest runs every test in a process of its own, so thousands would pile up).
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace shelltest {

struct ConfigFolder
{
    std::string path;
    ConfigFolder()
    {
        char pattern[] = "/tmp/tvrk-shell-XXXXXX";
        const char* made = mkdtemp(pattern);
        owned = made != nullptr;
        path = made ? made : "/tmp";
        setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }
    ~ConfigFolder()
    {
        if (!owned)
            return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ConfigFolder(const ConfigFolder&) = delete;
    ConfigFolder& operator=(const ConfigFolder&) = delete;

private:
    bool owned = false;
};

// The tests' per-user folder: a fresh one, never the user's own.
inline const std::string& ConfigHome()
{
    static const ConfigFolder folder;
    return folder.path;
}
inline const bool kConfigHomeSet = !ConfigHome().empty();

} // namespace shelltest
