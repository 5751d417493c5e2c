/*
 * Declares the plain text pane and the state its subclasses share, with message numbers kept as
 * protected fields so that a subclass can give them another meaning.
 */
#pragma once
// A static text drawn in the panel's text colour, optionally framed; obeys the
// move, resize and set-text messages.

#include "framework/panes/ItemADMPane.h"
#include "libs/adm/ADMTypes.h"

class StaticTextPane : public ItemADMPane
{
public:
    StaticTextPane(wxControl* item, ADMFont font, ADMJustify justify, bool framed, void* userData);
    ~StaticTextPane() override;

    ItemPane* Clone() override;
    void Draw(NDrawer* drawer) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void CopyValues(StaticTextPane* source);
    virtual void ChangeMessage(int32_t oldMessage, int32_t newMessage);

    // Distances from the item's edges to the text box; a larger top inset alone moves the centred
    // text down by half of it.
    void SetInsets(int16_t top, int16_t left, int16_t bottom, int16_t right);

protected:
    uint8_t m_firstTime = 1;
    uint8_t m_framed = 0;
    int16_t m_insetTop = 0;
    int16_t m_insetLeft = 0;
    int16_t m_insetBottom = 0;
    int16_t m_insetRight = 0;
    // Numbers compared with incoming messages; ChangeMessage swaps them at run time.
    int32_t m_moveMessage = kPaneMoveBy;
    int32_t m_resizeMessage = kPaneResizeBy;
    int32_t m_setTextMessage = kPaneSetText;
};
