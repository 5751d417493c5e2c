/*
 * Lets the user pick which item of the separation drives a separation filter, and keeps the popup
 * in step with the filter being edited. A kFilterCurrent message binds the filter, rebuilds the
 * entries and selects the stored source; a choice comes back through Broadcast, which writes the
 * filter and hands the index to PopupPane. Both directions share one numbering, in which entry 0
 * stands for source -1 and the items start at entry 2.
 */
#include "plugins/kalidor/filterpanes/SepFilterSeparationPopupPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/separation/CSepFilterSeparation.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/filterpanes/SepFilterValue.h"

namespace {

constexpr int32_t kNoneString = 17051;
constexpr size_t kMaxName = 256;

} // namespace

SepFilterSeparationPopupPane::SepFilterSeparationPopupPane(wxControl* item, CSeparation* separation)
    : PopupPane(item, 0, nullptr), m_separation(separation)
{
    m_pendingSelection = 0;
    ChangeMessage(kPaneEntryChosen, KalidorMessages::kSourceItem);
    ClearPopupEntries(m_item);
    sADMItem.Enable(m_item, 0);
}

SepFilterSeparationPopupPane::~SepFilterSeparationPopupPane() = default;

void SepFilterSeparationPopupPane::RebuildEntries(const CSeparationItem* excluded)
{
    ClearPopupEntries(m_item);
    InsertPopupEntryFromResource(m_item, kNoneString, 0, nullptr, 0);
    if (!m_separation)
        return;
    // The separator occupies index 1, which is why item i sits at entry i + 2 here and in the
    // conversions below.
    InsertPopupSeparator(m_item, 1);
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    jovADMList* list = sADMItem.GetList(m_item);
    bool reachable = true;
    for (int32_t i = 0; i < m_separation->GetCount(); ++i) {
        const CSeparationItem* item = m_separation->GetSepItem(i);
        // The flag drops at the excluded item and is not raised again: with three items and item 1
        // excluded, entry 2 is enabled while 3 and 4 are not.
        if (item == excluded)
            reachable = false;
        // A null item still gets an entry, with an empty name, so that the entries after it keep
        // their item numbers.
        const std::string name = item ? item->Name().substr(0, kMaxName) : std::string();
        AppendPopupEntryText(m_item, name.c_str(), i + 2, nullptr, 0);
        if (jovADMEntry* entry = list ? lists.IndexEntry(list, i + 2) : nullptr) {
            entries.SetID(entry, i + 2);
            entries.Enable(entry, reachable ? 1 : 0);
        }
    }
}

void SepFilterSeparationPopupPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == KalidorMessages::kSetPopup) {
        // Like the channel popup, a set entry is chosen: it is written and reported.
        if (parameter && SelectIndex(*static_cast<const int32_t*>(parameter)))
            Broadcast(*static_cast<const int32_t*>(parameter));
        return;
    }
    if (message != KalidorMessages::kFilterCurrent) {
        PopupPane::ListenToMessage(message, parameter);
        return;
    }
    auto* filter = static_cast<CSeparationFilter*>(parameter);
    // This kind check is what makes the static_cast to CSepFilterSeparation valid, here and in
    // Broadcast.
    m_filter = filter && filter->GetFilterType() == CSepFilterSeparation::kType ? filter : nullptr;
    if (!m_filter) {
        sADMItem.Enable(m_item, 0);
        return;
    }
    RebuildEntries(m_filter->GetItem());
    int32_t source = static_cast<CSepFilterSeparation*>(m_filter)->GetSourceItem();
    // Selected after the rebuild, which cleared the old entries; source 3 selects entry 5.
    SelectIndex(source == -1 ? 0 : source + 2);
    sADMItem.Enable(m_item, 1);
    BroadcastQuietly(KalidorMessages::kSetReadout, &source);
}

void SepFilterSeparationPopupPane::Broadcast(int32_t index)
{
    if (auto* filter = static_cast<CSepFilterSeparation*>(m_filter)) {
        const int32_t source = index == 0 ? -1 : index - 2;
        // The undo state is saved before the write so that it holds the old source; choosing the
        // same source again adds no step.
        if (source != filter->GetSourceItem())
            BeginChange(true);
        filter->SetSourceItem(source);
    }
    PopupPane::Broadcast(index);
}

int16_t SepFilterSeparationPopupPane::BeginChange(bool clearRedo)
{
    return BeginSepChange(m_separation, clearRedo);
}

void SepFilterSeparationPopupPane::CancelChange()
{
    CancelSepChange(m_separation);
}

void SepFilterSeparationPopupPane::CommitChange()
{
    CommitSepChange(m_separation);
}
