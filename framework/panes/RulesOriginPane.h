#pragma once
// The box where a preview's two rulers meet: a framed panel-coloured square with a
// dotted cross through it.

#include "framework/panes/ItemADMPane.h"

class RulesOriginPane : public ItemADMPane
{
public:
    RulesOriginPane(wxControl* item, void* userData);
    ~RulesOriginPane() override;

    ItemPane* Clone() override;
    void Draw(NDrawer* drawer) override;
};
