#pragma once
// The horizontal ruler of a preview, painted by a ruler painter; its offset comes with 18081.
// The document length is the document's width.

#include "framework/panes/PaintedRulePane.h"

class RuleHPane : public PaintedRulePane
{
public:
    RuleHPane(wxControl* item, double documentLength, double resolution, int32_t unit, void* userData);
    ~RuleHPane() override;

    // A horizontal ruler with its painter on a cloned item, at the construction zoom and offset.
    ItemPane* Clone() override;
};
