#pragma once
// A plug-in picture on an item, optionally framed in panel colour 11; the picture is
// drawn one pixel inside the item and clipped there.

#include "framework/panes/ItemADMPane.h"

class PicturePane : public ItemADMPane
{
public:
    PicturePane(wxControl* item, int32_t pictureID, void* userData, bool framed);
    ~PicturePane() override;

    ItemPane* Clone() override;
    void Draw(NDrawer* drawer) override;

    virtual void CopyValues(PicturePane* source);

private:
    int32_t m_pictureID = 0;
    uint8_t m_framed = 0;
};
