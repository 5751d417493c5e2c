/*
 * Combines two facts, whether a library is open and which coloration is current, into the enabled
 * state of the button and its entries. Either change is stored first and then applied by
 * UpdateState.
 */
#include "plugins/colorations/panes/ColorationsSyncBtnPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"

ColorationsSyncBtnPane::ColorationsSyncBtnPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                                               int32_t disabledPicture)
    : PictureMenuButtonPane(item, normalPicture, pressedPicture, disabledPicture, nullptr, false, false)
{
    LoadMenuFromStrings(kSyncByNameEntryText, kSyncByColorEntryText);
}

ColorationsSyncBtnPane::~ColorationsSyncBtnPane() = default;

int32_t ColorationsSyncBtnPane::Init()
{
    const int32_t result = PictureMenuButtonPane::Init();
    // Runs after the base class so that the state worked out here is the last one applied.
    UpdateState();
    return result;
}

void ColorationsSyncBtnPane::UpdateState()
{
    m_enabled = m_libraryOpen;
    m_initialEnabled = m_enabled ? 1 : 0;
    sADMItem.Enable(m_item, m_enabled ? 1 : 0);
    // The entries can be stale while the button is disabled; opening a library runs this method
    // again and refreshes them.
    if (!m_enabled)
        return;
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    jovADMList* list = sADMItem.GetList(m_item);
    const int32_t count = list != nullptr ? lists.NumberOfEntries(list) : 0;
    for (int32_t i = 0; i < count; ++i)
        if (jovADMEntry* entry = lists.IndexEntry(list, i))
            entries.Enable(entry, m_coloration != nullptr ? 1 : 0);
}

void ColorationsSyncBtnPane::ListenToMessage(int32_t message, void* parameter)
{
    // This message is consumed here and does not reach the base class.
    if (message == kCurrentColorationMessage) {
        m_coloration = static_cast<NColoration*>(parameter);
        UpdateState();
    } else {
        PictureMenuButtonPane::ListenToMessage(message, parameter);
    }
}

void ColorationsSyncBtnPane::SetLibraryOpen(bool open)
{
    m_libraryOpen = open;
    UpdateState();
}

void ColorationsSyncBtnPane::Broadcast(int32_t index)
{
    // The parameter is the address of a local argument, so listeners must read the index during
    // the call.
    BroadcastMessage(kSyncWithLibraryMessage, &index);
}
