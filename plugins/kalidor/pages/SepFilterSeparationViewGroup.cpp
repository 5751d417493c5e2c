/*
 * Builds a page of one owned popup and a caption; menu entry 0 resets the popup and other entries
 * do nothing.
 */
#include "plugins/kalidor/pages/SepFilterSeparationViewGroup.h"

SepFilterSeparationViewGroup::SepFilterSeparationViewGroup(BaseADMDialog* dialog, CSeparation* separation)
    : SepFilterViewGroup(dialog, kFrame)
{
    m_popup = Own(new SepFilterSeparationPopupPane(Item(kPopup), separation));
    AddCaption(kCaption);
}

void SepFilterSeparationViewGroup::RunMenuEntry(int32_t entry)
{
    if (entry == 0)
        ResetPopup(m_popup);
}
