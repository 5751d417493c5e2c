#pragma once
// One picture of the plug-in on a cleared item, its top-left corner one pixel inside the
// item, and when framed a one-pixel outline of the item in panel colour 11 over it. It
// reports nothing.

#include "framework/panes/ItemADMPane.h"

#include <cstdint>

class IconPane : public ItemADMPane
{
public:
    IconPane(wxControl* item, int32_t pictureID, bool framed, void* userData);
    ~IconPane() override;

    void Draw(NDrawer* drawer) override;
    ItemPane* Clone() override;

    virtual void CopySettings(IconPane* source);

    int32_t GetPictureID() const { return m_pictureID; }
    bool IsFramed() const { return m_framed != 0; }

protected:
    void SetPictureID(int32_t pictureID) { m_pictureID = pictureID; }

private:
    int32_t m_pictureID;
    uint8_t m_framed;
};
