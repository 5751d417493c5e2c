#include "framework/panes/ItemPane.h"

ItemPane::ItemPane(CMemoryController* controller) : CBroadcaster(controller), CListener(controller) {}

ItemPane::~ItemPane() = default;

void ItemPane::SetSuperPane(ItemPane* pane)
{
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
    if ((message != kPaneMoveBy && message != kPaneResizeBy) || !parameter)
        return;
    int32_t h = 0, v = 0;
    ReadPanePoint(parameter, h, v);
    if (message == kPaneMoveBy)
        MoveBy(h, v);
    else
        ResizeBy(h, v);
}

void ItemPane::BroadcastQuietly(int32_t message, void* parameter)
{
    listening = false;
    BroadcastMessage(message, parameter);
    listening = true;
}
