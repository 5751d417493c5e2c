/*
 * Creates, checks and destroys the counted handle. Create hands its caller the first reference,
 * and the last Release runs the destructor, which takes back the one that Create added to
 * HandleCounter.
 */
#include "platform/cmm/TransformHandle.h"

#include "platform/cmm/HandleCounter.h"

using jovcmm::HandleCounter;

jovCMMTransformRec* jovCMMTransformRec::Create(std::shared_ptr<const jovcmm::TransformEngine> engine,
                                               uint32_t checksum)
{
    if (!engine)
        return nullptr;
    auto* handle = new jovCMMTransformRec();
    handle->engine = std::move(engine);
    handle->checksum = checksum;
    HandleCounter::Add(HandleCounter::kTransform, 1);
    return handle;
}

jovCMMTransformRec* jovCMMTransformRec::Check(jovCMMTransform handle)
{
    return handle && handle->magic == kMagic ? handle : nullptr;
}

void jovCMMTransformRec::Release(jovCMMTransformRec* handle)
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    if (handle && handle->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete handle;
}

jovCMMTransformRec::~jovCMMTransformRec()
{
    magic = 0;
    HandleCounter::Add(HandleCounter::kTransform, -1);
}
