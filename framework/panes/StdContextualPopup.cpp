/*
 * Builds and runs a contextual menu held as one dialog-manager list, created with the object and
 * destroyed with it or earlier through DestroyMenu. Insert, enable and check calls turn the
 * caller's index into a list place through PlaceOf, and texts and shortcut words come from the
 * dialog's plug-in. Display clears the active entry, hands the list to the dialog manager and
 * returns its answer. After DestroyMenu the object holds no list, and the entry count is 0.
 */
#include "framework/panes/StdContextualPopup.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "platform/base/Utf.h"

#include <cstring>

namespace {
jovADMListSuite sLists;
jovADMEntrySuite sEntries;
} // namespace

StdContextualPopup::StdContextualPopup(wxDialog* dialog) : m_dialog(dialog)
{
    sADMBasic.CreateMenu(&m_list);
}

StdContextualPopup::~StdContextualPopup()
{
    if (m_list)
        sADMBasic.DestroyMenu(m_list);
}

int32_t StdContextualPopup::PlaceOf(int32_t index)
{
    // Here -1 stands for the place after the last entry. The offset is cut to 16 signed bits, so
    // an offset of 65535 counts as -1 and index 3 gives place 2.
    if (index == -1)
        index = CountEntries();
    return index + static_cast<int16_t>(m_indexOffset);
}

void StdContextualPopup::RemoveAllEntries()
{
    ListRemoveAllEntries(m_list);
}

void StdContextualPopup::RemoveEntry(int32_t index)
{
    // Unlike in PlaceOf, -1 means the last entry itself, so with five entries it removes entry 4.
    sLists.RemoveEntry(m_list, index == -1 ? CountEntries() - 1 : index);
}

bool StdContextualPopup::RemoveEntryByText(const char* text)
{
    jovADMEntry* entry = sLists.FindEntry(m_list, MarkedText(UnmarkedText(text)).c_str());
    if (!entry)
        return false;
    // The list removes by index, so the entry that was found is asked for its own.
    sLists.RemoveEntry(m_list, sEntries.GetIndex(entry));
    return true;
}

int32_t StdContextualPopup::InsertSeparator(int32_t index)
{
    return ListInsertSeparator(m_list, PlaceOf(index));
}

int32_t StdContextualPopup::InsertEntry(const char* text, int32_t index, const char* keyText, int32_t flags)
{
    SPPlugin* plugin = m_dialog ? sADMDialog.GetPluginRef(m_dialog) : nullptr;
    return ListInsertEntryText(m_list, plugin, text, PlaceOf(index), keyText, flags);
}

int32_t StdContextualPopup::InsertEntryFromString(int32_t stringID, int32_t index, const char* keyText,
                                                  int32_t flags)
{
    const int32_t place = PlaceOf(index);
    // The entry goes into the list even without a dialog, but then it gets neither text nor ID,
    // since the strings come from the dialog's plug-in. The place is returned in every case, even
    // when the list gives no entry back.
    jovADMEntry* entry = sLists.InsertEntry(m_list, place);
    if (m_dialog && entry) {
        SPPlugin* plugin = sADMDialog.GetPluginRef(m_dialog);
        std::string text = GetPluginString(plugin, stringID);
        if (keyText)
            text = ::MakeShortcutText(plugin, text, keyText, flags);
        SetEntryTextUTF8(entry, text);
        // The ID is the place with the offset already added, the same number the caller gets back.
        sEntries.SetID(entry, place);
    }
    return place;
}

int32_t StdContextualPopup::InsertEntriesFromStrings(int32_t firstID, int32_t lastID, int32_t index)
{
    SPPlugin* plugin = m_dialog ? sADMDialog.GetPluginRef(m_dialog) : nullptr;
    return ListInsertEntriesFromStrings(m_list, plugin, firstID, lastID, PlaceOf(index));
}

void StdContextualPopup::SelectEntry(int32_t index)
{
    // An index outside the list is ignored, which on an empty list is any index.
    if (index >= 0 && index < CountEntries())
        sEntries.Select(sLists.IndexEntry(m_list, index), 1);
}

bool StdContextualPopup::SelectEntryByText(const char* text)
{
    jovADMEntry* entry = sLists.FindEntry(m_list, MarkedText(UnmarkedText(text)).c_str());
    if (!entry)
        return false;
    sEntries.Select(entry, 1);
    return true;
}

void StdContextualPopup::MakeShortcutText(char* destination, int32_t size, const char* text,
                                          const char* keyText, int32_t flags)
{
    // At least one byte is needed for the closing zero.
    if (!destination || size <= 0)
        return;
    SPPlugin* plugin = m_dialog ? sADMDialog.GetPluginRef(m_dialog) : nullptr;
    const std::string result = ::MakeShortcutText(plugin, UnmarkedText(text), keyText, flags);
    // With a size of 8 at most 7 bytes of text are kept, and fewer when the seventh would split a
    // character.
    const size_t length = tvrk::base::Utf::Utf8Cut(result, static_cast<size_t>(size - 1));
    std::memcpy(destination, result.data(), length);
    destination[length] = '\0';
}

jovADMList* StdContextualPopup::GetList()
{
    return m_list;
}

int32_t StdContextualPopup::Display(int32_t h, int32_t v)
{
    if (!m_dialog || !m_list)
        return -1;
    // An entry left active by an earlier display must not count as active when the menu opens
    // again.
    DeactivateAll();
    return sADMBasic.DisplayMenu(m_list, m_dialog, _t_ADMPoint{h, v});
}

void StdContextualPopup::DestroyMenu()
{
    if (m_list)
        sADMBasic.DestroyMenu(m_list);
    // Cleared so that the destructor does not destroy the same menu twice and Display answers -1.
    m_list = nullptr;
}

int32_t StdContextualPopup::GetSelectedIndex()
{
    jovADMEntry* active = sLists.GetActiveEntry(m_list);
    return active ? sEntries.GetIndex(active) : -1;
}

void StdContextualPopup::DeactivateAll()
{
    const int32_t count = CountEntries();
    for (int32_t asked = 0; asked < count; ++asked) {
        jovADMEntry* active = sLists.GetActiveEntry(m_list);
        if (!active)
            return;
        sEntries.Activate(active, 0);
    }
}

bool StdContextualPopup::IsAvailable()
{
    return true;
}

bool StdContextualPopup::EnableEntry(int32_t index)
{
    // The range is tested after the offset is added. With an offset of 0 an index of -1 becomes
    // the entry count, so it is refused and does not reach the last entry.
    const int32_t place = PlaceOf(index);
    if (place < 0 || place >= CountEntries())
        return false;
    sEntries.Enable(sLists.IndexEntry(m_list, place), 1);
    return true;
}

bool StdContextualPopup::DisableEntry(int32_t index)
{
    const int32_t place = PlaceOf(index);
    if (place < 0 || place >= CountEntries())
        return false;
    sEntries.Enable(sLists.IndexEntry(m_list, place), 0);
    return true;
}

void StdContextualPopup::CheckEntry(int32_t index)
{
    const int32_t place = PlaceOf(index);
    // A place outside the list is skipped silently; the caller gets no answer, unlike with
    // EnableEntry.
    if (place >= 0 && place < CountEntries())
        sEntries.Check(sLists.IndexEntry(m_list, place), 1);
}

void StdContextualPopup::UncheckEntry(int32_t index)
{
    const int32_t place = PlaceOf(index);
    if (place >= 0 && place < CountEntries())
        sEntries.Check(sLists.IndexEntry(m_list, place), 0);
}

void StdContextualPopup::SetIndexOffset(int32_t offset)
{
    m_indexOffset = offset;
}

int32_t StdContextualPopup::GetIndexOffset()
{
    return m_indexOffset;
}

int32_t StdContextualPopup::CountEntries()
{
    // The 0 given without a list makes every place fail the range tests above, so those calls
    // never look up an entry in a null list.
    return m_list ? sLists.NumberOfEntries(m_list) : 0;
}
