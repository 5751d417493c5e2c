#pragma once
// One entry of a gradient cache: a 32-bit key and the gradient computed for it
// (without owner).
#include <cstdint>

#include "libs/color/NGradient.h"

class NGradientCacheItem
{
public:
    NGradientCacheItem(uint32_t key, const NGradient& gradient);
    NGradientCacheItem(const NGradientCacheItem& other);
    NGradientCacheItem& operator=(const NGradientCacheItem&) = delete;
    virtual ~NGradientCacheItem();

    uint32_t GetKey() const { return m_key; }
    NGradient& GetGradient() { return m_gradient; }

private:
    uint32_t m_key;
    NGradient m_gradient;
};
