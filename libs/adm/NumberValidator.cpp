/*
 * Checks the number in a control after it loses the focus and replaces bad input with an
 * acceptable value. OnKillFocus only marks the check; OnIdle later runs Validate, which writes
 * back a formatted or corrected value and returns false when it had to warn the user. Parsing,
 * formatting and the range test come from the derived class. The transfer methods copy between the
 * control and a bound variable, and do nothing without one.
 */
#include "libs/adm/NumberValidator.h"

#include <wx/event.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/textentry.h>
#include <wx/toplevel.h>
#include <wx/window.h>

template <typename T, typename L>
NumberValidator<T, L>::NumberValidator(L minimum, L maximum) : m_min(minimum), m_max(maximum)
{
}

template <typename T, typename L>
NumberValidator<T, L>::NumberValidator(const NumberValidator& other)
    : wxValidator(other), m_value(other.m_value), m_min(other.m_min), m_max(other.m_max),
      m_rangeSet(other.m_rangeSet)
{
    // Only this constructor binds the handlers, so a validator that was not made by copying does
    // not check on its own.
    Bind(wxEVT_KILL_FOCUS, &NumberValidator::OnKillFocus, this);
    Bind(wxEVT_IDLE, &NumberValidator::OnIdle, this);
}

template <typename T, typename L> void NumberValidator<T, L>::SetMin(L minimum)
{
    m_min = minimum;
    m_rangeSet = true;
}

template <typename T, typename L> void NumberValidator<T, L>::SetMax(L maximum)
{
    m_max = maximum;
    m_rangeSet = true;
}

template <typename T, typename L> void NumberValidator<T, L>::SetRange(L minimum, L maximum)
{
    m_min = minimum;
    m_max = maximum;
    m_rangeSet = true;
}

template <typename T, typename L> wxTextEntry* NumberValidator<T, L>::GetTextEntry() const
{
    return dynamic_cast<wxTextEntry*>(GetWindow());
}

template <typename T, typename L> bool NumberValidator<T, L>::Validate(wxWindow* parent)
{
    wxTextEntry* const entry = GetTextEntry();
    if (!entry)
        return true;
    // Kept before SetValue overwrites it, as the out-of-limits warning quotes what the user typed.
    const wxString text = entry->GetValue();

    L value{};
    bool failed = false;
    if (!ParseValue(text, value)) {
        // With limits 5 to 10, 0 is out of range, so "abc" and an empty text both become 5 with a
        // warning.
        value = ValueInRange(L(0)) ? L(0) : m_min;
        entry->SetValue(FormatValue(value));
        // An empty text silently becomes 0.
        if (!(value == L(0) && text.empty())) {
            wxMessageBox(wxGetTranslation("Invalid number. Defaulting to: ") + FormatValue(value),
                         wxEmptyString, wxOK | wxICON_WARNING, parent);
            failed = true;
        }
    }

    if (ValueInRange(value)) {
        if (!failed) {
            entry->SetValue(FormatValue(value));
            return true;
        }
        // The text now holds a valid substitute, yet the check still fails so that OnIdle returns
        // the focus.
        m_refocus = true;
        return false;
    }

    if (value > m_max)
        value = m_max;
    if (value < m_min)
        value = m_min;
    entry->SetValue(FormatValue(value));
    const wxString message =
        wxString::Format(wxGetTranslation("%s is out of limits (%s, %s). Defaulting to closest value: %s"),
                         text, FormatValue(m_min), FormatValue(m_max), FormatValue(value));
    wxMessageBox(message, wxEmptyString, wxOK | wxICON_WARNING, parent);
    m_refocus = true;
    return false;
}

template <typename T, typename L> bool NumberValidator<T, L>::TransferToWindow()
{
    if (m_value) {
        if (wxTextEntry* const entry = GetTextEntry())
            entry->SetValue(FormatValue(static_cast<L>(*m_value)));
    }
    return true;
}

template <typename T, typename L> bool NumberValidator<T, L>::TransferFromWindow()
{
    if (!m_value)
        return true;
    wxTextEntry* const entry = GetTextEntry();
    if (!entry)
        return true;
    L value{};
    // A failure here leaves the bound variable untouched and shows no message.
    if (!ParseValue(entry->GetValue(), value) || !ValueInRange(value))
        return false;
    *m_value = static_cast<T>(value);
    return true;
}

template <typename T, typename L> void NumberValidator<T, L>::OnKillFocus(wxFocusEvent& event)
{
    // A message box opened while the focus is moving would disturb the move, so the check waits
    // for idle time.
    m_checkPending = true;
    event.Skip();
}

template <typename T, typename L> void NumberValidator<T, L>::Refocus()
{
    wxWindow* const window = GetWindow();
    if (!window)
        return;
    window->SetFocus();
    if (wxTextEntry* const entry = GetTextEntry())
        entry->SelectAll();
}

template <typename T, typename L> void NumberValidator<T, L>::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (!m_checkPending)
        return;
    // Cleared first, since the message box in Validate runs its own event loop and a nested idle
    // event would start the check again.
    m_checkPending = false;
    wxWindow* const window = GetWindow();
    if (!window)
        return;
    if (!Validate(wxGetTopLevelParent(window))) {
        Refocus();
        if (m_refocus) {
            Refocus();
            m_refocus = false;
        }
    }
}

// The member definitions are visible only here, so another pair of types needs its own
// instantiation here.
template class NumberValidator<int, long>;
template class NumberValidator<float, double>;
