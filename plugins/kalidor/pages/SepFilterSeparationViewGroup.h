#pragma once
// The page of separation-driven filters: the separation popup. Menu: restore (0), the
// popup back to its first entry, "Ninguna".

#include "plugins/kalidor/filterpanes/SepFilterSeparationPopupPane.h"
#include "plugins/kalidor/pages/SepFilterViewGroup.h"

class SepFilterSeparationViewGroup : public SepFilterViewGroup
{
public:
    static constexpr int32_t kFrame = 118, kPopup = 116, kCaption = 117;

    // separation: whose items the popup lists (borrowed).
    SepFilterSeparationViewGroup(BaseADMDialog* dialog, CSeparation* separation);

    void RunMenuEntry(int32_t entry) override;

    SepFilterSeparationPopupPane* GetPopup() const { return m_popup; }

private:
    SepFilterSeparationPopupPane* m_popup = nullptr;
};
