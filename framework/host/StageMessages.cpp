/*
 * Sorts view messages and passes their effect on to a stage. When the stage sits in a container,
 * the call goes through the container with the stage as the starting point, so that other stages
 * can be reached too; a stage on its own is called directly or, for NotifyChanged, left alone.
 */
#include "framework/host/StageMessages.h"

#include "framework/host/CPILayerFilterCTNR.h"

#include <cstring>

bool StageMessages::IsInvalidation(int32_t message)
{
    return (message >= kInvalidateFirst && message <= kInvalidateLast) || message == kInvalidateAlso;
}

bool StageMessages::ViewIdOf(const void* parameter, int32_t* id)
{
    if (!parameter)
        return false;
    // The bytes are copied, so the parameter need not be aligned for an integer. On null the
    // caller's id stays untouched.
    std::memcpy(id, parameter, sizeof *id);
    return true;
}

void StageMessages::SetViewActive(CPILayerFilter& stage, bool active, int32_t id)
{
    if (CPILayerFilterCTNR* chain = stage.GetContainer())
        chain->SetStageViewActive(active, &stage, id);
    else
        stage.SetViewActive(active, id);
}

void StageMessages::NotifyChanged(CPILayerFilter& stage)
{
    if (CPILayerFilterCTNR* chain = stage.GetContainer())
        chain->InvalidateViewsAfter(true, &stage, nullptr);
}

void StageMessages::InvalidateFrom(CPILayerFilter& stage)
{
    if (CPILayerFilterCTNR* chain = stage.GetContainer())
        chain->InvalidateViewsFrom(true, &stage, nullptr);
    else
        stage.InvalidateViews(true, nullptr);
}
