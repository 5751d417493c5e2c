/*
 * Holds an enabled flag; Initialize and SetEnabled raise the change counter shared by all items,
 * while Reset and Release do nothing here.
 */
#include "framework/recipe/CChromuxItem.h"

std::atomic<uint64_t> CChromuxItem::s_changes{0};

CChromuxItem::CChromuxItem() = default;

CChromuxItem::~CChromuxItem() = default;

void CChromuxItem::Initialize()
{
    m_enabled = 1;
    NoteChange();
}

bool CChromuxItem::IsEnabled() const
{
    return Enabled();
}

void CChromuxItem::SetEnabled(int32_t on)
{
    m_enabled = on;
    NoteChange();
}

void CChromuxItem::Reset() {}

void CChromuxItem::Release() {}
