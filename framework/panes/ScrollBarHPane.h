#pragma once
// The horizontal scroll bar of a preview: reports its value as 18020 and follows the
// preview's range (18022, 18024), page (18026), step (18028) and view rectangle (its
// left, 18043) messages. Set to 0 at first; disabled until a range arrives.

#include "framework/panes/ScrollBarPane.h"

class ScrollBarHPane : public ScrollBarPane
{
public:
    ScrollBarHPane(wxControl* item, void* userData);
    ~ScrollBarHPane() override;

    ItemPane* Clone() override;
    // The eight message numbers and the stored range of another horizontal bar; the item
    // is not touched.
    virtual void CopyValues(ScrollBarHPane* source);
};
