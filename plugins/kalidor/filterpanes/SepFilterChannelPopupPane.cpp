/*
 * Keeps a popup of document channels in step with the bound channel filter, in both directions. A
 * filter-current message binds the filter, finds the separation that owns it for undo and selects
 * its entry; a user's choice goes through Broadcast, which writes channel and name back and then
 * reports them. Both directions must convert between popup entries and document channels in the
 * same way.
 */
#include "plugins/kalidor/filterpanes/SepFilterChannelPopupPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/separation/CSepFilterChannel.h"
#include "libs/adm/jovADMListSuite.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/filterpanes/SepFilterValue.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kNoneString = 17050;

} // namespace

SepFilterChannelPopupPane::SepFilterChannelPopupPane(wxControl* item,
                                                     const std::vector<PopupChannelRecord>* channels,
                                                     int32_t excluded)
    : PopupChannelsPane(item, channels, nullptr), m_excluded(excluded)
{
    // Both go in at index 0, so the second pushes the separator down: entry 0 is "Ninguno", entry
    // 1 the separator, and the channel at list position n is entry n + 2.
    InsertPopupSeparator(m_item, 0);
    InsertPopupEntryFromResource(m_item, kNoneString, 0, nullptr, 0);
    SelectIndex(0);
    sADMItem.Enable(m_item, 0);
}

SepFilterChannelPopupPane::~SepFilterChannelPopupPane() = default;

void SepFilterChannelPopupPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message != KalidorMessages::kFilterCurrent) {
        PopupChannelsPane::ListenToMessage(message, parameter);
        return;
    }
    auto* filter = static_cast<CSeparationFilter*>(parameter);
    // Broadcast casts m_filter without a check of its own, so only a filter of the channel type
    // may be stored here.
    m_filter = filter && filter->GetFilterType() == CSepFilterChannel::kType ? filter : nullptr;
    m_undoTarget = OwnerSeparation(m_filter);
    if (!m_filter) {
        sADMItem.Enable(m_item, 0);
        return;
    }
    int32_t channel = static_cast<CSepFilterChannel*>(m_filter)->GetChannel();
    if (channel < 0) {
        channel = -1;
        SelectIndex(0);
    } else {
        // With channel 3 excluded, document channel 5 is at list position 4 and so at entry 6.
        if (m_excluded != -1 && channel >= m_excluded)
            --channel;
        // A channel beyond the list shows "Ninguno" rather than no entry.
        if (!SelectIndex(channel + 2))
            SelectIndex(0);
    }
    sADMItem.Enable(m_item, 1);
    BroadcastQuietly(KalidorMessages::kSetReadout, &channel);
}

void SepFilterChannelPopupPane::Broadcast(int32_t index)
{
    SepChannelChoice choice;
    choice.entry = index;
    int32_t channel = -1;
    if (index > 0) {
        jovADMList* list = sADMItem.GetList(m_item);
        jovADMEntry* entry = list ? jovADMListSuite().IndexEntry(list, index) : nullptr;
        const std::string text = entry ? GetEntryTextUTF8(entry) : std::string();
        // The length has to fit one byte, so a longer name is cut to 255 bytes.
        choice.length = static_cast<uint8_t>(std::min<size_t>(text.size(), sizeof choice.name));
        std::memcpy(choice.name, text.data(), choice.length);
        // Undoes the shift made when selecting: with channel 3 excluded, entry 6 gives position 4,
        // which is not below 3, so the channel is 5; entry 4 gives channel 2.
        channel = m_excluded == -1 || index - 2 < m_excluded ? index - 2 : index - 1;
    }
    if (auto* filter = static_cast<CSepFilterChannel*>(m_filter)) {
        uint8_t current[CSepFilterChannel::kNameField] = {};
        // The filter's name field starts with a length byte, followed by the characters.
        filter->GetChannelName(current);
        const bool sameName =
            current[0] == choice.length && std::memcmp(current + 1, choice.name, choice.length) == 0;
        // The undo state has to be opened before the setters run, while the filter still holds its
        // old values.
        if (channel != filter->GetChannel() || !sameName)
            BeginChange(true);
        uint8_t name[CSepFilterChannel::kNameField] = {};
        name[0] = choice.length;
        std::memcpy(name + 1, choice.name, choice.length);
        filter->SetChannel(channel);
        filter->SetChannelName(name);
    }
    BroadcastQuietly(KalidorMessages::kFilterChannel, &choice);
}

int16_t SepFilterChannelPopupPane::BeginChange(bool clearRedo)
{
    return BeginSepChange(m_undoTarget, clearRedo);
}

void SepFilterChannelPopupPane::CancelChange()
{
    CancelSepChange(m_undoTarget);
}

void SepFilterChannelPopupPane::CommitChange()
{
    CommitSepChange(m_undoTarget);
}
