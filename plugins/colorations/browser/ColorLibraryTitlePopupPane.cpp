/*
 * Keeps the popup's entries in step with a parallel table of values, so that an entry's index
 * leads to the library ID to broadcast. Messages about opened and closing libraries change one of
 * two lists and then rebuild popup and table together. A rebuild ends on entry 0, so a library has
 * to be selected again by kShow afterwards. A choice runs from Broadcast to ReportSelection, which
 * looks the index up in the table.
 */
#include "plugins/colorations/browser/ColorLibraryTitlePopupPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "plugins/colorations/browser/CColorLibraryViewData.h"

#include <algorithm>

ColorLibraryTitlePopupPane::ColorLibraryTitlePopupPane(wxControl* item, int32_t initialIndex,
                                                       SPPlugin* plugin)
    : PopupPane(item, initialIndex, plugin), m_plugin(plugin)
{
    // Both library lists are still empty here, so this leaves just the first entry. Called from a
    // constructor, it runs this class's version even when a derived object is being built.
    FillEntries();
    ChangeMessage(kPaneEntryChosen, kChosen);
}

ItemPane* ColorLibraryTitlePopupPane::Clone()
{
    auto* pane = new ColorLibraryTitlePopupPane(CloneADMItem(), m_initialIndex, m_plugin);
    pane->CopyStateFrom(*this);
    return pane;
}

void ColorLibraryTitlePopupPane::CopyStateFrom(const ColorLibraryTitlePopupPane& other)
{
    // The popup's entries are not rebuilt here, so the copied value table fits only while the
    // cloned item holds the same entries in the same order.
    CopyValues(const_cast<ColorLibraryTitlePopupPane*>(&other));
    m_entryValues = other.m_entryValues;
    m_shared = other.m_shared;
    m_own = other.m_own;
    if (jovADMList* list = sADMItem.GetList(other.m_item))
        if (jovADMEntry* active = jovADMListSuite().GetActiveEntry(list))
            SelectIndex(jovADMEntrySuite().GetIndex(active));
}

std::string ColorLibraryTitlePopupPane::BaseNameOf(const CColorLibraryViewData& library)
{
    std::string name = library.libraryName;
    // "Inks/Spot.v2.vdb" becomes "Spot.v2": the folders go, then the last extension. A dot in
    // first place is kept, as ".vdb" would otherwise leave an empty entry.
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

void ColorLibraryTitlePopupPane::FillEntries()
{
    // Entries and values are cleared and added in pairs; adding to one without the other would
    // shift each later index to a wrong ID.
    ClearPopupEntries(m_item);
    m_entryValues.clear();
    AppendPopupEntryText(m_item, GetPluginString(m_plugin, kNoneText).c_str(), -1, nullptr, 0);
    m_entryValues.push_back(0);
    const auto append = [&](const std::vector<Entry>& libraries, bool withPicture) {
        if (libraries.empty())
            return;
        // The separator takes up an index of its own and so needs a value too.
        InsertPopupSeparator(m_item, -1);
        m_entryValues.push_back(0);
        for (const auto& [id, name] : libraries) {
            AppendPopupEntryText(m_item, name.c_str(), -1, nullptr, 0);
            if (withPicture)
                SetPopupEntryPicture(m_item, GetPopupEntryCount(m_item) - 1, m_plugin, kSharedPicture, 1.0f,
                                     1.0f);
            m_entryValues.push_back(static_cast<int32_t>(id));
        }
    };
    append(m_shared, true);
    append(m_own, false);
    SelectIndex(0);
}

void ColorLibraryTitlePopupPane::Broadcast(int32_t index)
{
    ReportSelection(index);
}

void ColorLibraryTitlePopupPane::ReportSelection(int32_t index)
{
    // With shared library 7 and own library 9 the table is {0, 0, 7, 0, 9}: index 2 sends 7, while
    // the separator at 3 and an index of -1 send 0.
    int32_t value = index >= 0 && static_cast<size_t>(index) < m_entryValues.size()
                        ? m_entryValues[static_cast<size_t>(index)]
                        : 0;
    BroadcastQuietly(m_chosenMessage, &value);
}

void ColorLibraryTitlePopupPane::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case kOpened:
        if (const auto* library = static_cast<const CColorLibraryViewData*>(parameter)) {
            (library->shared ? m_shared : m_own).emplace_back(library->libraryID, BaseNameOf(*library));
            FillEntries();
        }
        return;
    case kShow: {
        const auto* library = static_cast<const CColorLibraryViewData*>(parameter);
        if (!library) {
            SelectIndex(0);
            return;
        }
        // The entry 0 and the separators carry 0, which is never a library's ID here.
        for (size_t index = 1; index < m_entryValues.size(); ++index)
            if (m_entryValues[index] != 0 &&
                static_cast<uint32_t>(m_entryValues[index]) == library->libraryID) {
                SelectIndex(static_cast<int32_t>(index));
                return;
            }
        // A library that is not listed leaves the selection as it was.
        return;
    }
    case kClosing:
        if (const auto* library = static_cast<const CColorLibraryViewData*>(parameter)) {
            // Both lists: the shared mark may have changed since the library was listed.
            for (auto* libraries : {&m_shared, &m_own})
                std::erase_if(*libraries, [&](const Entry& e) { return e.first == library->libraryID; });
            // The rebuild selects entry 0 even when the library that closes was not the selected
            // one.
            FillEntries();
        }
        return;
    default:
        PopupPane::ListenToMessage(message, parameter);
        return;
    }
}
