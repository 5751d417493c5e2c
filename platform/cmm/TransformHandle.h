// The object behind a jovCMMTransform handle: a reference-counted holder of a
// (possibly shared) transform engine and the checksum of what it was made from.
#pragma once

#include "platform/cmm/TransformEngine.h"
#include "platform/cmm/jovCMM.h"

#include <atomic>
#include <memory>

struct jovCMMTransformRec
{
    static constexpr uint32_t kMagic = 0x6A58464Du; // "jXFM"

    static jovCMMTransformRec* Create(std::shared_ptr<const jovcmm::TransformEngine> engine,
                                      uint32_t checksum);
    static jovCMMTransformRec* Check(jovCMMTransform handle);

    void Retain() { refs.fetch_add(1, std::memory_order_relaxed); }
    static void Release(jovCMMTransformRec* handle);

    uint32_t magic = kMagic;
    std::atomic<int> refs{1};
    std::shared_ptr<const jovcmm::TransformEngine> engine;
    uint32_t checksum = 0;

private:
    jovCMMTransformRec() = default;
    ~jovCMMTransformRec();
};
