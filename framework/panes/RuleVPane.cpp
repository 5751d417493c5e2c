/*
 * Joins the shared painted ruler to the vertical painter, handed over as a unique_ptr, and to the
 * vertical offset message; a clone starts with null user data.
 */
#include "framework/panes/RuleVPane.h"

#include "framework/layout/CPIRuleVDrawerGW.h"
#include "framework/panes/PreviewMessages.h"

RuleVPane::RuleVPane(wxControl* item, double documentLength, double resolution, int32_t unit, void* userData)
    : PaintedRulePane(item, documentLength, resolution, unit, userData, std::make_unique<CPIRuleVDrawerGW>(),
                      kPreviewRulerOffsetV)
{
}

RuleVPane::~RuleVPane() = default;

ItemPane* RuleVPane::Clone()
{
    return new RuleVPane(CloneADMItem(), m_documentLength, m_resolution, m_unit, nullptr);
}
