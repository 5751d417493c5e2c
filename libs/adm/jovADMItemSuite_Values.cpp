// Item suite: values, limits, precision, increments, text, kinds and the
// item properties that a toolkit control does not keep itself.
//
// A text item that shows a number carries a number validator. The value,
// limit and precision operations install one when the item has none; when the
// item holds a validator of the other kind or a character filter, it is
// replaced by a new one of the kind the operation needs (limits and range of
// the old one are not carried over).
#include "libs/adm/jovADMItemSuite.h"

#include "libs/adm/ADMConversions.h"
#include "libs/adm/ADMNumberText.h"
#include "libs/adm/ADMPluginFiles.h"
#include "libs/adm/ADMText.h"
#include "libs/adm/ADMWindowHelpers.h"
#include "libs/adm/FloatingPointValidator.h"
#include "libs/adm/IntegerValidator.h"
#include "libs/adm/ItemNumbers.h"
#include "libs/adm/jovADMDialogSuite5.h"
#include "libs/adm/jovADMList.h"
#include "libs/adm/jovComboCtrl.h"
#include "libs/adm/jovCustomCtrl.h"

#include <climits>
#include <string>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>
#include <wx/toplevel.h>
#include <wx/valtext.h>

namespace {

// Fills both halves of the limits pair when an item has no entry in m_limits, so GetMinFloatValue
// and GetMaxFloatValue answer -1 for an item that was given no range.
constexpr float kNoLimit = -1.0f;
constexpr float kDefaultSmallIncrement = 1.0f;
constexpr float kDefaultLargeIncrement = 10.0f;
// GetPrecision returns this for an item without a stored precision, and SetPrecision ignores it as
// an argument.
constexpr int32_t kNoPrecision = -1;
// SetFloatValue writes its text through a buffer of this size.
constexpr int32_t kFloatTextBuffer = 32;
// Style bits of the alignment that GetJustify and SetJustify read and add.
constexpr long kCentreStyle = 0x100;
constexpr long kRightStyle = 0x200;

// GetItemType returns pointers to these static arrays, so a caller may keep the pointer and must
// not free it.
const char kUserType[] = "ADM User Type";
const char kTextStaticType[] = "ADM Text Static Type";
const char kTextEditType[] = "ADM Text Edit Type";
const char kCheckBoxType[] = "ADM Text Check Box Type";
const char kRadioButtonType[] = "ADM Text Radio Button Type";
const char kScrollbarType[] = "ADM Scrollbar Type";
const char kSliderType[] = "ADM Slider Type";
const char kPopupMenuType[] = "ADM Popup Menu Type";
const char kPushButtonType[] = "ADM Text Push Button Type";
const char kUnknownType[] = "ADM Unknown Type";

// Reads without inserting, so asking about an unknown item leaves the map as it was. Value is
// deduced from the fallback alone, which is why the pointer maps are queried with a nullptr cast
// to void*.
template <typename Map, typename Value>
Value Lookup(const Map& map, typename Map::key_type key, Value fallback)
{
    const auto found = map.find(key);
    return found == map.end() ? fallback : found->second;
}

// Gives null both for a null item and for an item of another kind, so callers can use the result
// as their type test.
wxTextCtrl* AsText(wxControl* item)
{
    return dynamic_cast<wxTextCtrl*>(item);
}

// The validator of a text item when it is of the kind T, else null.
template <typename T> T* NumberValidatorOf(wxTextCtrl* text)
{
    return dynamic_cast<T*>(text->GetValidator());
}

// An existing integer validator is returned untouched, with its range. SetValidator stores a clone
// of its argument, so the temporary may die here, but the pointer to configure has to be read back
// from the control.
IntegerValidator<int>* EnsureIntegerValidator(wxTextCtrl* text)
{
    if (auto* existing = NumberValidatorOf<IntegerValidator<int>>(text))
        return existing;
    text->SetValidator(IntegerValidator<int>());
    return NumberValidatorOf<IntegerValidator<int>>(text);
}

// The precision counts only for a newly installed validator. One that is already there keeps its
// own until SetPrecision changes it.
FloatingPointValidator<float>* EnsureFloatValidator(wxTextCtrl* text, int32_t precision)
{
    if (auto* existing = NumberValidatorOf<FloatingPointValidator<float>>(text))
        return existing;
    text->SetValidator(FloatingPointValidator<float>(precision));
    return NumberValidatorOf<FloatingPointValidator<float>>(text);
}

// The number text of a text item or the label of a static text.
bool ItemNumberText(wxControl* item, wxString& text)
{
    if (wxTextCtrl* edit = AsText(item)) {
        text = edit->GetValue();
        return true;
    }
    if (wxStaticText* label = dynamic_cast<wxStaticText*>(item)) {
        text = label->GetLabel();
        return true;
    }
    // False tells the caller that the item shows no number text at all, which differs from true
    // with an empty string.
    return false;
}

// The whole text must be a decimal integer: "12abc" and "2.5" fail, and "010" is 10, not octal. On
// failure value is left unchanged.
bool ParseInt32(const wxString& text, int32_t& value)
{
    long parsed = 0;
    // The range test matters where long has 64 bits: there "3000000000" converts without error and
    // would be cut to a wrong int32_t by the cast.
    if (!text.ToLong(&parsed, 10) || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

// Shows a modal message and returns nothing. The fallback is just the text displayed, so the
// caller must itself return the matching number. A null item gives a message box without an owner.
void ReportInvalidNumber(wxControl* item, const char* fallback)
{
    wxWindow* const owner = item ? wxGetTopLevelParent(item) : nullptr;
    wxMessageBox(wxGetTranslation("Invalid number. Defaulting to: ") + fallback, wxEmptyString,
                 wxOK | wxICON_WARNING, owner);
}

int32_t Truncate(float value)
{
    return ItemNumbers::TruncateFloatToInt32(value);
}

// The text in the system code page (UTF-8 here).
std::string SystemText(const wxString& text)
{
    // The buffer must outlive the copy below, since data() points into it. Its length is passed
    // along so that the copy does not depend on finding a terminator.
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

} // namespace

// --- Values ---------------------------------------------------------------

int32_t jovADMItemSuite::GetBooleanValue(wxControl* item)
{
    if (wxCheckBox* box = dynamic_cast<wxCheckBox*>(item))
        return box->GetValue() ? 1 : 0;
    if (wxRadioButton* radio = dynamic_cast<wxRadioButton*>(item))
        return radio->GetValue() ? 1 : 0;
    return 0;
}

// Any nonzero value checks the item, so storing 5 reads back as 1 from GetBooleanValue. Items that
// are neither check boxes nor radio buttons are left alone.
void jovADMItemSuite::SetBooleanValue(wxControl* item, int32_t value)
{
    if (wxCheckBox* box = dynamic_cast<wxCheckBox*>(item))
        box->SetValue(value != 0);
    else if (wxRadioButton* radio = dynamic_cast<wxRadioButton*>(item))
        radio->SetValue(value != 0);
}

float jovADMItemSuite::LimitsMinimum(wxControl* item) const
{
    return Lookup(m_limits, item, std::pair<float, float>(kNoLimit, kNoLimit)).first;
}

float jovADMItemSuite::ClampToItemLimits(wxControl* item, float value) const
{
    const std::pair<float, float> limits =
        Lookup(m_limits, item, std::pair<float, float>(kNoLimit, kNoLimit));
    return ItemNumbers::ClampToLimits(value, limits.first, limits.second);
}

int32_t jovADMItemSuite::GetIntValue(wxControl* item)
{
    if (wxSlider* slider = dynamic_cast<wxSlider*>(item))
        return slider->GetValue();
    // The bar works with positions that start at zero, as set up by SetMinMaxIntValue, so the
    // stored minimum is needed to turn a thumb position into the item's value.
    if (wxScrollBar* bar = dynamic_cast<wxScrollBar*>(item))
        return ItemNumbers::ScrollbarValueFromThumb(bar->GetThumbPosition(), LimitsMinimum(item));
    wxString text;
    if (ItemNumberText(item, text)) {
        int32_t value = 0;
        // An empty field counts as 0 without a message. Without this test ParseInt32 would fail on
        // it and the user would get the warning box.
        if (text.empty())
            return 0;
        if (ParseInt32(text, value))
            return value;
    }
    // Reached by text that is no int32_t, such as "abc", and by items without number text, a null
    // item included.
    ReportInvalidNumber(item, "0");
    return 0;
}

void jovADMItemSuite::SetIntValue(wxControl* item, int32_t value)
{
    if (wxSlider* slider = dynamic_cast<wxSlider*>(item)) {
        slider->SetValue(value);
        slider->Refresh();
    } else if (wxScrollBar* bar = dynamic_cast<wxScrollBar*>(item)) {
        bar->SetThumbPosition(ItemNumbers::ScrollbarThumbFromValue(value, LimitsMinimum(item)));
    } else if (wxTextCtrl* text = AsText(item)) {
        // ChangeValue, unlike SetValue, sends no text event, so a value set by the program is not
        // reported as an edit by the user.
        text->ChangeValue(wxString::Format("%d", value));
        EnsureIntegerValidator(text);
        // Value, limit and increment setters all make this call, often several times for one item,
        // so SetupKeyDownHandler has to tolerate repetition.
        SetupKeyDownHandler(item);
    } else if (wxStaticText* label = dynamic_cast<wxStaticText*>(item)) {
        label->SetLabel(wxString::Format("%d", value));
    }
}

float jovADMItemSuite::GetFloatValue(wxControl* item)
{
    if (wxSlider* slider = dynamic_cast<wxSlider*>(item))
        return static_cast<float>(slider->GetValue());
    wxString text;
    if (ItemNumberText(item, text)) {
        // Returns before any clamping, so an empty field reads as 0 even when the item's limits
        // exclude 0.
        if (text.empty())
            return 0.0f;
        float value = 0.0f;
        // Text that does not parse gives 0 moved into the limits, with no message box, unlike
        // GetIntValue.
        DefaultTextToFloat(item, SystemText(text).c_str(), &value);
        return value;
    }
    ReportInvalidNumber(item, "0.0");
    return 0.0f;
}

void jovADMItemSuite::SetFloatValue(wxControl* item, float value)
{
    if (wxSlider* slider = dynamic_cast<wxSlider*>(item)) {
        // A slider holds whole numbers, so the float is converted first. Its own range applies
        // here; m_limits is not consulted on this path.
        slider->SetValue(Truncate(value));
        slider->Refresh();
        return;
    }
    wxTextCtrl* const text = AsText(item);
    wxStaticText* const label = text ? nullptr : dynamic_cast<wxStaticText*>(item);
    if (!text && !label)
        return;
    // When no precision was stored, a new validator is built with kNoPrecision.
    if (text)
        EnsureFloatValidator(text, GetPrecision(item));
    char buffer[kFloatTextBuffer];
    // The value is clamped and formatted in this call. The control keeps nothing but the resulting
    // text, so a later GetFloatValue returns the number as printed, not the float passed in.
    DefaultFloatToText(item, value, buffer, sizeof buffer);
    if (text) {
        text->ChangeValue(wxString::FromUTF8(buffer));
        SetupKeyDownHandler(item);
    } else {
        label->SetLabel(wxString::FromUTF8(buffer));
    }
}

// Clamps before formatting, so the text never shows the raw value when the limits changed it. The
// buffer must have room for maxLength characters. The result is 1 on every call.
int32_t jovADMItemSuite::DefaultFloatToText(wxControl* item, float value, char* text, int32_t maxLength)
{
    CopyNumberText(ClampToItemLimits(item, value), text, maxLength, GetPrecision(item), false);
    return 1;
}

// Null text is handled as an empty string. The value pointer must be valid because it is written
// on every path. The result is 1 even when parsing failed, so it says nothing about the input.
int32_t jovADMItemSuite::DefaultTextToFloat(wxControl* item, const char* text, float* value)
{
    float parsed = 0.0f;
    // Resetting to 0 keeps whatever a failed parse may have left in the variable out of the
    // result. The clamp still follows.
    if (!ParseNumberText(text ? text : "", parsed))
        parsed = 0.0f;
    *value = ClampToItemLimits(item, parsed);
    return 1;
}

// Custom conversion callbacks are dropped: GetFloatValue and SetFloatValue call the default
// conversions directly.
void jovADMItemSuite::SetFloatToTextProc(wxControl*, ADMItemFloatToTextProc) {}

void jovADMItemSuite::SetTextToFloatProc(wxControl*, ADMItemTextToFloatProc) {}

// --- Limits, precision, units, increments ---------------------------------

int32_t jovADMItemSuite::GetMinIntValue(wxControl* item)
{
    if (wxSlider* slider = dynamic_cast<wxSlider*>(item))
        return slider->GetMin();
    // Items other than sliders answer -1, the same number that stands for no limit in the float
    // getters.
    return -1;
}

int32_t jovADMItemSuite::GetMaxIntValue(wxControl* item)
{
    if (wxSlider* slider = dynamic_cast<wxSlider*>(item))
        return slider->GetMax();
    return -1;
}

void jovADMItemSuite::SetMinIntValue(wxControl* item, int32_t value)
{
    if (wxSlider* slider = dynamic_cast<wxSlider*>(item)) {
        slider->SetMin(value);
    } else if (wxTextCtrl* text = AsText(item)) {
        // For a text item the bound lives in its validator. m_limits is not touched, so
        // GetMinFloatValue and ClampToItemLimits do not see it.
        EnsureIntegerValidator(text)->SetMin(value);
        SetupKeyDownHandler(item);
    }
}

void jovADMItemSuite::SetMaxIntValue(wxControl* item, int32_t value)
{
    if (wxSlider* slider = dynamic_cast<wxSlider*>(item)) {
        slider->SetMax(value);
    } else if (wxTextCtrl* text = AsText(item)) {
        EnsureIntegerValidator(text)->SetMax(value);
        SetupKeyDownHandler(item);
    }
}

void jovADMItemSuite::SetMinMaxIntValue(wxControl* item, int32_t minValue, int32_t maxValue)
{
    if (wxSlider* slider = dynamic_cast<wxSlider*>(item)) {
        slider->SetMin(minValue);
        slider->SetMax(maxValue);
    } else if (wxScrollBar* bar = dynamic_cast<wxScrollBar*>(item)) {
        // An empty range is ignored, which leaves both the bar and its stored limits as they were.
        if (minValue == maxValue)
            return;
        const wxSize size = bar->GetSize();
        // The pixel length along the bar's direction serves as both thumb size and page size
        // below.
        const int length = (bar->GetWindowStyleFlag() & wxSB_VERTICAL) ? size.GetHeight() : size.GetWidth();
        const int position = bar->GetThumbPosition() - minValue;
        // A scrollbar's highest thumb position is its range minus the thumb size, so the length is
        // added to the range to keep the maximum reachable. For 10 to 50 on a bar 200 long, the
        // range is 240 and the thumb 200, which leaves positions 0 to 40.
        bar->SetScrollbar(position, length, maxValue - minValue + length, length, true);
        // The bar itself does not know the offset, so the real limits are kept here. GetIntValue
        // and SetIntValue need the minimum to convert thumb positions.
        Entry(m_limits, item) =
            std::pair<float, float>(static_cast<float>(minValue), static_cast<float>(maxValue));
    } else if (wxTextCtrl* text = AsText(item)) {
        EnsureIntegerValidator(text)->SetRange(minValue, maxValue);
        SetupKeyDownHandler(item);
    }
}

float jovADMItemSuite::GetMinFloatValue(wxControl* item)
{
    // A slider reports its own whole-number bound, not the float that SetMinFloatValue also stored
    // in m_limits.
    if (wxSlider* slider = dynamic_cast<wxSlider*>(item))
        return static_cast<float>(slider->GetMin());
    return GetItemLimits(item).first;
}

float jovADMItemSuite::GetMaxFloatValue(wxControl* item)
{
    if (wxSlider* slider = dynamic_cast<wxSlider*>(item))
        return static_cast<float>(slider->GetMax());
    return GetItemLimits(item).second;
}

void jovADMItemSuite::SetMinFloatValue(wxControl* item, float value)
{
    if (wxSlider* slider = dynamic_cast<wxSlider*>(item)) {
        slider->SetMin(Truncate(value));
    } else if (wxTextCtrl* text = AsText(item)) {
        EnsureFloatValidator(text, GetPrecision(item))->SetMin(value);
        SetupKeyDownHandler(item);
    }
    // Reading the pair first preserves the other half. Setting a minimum of 2 on a fresh item
    // stores (2, -1), so the maximum still reads as kNoLimit. This runs for all kinds of items,
    // since static texts are clamped through m_limits too.
    std::pair<float, float> limits = GetItemLimits(item);
    limits.first = value;
    Entry(m_limits, item) = limits;
}

void jovADMItemSuite::SetMaxFloatValue(wxControl* item, float value)
{
    if (wxSlider* slider = dynamic_cast<wxSlider*>(item)) {
        slider->SetMax(Truncate(value));
    } else if (wxTextCtrl* text = AsText(item)) {
        EnsureFloatValidator(text, GetPrecision(item))->SetMax(value);
        SetupKeyDownHandler(item);
    }
    // Works on the pair as it stands: a maximum of 10 turns (2, -1) into (2, 10), so minimum and
    // maximum can be set in either order.
    std::pair<float, float> limits = GetItemLimits(item);
    limits.second = value;
    Entry(m_limits, item) = limits;
}

// Returns a copy; a change to it has no effect until it goes back through SetItemLimits.
std::pair<float, float> jovADMItemSuite::GetItemLimits(wxControl* item)
{
    return Lookup(m_limits, item, std::pair<float, float>(kNoLimit, kNoLimit));
}

// Updates the map alone. A slider's range or a validator's bounds stay as they are, unlike with
// SetMinFloatValue and SetMaxFloatValue.
void jovADMItemSuite::SetItemLimits(wxControl* item, std::pair<float, float> limits)
{
    Entry(m_limits, item) = limits;
}

int32_t jovADMItemSuite::GetPrecision(wxControl* item)
{
    return Lookup(m_precisions, item, kNoPrecision);
}

void jovADMItemSuite::SetPrecision(wxControl* item, int32_t numberOfDecimalPlaces)
{
    // Tested before the item's kind, so passing -1 does nothing and logs nothing. A stored
    // precision therefore cannot be cleared this way.
    if (numberOfDecimalPlaces == kNoPrecision)
        return;
    wxTextCtrl* const text = AsText(item);
    if (!text) {
        wxLogDebug("Precision can only be set to wxTextCtrl");
        return;
    }
    // A new validator already has this precision from its constructor; the SetPrecision call is
    // for one that was there before.
    EnsureFloatValidator(text, numberOfDecimalPlaces)->SetPrecision(numberOfDecimalPlaces);
    // DefaultFloatToText reads the stored number. Text already shown is not reformatted until the
    // next SetFloatValue.
    Entry(m_precisions, item) = numberOfDecimalPlaces;
}

// Units are not kept: the answer is fixed at 0, and the two setters that follow have no effect.
ADMUnits jovADMItemSuite::GetUnits(wxControl*)
{
    return static_cast<ADMUnits>(0);
}

void jovADMItemSuite::SetUnits(wxControl*, ADMUnits) {}

void jovADMItemSuite::ShowUnits(wxControl*, int32_t) {}

// An item without a stored step uses 1; the large step falls back to 10.
float jovADMItemSuite::GetSmallIncrement(wxControl* item)
{
    return Lookup(m_smallIncrements, item, kDefaultSmallIncrement);
}

void jovADMItemSuite::SetSmallIncrement(wxControl* item, float increment)
{
    Entry(m_smallIncrements, item) = increment;
    SetupKeyDownHandler(item);
}

float jovADMItemSuite::GetLargeIncrement(wxControl* item)
{
    return Lookup(m_largeIncrements, item, kDefaultLargeIncrement);
}

void jovADMItemSuite::SetLargeIncrement(wxControl* item, float increment)
{
    Entry(m_largeIncrements, item) = increment;
    SetupKeyDownHandler(item);
}

int32_t jovADMItemSuite::GetAllowMath(wxControl*)
{
    return 0;
}

void jovADMItemSuite::SetAllowMath(wxControl*, int32_t) {}

// --- Text -------------------------------------------------------------------

namespace {

// A text control's content is its value, not its label, so it needs its own branch. The item must
// not be null, since the other branch dereferences it. A label comes back with its mnemonic
// ampersands.
wxString ItemText(wxControl* item)
{
    if (wxTextCtrl* text = AsText(item))
        return text->GetValue();
    return item->GetLabel();
}

} // namespace

void jovADMItemSuite::GetText(wxControl* item, char* text, int32_t maxLength)
{
    EncodeADMText(ItemText(item), text, maxLength);
}

// Counts UTF-16 units without a terminator. A character above 0xFFFF takes a surrogate pair, so
// "a" followed by one emoji such as U+1F600 gives 1 + 2 = 3.
int32_t jovADMItemSuite::GetTextLength(wxControl* item)
{
    int32_t units = 0;
    for (const wxUniChar c : ItemText(item))
        units += c.GetValue() > 0xFFFF ? 2 : 1;
    return units;
}

void jovADMItemSuite::SetText(wxControl* item, const char* text)
{
    const wxString value = DecodeADMText(text);
    // ChangeValue avoids a text event. For other items SetLabel treats a single ampersand as a
    // mnemonic marker.
    if (wxTextCtrl* edit = AsText(item))
        edit->ChangeValue(value);
    else
        item->SetLabel(value);
}

void jovADMItemSuite::SelectAll(wxControl* item)
{
    if (wxTextCtrl* text = AsText(item))
        text->SelectAll();
}

void jovADMItemSuite::SetSelectionRange(wxControl*, int32_t, int32_t) {}

void jovADMItemSuite::SetMaxTextLength(wxControl* item, int32_t length)
{
    // Zero or a negative length removes the limit, because wxWidgets takes 0 as no limit of its
    // own. Casting a negative number directly would give a huge unsigned one.
    if (wxTextCtrl* text = AsText(item))
        text->SetMaxLength(length > 0 ? static_cast<unsigned long>(length) : 0);
}

void jovADMItemSuite::SetAllowedChars(wxControl* item, const char* chars)
{
    wxTextCtrl* const text = AsText(item);
    if (!text)
        return;
    const wxString allowed = wxString::FromUTF8(chars ? chars : "");
    // A filter that is already installed is changed in place. Otherwise a new one replaces the
    // current validator, and a number validator loses its range and precision with it. A later
    // value or limit call on the text item swaps the filter out again.
    if (wxTextValidator* filter = dynamic_cast<wxTextValidator*>(text->GetValidator())) {
        filter->SetCharIncludes(allowed);
        return;
    }
    wxTextValidator filter(wxFILTER_INCLUDE_CHAR_LIST);
    filter.SetCharIncludes(allowed);
    // The control stores a clone, so the local filter may go out of scope.
    text->SetValidator(filter);
}

void jovADMItemSuite::GetTipString(wxControl* item, char* tipString, int32_t maxLength)
{
    // Also protects the subtraction below: with a maxLength of 0, maxLength - 1 would become a
    // huge size_t.
    if (!tipString || maxLength <= 0)
        return;
    const std::string tip = SystemText(item->GetToolTipText());
    // One byte is reserved for the terminator, which string::copy does not write: a maxLength of 8
    // copies at most 7 bytes.
    const size_t length = std::min(tip.size(), static_cast<size_t>(maxLength - 1));
    tip.copy(tipString, length);
    tipString[length] = '\0';
}

int32_t jovADMItemSuite::GetTipStringLength(wxControl* item)
{
    return static_cast<int32_t>(item->GetToolTipText().length());
}

void jovADMItemSuite::SetTipString(wxControl* item, const char* tipString)
{
    item->SetToolTip(wxString::FromUTF8(tipString ? tipString : ""));
}

// --- Identity, kind and appearance -----------------------------------------

int32_t jovADMItemSuite::GetID(wxControl* item)
{
    return item ? item->GetId() : -1;
}

wxDialog* jovADMItemSuite::GetDialog(wxControl* item)
{
    // Null for a null item and also when the top-level parent is a window other than a dialog.
    return item ? dynamic_cast<wxDialog*>(wxGetTopLevelParent(item)) : nullptr;
}

// The plug-in is looked up through the item's dialog, not stored per item, which is why
// SetPluginRef has nothing to do. Without a dialog suite the result is null.
SPPlugin* jovADMItemSuite::GetPluginRef(wxControl* item)
{
    return m_dialogSuite ? m_dialogSuite->GetPluginRef(GetDialog(item)) : nullptr;
}

void jovADMItemSuite::SetPluginRef(wxControl*, SPPlugin*) {}

const char* jovADMItemSuite::GetItemType(wxControl* item)
{
    if (!item)
        return kUnknownType;
    // The first match wins, so this test comes first to report a custom control as a user item
    // whatever toolkit class it builds on.
    if (dynamic_cast<jovCustomCtrl*>(item))
        return kUserType;
    if (dynamic_cast<wxStaticText*>(item))
        return kTextStaticType;
    if (dynamic_cast<wxTextCtrl*>(item))
        return kTextEditType;
    if (dynamic_cast<wxCheckBox*>(item))
        return kCheckBoxType;
    if (dynamic_cast<wxRadioButton*>(item))
        return kRadioButtonType;
    if (dynamic_cast<wxScrollBar*>(item))
        return kScrollbarType;
    if (dynamic_cast<wxSlider*>(item))
        return kSliderType;
    // Three different control classes share one type name, so the name alone does not tell which
    // class an item has.
    if (dynamic_cast<wxChoice*>(item) || dynamic_cast<jovComboCtrl*>(item) || dynamic_cast<wxComboBox*>(item))
        return kPopupMenuType;
    if (dynamic_cast<wxButton*>(item))
        return kPushButtonType;
    return kUnknownType;
}

void jovADMItemSuite::SetItemType(wxControl*, const char*) {}

// Ignores its arguments and returns null, so callers cannot obtain new items through this
// operation.
wxControl* jovADMItemSuite::Create(wxDialog*, int32_t, const char*, const _t_ADMRect*, ADMItemInitProc, void*)
{
    return nullptr;
}

int32_t jovADMItemSuite::GetItemStyle(wxControl* item)
{
    return static_cast<int32_t>(item->GetWindowStyleFlag());
}

void jovADMItemSuite::SetItemStyle(wxControl* item, int32_t style)
{
    // The step through uint32_t prevents sign extension where long has 64 bits: a style of
    // 0x80000000 stays that value instead of also setting the upper 32 bits.
    item->SetWindowStyleFlag(static_cast<long>(static_cast<uint32_t>(style)));
}

int32_t jovADMItemSuite::GetItemVariant(wxControl* item)
{
    return static_cast<int32_t>(item->GetWindowVariant());
}

void jovADMItemSuite::SetItemVariant(wxControl* item, int32_t variant)
{
    item->SetWindowVariant(static_cast<wxWindowVariant>(variant));
}

// Returns 1 for centred, 2 for right and 0 when neither bit is set. The centre bit is tested first
// and wins if both are present.
ADMJustify jovADMItemSuite::GetJustify(wxControl* item)
{
    const long style = item->GetWindowStyleFlag();
    if (style & kCentreStyle)
        return static_cast<ADMJustify>(1);
    if (style & kRightStyle)
        return static_cast<ADMJustify>(2);
    return static_cast<ADMJustify>(0);
}

void jovADMItemSuite::SetJustify(wxControl* item, ADMJustify justify)
{
    const long style = item->GetWindowStyleFlag();
    if (justify == 1)
        item->SetWindowStyleFlag(style | kCentreStyle);
    else if (justify == 2)
        item->SetWindowStyleFlag(style | kRightStyle);
}

_t_ADMRGBColor jovADMItemSuite::GetItemForegroundColour(wxControl* item)
{
    return ADMColorFromWxColour(item->GetForegroundColour());
}

void jovADMItemSuite::SetItemForegroundColour(wxControl* item, _t_ADMRGBColor color)
{
    item->SetForegroundColour(WxColourFromADMColor(color));
}

_t_ADMRGBColor jovADMItemSuite::GetItemBackgroundColour(wxControl* item)
{
    return ADMColorFromWxColour(item->GetBackgroundColour());
}

void jovADMItemSuite::SetItemBackgroundColour(wxControl* item, _t_ADMRGBColor color)
{
    item->SetBackgroundColour(WxColourFromADMColor(color));
}

void jovADMItemSuite::GetBestSize(wxControl* item, _t_ADMPoint* size)
{
    if (wxStaticText* label = dynamic_cast<wxStaticText*>(item)) {
        // The extra "W" leaves one wide letter of slack beside the label, and half the height of
        // "gp" is added below. With both heights at 16, the result is 16 + 8 = 24 high.
        const wxSize extent = label->GetTextExtent(label->GetLabel() + "W");
        const wxSize descent = label->GetTextExtent("gp");
        size->h = extent.GetWidth();
        size->v = extent.GetHeight() + descent.GetHeight() / 2;
        return;
    }
    GetBestSizeAsPoint(item, *size);
}

void jovADMItemSuite::SetPictureID(wxControl* item, int32_t pictureResID, float scaleX, float scaleY)
{
    wxStaticBitmap* const picture = dynamic_cast<wxStaticBitmap*>(item);
    if (!picture)
        return;
    wxImage image;
    // The resource is looked up by its decimal number as a name, so id 128 becomes "128". It comes
    // from the plug-in that owns the item's dialog.
    if (LoadPluginPicture(GetPluginRef(item), std::to_string(pictureResID).c_str(), "png", scaleX, scaleY,
                          image))
        picture->SetBitmap(wxBitmap(image));
    else
        picture->SetBitmap(wxBitmap());
}

// SetPictureID does not record the id, so there is none to give back and the answer is -1.
int32_t jovADMItemSuite::GetPictureID(wxControl*)
{
    return -1;
}

void jovADMItemSuite::SetSelectedPictureID(wxControl*, int32_t, float, float) {}

int32_t jovADMItemSuite::GetSelectedPictureID(wxControl*)
{
    return -1;
}

void jovADMItemSuite::SetDisabledPictureID(wxControl*, int32_t, float, float) {}

int32_t jovADMItemSuite::GetDisabledPictureID(wxControl*)
{
    return -1;
}

jovADMList* jovADMItemSuite::GetList(wxControl* item)
{
    return item ? AttachADMList(item) : nullptr;
}

int32_t jovADMItemSuite::GetMask(wxControl*)
{
    return 0;
}

void jovADMItemSuite::SetMask(wxControl*, int32_t) {}

void jovADMItemSuite::SetNotifierData(wxControl*, void*) {}

int32_t jovADMItemSuite::SetCursorID(wxControl*, SPPlugin*, int32_t)
{
    return 0;
}

// SetDestroyProc discards its callback, so there is none to return.
ADMItemDestroyProc jovADMItemSuite::GetDestroyProc(wxControl*)
{
    return nullptr;
}

void jovADMItemSuite::SetDestroyProc(wxControl*, ADMItemDestroyProc) {}

// The suite stores the bare pointer and hands it back; these two methods neither free it nor look
// at what it points to. Storing null reads the same as having stored nothing.
void jovADMItemSuite::SetUserData(wxControl* item, void* userData)
{
    Entry(m_userData, item) = userData;
}

void* jovADMItemSuite::GetUserData(wxControl* item)
{
    return Lookup(m_userData, item, static_cast<void*>(nullptr));
}

// A slot separate from the user data, so setting one does not disturb the other.
void jovADMItemSuite::SetCustomData(wxControl* item, void* customData)
{
    Entry(m_customData, item) = customData;
}

void* jovADMItemSuite::GetCustomData(wxControl* item)
{
    return Lookup(m_customData, item, static_cast<void*>(nullptr));
}
