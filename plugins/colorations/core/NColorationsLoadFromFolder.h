#pragma once
// Loads the colorations of a storage folder (the local or the remote colorations folder)
// into a set: the folder and its subfolders are walked, files whose extension is "XCM" in
// any letter case are read as colorations XML and "XCL" as the old binary colorations
// file, every other file is skipped. A coloration whose profile names neither a profile
// nor an alias takes the read file's working profile of its colour space; the colorations
// of a read file get its path and are appended; the file goes to the loaded or the failed
// list (full paths, UTF-8) and, with the colorations files log on, to the log with its
// result and count.
//
// Afterwards every coloration of the set gets the location of the code (0 "Embeded",
// 1 "Local", 2 "Remote"; other codes leave it), and with the lock flag a coloration whose
// "LockEdit" reads false is locked with the loader's password; one without a "LockEdit"
// stays unlocked.

#include <cstdint>
#include <string>
#include <vector>

class NColorations;

// Gives every coloration of the set whose profile names neither a profile nor an alias
// (empty texts count as none) the set's working profile of the profile's space; a space
// without a working profile in the set leaves the coloration as it is.
void CompleteColorationProfiles(NColorations& set);

class NColorationsLoadFromFolder
{
public:
    NColorationsLoadFromFolder(NColorations& target, int32_t location, bool lock, std::string password);

    // Nothing for an empty path; a walk that fails ends quietly with what it read.
    void Load(const std::string& folder);

    // One file as the walk reads it (other extensions are skipped).
    void ReadFile(const std::string& path);

    const std::vector<std::string>& Loaded() const { return m_loaded; }
    const std::vector<std::string>& Failed() const { return m_failed; }

private:
    static int Visit(class NFile* entry, void* context);

    NColorations& m_target;
    int32_t m_location;
    bool m_lock;
    std::string m_password;
    std::vector<std::string> m_loaded;
    std::vector<std::string> m_failed;
};
