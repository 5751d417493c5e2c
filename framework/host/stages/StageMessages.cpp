/*
 * Routes a stage's messages to its chain when it has one, so that later stages are affected too,
 * and otherwise falls back to the stage alone. NotifyChanged is the exception: without a chain it
 * does nothing. HearColorationMessage builds on these for one set of message numbers and returns
 * true for the ones it handles, even when nothing changed.
 */
#include "framework/host/stages/StageMessages.h"

#include "framework/host/stages/CPILayerFilterCTNR.h"

#include <cstring>

bool StageMessages::IsInvalidation(int32_t message)
{
    return (message >= kInvalidateFirst && message <= kInvalidateLast) || message == kInvalidateAlso;
}

bool StageMessages::ViewIdOf(const void* parameter, int32_t* id)
{
    if (!parameter)
        return false;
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

bool StageMessages::HearColorationMessage(CPILayerFilter& stage, int32_t message, void* parameter,
                                          const std::function<bool(void*)>& setColoration)
{
    // NotifyChanged covers only the stages after this one, so the stage's own views are
    // invalidated separately.
    const auto invalidate = [&stage] {
        stage.InvalidateViews(true, nullptr);
        NotifyChanged(stage);
    };
    switch (message) {
    case 17116:
        if (setColoration(parameter))
            invalidate();
        return true;
    case 17119:
    case 17123:
    case 17318:
    case 17319:
        invalidate();
        return true;
    case 17320: {
        // A null parameter reads as off. Only a real change of state acts; switching off notifies
        // later stages without invalidating the stage's own views.
        const bool on = parameter && *static_cast<const uint8_t*>(parameter) != 0;
        if (on && !stage.IsActive()) {
            stage.SetActive(true);
            invalidate();
        } else if (!on && stage.IsActive()) {
            stage.SetActive(false);
            NotifyChanged(stage);
        }
        return true;
    }
    default:
        return false;
    }
}
