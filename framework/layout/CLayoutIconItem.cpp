/*
 * Draws a borrowed bitmap at the field's place while its boolean value is true.
 */
#include "framework/layout/CLayoutIconItem.h"

#include "libs/utilities/gui/NDrawer.h"

CLayoutIconItem::CLayoutIconItem(CMemoryController* controller, CLayoutElement* parent)
    : CLayoutFieldItem(controller, parent)
{
    m_fieldType = kFieldBoolean;
}

CLayoutIconItem::~CLayoutIconItem() = default;

CLayoutElement* CLayoutIconItem::Clone(CLayoutElement* parent) const
{
    auto* copy = new CLayoutIconItem(m_controller, parent);
    *copy = *this;
    return copy;
}

CLayoutIconItem& CLayoutIconItem::operator=(const CLayoutIconItem& other)
{
    if (&other != this)
        CopyIconValues(other);
    return *this;
}

void CLayoutIconItem::Reset()
{
    CLayoutFieldItem::Reset();
    // Set again after the base reset, so the field stays boolean whatever type the base leaves.
    m_fieldType = kFieldBoolean;
    m_icon = nullptr;
}

void CLayoutIconItem::Draw(NDrawer* drawer, double scale)
{
    const double r = GetResolution();
    // The scale affects the position; the bitmap is passed on without a size.
    const int32_t top = PlaceTopPixels(r, scale);
    const int32_t left = PlaceLeftPixels(r, scale);
    if (m_visible && GetBoolean() && m_icon)
        drawer->DrawBitmap(m_icon, NDrawerPoint{top, left});
}

void CLayoutIconItem::CopyIconValues(const CLayoutIconItem& other)
{
    CopyFieldValues(other);
    // Both items now share one surface, which must outlive its use by either.
    m_icon = other.m_icon;
}
