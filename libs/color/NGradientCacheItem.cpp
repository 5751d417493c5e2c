/*
 * Builds entries by copying a gradient or another entry, passing null as owner so no copy inherits
 * one.
 */
#include "libs/color/NGradientCacheItem.h"

NGradientCacheItem::NGradientCacheItem(uint32_t key, const NGradient& gradient)
    : m_key(key), m_gradient(gradient, nullptr)
{
}

NGradientCacheItem::NGradientCacheItem(const NGradientCacheItem& other)
    : m_key(other.m_key), m_gradient(other.m_gradient, nullptr)
{
}

NGradientCacheItem::~NGradientCacheItem() = default;
