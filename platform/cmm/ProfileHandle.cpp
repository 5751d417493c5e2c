/*
 * Makes, checks and frees the counted objects behind profile handles: Create gives the caller one
 * reference, and the Release that drops the last one deletes the object.
 */
#include "platform/cmm/ProfileHandle.h"

#include "platform/cmm/HandleCounter.h"

using jovcmm::HandleCounter;

jovCMMProfileRec* jovCMMProfileRec::Create(std::shared_ptr<const jovcmm::ProfileData> data, std::string path,
                                           int builtin)
{
    if (!data)
        return nullptr;
    auto* handle = new jovCMMProfileRec();
    handle->data = std::move(data);
    handle->path = std::move(path);
    handle->builtin = builtin;
    HandleCounter::Add(HandleCounter::kProfile, 1);
    return handle;
}

jovCMMProfileRec* jovCMMProfileRec::Check(jovCMMProfile handle)
{
    return handle && handle->magic == kMagic ? handle : nullptr;
}

void jovCMMProfileRec::Release(jovCMMProfileRec* handle)
{
    // fetch_sub returns the count before the decrement, so 1 means the last reference.
    // Acquire-release order makes the other owners' writes visible before the delete.
    if (handle && handle->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete handle;
}

jovCMMProfileRec::~jovCMMProfileRec()
{
    magic = 0;
    HandleCounter::Add(HandleCounter::kProfile, -1);
}
