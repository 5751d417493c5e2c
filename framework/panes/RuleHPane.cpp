/*
 * Sets up the painted ruler base with a horizontal painter and the horizontal offset message. Each
 * construction makes its own painter, so a clone shares none with its source.
 */
#include "framework/panes/RuleHPane.h"

#include "framework/layout/CPIRuleHDrawerGW.h"
#include "framework/panes/PreviewMessages.h"

RuleHPane::RuleHPane(wxControl* item, double documentLength, double resolution, int32_t unit, void* userData)
    : PaintedRulePane(item, documentLength, resolution, unit, userData, std::make_unique<CPIRuleHDrawerGW>(),
                      kPreviewRulerOffsetH)
{
}

RuleHPane::~RuleHPane() = default;

ItemPane* RuleHPane::Clone()
{
    return new RuleHPane(CloneADMItem(), m_documentLength, m_resolution, m_unit, nullptr);
}
