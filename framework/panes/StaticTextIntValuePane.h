#pragma once
// A static text that shows an integer: obeys move, resize and set value (18030) and
// draws as a static text.

#include "framework/panes/StaticTextPane.h"

class StaticTextIntValuePane : public StaticTextPane
{
public:
    StaticTextIntValuePane(wxControl* item, ADMFont font, ADMJustify justify, bool framed, void* userData);
    ~StaticTextIntValuePane() override;

    // The clone has font 2, left justification and no frame, whatever the source has;
    // only the message numbers are copied.
    ItemPane* Clone() override;
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void CopyValues(StaticTextIntValuePane* source);
    virtual void SetUnits(int32_t units);
};
