/*
 * Serves layout cells from a separation by finding the item at the record and handing it to
 * ExchangeSeparationItem, together with the separation's colour space type and profile name. A
 * missing item or child refuses the cell.
 */
#include "framework/layout/CLayoutFillFromSeparation.h"

#include "framework/layout/LayoutSeparationExchange.h"
#include "framework/separation/CSeparation.h"

void CLayoutFillFromSeparation::SetSource(void* source)
{
    m_separation = static_cast<CSeparation*>(source);
}

bool CLayoutFillFromSeparation::FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t)
{
    if (!m_separation)
        return false;
    char profile[CSeparation::kProfileMax] = {};
    m_separation->GetProfileName(profile, sizeof profile);
    CSeparationItem* item = m_separation->GetSepItem(record);
    if (!item || !child)
        return false;
    ExchangeSeparationItem(*item, child, direction, m_separation->GetColorSpaceType(), profile);
    return true;
}
