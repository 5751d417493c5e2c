/*
 * Implements the list operations once for three control types by working on the wxControlWithItems
 * that Items() returns. Entries live as client objects of the items, so deleting an item deletes
 * its entry. Searches and the active entry end in IndexEntry, which also refreshes the position an
 * entry remembers. The combo variant has extra steps that keep its popup in line with the items.
 */
#include "libs/adm/jovADMListDropDown.h"

#include "libs/adm/ADMText.h"
#include "libs/adm/jovADMDropDownEntry.h"
#include "libs/adm/jovComboCtrl.h"
#include "libs/adm/jovListBoxComboPopup.h"

#include <memory>
#include <type_traits>
#include <wx/choice.h>
#include <wx/combobox.h>

template <class T> jovADMListDropDown<T>::jovADMListDropDown(T* control) : m_control(control) {}

template <class T> jovADMListDropDown<T>::~jovADMListDropDown() = default;

// Null when there is no control or the combo has no popup; callers test for it before touching
// m_control.
template <class T> wxControlWithItems* jovADMListDropDown<T>::Items() const
{
    if constexpr (std::is_same_v<T, jovComboCtrl>)
        return m_control ? m_control->GetComboPopup() : nullptr;
    else
        return m_control;
}

template <class T> jovADMEntry* jovADMListDropDown<T>::InsertEntry(int32_t index)
{
    wxControlWithItems* items = Items();
    // An index equal to the count appends: with 3 items, 0 to 3 are accepted while -1 and 4 give
    // null.
    if (!items || index < 0 || static_cast<unsigned>(index) > items->GetCount())
        return nullptr;
    auto* entry = new jovADMDropDownEntry<T>(m_control, index);
    // The item owns its entry from here on.
    items->Insert(wxString(), static_cast<unsigned>(index), entry);
    if constexpr (std::is_same_v<T, jovComboCtrl>) {
        // The popup can be used unchecked because Items() has just returned it as non-null. The
        // item must exist before it is prepared and the popup is resized.
        m_control->GetComboPopup()->PrepareNewItem(index);
        UpdateComboPopupSize(m_control);
    }
    return entry;
}

template <class T> void jovADMListDropDown<T>::RemoveEntry(int32_t index)
{
    wxControlWithItems* items = Items();
    if (!items || index < 0 || static_cast<unsigned>(index) >= items->GetCount())
        return;
    // Deletes the entry too, so pointers to it are invalid from here on.
    items->Delete(static_cast<unsigned>(index));
    // The popup is resized only while items remain; removing the last one clears the separators
    // instead.
    if constexpr (std::is_same_v<T, jovComboCtrl>) {
        if (items->GetCount() > 0)
            UpdateComboPopupSize(m_control);
        else
            m_control->GetComboPopup()->ClearSeparators();
    }
}

template <class T> jovADMEntry* jovADMListDropDown<T>::IndexEntry(int32_t index)
{
    wxControlWithItems* items = Items();
    // Client objects may only be asked for once the container holds some, hence the test before
    // GetClientObject.
    if (!items || index < 0 || static_cast<unsigned>(index) >= items->GetCount() ||
        !items->HasClientObjectData())
        return nullptr;
    auto* entry = dynamic_cast<jovADMDropDownEntry<T>*>(items->GetClientObject(static_cast<unsigned>(index)));
    // Inserting or removing items shifts later ones without telling their entries. An entry made
    // at 1 moves to 2 after an insert at 0, and is corrected here when index 2 is looked up.
    if (entry)
        entry->SetIndex(index);
    return entry;
}

template <class T> jovADMEntry* jovADMListDropDown<T>::FindEntry(const char* text)
{
    wxControlWithItems* items = Items();
    if (!items)
        return nullptr;
    const wxString wanted = DecodeADMText(text);
    const unsigned count = items->GetCount();
    // The first match wins when several items have the same text.
    for (unsigned i = 0; i < count; ++i)
        if (items->GetString(i).IsSameAs(wanted, false))
            return IndexEntry(static_cast<int32_t>(i));
    return nullptr;
}

template <class T> jovADMEntry* jovADMListDropDown<T>::GetActiveEntry()
{
    wxControlWithItems* items = Items();
    if (!items || items->IsEmpty())
        return nullptr;
    const int selection = items->GetSelection();
    // With nothing selected the first entry counts as active; the list is known not to be empty
    // here.
    return IndexEntry(selection == wxNOT_FOUND ? 0 : selection);
}

template <class T> int32_t jovADMListDropDown<T>::NumberOfEntries()
{
    wxControlWithItems* items = Items();
    return items ? static_cast<int32_t>(items->GetCount()) : 0;
}

// The member bodies are visible only here, so a further control type needs its own instantiation
// in this place.
template class jovADMListDropDown<wxChoice>;
template class jovADMListDropDown<wxComboBox>;
template class jovADMListDropDown<jovComboCtrl>;
