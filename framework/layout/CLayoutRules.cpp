/*
 * Supplies a position and width for a section whose own values are automatic, taking them from the
 * header and body of its parent. Values are looked up on each call, so they follow later changes
 * to those sections. Without a parent or the section asked for, the result is 0.
 */
#include "framework/layout/CLayoutRules.h"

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
    // Below the header of the layout it belongs to.
    const CLayoutElement* header = m_parent ? m_parent->GetSection(kLayoutKindHeader) : nullptr;
    // A header at top 10 with height 40 puts the section at 50.
    return header ? header->GetTop(scale) + header->GetHeight(scale) : 0;
}

double CLayoutRules::GetLeft(double scale) const
{
    if (!IsLeftAuto())
        return CLayoutContainer::GetLeft(scale);
    const CLayoutElement* header = m_parent ? m_parent->GetSection(kLayoutKindHeader) : nullptr;
    return header ? header->GetLeft(scale) : 0;
}

double CLayoutRules::GetWidth(double scale) const
{
    // A width set on the section itself takes precedence over the body's.
    if (!IsWidthAuto())
        return CLayoutElement::GetWidth(scale);
    // As wide as the body of the layout it belongs to.
    const CLayoutElement* body = m_parent ? m_parent->GetSection(kLayoutKindBody) : nullptr;
    return body ? body->GetWidth(scale) : 0;
}
