// The catalogue of installed profiles: what the profile folders hold (scanned when
// first needed and again when a search misses), or what a profile-list file says.
// Entries are checked against their file when opened.
#pragma once

#include "platform/cmm/ProfileData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace jovcmm {

struct CatalogueEntry
{
    std::string path;
    std::string description;
    uint32_t checksum = 0;
    uint32_t classBit = 0;
    uint32_t spaceBit = 0;
    int64_t size = 0;
    int64_t modified = 0; // seconds of the file's modification time
};

class ProfileCatalogue
{
public:
    // The first installed profile that passes the search value and the test, opened;
    // null when none. path receives its file path.
    std::shared_ptr<const ProfileData> Find(const std::function<bool(const CatalogueEntry&)>& test,
                                            uint32_t search, std::string* path);

    int LoadList(const std::string& path);
    int SaveList(const std::string& path);
    std::vector<CatalogueEntry> Entries();

    // The folder of a kind (jovCMMFolderKind); a status.
    static int Folder(int kind, std::string& folder);
    // The folders searched for installed profiles, in order, existing ones only.
    static std::vector<std::string> SearchFolders();
    // Every file below a folder that looks like an ICC profile, sorted by path.
    static std::vector<std::string> ProfileFiles(const std::string& folder);

private:
    void Refresh();

    std::mutex m_mutex;
    std::vector<CatalogueEntry> m_entries;
    bool m_known = false; // scanned or loaded from a list file
};

} // namespace jovcmm
