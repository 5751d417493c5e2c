/*
 * Runs the filling of layout cells and supplies default steps that a data source can override.
 * FillLayoutCell drives one cell through BeginFill, FillContainer and EndFill; FillContainer walks
 * the children and leaves each value to the derived FillItem. The default BeginFill and EndFill do
 * nothing and return 0.
 */
#include "framework/layout/CLayoutFillData.h"

#include "framework/layout/CLayoutContainer.h"
#include "framework/layout/CLayoutFieldItem.h"

CLayoutFillData::~CLayoutFillData() = default;

bool FillLayoutCell(CLayoutFillData* filler, CLayoutContainer* container, int32_t record)
{
    if (!filler || !container)
        return false;
    filler->BeginFill(container);
    const bool filled = filler->FillContainer(record, container, 0);
    // Runs even when FillContainer refused, so a BeginFill is paired with an EndFill.
    filler->EndFill();
    return filled;
}

bool IsLayoutDataChild(const CLayoutElement* element)
{
    if (!element)
        return false;
    const uint32_t kind = element->GetKind();
    return kind == kLayoutKindField || kind == kLayoutKindFilterColor || kind == kLayoutKindGradient;
}

namespace {

void ClearDataChild(CLayoutElement* child)
{
    // The cast relies on the kinds IsLayoutDataChild accepts being field items. ClearValue is
    // virtual, so colour items clear their colour too.
    if (IsLayoutDataChild(child))
        static_cast<CLayoutFieldItem*>(child)->ClearValue();
}

} // namespace

void CLayoutFillData::ClearContainer(CLayoutContainer* container)
{
    if (!container)
        return;
    for (int32_t i = 0; i < container->GetChildCount(); ++i)
        ClearDataChild(container->GetChild(i));
}

bool CLayoutFillData::FillContainer(int32_t record, CLayoutContainer* container, int32_t direction)
{
    if (!container)
        return false;
    for (int32_t i = 0; i < container->GetChildCount(); ++i) {
        CLayoutElement* child = container->GetChild(i);
        if (!child)
            continue;
        // A child whose name the source does not serve shows an empty value.
        if (direction == 0)
            ClearDataChild(child);
        if (!FillItem(record, child, direction, i))
            return false;
    }
    return true;
}

int32_t CLayoutFillData::BeginFill(CLayoutContainer*)
{
    return 0;
}

int32_t CLayoutFillData::EndFill()
{
    return 0;
}
