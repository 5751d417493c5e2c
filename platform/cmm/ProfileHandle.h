// The object behind a jovCMMProfile handle: one loaded profile with its own
// reference count and the path, alias or name it was loaded under.
#pragma once

#include "platform/cmm/ProfileData.h"
#include "platform/cmm/jovCMM.h"

#include <atomic>
#include <memory>
#include <string>

struct jovCMMProfileRec
{
    static constexpr uint32_t kMagic = 0x6A505246u; // "jPRF"

    // A new handle with one reference, owned by the caller.
    static jovCMMProfileRec* Create(std::shared_ptr<const jovcmm::ProfileData> data, std::string path,
                                    int builtin = -1);
    // The handle when it looks like a live profile handle, else null.
    static jovCMMProfileRec* Check(jovCMMProfile handle);

    void Retain() { refs.fetch_add(1, std::memory_order_relaxed); }
    static void Release(jovCMMProfileRec* handle);

    uint32_t magic = kMagic;
    std::atomic<int> refs{1};
    std::shared_ptr<const jovcmm::ProfileData> data;
    std::string path; // file path, built-in alias or the name given with the bytes
    int builtin = -1;

private:
    jovCMMProfileRec() = default;
    ~jovCMMProfileRec();
};
