#pragma once
// Gradients computed from a coloration item's (or a coloration's) gradient, each under
// a CRC-32 key of what it was computed from. Entries are added at the end and only
// removed all together (Clear): a changed input adds an entry beside the old ones.
// Lookups are linear in insertion order; the first matching key wins.
#include <cstdint>
#include <memory>
#include <vector>

#include "libs/color/NGradientCacheItem.h"

class NInkScheme;
class NProfile;

class NGradientCache
{
public:
    NGradientCache() = default;
    NGradientCache(const NGradientCache&) = delete;
    NGradientCache& operator=(const NGradientCache&) = delete;
    virtual ~NGradientCache();

    // Key of a copy scaled by opacity/255 and converted through the scheme's
    // colour engine: the gradient's feed, the opacity, "1", the scheme's feed.
    static uint32_t GradientRecordKey(const NGradient& gradient, int opacity, const NInkScheme* scheme);
    // Key of a copy scaled by opacity/255 and converted through the profile record:
    // the gradient's feed, the opacity, "0", the record's feed, the target space.
    static uint32_t GradientProfileKey(const NGradient& gradient, int opacity, const NProfile* profile,
                                       int32_t targetSpace);

    // The cached gradient for the key, or null.
    NGradient* Find(uint32_t key);
    // Appends a copy of gradient under key; the cache's copy.
    NGradient& Add(uint32_t key, const NGradient& gradient);
    // The scaled copy converted through the scheme's engine (when a scheme is given).
    NGradient& GetWithScheme(const NGradient& gradient, int opacity, const NInkScheme* scheme);
    // The scaled copy converted through [profile] with the options (when a record is given).
    NGradient& GetConverted(const NGradient& gradient, int opacity, NProfile* profile, int32_t targetSpace,
                            int options);
    // Deep copies of other's entries (same keys) replace this cache's.
    void CopyFrom(const NGradientCache& other);
    void Clear() { m_items.clear(); }
    size_t GetCount() const { return m_items.size(); }

private:
    std::vector<std::unique_ptr<NGradientCacheItem>> m_items;
};
