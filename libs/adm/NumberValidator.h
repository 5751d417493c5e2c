// NumberValidator: the common base of the two validators that guard numeric
// text items (IntegerValidator<int>, FloatingPointValidator<float>). T is the
// item's value type, L the type of its limits.
//
// The validator watches its control: losing the focus marks a check as
// pending, and the next idle event runs Validate with the control's
// top-level window as parent. A failed check gives the control the focus
// back with all its text selected, so the dialog stays usable.
#pragma once

#include <wx/validate.h>

class wxFocusEvent;
class wxIdleEvent;
class wxTextEntry;

template <typename T, typename L> class NumberValidator : public wxValidator
{
public:
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

    // Minimum and maximum back to those of a new validator; no range set.
    virtual void ClearRange() = 0;
    virtual bool ValueInRange(L value) const = 0;
    virtual wxString FormatValue(L value) const = 0;
    // Parses the whole text; false when it is not a number.
    virtual bool ParseValue(const wxString& text, L& value) const = 0;

    L GetMin() const { return m_min; }
    L GetMax() const { return m_max; }
    bool IsRangeSet() const { return m_rangeSet; }
    void SetMin(L minimum);
    void SetMax(L maximum);
    void SetRange(L minimum, L maximum);

    // The text entry of the validated control (a text control or combo box);
    // null for other controls, which always validate.
    wxTextEntry* GetTextEntry() const;

protected:
    NumberValidator(L minimum, L maximum);
    // Copies the fields with the flags cleared and binds the focus and idle
    // handlers (used by Clone, so that every installed copy watches its control).
    NumberValidator(const NumberValidator& other);

    T* m_value = nullptr; // bound variable; the dialog manager binds none
    L m_min;
    L m_max;
    bool m_rangeSet = false;
    bool m_checkPending = false;
    bool m_refocus = false;

private:
    void OnKillFocus(wxFocusEvent& event);
    void OnIdle(wxIdleEvent& event);
    void Refocus();
};

extern template class NumberValidator<int, long>;
extern template class NumberValidator<float, double>;
