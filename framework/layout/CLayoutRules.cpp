#include "framework/layout/CLayoutRules.h"

#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutHeader.h"

CLayoutRules::CLayoutRules(CMemoryController* controller, CLayoutElement* parent)
    : CLayoutContainer(controller, parent)
{
}

CLayoutRules::~CLayoutRules() = default;

CLayoutElement* CLayoutRules::Clone(CLayoutElement* parent) const
{
    auto* copy = new CLayoutRules(m_controller, parent);
    *copy = *this;
    return copy;
}

CLayoutRules& CLayoutRules::operator=(const CLayoutRules& other)
{
    if (&other != this)
        CopyContainer(other);
    return *this;
}

double CLayoutRules::GetTop(double scale) const
{
    if (!IsTopAuto())
        return CLayoutContainer::GetTop(scale);
    const auto* layout = dynamic_cast<const CLayout*>(m_parent);
    if (!layout)
        return 0;
    return layout->GetHeader()->GetTop(scale) + layout->GetHeader()->GetHeight(scale);
}

double CLayoutRules::GetLeft(double scale) const
{
    if (!IsLeftAuto())
        return CLayoutContainer::GetLeft(scale);
    const auto* layout = dynamic_cast<const CLayout*>(m_parent);
    return layout ? layout->GetHeader()->GetLeft(scale) : 0;
}

double CLayoutRules::GetWidth(double scale) const
{
    if (!IsWidthAuto())
        return CLayoutElement::GetWidth(scale);
    const auto* layout = dynamic_cast<const CLayout*>(m_parent);
    return layout ? layout->GetBody()->GetWidth(scale) : 0;
}
