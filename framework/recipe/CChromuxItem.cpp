#include "framework/recipe/CChromuxItem.h"

CChromuxItem::CChromuxItem() = default;

CChromuxItem::~CChromuxItem() = default;

void CChromuxItem::Initialize()
{
    m_enabled = 1;
}

bool CChromuxItem::IsEnabled() const
{
    return Enabled();
}

void CChromuxItem::SetEnabled(int32_t on)
{
    m_enabled = on;
}

void CChromuxItem::Reset() {}

void CChromuxItem::Release() {}
