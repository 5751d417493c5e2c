#pragma once
// The vertical scroll bar of a preview (also used on its own): reports its value as
// 18021 and follows the range (18023, 18025), page (18027), step (18029) and view
// rectangle (its top, 18043) messages. Set to 100 at first; disabled until a range arrives.

#include "framework/panes/ScrollBarPane.h"

class ScrollBarVPane : public ScrollBarPane
{
public:
    ScrollBarVPane(wxControl* item, void* userData);
    ~ScrollBarVPane() override;

    ItemPane* Clone() override;
    // The eight message numbers and the stored range of another vertical bar; the item
    // is not touched.
    virtual void CopyValues(ScrollBarVPane* source);
};
