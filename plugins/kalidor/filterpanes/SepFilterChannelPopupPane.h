#pragma once
// The channel popup of the channel filter's page: which document channel the filter
// reads ("Ninguno" for none). The page's channel list leaves one document channel out (the
// excluded index), so entries after it stand one channel further on.

#include "framework/panes/PopupChannelsPane.h"

#include <cstdint>

class CSeparation;
class CSeparationFilter;

// What the popup reports with every choice.
struct SepChannelChoice
{
    int32_t entry = 0;
    uint8_t length = 0; // of the channel name, 0 for none
    char name[255] = {};
};

class SepFilterChannelPopupPane : public PopupChannelsPane
{
public:
    // excluded: the document channel the list leaves out, -1 for none.
    SepFilterChannelPopupPane(wxControl* item, const std::vector<PopupChannelRecord>* channels,
                              int32_t excluded);
    ~SepFilterChannelPopupPane() override;

    void ListenToMessage(int32_t message, void* parameter) override;
    // The chosen entry: channel and name written into a bound channel filter (one undo
    // state when either changes); reported in every case.
    void Broadcast(int32_t index) override;
    virtual int16_t BeginChange(bool clearRedo);
    virtual void CancelChange();
    virtual void CommitChange();

private:
    int32_t m_excluded;
    CSeparationFilter* m_filter = nullptr;
    CSeparation* m_undoTarget = nullptr;
};
