#pragma once
// The vertical ruler of a preview, painted by a ruler painter; its offset comes with 18082.
// The document length is the document's height.

#include "framework/panes/PaintedRulePane.h"

class RuleVPane : public PaintedRulePane
{
public:
    RuleVPane(wxControl* item, double documentLength, double resolution, int32_t unit, void* userData);
    ~RuleVPane() override;

    // A vertical ruler with its painter on a cloned item, at the construction zoom and offset.
    ItemPane* Clone() override;
};
