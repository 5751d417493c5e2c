/*
 * Gives preview components their defaults: drawing nothing, declining to track, and passing a view
 * change on to the stage. A component is both broadcaster and listener on the global controller,
 * so BroadcastQuietly switches the listening flag off while it sends, to keep the component from
 * hearing itself. Cursor changes reach the preview item through the owner.
 */
#include "framework/host/preview/CPIPreviewComponent.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/preview/CPIPreviewPane.h"
#include "framework/host/stages/CPILayerFilter.h"

CPIPreviewComponent::CPIPreviewComponent()
    : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController())
{
}

CPIPreviewComponent::~CPIPreviewComponent() = default;

CPIPreviewOwner* CPIPreviewComponent::GetOwner() const
{
    return m_owner;
}

void CPIPreviewComponent::SetOwner(CPIPreviewOwner* owner)
{
    m_owner = owner;
}

CPIPreviewPane* CPIPreviewComponent::GetPreviewPane() const
{
    return m_pane;
}

void CPIPreviewComponent::SetPreviewPane(CPIPreviewPane* pane)
{
    m_pane = pane;
}

int16_t CPIPreviewComponent::Draw(const VRect&, double, int32_t, NDrawer*, void*, void*)
{
    return 0;
}

bool CPIPreviewComponent::Track(VPoint, double, int32_t, uint8_t& continueFlag, uint8_t& cursorFlag,
                                jovADMTracker*, void*, void*)
{
    continueFlag = 1;
    cursorFlag = 0;
    return false;
}

void CPIPreviewComponent::ListenToMessage(int32_t message, void* parameter)
{
    // parameter points to one byte, the dirty flag; null counts as not dirty.
    if (message == kViewChanged)
        RefreshStage(-1, parameter && *static_cast<const uint8_t*>(parameter) != 0);
}

bool CPIPreviewComponent::SetPaneCursor(const char* name, int32_t hotSpotH, int32_t hotSpotV) const
{
    // Uses the owner's pane, not m_pane, so without an owner no cursor is set even if
    // SetPreviewPane was given a pane.
    CPIPreviewPane* pane = m_owner ? m_owner->GetPreviewPane() : nullptr;
    wxControl* item = pane ? pane->GetPreviewItem() : nullptr;
    if (!item)
        return false;
    sADMBasic.SetCursor(item, sADMItem.GetPluginRef(item), name, "png", hotSpotH, hotSpotV);
    return true;
}

void CPIPreviewComponent::BroadcastQuietly(int32_t message, void* parameter)
{
    // Kept so that a call made while listening is already off does not switch it on again.
    const bool wasListening = listening;
    listening = false;
    try {
        BroadcastMessage(message, parameter);
    } catch (...) {
        // Without this, an exception from a listener would leave the component deaf afterwards.
        listening = wasListening;
        throw;
    }
    listening = wasListening;
}

void CPIPreviewComponent::RefreshStage(int32_t viewId, bool dirty) const
{
    if (m_stage)
        m_stage->BroadcastViewChanged(viewId, dirty);
}
