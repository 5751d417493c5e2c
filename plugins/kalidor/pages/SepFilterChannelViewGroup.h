#pragma once
// The page of channel filters: the channel popup. Menu: restore (0), the popup back to
// its first entry, "Ninguno".

#include "plugins/kalidor/filterpanes/SepFilterChannelPopupPane.h"
#include "plugins/kalidor/pages/SepFilterViewGroup.h"

class SepFilterChannelViewGroup : public SepFilterViewGroup
{
public:
    static constexpr int32_t kFrame = 100, kPopup = 96, kCaption = 97;

    // channels: the document's channel list (borrowed); excluded: the channel it leaves out.
    SepFilterChannelViewGroup(BaseADMDialog* dialog, const std::vector<PopupChannelRecord>* channels,
                              int32_t excluded);

    void RunMenuEntry(int32_t entry) override;

    SepFilterChannelPopupPane* GetPopup() const { return m_popup; }

private:
    SepFilterChannelPopupPane* m_popup = nullptr;
};
