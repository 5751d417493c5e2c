/*
 * Supplies what panes have in common: the link to the group pane above, the target requests and
 * the handling of move and resize messages. Target requests climb from super pane to super pane
 * until one answers them itself or the chain ends. Geometry messages end in the virtual MoveBy and
 * ResizeBy, so each kind of pane applies them in its own way.
 */
#include "framework/panes/ItemPane.h"

ItemPane::ItemPane(CMemoryController* controller) : CBroadcaster(controller), CListener(controller) {}

ItemPane::~ItemPane() = default;

void ItemPane::SetSuperPane(ItemPane* pane)
{
    // Only a link: this class never deletes the super pane.
    m_superPane = pane;
}

ItemPane* ItemPane::GetSuperPane()
{
    return m_superPane;
}

void ItemPane::SetTarget(ItemPane* pane)
{
    if (m_superPane)
        m_superPane->SetTarget(pane);
}

ItemPane* ItemPane::GetTarget()
{
    return m_superPane ? m_superPane->GetTarget() : nullptr;
}

bool ItemPane::IsTarget(ItemPane* pane)
{
    return m_superPane ? m_superPane->IsTarget(pane) : true;
}

void ItemPane::ListenToMessage(int32_t message, void* parameter)
{
    FollowGeometryMessage(message, parameter, kPaneMoveBy, kPaneResizeBy);
}

bool ItemPane::FollowGeometryMessage(int32_t message, const void* parameter, int32_t moveMessage,
                                     int32_t resizeMessage)
{
    if (message != moveMessage && message != resizeMessage)
        return false;
    // Stops before the point is read through a null pointer, yet still tells the caller that the
    // message was a geometry message.
    if (!parameter)
        return true;
    int32_t h = 0, v = 0;
    ReadPanePoint(parameter, h, v);
    // One number may be given both meanings: both then apply.
    if (message == moveMessage)
        MoveBy(h, v);
    if (message == resizeMessage)
        ResizeBy(h, v);
    return true;
}

void ItemPane::BroadcastQuietly(int32_t message, void* parameter)
{
    listening = false;
    BroadcastMessage(message, parameter);
    listening = true;
}

void ItemPane::FitWidth(int32_t&, int32_t&, int32_t, int32_t) {}
