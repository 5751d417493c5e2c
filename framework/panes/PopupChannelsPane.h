#pragma once
// A popup listing image channels by name; every choice, whether the user's or the
// owner's (18200), is reported as 18201 with the entry's index.

#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"

#include <vector>

class PopupChannelsPane : public PopupPane
{
public:
    // The channel list belongs to the owner; only the names are read.
    PopupChannelsPane(wxControl* item, const std::vector<PopupChannelRecord>* channels, void* userData);
    ~PopupChannelsPane() override;

    ItemPane* Clone() override;
    void Notify(jovADMNotifier* notifier) override;
    void ListenToMessage(int32_t message, void* parameter) override;
    void Broadcast(int32_t index) override;

    // Appends one entry per channel (ids are positions); the first of an empty popup
    // is selected. Nothing without a list.
    virtual void SetChannels(const std::vector<PopupChannelRecord>* channels);
    virtual void CopyEntries(PopupChannelsPane* source);

private:
    uint8_t m_firstTime = 1;
};
