/*
 * Holds one working profile per colour space and a most-recent-first cache of opened profiles,
 * with one mutex guarding both. Working serves what SetWorking stored and otherwise makes a handle
 * on a built-in profile; Remember fills the cache that Cached searches by checksum. Both
 * containers own one reference per entry, given back on replacement, eviction or destruction.
 */
#include "platform/cmm/CmmState.h"

#include "platform/cmm/BuiltinProfiles.h"
#include "platform/cmm/jovCMM.h"

namespace jovcmm {

namespace {

int DefaultBuiltin(int space)
{
    switch (space) {
    case 0:
        return BuiltinProfiles::kSRGB;
    case 1:
        return BuiltinProfiles::kGray;
    case 2:
        return BuiltinProfiles::kLab;
    case 4:
        return BuiltinProfiles::kEuroscale;
    case 11:
        return BuiltinProfiles::kXYZ;
    default:
        return -1;
    }
}

bool SameSpace(int a, int b)
{
    // Code 3 counts as 0, so a profile reporting either one fits slot 0.
    auto norm = [](int v) { return v == 3 ? 0 : v; };
    return norm(a) == norm(b);
}

} // namespace

CmmState& CmmState::Instance()
{
    static CmmState state;
    return state;
}

CmmState::~CmmState()
{
    for (auto& [space, profile] : m_working)
        jovCMMProfileRec::Release(profile);
    for (jovCMMProfileRec* profile : m_cache)
        jovCMMProfileRec::Release(profile);
}

jovCMMProfileRec* CmmState::Working(int space)
{
    if (space == 3)
        space = 0;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_working.find(space);
        if (it != m_working.end()) {
            it->second->Retain();
            return it->second;
        }
    }
    const int builtin = DefaultBuiltin(space);
    if (builtin < 0)
        return nullptr;
    // The default is not entered in m_working, so the next call without a set profile makes
    // another handle.
    return jovCMMProfileRec::Create(BuiltinProfiles::Get(builtin), BuiltinProfiles::Alias(builtin), builtin);
}

int CmmState::SetWorking(int space, jovCMMProfileRec* profile)
{
    if (space < 0 || space > 16)
        return kJovCMMParamErr;
    if (space == 3)
        space = 0;
    if (profile && !SameSpace(profile->data->SpaceCode(), space))
        return kJovCMMParamErr;
    std::lock_guard lock(m_mutex);
    auto it = m_working.find(space);
    if (it != m_working.end()) {
        jovCMMProfileRec::Release(it->second);
        m_working.erase(it);
    }
    // A null profile stops after the erase above, which returns the space to its built-in default,
    // if it has one.
    if (profile) {
        profile->Retain();
        m_working[space] = profile;
    }
    return kJovCMMNoErr;
}

void CmmState::Remember(const jovCMMProfileRec* profile)
{
    if (!profile)
        return;
    const uint32_t checksum = profile->data->Checksum();
    std::lock_guard lock(m_mutex);
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if ((*it)->data->Checksum() == checksum) {
            // splice relinks the node at the front, so a repeated profile neither needs a new
            // handle nor evicts another.
            m_cache.splice(m_cache.begin(), m_cache, it);
            return;
        }
    }
    m_cache.push_front(jovCMMProfileRec::Create(profile->data, profile->path, profile->builtin));
    while (m_cache.size() > kProfileCacheSize) {
        jovCMMProfileRec::Release(m_cache.back());
        m_cache.pop_back();
    }
}

jovCMMProfileRec* CmmState::Cached(uint32_t checksum)
{
    std::lock_guard lock(m_mutex);
    // A hit gets no Retain, so the caller must not release it, and it keeps its place in the
    // eviction order.
    for (jovCMMProfileRec* profile : m_cache)
        if (profile->data->Checksum() == checksum)
            return profile;
    return nullptr;
}

} // namespace jovcmm
