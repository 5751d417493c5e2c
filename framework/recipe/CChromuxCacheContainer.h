#pragma once
// A colour cache handed to the separator, with the channel count its entries
// were written with.

#include "framework/recipe/CChromuxCache.h"

#include <cstdint>
#include <memory>

class CChromuxCacheContainer
{
public:
    // The bytes of all 16,777,216 entries of one channel.
    static constexpr uint64_t kEntries = 16777216;

    CChromuxCacheContainer();
    virtual ~CChromuxCacheContainer();
    CChromuxCacheContainer(const CChromuxCacheContainer&) = delete;
    CChromuxCacheContainer& operator=(const CChromuxCacheContainer&) = delete;

    // Channel count 0 and no cache.
    virtual int32_t Init();
    // Deletes the cache.
    virtual void Release();

    void SetCache(std::unique_ptr<CChromuxCache> cache);
    CChromuxCache* GetCache() const { return m_cache.get(); }
    void SetChannels(int32_t channels) { m_channels = channels; }
    int32_t GetChannels() const { return m_channels; }
    // The entry of the 8-bit colour (r, g, b): its first byte lies at
    // (r + 256 (b mod 16) + 4096 g + 1048576 (b div 16)) x channels. Null without a
    // cache, and when the cache is too small to hold the entry.
    const uint8_t* GetEntry(uint8_t r, uint8_t g, uint8_t b) const
    {
        if (!m_cache || m_channels <= 0)
            return nullptr;
        const uint64_t offset = uint64_t(EntryIndex(r, g, b)) * static_cast<uint64_t>(m_channels);
        if (offset + static_cast<uint64_t>(m_channels) > m_cache->GetSize())
            return nullptr;
        return m_cache->GetData() + offset;
    }

    // The entry index of the colour (r, g, b).
    static uint32_t EntryIndex(uint32_t r, uint32_t g, uint32_t b)
    {
        return r + 256u * (b & 15u) + 4096u * g + 1048576u * (b >> 4);
    }

private:
    int32_t m_channels = 0;
    std::unique_ptr<CChromuxCache> m_cache;
};
