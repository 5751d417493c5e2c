/*
 * Builds a page around a single channel popup and resets that popup from the page menu.
 */
#include "plugins/kalidor/pages/SepFilterChannelViewGroup.h"

SepFilterChannelViewGroup::SepFilterChannelViewGroup(BaseADMDialog* dialog,
                                                     const std::vector<PopupChannelRecord>* channels,
                                                     int32_t excluded)
    : SepFilterViewGroup(dialog, kFrame)
{
    m_popup = Own(new SepFilterChannelPopupPane(Item(kPopup), channels, excluded));
    AddCaption(kCaption);
}

void SepFilterChannelViewGroup::RunMenuEntry(int32_t entry)
{
    // Entries other than 0 leave the popup as it is.
    if (entry == 0)
        ResetPopup(m_popup);
}
