// The object behind a jovCMMTransformCache handle: the most recently used
// transforms by what they were made from, each holding one reference of the cache.
#pragma once

#include "platform/cmm/TransformHandle.h"
#include "platform/cmm/jovCMM.h"

#include <list>
#include <mutex>
#include <string>
#include <utility>

struct jovCMMTransformCacheRec
{
    static constexpr uint32_t kMagic = 0x6A434348u; // "jCCH"

    explicit jovCMMTransformCacheRec(int capacity);
    ~jovCMMTransformCacheRec();
    static jovCMMTransformCacheRec* Check(jovCMMTransformCache handle);

    // The cached transform of the key with a new reference for the caller, or null.
    jovCMMTransformRec* Find(const std::string& key);
    // Keeps the transform (one reference of the cache's own) as the most recent one;
    // the least recently used ones beyond the capacity are let go.
    void Insert(const std::string& key, jovCMMTransformRec* transform);
    int Size() const;

    uint32_t magic = kMagic;

private:
    int m_capacity;
    mutable std::mutex m_mutex;
    std::list<std::pair<std::string, jovCMMTransformRec*>> m_entries; // most recent first
};
