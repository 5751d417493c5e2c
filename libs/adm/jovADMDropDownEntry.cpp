/*
 * Implements one list entry for three kinds of wx drop-down control in a single template. The
 * entry holds a control pointer, an index and a separator flag; text and selection are read from
 * and written to the control on each call. Items() hides where the items live, in the control
 * itself or in the popup of a jovComboCtrl, and HasItem() checks the index before an item's text
 * is touched. The explicit instantiations at the end supply the code for the three control types.
 */
#include "libs/adm/jovADMDropDownEntry.h"

#include "libs/adm/ADMText.h"
#include "libs/adm/jovADMList.h"
#include "libs/adm/jovComboCtrl.h"
#include "libs/adm/jovListBoxComboPopup.h"

#include <type_traits>
#include <wx/choice.h>
#include <wx/combobox.h>

namespace {
// Three U+2015 HORIZONTAL BAR: a separator of a wxChoice or wxComboBox list.
const wxString kBarSeparator(L"\u2015\u2015\u2015");
} // namespace

template <class T>
jovADMDropDownEntry<T>::jovADMDropDownEntry(T* control, int32_t index) : m_control(control), m_index(index)
{
}

template <class T> jovADMDropDownEntry<T>::~jovADMDropDownEntry() = default;

// The result may be null, for a null control or a combo without a popup, so callers test it or go
// through HasItem first.
template <class T> wxControlWithItems* jovADMDropDownEntry<T>::Items() const
{
    if constexpr (std::is_same_v<T, jovComboCtrl>)
        return m_control ? m_control->GetComboPopup() : nullptr;
    else
        return m_control;
}

template <class T> bool jovADMDropDownEntry<T>::HasItem() const
{
    wxControlWithItems* items = Items();
    // In a list of three items, indexes 0 to 2 pass; -1 and 3 fail.
    return items && m_index >= 0 && static_cast<unsigned>(m_index) < items->GetCount();
}

template <class T> void jovADMDropDownEntry<T>::SetID(int32_t) {}

template <class T> int32_t jovADMDropDownEntry<T>::GetID()
{
    return m_index;
}

template <class T> int32_t jovADMDropDownEntry<T>::GetIndex()
{
    return m_index;
}

template <class T> jovADMList* jovADMDropDownEntry<T>::GetList()
{
    if (!m_control)
        return nullptr;
    // The cast to wxEvtHandler picks the client object of the control itself; the item container
    // has a GetClientObject of its own that takes an item index. The dynamic_cast gives null if
    // the object is not a list.
    return dynamic_cast<jovADMList*>(static_cast<wxEvtHandler*>(m_control)->GetClientObject());
}

template <class T> void jovADMDropDownEntry<T>::Select(int32_t flag)
{
    // Only selecting needs an existing item; deselecting sets wxNOT_FOUND and does not use the
    // index.
    if (!HasItem() && flag)
        return;
    wxControlWithItems* items = Items();
    if (!items)
        return;
    items->SetSelection(flag ? m_index : wxNOT_FOUND);
    // The text field of a jovComboCtrl is separate from its popup list, so it is set to match the
    // selection.
    if constexpr (std::is_same_v<T, jovComboCtrl>)
        m_control->SetValue(flag ? items->GetString(m_index) : wxString());
}

template <class T> int32_t jovADMDropDownEntry<T>::IsSelected()
{
    wxControlWithItems* items = Items();
    return items && items->GetSelection() == m_index ? 1 : 0;
}

template <class T> void jovADMDropDownEntry<T>::SetText(const char* text)
{
    if (!HasItem())
        return;
    Items()->SetString(m_index, DecodeADMText(text));
    if constexpr (std::is_same_v<T, jovComboCtrl>)
        UpdateComboPopupSize(m_control);
}

template <class T> void jovADMDropDownEntry<T>::GetText(char* buffer, int32_t length)
{
    // Without an item an empty text is encoded, so the buffer is still handed to the encoder.
    EncodeADMText(HasItem() ? Items()->GetString(m_index) : wxString(), buffer, length);
}

template <class T> int32_t jovADMDropDownEntry<T>::GetTextLength()
{
    return HasItem() ? static_cast<int32_t>(Items()->GetString(m_index).length()) : 0;
}

// Has an effect only for jovComboCtrl; in the other two instantiations flag is unused.
template <class T> void jovADMDropDownEntry<T>::Enable([[maybe_unused]] int32_t flag)
{
    if constexpr (std::is_same_v<T, jovComboCtrl>) {
        if (jovListBoxComboPopup* popup = m_control ? m_control->GetComboPopup() : nullptr)
            popup->SetItemEnabled(m_index, flag != 0);
    }
}

template <class T> int32_t jovADMDropDownEntry<T>::IsEnabled()
{
    if constexpr (std::is_same_v<T, jovComboCtrl>) {
        jovListBoxComboPopup* popup = m_control ? m_control->GetComboPopup() : nullptr;
        // Without a popup the entry counts as enabled.
        return popup && !popup->IsItemEnabled(m_index) ? 0 : 1;
    }
    return 1;
}

template <class T> void jovADMDropDownEntry<T>::Check(int32_t) {}

template <class T> int32_t jovADMDropDownEntry<T>::IsChecked()
{
    return 0;
}

template <class T> void jovADMDropDownEntry<T>::MakeSeparator(int32_t flag)
{
    // Stored even if the item does not exist, since IsSeparator answers from this field and not
    // from the control.
    m_separator = flag ? 1 : 0;
    if constexpr (std::is_same_v<T, jovComboCtrl>) {
        jovListBoxComboPopup* popup = m_control ? m_control->GetComboPopup() : nullptr;
        if (!popup)
            return;
        if (flag) {
            popup->AddSeparator(m_index);
            if (HasItem())
                popup->SetString(m_index, popup->SeparatorText());
        } else {
            // Clears the mark only; the text written when the separator was made is not restored.
            popup->RemoveSeparator(m_index);
        }
    } else {
        if (flag && HasItem())
            Items()->SetString(m_index, kBarSeparator);
    }
}

template <class T> int32_t jovADMDropDownEntry<T>::IsSeparator()
{
    return m_separator;
}

template <class T> void jovADMDropDownEntry<T>::SetPictureID(SPPlugin*, int32_t, float, float) {}

template class jovADMDropDownEntry<wxChoice>;
template class jovADMDropDownEntry<wxComboBox>;
template class jovADMDropDownEntry<jovComboCtrl>;
