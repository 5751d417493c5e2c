#include "framework/recipe/CChromuxCacheContainer.h"

CChromuxCacheContainer::CChromuxCacheContainer() = default;

CChromuxCacheContainer::~CChromuxCacheContainer() = default;

int32_t CChromuxCacheContainer::Init()
{
    // The cache goes with the container: a forgotten block would be lost.
    m_channels = 0;
    m_cache.reset();
    return 0;
}

void CChromuxCacheContainer::Release()
{
    m_cache.reset();
}

void CChromuxCacheContainer::SetCache(std::unique_ptr<CChromuxCache> cache)
{
    m_cache = std::move(cache);
}
