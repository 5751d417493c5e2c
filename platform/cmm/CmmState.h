// The process-wide state of the library: working profiles, the cache of profiles
// opened so far (by checksum) and the catalogue of installed profiles.
#pragma once

#include "platform/cmm/ProfileCatalogue.h"
#include "platform/cmm/ProfileHandle.h"

#include <list>
#include <map>
#include <mutex>

namespace jovcmm {

class CmmState
{
public:
    static CmmState& Instance();
    ~CmmState();

    ProfileCatalogue& Catalogue() { return m_catalogue; }

    // A new reference to the working profile of a space code, or null.
    jovCMMProfileRec* Working(int space);
    int SetWorking(int space, jovCMMProfileRec* profile);

    // Keeps a reference to the profile's content in the profile cache.
    void Remember(const jovCMMProfileRec* profile);
    // The cache's own handle of a checksum (borrowed), or null.
    jovCMMProfileRec* Cached(uint32_t checksum);

    static constexpr size_t kProfileCacheSize = 64;

private:
    CmmState() = default;

    std::mutex m_mutex;
    std::map<int, jovCMMProfileRec*> m_working;
    std::list<jovCMMProfileRec*> m_cache; // most recent first
    ProfileCatalogue m_catalogue;
};

} // namespace jovcmm
