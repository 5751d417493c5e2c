// The item suite on real controls of a dialog, under Xvfb. Message boxes are
// caught by the toolkit's modal test hook, so no test waits for a click.
#include "libs/adm/jovADMDialogSuite5.h"
#include "libs/adm/jovADMEntry.h"
#include "libs/adm/jovADMItemSuite.h"
#include "libs/adm/jovADMList.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/adm/jovCustomCtrl.h"
#include "libs/utilities/gui/NDrawer.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/valtext.h>

// Failures of the modal hook become test failures, and a dialog nobody
// expected is answered with Cancel instead of being shown.
class GTestModalHook : public wxTestingModalHook
{
public:
    using wxTestingModalHook::wxTestingModalHook;

protected:
    // The base class looks for a waiting expectation that fits the dialog and gives back that
    // expectation's answer. When none fits, it reports a failure through ReportFailure and returns
    // wxID_NONE.
    int Enter(wxDialog* dialog) override
    {
        const int answer = wxTestingModalHook::Enter(dialog);
        // To the toolkit, wxID_NONE from a hook means "show the dialog normally", which would
        // block the test run for good. Turning it into wxID_CANCEL makes ShowModal return at once,
        // after the failure has been recorded.
        return answer == wxID_NONE ? wxID_CANCEL : answer;
    }
    // ADD_FAILURE is non-fatal, so the test goes on after an unexpected or missing dialog and its
    // later checks still run.
    void ReportFailure(const wxString& message) override { ADD_FAILURE() << message.ToStdString(); }
};
#undef wxTEST_DIALOG_HOOK_CLASS
// wxTEST_DIALOG creates its hook from this macro, which is expanded where the test uses it. The
// definition therefore has to stand before the first test.
#define wxTEST_DIALOG_HOOK_CLASS GTestModalHook

namespace {

// Expects one message box, answers OK and keeps its text.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage>
{
public:
    // OnInvoked is const and the toolkit works on a clone of the expectation, so the text leaves
    // through a pointer. The string belongs to the test and must outlive the wxTEST_DIALOG
    // statement.
    explicit ExpectMessage(wxString* message) : m_message(message) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_message = dialog->GetMessage();
        // This becomes the result of ShowModal in the code that opened the box, as if the user had
        // pressed OK.
        return wxID_OK;
    }

private:
    wxString* m_message;
};

// Runs code while no modal dialog may appear.
template <typename F> void WithoutMessages(F code)
{
    // The hook is active from construction to destruction, so it covers just the call of code. It
    // holds no expectations, which makes any modal dialog a failure.
    GTestModalHook hook(__FILE__, __LINE__, "WithoutMessages");
    code();
    hook.CheckUnmetExpectations();
}

// Fixture with one control of each kind the suite has to tell apart, all children of one dialog.
// The tests call the suite directly or send made-up events to a control's handler, so no real
// mouse or keyboard input is needed.
class ItemSuiteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A null parent leaves the fixture as the owner of the dialog. The controls below are its
        // children and are deleted along with it, so TearDown deletes nothing else.
        dialog = new wxDialog(nullptr, wxID_ANY, "items", wxDefaultPosition, wxSize(400, 300));
        text = new wxTextCtrl(dialog, 10, "", wxPoint(5, 5), wxSize(120, 30));
        check = new wxCheckBox(dialog, 11, "check", wxPoint(5, 40));
        radio = new wxRadioButton(dialog, 12, "radio", wxPoint(5, 70));
        bar = new wxScrollBar(dialog, 13, wxPoint(5, 100), wxSize(150, 20));
        // The arguments are position 5, thumb 10, range 100 and page 10. The thumb can therefore
        // move from 0 to 90, which leaves room for the positions the scrollbar test sets.
        bar->SetScrollbar(5, 10, 100, 10);
        slider = new wxSlider(dialog, 14, 20, 0, 50, wxPoint(5, 130), wxSize(150, 30));
        label = new wxStaticText(dialog, 15, "label", wxPoint(200, 5));
        choice = new wxChoice(dialog, 16, wxPoint(200, 40));
        button = new wxButton(dialog, 17, "button", wxPoint(200, 80));
        // A bare wxControl of no derived class, used to show that the suite does not take it for a
        // user item.
        user = new wxControl(dialog, 18, wxPoint(200, 130), wxSize(60, 40), wxBORDER_NONE);
        picture = new wxStaticBitmap(dialog, 19, wxBitmap(), wxPoint(300, 130));
        custom = new jovCustomCtrl();
        custom->Create(dialog, 21, wxPoint(300, 5), wxSize(50, 50), wxBORDER_NONE);
        items.SetFontSizes(7, 10, 12);
        items.UpdateFontSizesFromPS();
    }
    void TearDown() override
    {
        // Deleted now, while the suite whose handlers it carries still exists.
        delete dialog;
    }

    // Limits, precision, increments and procs are kept per suite. GoogleTest builds a new fixture
    // for each test, so none of them carry over from one test to the next.
    jovADMItemSuite items;
    wxDialog* dialog = nullptr;
    wxTextCtrl* text = nullptr;
    wxCheckBox* check = nullptr;
    wxRadioButton* radio = nullptr;
    wxScrollBar* bar = nullptr;
    wxSlider* slider = nullptr;
    wxStaticText* label = nullptr;
    wxChoice* choice = nullptr;
    wxButton* button = nullptr;
    wxControl* user = nullptr;
    wxStaticBitmap* picture = nullptr;
    jovCustomCtrl* custom = nullptr;
};

} // namespace

// The type name follows from the class of the control. A jovCustomCtrl is a user item, while a
// bare wxControl, a static bitmap and a null pointer share the unknown type.
TEST_F(ItemSuiteTest, ItemTypes)
{
    const std::pair<wxControl*, const char*> cases[] = {
        {text, "ADM Text Edit Type"},
        {check, "ADM Text Check Box Type"},
        {radio, "ADM Text Radio Button Type"},
        {bar, "ADM Scrollbar Type"},
        {slider, "ADM Slider Type"},
        {label, "ADM Text Static Type"},
        {choice, "ADM Popup Menu Type"},
        {button, "ADM Text Push Button Type"},
        {custom, "ADM User Type"},
        {user, "ADM Unknown Type"},
        {picture, "ADM Unknown Type"},
        {nullptr, "ADM Unknown Type"},
    };
    for (const auto& [item, type] : cases)
        EXPECT_STREQ(items.GetItemType(item), type);
    EXPECT_EQ(items.GetID(text), 10);
    // A null item is a legal argument here and gives -1 instead of a crash.
    EXPECT_EQ(items.GetID(nullptr), -1);
    EXPECT_EQ(items.GetDialog(text), dialog);
    // The type name is one that GetItemType reports for a real control, yet Create returns null
    // for these arguments.
    EXPECT_EQ(items.Create(dialog, 5, "ADM Text Edit Type", nullptr, nullptr, nullptr), nullptr);
}

TEST_F(ItemSuiteTest, BooleanValues)
{
    items.SetBooleanValue(check, 1);
    EXPECT_EQ(items.GetBooleanValue(check), 1);
    items.SetBooleanValue(check, 0);
    EXPECT_EQ(items.GetBooleanValue(check), 0);
    // Any non-zero value switches the item on, and reading gives the state back as 0 or 1: 7 goes
    // in and 1 comes out.
    items.SetBooleanValue(radio, 7);
    EXPECT_EQ(items.GetBooleanValue(radio), 1);
    // A text item has no boolean state, so setting one is ignored without a message and reading it
    // gives 0.
    items.SetBooleanValue(text, 1);
    EXPECT_EQ(items.GetBooleanValue(text), 0);
}

// The item value is the thumb position plus the minimum of the limits pair. Code that moves the
// thumb directly has to apply the same offset, or the value read back will be wrong.
TEST_F(ItemSuiteTest, ScrollbarValuesAreOffsetByTheLimitsMinimum)
{
    // Without limits the minimum is -1, so the thumb at 5 reads as 4.
    EXPECT_EQ(items.GetIntValue(bar), bar->GetThumbPosition() - 1);
    // The way back subtracts the minimum: 7 - (-1) puts the thumb at 8.
    items.SetIntValue(bar, 7);
    EXPECT_EQ(bar->GetThumbPosition(), 8);
    EXPECT_EQ(items.GetIntValue(bar), 7);

    items.SetMinMaxIntValue(bar, 10, 20);
    EXPECT_EQ(items.GetItemLimits(bar), std::make_pair(10.0f, 20.0f));
    // Compared with the actual thumb position instead of a fixed number, as new limits may also
    // change the bar's range and so move the thumb.
    EXPECT_EQ(items.GetIntValue(bar), bar->GetThumbPosition() + 10);
    // With a minimum of 10, the value 15 puts the thumb at 15 - 10 = 5.
    items.SetIntValue(bar, 15);
    EXPECT_EQ(bar->GetThumbPosition(), 5);
    EXPECT_EQ(items.GetIntValue(bar), 15);

    // Equal limits change nothing.
    items.SetMinMaxIntValue(bar, 3, 3);
    EXPECT_EQ(items.GetItemLimits(bar), std::make_pair(10.0f, 20.0f));
}

TEST_F(ItemSuiteTest, SliderValuesAndLimits)
{
    // On a slider the integer limits go to the control itself. The suite's own pair keeps its
    // initial minimum of -1, as the check of the pair further down shows.
    items.SetMinMaxIntValue(slider, 5, 40);
    EXPECT_EQ(items.GetMinIntValue(slider), 5);
    EXPECT_EQ(items.GetMaxIntValue(slider), 40);
    // A slider holds integers, so the fraction is cut off and not rounded: 12.9 becomes 12.
    items.SetFloatValue(slider, 12.9f);
    EXPECT_EQ(items.GetIntValue(slider), 12);
    EXPECT_FLOAT_EQ(items.GetFloatValue(slider), 12.0f);
    // Here the limit is stored twice: cut to 30 in the slider, and as the full 30.7 in the limits
    // pair. GetMaxFloatValue answers from the slider, so it gives 30.
    items.SetMaxFloatValue(slider, 30.7f);
    EXPECT_EQ(items.GetMaxIntValue(slider), 30);
    EXPECT_FLOAT_EQ(items.GetMaxFloatValue(slider), 30.0f);
    // The limits pair follows every float limit, whatever the item.
    EXPECT_EQ(items.GetItemLimits(slider), std::make_pair(-1.0f, 30.7f));
    // An item that was given no limits reports -1 as its minimum.
    EXPECT_EQ(items.GetMinIntValue(text), -1);
}

TEST_F(ItemSuiteTest, TextValuesAndMessages)
{
    // Numbers are written to and read from both edit fields and labels as plain decimal text. An
    // empty text counts as 0 and is not an error.
    WithoutMessages([&] {
        items.SetIntValue(text, -42);
        EXPECT_EQ(text->GetValue(), "-42");
        EXPECT_EQ(items.GetIntValue(text), -42);
        items.SetText(text, "");
        EXPECT_EQ(items.GetIntValue(text), 0);
        items.SetIntValue(label, 17);
        EXPECT_EQ(label->GetLabel(), "17");
        EXPECT_EQ(items.GetIntValue(label), 17);
        // The same text "abc" is read twice in this test: as a float it gives 0 without a word, as
        // an integer it gives 0 and a message box.
        items.SetText(text, "abc");
        EXPECT_FLOAT_EQ(items.GetFloatValue(text), 0.0f); // silently
    });

    wxString message;
    int32_t value = -1;
    // wxTEST_DIALOG also fails when no dialog appears, so this proves that the box is shown as
    // well as what it says.
    wxTEST_DIALOG(value = items.GetIntValue(text), ExpectMessage(&message));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(message, "Invalid number. Defaulting to: 0");

    float floating = -1;
    // A check box has no number to read. Unlike the unreadable text above, this float read does
    // bring up a box, and its wording ends in "0.0" where the integer one ends in "0".
    wxTEST_DIALOG(floating = items.GetFloatValue(check), ExpectMessage(&message));
    EXPECT_FLOAT_EQ(floating, 0.0f);
    EXPECT_EQ(message, "Invalid number. Defaulting to: 0.0");

    wxTEST_DIALOG(value = items.GetIntValue(button), ExpectMessage(&message));
    EXPECT_EQ(message, "Invalid number. Defaulting to: 0");
}

// Conversion between text and float clamps to the limits pair in both directions. Precision sets
// the largest number of decimals written, without padding with zeros.
TEST_F(ItemSuiteTest, FloatTextHonoursLimitsAndPrecision)
{
    // With the limits 0 and 100, 150 is cut to 100 and -5 is raised to 0. Text that is no number
    // is read as 0.
    items.SetItemLimits(text, {0, 100});
    float value = -1;
    EXPECT_EQ(items.DefaultTextToFloat(text, "150", &value), 1);
    EXPECT_FLOAT_EQ(value, 100);
    items.DefaultTextToFloat(text, "-5", &value);
    EXPECT_FLOAT_EQ(value, 0);
    items.DefaultTextToFloat(text, "letters", &value);
    EXPECT_FLOAT_EQ(value, 0);
    // A minimum of -1 stands for "no limits" and switches off clamping at both ends: 150 passes
    // although the maximum is still 100. An item can therefore not be held to a range that starts
    // at exactly -1.
    items.SetItemLimits(text, {-1, 100});
    items.DefaultTextToFloat(text, "150", &value);
    EXPECT_FLOAT_EQ(value, 150);
    items.DefaultTextToFloat(text, "-5", &value);
    EXPECT_FLOAT_EQ(value, -5);

    items.SetItemLimits(text, {0, 100});
    items.SetPrecision(text, 2);
    EXPECT_EQ(items.GetPrecision(text), 2);
    // Two decimals are allowed, but the trailing zero is dropped, so the field shows 2.5 and not
    // 2.50.
    items.SetFloatValue(text, 2.5f);
    EXPECT_EQ(text->GetValue(), "2.5");
    // Writing clamps too: 250 is stored as the maximum, 100.
    items.SetFloatValue(text, 250.0f);
    EXPECT_EQ(text->GetValue(), "100");
    char buffer[8];
    EXPECT_EQ(items.DefaultFloatToText(text, 3.14159f, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "3.14");
    // The size includes the terminating zero. Three bytes hold "3." and the terminator, and the
    // cut text still counts as success.
    EXPECT_EQ(items.DefaultFloatToText(text, 3.14159f, buffer, 3), 1);
    EXPECT_STREQ(buffer, "3.");

    // Precision on anything but a text item is only logged.
    items.SetPrecision(label, 3);
    EXPECT_EQ(items.GetPrecision(label), -1);
    // A precision of -1 is ignored, so it cannot be used to remove one that was set before.
    items.SetPrecision(text, -1);
    EXPECT_EQ(items.GetPrecision(text), 2);
}

// Setting integer limits on a text item attaches a validator. Its Validate both checks and
// repairs: it writes the closest allowed value into the field and still returns false, so the
// caller learns that the input was changed.
TEST_F(ItemSuiteTest, IntegerValidatorCorrectsToTheClosestLimit)
{
    items.SetMinMaxIntValue(text, 1, 10);
    ASSERT_NE(text->GetValidator(), nullptr);

    wxString message;
    bool valid = true;
    // ChangeValue sets the text without sending a text event, so nothing but the Validate call
    // below can react to it.
    text->ChangeValue("12");
    wxTEST_DIALOG(valid = text->GetValidator()->Validate(dialog), ExpectMessage(&message));
    EXPECT_FALSE(valid);
    EXPECT_EQ(text->GetValue(), "10");
    EXPECT_EQ(message, "12 is out of limits (1, 10). Defaulting to closest value: 10");

    // 0 is out of range, so an empty text becomes the minimum, with the message.
    text->ChangeValue("");
    wxTEST_DIALOG(valid = text->GetValidator()->Validate(dialog), ExpectMessage(&message));
    EXPECT_FALSE(valid);
    EXPECT_EQ(text->GetValue(), "1");
    EXPECT_EQ(message, "Invalid number. Defaulting to: 1");

    WithoutMessages([&] {
        // Valid input is rewritten in its normal form, so the leading zero goes away although the
        // result is true.
        text->ChangeValue("07");
        EXPECT_TRUE(text->GetValidator()->Validate(dialog));
        EXPECT_EQ(text->GetValue(), "7");
    });
}

// The float validator accepts a value slightly past a limit, within a margin that depends on the
// precision, and brings it back silently. With two decimals and a maximum of 1, 1.005 passes while
// 1.02 is refused.
TEST_F(ItemSuiteTest, FloatValidatorToleratesThePrecision)
{
    items.SetPrecision(text, 2);
    items.SetMinFloatValue(text, 0);
    items.SetMaxFloatValue(text, 1);
    EXPECT_EQ(items.GetItemLimits(text), std::make_pair(0.0f, 1.0f));

    WithoutMessages([&] {
        text->ChangeValue("1.005");
        EXPECT_TRUE(text->GetValidator()->Validate(dialog));
        EXPECT_EQ(text->GetValue(), "1");
        // A decimal comma is understood as well, and the field is rewritten with a point.
        text->ChangeValue("0,5");
        EXPECT_TRUE(text->GetValidator()->Validate(dialog));
        EXPECT_EQ(text->GetValue(), "0.5");
        // An empty text silently becomes 0, which is in range.
        text->ChangeValue("");
        EXPECT_TRUE(text->GetValidator()->Validate(dialog));
        EXPECT_EQ(text->GetValue(), "0");
    });

    wxString message;
    bool valid = true;
    // 0.02 above the maximum is more than the margin allows, so the user is told and the field is
    // set to 1.
    text->ChangeValue("1.02");
    wxTEST_DIALOG(valid = text->GetValidator()->Validate(dialog), ExpectMessage(&message));
    EXPECT_FALSE(valid);
    EXPECT_EQ(text->GetValue(), "1");
    EXPECT_EQ(message, "1.02 is out of limits (0, 1). Defaulting to closest value: 1");

    // Unreadable text also falls back to 0, but with a message and a false result, although 0 is
    // in range. An empty text takes the silent path above.
    text->ChangeValue("x");
    wxTEST_DIALOG(valid = text->GetValidator()->Validate(dialog), ExpectMessage(&message));
    EXPECT_FALSE(valid);
    EXPECT_EQ(text->GetValue(), "0");
    EXPECT_EQ(message, "Invalid number. Defaulting to: 0");
}

// A text item holds one validator at a time. Character filter, integer check and float check
// replace each other, and the latest call decides how the text is judged.
TEST_F(ItemSuiteTest, NumericOperationsReplaceAValidatorOfTheOtherKind)
{
    items.SetAllowedChars(text, "0123456789");
    ASSERT_NE(dynamic_cast<wxTextValidator*>(text->GetValidator()), nullptr);
    // A second call changes the accepted characters and does not add to them: after "01" the other
    // digits are gone.
    items.SetAllowedChars(text, "01");
    EXPECT_EQ(static_cast<wxTextValidator*>(text->GetValidator())->GetCharIncludes(), "01");

    // An integer limit replaces the character filter by an integer validator.
    items.SetMinMaxIntValue(text, 1, 10);
    EXPECT_EQ(dynamic_cast<wxTextValidator*>(text->GetValidator()), nullptr);
    wxString message;
    // The integer validator cannot read "0.5", so it falls back to 0 and then to the minimum of 1,
    // as with an empty text.
    text->ChangeValue("0.5");
    wxTEST_DIALOG(text->GetValidator()->Validate(dialog), ExpectMessage(&message));
    EXPECT_EQ(message, "Invalid number. Defaulting to: 1");

    // A float limit replaces the integer validator: 0.5 now parses.
    items.SetMinFloatValue(text, 0);
    items.SetMaxFloatValue(text, 1);
    WithoutMessages([&] {
        text->ChangeValue("0.5");
        EXPECT_TRUE(text->GetValidator()->Validate(dialog));
    });
    // And an integer value brings an integer validator back, without a range.
    items.SetIntValue(text, 50);
    // 50 is far above the maximum of 1 set just before, so a silent pass shows that those float
    // limits do not reach the new validator.
    WithoutMessages([&] { EXPECT_TRUE(text->GetValidator()->Validate(dialog)); });
    EXPECT_EQ(text->GetValue(), "50");
}

// SetJustify sets style bits and never clears any. Going from one alignment to another leaves both
// bits set, and going back to 0 has no effect on the style.
TEST_F(ItemSuiteTest, JustifyOnlyAddsBits)
{
    // Both alignment bits are cleared first so that the test starts from a known state.
    label->SetWindowStyleFlag(label->GetWindowStyleFlag() & ~(0x100L | 0x200L));
    EXPECT_EQ(items.GetJustify(label), 0);
    items.SetJustify(label, static_cast<ADMJustify>(2));
    EXPECT_EQ(items.GetJustify(label), 2);
    // Now the bits of 2 and of 1 are both set. GetJustify answers 1, so the bit of 1 wins when
    // reading.
    items.SetJustify(label, static_cast<ADMJustify>(1));
    EXPECT_EQ(items.GetJustify(label), 1);
    EXPECT_EQ(items.GetItemStyle(label) & 0x300, 0x300);
    items.SetJustify(label, static_cast<ADMJustify>(0));
    EXPECT_EQ(items.GetItemStyle(label) & 0x300, 0x300);
}

// GetText puts the three-byte UTF-8 signature in front of the text, and the buffer must have room
// for it. GetTextLength leaves it out. On the way in, the signature decides whether the bytes are
// read as UTF-8.
TEST_F(ItemSuiteTest, TextsCarryTheirSignature)
{
    items.SetText(text, "");
    EXPECT_EQ(items.GetTextLength(text), 0);
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    // Four bytes are just enough for the signature and the terminator. The comparison covers all
    // four, and the fill with 'x' makes a missing terminator show.
    items.GetText(text, buffer, 4);
    EXPECT_EQ(std::memcmp(buffer, "\xEF\xBB\xBF", 4), 0);

    items.SetText(label, "A\xE9"); // Latin-1 without a signature
    EXPECT_EQ(label->GetLabel(), wxString::FromUTF8("A\xC3\xA9"));
    // The length counts characters and not bytes: the accented letter takes two bytes in UTF-8 but
    // counts once.
    EXPECT_EQ(items.GetTextLength(label), 2);
    items.GetText(label, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "\xEF\xBB\xBF"
                         "A\xC3\xA9");

    items.SetText(text, "\xEF\xBB\xBF\xF0\x9F\x98\x80"); // one character outside the BMP
    // The unit is the UTF-16 code unit, so this character counts as a surrogate pair. A wxString
    // with 32-bit characters would report a length of 1 itself.
    EXPECT_EQ(items.GetTextLength(text), 2);
}

// Tooltips come back without a signature, unlike item texts. A short buffer gets as much as fits
// and is still terminated: six bytes hold "a lon" and the zero.
TEST_F(ItemSuiteTest, TooltipsAreCutToTheBuffer)
{
    items.SetTipString(button, "a longer tooltip");
    EXPECT_EQ(items.GetTipStringLength(button), 16);
    char buffer[6];
    std::memset(buffer, 'x', sizeof buffer);
    items.GetTipString(button, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "a lon");
    char whole[32];
    items.GetTipString(button, whole, sizeof whole);
    EXPECT_STREQ(whole, "a longer tooltip");
}

TEST_F(ItemSuiteTest, PropertiesAndFixedAnswers)
{
    int marker = 0;
    // User data and custom data are separate slots of the same item. The suite hands back the bare
    // pointers, and an item that was given none answers null.
    items.SetUserData(text, &marker);
    items.SetCustomData(text, &items);
    EXPECT_EQ(items.GetUserData(text), &marker);
    EXPECT_EQ(items.GetCustomData(text), &items);
    EXPECT_EQ(items.GetUserData(label), nullptr);

    // An item without its own increments uses 1 for a small step and 10 for a large one. The arrow
    // key test relies on this default of 10.
    EXPECT_FLOAT_EQ(items.GetSmallIncrement(text), 1);
    EXPECT_FLOAT_EQ(items.GetLargeIncrement(text), 10);
    items.SetSmallIncrement(text, 0.5f);
    EXPECT_FLOAT_EQ(items.GetSmallIncrement(text), 0.5f);

    // Colours have 16 bits per channel here but 8 in the toolkit. The high byte is kept and
    // repeated on reading, so 0xFF00 returns as 0xFFFF and 0x80FF as 0x8080.
    items.SetItemForegroundColour(label, _t_ADMRGBColor{0xFF00, 0x80FF, 0});
    const _t_ADMRGBColor color = items.GetItemForegroundColour(label);
    EXPECT_EQ(color.red, 0xFFFF);
    EXPECT_EQ(color.green, 0x8080);
    EXPECT_EQ(color.blue, 0);

    items.SetItemVariant(button, 1);
    EXPECT_EQ(items.GetItemVariant(button), 1);
    EXPECT_EQ(items.GetUnits(text), 0);
    EXPECT_EQ(items.GetAllowMath(text), 0);
    EXPECT_EQ(items.GetPictureID(picture), -1);
    EXPECT_EQ(items.GetSelectedPictureID(picture), -1);
    EXPECT_EQ(items.GetDisabledPictureID(picture), -1);
    EXPECT_EQ(items.GetMask(text), 0);
    EXPECT_EQ(items.SetCursorID(text, nullptr, 5), 0);
    EXPECT_EQ(items.GetDestroyProc(text), nullptr);
    EXPECT_EQ(items.GetPluginRef(text), nullptr); // no dialog suite bound
    EXPECT_EQ(items.GetList(nullptr), nullptr);
    // The control's one list, made on first use and then kept; its entries are the choice's.
    jovADMList* list = items.GetList(choice);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(items.GetList(choice), list);
    EXPECT_EQ(AttachADMList(choice), list);
    list->InsertEntry(0)->SetText("entry");
    EXPECT_EQ(choice->GetCount(), 1u);
    EXPECT_EQ(choice->GetString(0), wxS("entry"));

    _t_ADMPoint best{};
    items.GetBestSize(label, &best);
    EXPECT_GT(best.h, label->GetTextExtent("label").GetWidth());
    EXPECT_GT(best.v, label->GetTextExtent("label").GetHeight());
}

// Up and Down add or subtract the small increment, and with Shift the large one. A step that would
// leave the range is dropped as a whole instead of stopping at the limit.
TEST_F(ItemSuiteTest, ArrowKeysStepTheNumber)
{
    // The event goes straight to the control's handler and is handled before ProcessEvent returns,
    // so the item needs no focus and the text can be checked at once.
    auto press = [&](int key, bool shift) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.m_shiftDown = shift;
        event.SetEventObject(text);
        text->GetEventHandler()->ProcessEvent(event);
    };
    items.SetFloatValue(text, 1.5f);
    items.SetSmallIncrement(text, 0.25f);
    press(WXK_UP, false);
    EXPECT_EQ(text->GetValue(), "1.75");
    items.SetText(text, "1.5");
    // The large increment was not set, so its default applies: 1.5 + 10 = 11.5. The next press
    // takes 0.25 away again.
    press(WXK_UP, true);
    EXPECT_EQ(text->GetValue(), "11.5");
    press(WXK_DOWN, false);
    EXPECT_EQ(text->GetValue(), "11.25");

    // An integer item at the minimum of its range stays.
    wxTextCtrl* integer = new wxTextCtrl(dialog, 20, "");
    items.SetMinMaxIntValue(integer, 3, 8);
    // One step down from 3 would give 2, which is below the minimum of 3, so the key changes
    // nothing.
    items.SetIntValue(integer, 3);
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = WXK_DOWN;
    down.SetEventObject(integer);
    integer->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(integer->GetValue(), "3");
    // The same step without a key event; the flags are up or down, then small or large. 3 + 1 = 4
    // is within the range of 3 to 8.
    items.ApplyIncrement(integer, true, false);
    EXPECT_EQ(integer->GetValue(), "4");
    items.ApplyIncrement(integer, true, true); // 14 is out of range: no clamping
    EXPECT_EQ(integer->GetValue(), "4");

    // The key went to the dialog's mark.
    EXPECT_EQ(dialog->GetClientData(), &items);
}

namespace {

// Values copied out of the tracker during the call, so a test can look at them after the track
// proc has returned.
struct TrackRecord
{
    int32_t action;
    uint32_t modifiers;
    int32_t mouseState;
    uint16_t virtualKey;
};
// A track proc is a plain function pointer and cannot carry test state, so the records go into a
// global. Tests clear it before the events they count.
std::vector<TrackRecord> g_tracks;

int RecordTrack(wxControl*, jovADMTracker* tracker)
{
    g_tracks.push_back({tracker->action, tracker->modifiers, tracker->mouseState, tracker->virtualKey});
    return 0;
}

// Builds a mouse event at a point inside the item and runs it through the handler synchronously. A
// click count of -1 is the toolkit's value for "not known" and is treated as an ordinary click.
void SendMouse(wxControl* item, wxEventType type, int clickCount = -1, bool leftDown = false)
{
    wxMouseEvent event(type);
    event.SetEventObject(item);
    event.m_clickCount = clickCount;
    event.m_leftDown = leftDown;
    event.SetPosition(wxPoint(3, 3));
    item->GetEventHandler()->ProcessEvent(event);
}

} // namespace

// A press gives a positive action and the matching release its negative: 2 for left, 3 for middle,
// 4 for right, 11 for entering and leaving. Motion is 0, or 1 while the left button is down.
TEST_F(ItemSuiteTest, MouseEventsBecomeTrackerActions)
{
    g_tracks.clear();
    items.SetTrackProc(button, &RecordTrack);
    items.SetTrackProc(button, &RecordTrack); // bound once however often set
    EXPECT_EQ(items.GetTrackProc(button), &RecordTrack);

    struct Case
    {
        wxEventType type;
        int32_t action;
    };
    const Case cases[] = {{wxEVT_LEFT_DOWN, 2},     {wxEVT_LEFT_UP, -2},       {wxEVT_MIDDLE_DOWN, 3},
                          {wxEVT_MIDDLE_UP, -3},    {wxEVT_RIGHT_DOWN, 4},     {wxEVT_RIGHT_UP, -4},
                          {wxEVT_ENTER_WINDOW, 11}, {wxEVT_LEAVE_WINDOW, -11}, {wxEVT_MOTION, 0}};
    for (const Case& c : cases) {
        g_tracks.clear();
        SendMouse(button, c.type);
        // One record per event also proves that the second SetTrackProc above did not bind the
        // handlers twice.
        ASSERT_EQ(g_tracks.size(), 1u) << c.action;
        EXPECT_EQ(g_tracks[0].action, c.action);
        EXPECT_EQ(g_tracks[0].modifiers & 0x800u, 0u);
    }
    g_tracks.clear();
    SendMouse(button, wxEVT_MOTION, -1, true);
    ASSERT_EQ(g_tracks.size(), 1u);
    EXPECT_EQ(g_tracks[0].action, 1);
    EXPECT_TRUE(g_tracks[0].modifiers & 0x4);

    g_tracks.clear();
    // A double click arrives as a left release, -2, and differs from a plain one by the modifier
    // bit 0x800.
    SendMouse(button, wxEVT_LEFT_DCLICK);
    ASSERT_EQ(g_tracks.size(), 1u);
    EXPECT_EQ(g_tracks[0].action, -2);
    EXPECT_EQ(g_tracks[0].modifiers & 0x800u, 0x800u);

    // Recorded keys travel with the mouse.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'A';
    key.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(key);
    g_tracks.clear();
    SendMouse(button, wxEVT_MOTION);
    ASSERT_EQ(g_tracks.size(), 1u);
    EXPECT_EQ(g_tracks[0].virtualKey, 'A');

    // A disabled item reports nothing.
    button->Disable();
    g_tracks.clear();
    // Sent directly to the handler, the event does not pass through the native control, so it is
    // the suite that drops it.
    SendMouse(button, wxEVT_LEFT_DOWN);
    EXPECT_TRUE(g_tracks.empty());
}

// A release with a click count of 2 or more is reported when it hits the item remembered from an
// earlier ordinary release. On another item it is dropped, so a fast click on two neighbours is
// not taken for a double click.
TEST_F(ItemSuiteTest, DoubleClickReleaseNeedsTheRememberedItem)
{
    items.SetTrackProc(button, &RecordTrack);
    items.SetTrackProc(check, &RecordTrack);

    // The ordinary release on the button makes it the remembered item.
    SendMouse(button, wxEVT_LEFT_UP);
    g_tracks.clear();
    SendMouse(check, wxEVT_LEFT_UP, 2);
    EXPECT_TRUE(g_tracks.empty());
    SendMouse(check, wxEVT_LEFT_UP, 3);
    EXPECT_TRUE(g_tracks.empty());
    // The two dropped releases on the check box did not change the remembered item, so the button
    // still gets its double click.
    SendMouse(button, wxEVT_LEFT_UP, 2);
    ASSERT_EQ(g_tracks.size(), 1u);
    EXPECT_EQ(g_tracks[0].action, -2);
    EXPECT_EQ(g_tracks[0].modifiers & 0x800u, 0x800u);
}

TEST_F(ItemSuiteTest, UserItemsCaptureTheMouseAndReachTheDialog)
{
    // The mouse can be captured only by a window that is on screen.
    dialog->Show();
    int dialogHeard = 0;
    dialog->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent& event) {
        ++dialogHeard;
        event.Skip();
    });
    for (wxControl* item : {static_cast<wxControl*>(custom), static_cast<wxControl*>(label)}) {
        items.SetTrackProc(item, &RecordTrack);
        g_tracks.clear();
        dialogHeard = 0;
        // Cleared on each pass, so that the mark found below must come from this item's events.
        dialog->SetClientData(nullptr);
        SendMouse(item, wxEVT_LEFT_DOWN);
        SendMouse(item, wxEVT_LEFT_UP);
        ASSERT_EQ(g_tracks.size(), 2u);
        // The state is 1 for the press that starts the capture and 2 for the release that ends it.
        // The button further down, which takes no capture, reports 0.
        EXPECT_EQ(g_tracks[0].mouseState, 1);
        EXPECT_EQ(g_tracks[1].mouseState, 2);
        EXPECT_FALSE(item->HasCapture());
        // Mouse events do not travel to the parent by themselves in the toolkit. The suite passes
        // the release on, and does so exactly once.
        EXPECT_EQ(dialogHeard, 1);
        EXPECT_EQ(items.GetDialogItem(dialog), item);
        EXPECT_EQ(dialog->GetClientData(), &items);
    }
    // A plain control takes no capture and its release stays with it.
    items.SetTrackProc(button, &RecordTrack);
    g_tracks.clear();
    dialogHeard = 0;
    SendMouse(button, wxEVT_LEFT_DOWN);
    SendMouse(button, wxEVT_LEFT_UP);
    ASSERT_EQ(g_tracks.size(), 2u);
    EXPECT_EQ(g_tracks[0].mouseState, 0);
    EXPECT_EQ(dialogHeard, 0);
}

namespace {

int g_notified = 0;
// Keeps the pointer itself, so the test can tell whether the suite passed on the caller's string
// or a copy of it.
const char* g_notifiedType = nullptr;
wxDialog* g_notifiedDialog = nullptr;

void RecordNotify(wxControl*, jovADMNotifier* notifier)
{
    ++g_notified;
    g_notifiedType = notifier->type;
    g_notifiedDialog = notifier->dialog;
}

} // namespace

TEST_F(ItemSuiteTest, NotifyProcsAndCommandEvents)
{
    g_notified = 0;
    items.SendNotify(button, "ADM User Changed Notifier"); // no proc: nothing
    EXPECT_EQ(g_notified, 0);
    items.SetNotifyProc(button, &RecordNotify);
    EXPECT_EQ(items.GetNotifyProc(button), &RecordNotify);
    const char type[] = "my own notifier";
    items.SendNotify(button, type);
    EXPECT_EQ(g_notified, 1);
    // Compares addresses, not characters: the notifier must point to the caller's own array. A
    // type string therefore has to stay alive for as long as the proc uses it.
    EXPECT_EQ(g_notifiedType, type);
    EXPECT_EQ(g_notifiedDialog, dialog);

    // A command event of the item marks its dialog and goes on to it.
    bool dialogHeard = false;
    dialog->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { dialogHeard = true; });
    dialog->SetClientData(nullptr);
    // Command events climb to the parent when the item's handler skips them. The dialog hears this
    // one, so the suite's handler marks the dialog and lets the event go on.
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(dialog->GetClientData(), &items);
    EXPECT_TRUE(dialogHeard);
}

// A scroll event is a command event and would reach the dialog if skipped. With a track proc set
// it is turned into action 1, with no modifiers and no mouse state, and ends there.
TEST_F(ItemSuiteTest, ScrollbarEventsBecomeTrackerSteps)
{
    g_tracks.clear();
    items.SetTrackProc(bar, &RecordTrack);
    bool dialogHeard = false;
    dialog->Bind(wxEVT_SCROLL_LINEDOWN, [&](wxScrollEvent&) { dialogHeard = true; });
    wxScrollEvent step(wxEVT_SCROLL_LINEDOWN, bar->GetId(), 3, wxHORIZONTAL);
    step.SetEventObject(bar);
    bar->GetEventHandler()->ProcessEvent(step);
    ASSERT_EQ(g_tracks.size(), 1u);
    EXPECT_EQ(g_tracks[0].action, 1);
    EXPECT_EQ(g_tracks[0].modifiers, 0u);
    EXPECT_EQ(g_tracks[0].mouseState, 0);
    EXPECT_FALSE(dialogHeard); // consumed
}

// Releasing a key can change the modifiers without the mouse moving, so the suite queues a motion
// event to give the track proc a fresh look at them.
TEST_F(ItemSuiteTest, KeyReleaseReachesTheTrackProcAsMotion)
{
    g_tracks.clear();
    items.SetTrackProc(button, &RecordTrack);
    wxKeyEvent release(wxEVT_KEY_UP);
    release.m_keyCode = WXK_SHIFT;
    release.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(release);
    EXPECT_TRUE(g_tracks.empty()); // queued, not yet delivered
    // Stands in for a turn of the event loop, which does not run during the test.
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(g_tracks.size(), 1u);
    // Motion is 1 with the left button down and 0 without, and either is accepted here.
    EXPECT_TRUE(g_tracks[0].action == 0 || g_tracks[0].action == 1);
}

TEST_F(ItemSuiteTest, StateAndGeometry)
{
    dialog->Show();
    items.Enable(button, 0);
    EXPECT_EQ(items.IsEnabled(button), 0);
    items.Enable(button, 1);
    EXPECT_EQ(items.IsEnabled(button), 1);
    dialog->Disable(); // a disabled parent is not considered
    EXPECT_EQ(items.IsEnabled(button), 1);
    dialog->Enable();
    items.Show(label, 0);
    EXPECT_EQ(items.IsVisible(label), 0);
    items.Show(label, 1);
    EXPECT_EQ(items.IsVisible(label), 1);

    // Bounds are in the dialog's coordinates and hold right and bottom edges, not sizes: 30 + 90 =
    // 120 and 40 + 35 = 75.
    items.Move(button, 30, 40);
    items.Size(button, 90, 35);
    _t_ADMRect bounds{};
    items.GetBoundsRect(button, &bounds);
    EXPECT_EQ(bounds.left, 30);
    EXPECT_EQ(bounds.top, 40);
    EXPECT_EQ(bounds.right, 120);
    EXPECT_EQ(bounds.bottom, 75);
    // Its origin is not zero on purpose. SetLocalRect uses just the differences, 107 - 7 = 100 and
    // 57 - 7 = 50, and the local rectangle read back starts at 0.
    const _t_ADMRect size{7, 7, 107, 57};
    items.SetLocalRect(button, &size);
    _t_ADMRect local{};
    items.GetLocalRect(button, &local);
    EXPECT_EQ(local.left, 0);
    EXPECT_EQ(local.right, 100);
    EXPECT_EQ(local.bottom, 50);
    items.GetBoundsRect(button, &bounds);
    EXPECT_EQ(bounds.left, 30); // the position stays

    _t_ADMPoint point{1, 2};
    // Converts the point in place. The call back to local coordinates below must give the first
    // values again.
    items.LocalToScreenPoint(button, &point);
    const wxPoint screen = button->ClientToScreen(wxPoint(1, 2));
    EXPECT_EQ(point.h, screen.x);
    EXPECT_EQ(point.v, screen.y);
    items.ScreenToLocalPoint(button, &point);
    EXPECT_EQ(point.h, 1);
    EXPECT_EQ(point.v, 2);
    EXPECT_EQ(items.GetWindowRef(button), button->GetHandle());

    items.SetDialogItem(dialog, text);
    EXPECT_EQ(items.GetDialogItem(dialog), text);
    // A null item is accepted and clears the dialog's current item.
    items.SetDialogItem(dialog, nullptr);
    EXPECT_EQ(items.GetDialogItem(dialog), nullptr);
}

// Losing the focus merely notes that a check is due; the next idle event runs the validator and
// clears the note. The message box thus opens outside the focus change, which it would disturb by
// taking the focus itself.
TEST_F(ItemSuiteTest, LeavingANumberItemChecksItOnTheNextIdle)
{
    items.SetMinMaxIntValue(text, 1, 10);
    text->ChangeValue("12");
    auto idle = [&] {
        wxIdleEvent event;
        event.SetEventObject(text);
        text->GetEventHandler()->ProcessEvent(event);
    };
    WithoutMessages(idle); // nothing pending yet

    wxFocusEvent leave(wxEVT_KILL_FOCUS, text->GetId());
    leave.SetEventObject(text);
    text->GetEventHandler()->ProcessEvent(leave);
    // Still the raw input: leaving the field has not corrected it yet.
    EXPECT_EQ(text->GetValue(), "12");
    wxString message;
    wxTEST_DIALOG(idle(), ExpectMessage(&message));
    EXPECT_EQ(message, "12 is out of limits (1, 10). Defaulting to closest value: 10");
    EXPECT_EQ(text->GetValue(), "10");
    WithoutMessages(idle); // the check was consumed
}

namespace {
std::vector<wxString> g_assertions;
// The parameters follow the toolkit's assert handler type. Recording replaces the usual reaction,
// so an assertion can be checked like any other result.
void RecordAssertion(const wxString& file, int line, const wxString& function, const wxString& condition,
                     const wxString& message)
{
    g_assertions.push_back(wxString::Format("%s:%d %s: %s %s", file, line, function, condition, message));
}
} // namespace

TEST_F(ItemSuiteTest, ItemsWithPlainClientDataTrackQuietly)
{
    dialog->Show(); // the mouse is captured by a window on screen
    int userData = 0;
    // The toolkit lets a control hold either a plain pointer or a client data object and asserts
    // when the two are mixed. Tracking must therefore keep its own data elsewhere and leave this
    // pointer as it is.
    custom->SetClientData(&userData); // as an item made with user data carries it
    items.SetTrackProc(custom, &RecordTrack);
    g_assertions.clear();
    const wxAssertHandler_t previous = wxSetAssertHandler(&RecordAssertion);
    g_tracks.clear();
    SendMouse(custom, wxEVT_LEFT_DOWN);
    SendMouse(custom, wxEVT_LEFT_UP);
    // Put back before the checks, so that later assertions go to the usual handler again.
    wxSetAssertHandler(previous);
    EXPECT_TRUE(g_assertions.empty()) << (g_assertions.empty() ? "" : g_assertions[0].ToStdString());
    EXPECT_EQ(g_tracks.size(), 2u);
    EXPECT_EQ(custom->GetClientData(), &userData);
}

// Dialogs come and go, and a new control is often allocated where a destroyed one lived:
// it must start with none of that one's limits, precision, increments or data (a stale
// maximum held the next dialog's values to the old one's bounds). Both controls are built
// in the same storage so that they share the address.
TEST_F(ItemSuiteTest, AControlAtADestroyedOnesAddressStartsWithoutItsEntries)
{
    // Raw memory with the alignment of the control. Placing both controls here makes the shared
    // address certain, where the heap would leave it to chance.
    alignas(wxTextCtrl) unsigned char storage[sizeof(wxTextCtrl)];
    const auto make = [&] {
        return new (storage) wxTextCtrl(dialog, 40, "", wxPoint(5, 200), wxSize(80, 30));
    };
    // The defaults are read from a control without entries, so the test does not repeat their
    // values.
    const float noMaximum = items.GetMaxFloatValue(text);
    const int32_t noPrecision = items.GetPrecision(text);
    const float smallStep = items.GetSmallIncrement(text);
    int data = 0;

    wxTextCtrl* first = make();
    items.SetMinFloatValue(first, 2);
    items.SetMaxFloatValue(first, 100);
    items.SetPrecision(first, 3);
    items.SetSmallIncrement(first, 5);
    items.SetUserData(first, &data);
    // Copied after the entries were made, so the copy holds them too and has to drop them by
    // itself when the control dies.
    jovADMItemSuite kept(items);
    {
        // A copy gone before the control lets go of it: its destruction reaches no one.
        jovADMItemSuite gone(items);
        EXPECT_EQ(gone.GetMaxFloatValue(first), 100.0f);
    }
    // The control was not allocated with new, so its destructor is called directly. This also
    // takes it off the dialog's list of children.
    first->~wxTextCtrl();

    wxTextCtrl* second = make();
    // With different addresses the checks below would pass without proving anything, so the test
    // stops here in that case.
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    for (jovADMItemSuite* suite : {&items, &kept}) {
        SCOPED_TRACE(suite == &items ? "the suite" : "its copy");
        EXPECT_EQ(suite->GetMaxFloatValue(second), noMaximum);
        EXPECT_EQ(suite->GetPrecision(second), noPrecision);
        EXPECT_EQ(suite->GetSmallIncrement(second), smallStep);
        EXPECT_EQ(suite->GetUserData(second), nullptr);
    }
    second->SetValue("250");
    EXPECT_EQ(items.GetFloatValue(second), 250.0f) << "no old maximum holds the value";
    // Needed before the storage goes out of scope. Otherwise TearDown would find the control among
    // the dialog's children and delete memory that never came from the heap.
    second->~wxTextCtrl();
}
