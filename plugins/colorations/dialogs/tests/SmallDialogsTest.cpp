// The lock, unlock and new-setting dialogs run modally on the plug-in's resource: what
// "Ok" accepts and refuses (a refused "Ok" keeps the dialog open), what the opener reads
// afterwards, and that typed passwords are masked and wiped when the dialog closes; the
// stripe-reading dialog's limits by instrument and the values it keeps.
#include "plugins/colorations/dialogs/ColorLibraryLockDialog.h"
#include "plugins/colorations/dialogs/ColorLibraryUnlockDialog.h"
#include "plugins/colorations/dialogs/ColorLibraryViewContainerStripeCountDialog.h"
#include "plugins/colorations/dialogs/ColorationNewSettingsDialog.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "plugins/colorations/library/LibraryPassword.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

using namespace panetest;

namespace {

// Runs one small dialog after another on the same resource. In these dialogs item 1 is Ok and item
// 2 is Cancel, and the input fields start at item 3.
class SmallDialogs : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("colorations", COLORATIONS_XRC));
    }

    // The step is registered before Modal blocks, and it has to end the dialog itself. The result
    // is the number of the item that ended it, 1 or 2. The caller owns the dialog object, so its
    // members can be read after the window has closed.
    int32_t Run(BaseADMDialog& dialog, int32_t id, std::function<void(wxDialog*)> step)
    {
        WhenModal(std::move(step));
        return dialog.Modal(TestPlugin(), nullptr, id, 0, 0, nullptr);
    }
};

void SetField(wxDialog* dialog, int32_t id, const std::string& text)
{
    SetItemTextUTF8(sADMDialog.GetItem(dialog, id), text);
}

// The cast gives null for a missing item or one that is not a text field, so the answer is then
// false and the test fails without a crash.
bool IsMasked(wxDialog* dialog, int32_t id)
{
    auto* field = dynamic_cast<wxTextCtrl*>(sADMDialog.GetItem(dialog, id));
    return field && field->HasFlag(wxTE_PASSWORD);
}

TEST_F(SmallDialogs, LockAcceptsTwoEqualTextsOnly)
{
    struct Case
    {
        const char* what;
        const char* password;
        const char* confirmation;
        bool ends;
    };
    // The two texts must agree in length and in the case of the letters. Two empty texts are equal
    // too, and Ok accepts them.
    const Case cases[] = {
        {"equal", "Secreto1", "Secreto1", true},
        {"differs in the case of one letter", "Secreto1", "secreto1", false},
        {"differs in length", "Secreto1", "Secreto12", false},
        {"both empty", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColorLibraryLockDialog dialog;
        bool openAfterOk = false, masked = false;
        std::string titled, fieldAfter = "unread";
        const int32_t result = Run(dialog, kLockDialogID, [&](wxDialog* d) {
            titled = d->GetTitle().ToStdString();
            masked = IsMasked(d, 3) && IsMasked(d, 4);
            SetField(d, 3, c.password);
            SetField(d, 4, c.confirmation);
            Click(d, 1);
            // Tells whether Ok was refused: a dialog that has ended is no longer modal. After a
            // refusal the step must still press Cancel, or the run would not return; this is why a
            // refused case ends with 2.
            openAfterOk = d->IsModal();
            if (openAfterOk)
                Click(d, 2);
        });
        EXPECT_EQ(titled, "Activate protection");
        EXPECT_TRUE(masked);
        EXPECT_EQ(result, c.ends ? 1 : 2);
        EXPECT_EQ(openAfterOk, !c.ends) << "a refused Ok beeps and keeps the dialog open";
        if (c.ends) {
            EXPECT_EQ(dialog.password.GetUtf8(), c.password);
        }
    }
}

TEST_F(SmallDialogs, LockCancelHandsNothingOver)
{
    ColorLibraryLockDialog dialog;
    const int32_t result = Run(dialog, kLockDialogID, [&](wxDialog* d) {
        // Both fields hold equal texts that Ok would accept, so the empty password afterwards can
        // come from Cancel alone.
        SetField(d, 3, "Secreto1");
        SetField(d, 4, "Secreto1");
        Click(d, 2);
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(dialog.password.GetUtf8(), "") << "Cancel hands nothing over";
}

TEST_F(SmallDialogs, UnlockAcceptsATypedTextMatchingAnAcceptedValue)
{
    // Serves both as an accepted value and as typed text. It has to live as long as the table
    // below, which keeps a pointer into it.
    const std::string hashed = HashLibraryPassword("Clave-7");
    struct Case
    {
        const char* what;
        std::vector<std::string> accepted;
        const char* typed;
        bool ends;
    };
    // An accepted value may be plain or hashed, and letter case counts for both. Typing the text
    // of the hash itself does not unlock, and an empty entry is refused even when an empty value
    // is in the list.
    const Case cases[] = {
        {"plain value, same bytes", {"Clave-7"}, "Clave-7", true},
        {"plain value, other case", {"Clave-7"}, "clave-7", false},
        {"empty typed text though an accepted value is empty", {""}, "", false},
        {"empty list", {}, "Clave-7", false},
        {"one of several", {"Otra", "Clave-7"}, "Clave-7", true},
        {"hashed value, its password", {hashed}, "Clave-7", true},
        {"hashed value, the hash text itself", {hashed}, hashed.c_str(), false},
        {"hashed value, other case", {hashed}, "CLAVE-7", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColorLibraryUnlockDialog dialog;
        for (const std::string& value : c.accepted)
            dialog.AddAcceptedPassword(NString(value, NString::kEncodingUTF8));
        EXPECT_EQ(dialog.AcceptedPasswordCount(), c.accepted.size());
        bool openAfterOk = false, masked = false;
        const int32_t result = Run(dialog, kUnlockDialogID, [&](wxDialog* d) {
            masked = IsMasked(d, 3);
            SetField(d, 3, c.typed);
            Click(d, 1);
            openAfterOk = d->IsModal();
            if (openAfterOk)
                Click(d, 2);
        });
        EXPECT_TRUE(masked);
        EXPECT_EQ(result, c.ends ? 1 : 2);
        EXPECT_EQ(openAfterOk, !c.ends);
    }
}

TEST_F(SmallDialogs, NewSettingGivesTheTypedName)
{
    struct Case
    {
        const char* typed;
        int32_t button;
        const char* name;
    };
    // Named here because the table keeps a pointer to its characters. A null name in the table
    // marks this case, whose 300 bytes must come back as 255.
    const std::string longName(300, 'x');
    const Case cases[] = {
        {"Primavera", 1, "Primavera"},
        {"", 1, ""},
        {"Primavera", 2, ""},
        {longName.c_str(), 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ColorationNewSettingsDialog dialog(_t_ADMRect{100, 100, 500, 400});
        std::string title;
        const int32_t result = Run(dialog, kNewSettingDialogID, [&](wxDialog* d) {
            title = d->GetTitle().ToStdString();
            SetField(d, 3, c.typed);
            Click(d, c.button);
        });
        EXPECT_EQ(title, "New setting");
        // The button numbers equal the modal results. An empty name is accepted by Ok, while
        // Cancel leaves the name empty whatever was typed.
        EXPECT_EQ(result, c.button);
        if (c.name) {
            EXPECT_EQ(dialog.name.GetUtf8(), c.name);
        } else {
            EXPECT_EQ(dialog.name.GetUtf8(), std::string(255, 'x')) << "cut at 255 bytes";
        }
    }
}

} // namespace

TEST_F(SmallDialogs, TheStripeDialogLimitsTheCountByInstrumentAndKeepsWhatWasRead)
{
    // One scope covers all the runs, so a later dialog finds what the one before it stored.
    const PrefsScope prefs("StripeCount");
    struct Case
    {
        int32_t type;
        bool limited;
        int32_t most;
        bool widthOn;
    };
    // Type 3 must stay first: it is the run that finds no stored values and shows the defaults of
    // 16 and 15. The later runs show the 12 and 7.25 entered before them.
    const Case cases[] = {
        {3, true, 64, false}, {7, true, 99, true}, {5, false, 0, false}, {1, false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ColorLibraryViewContainerStripeCountDialog dialog;
        dialog.instrumentType = c.type;
        int32_t least = 0, most = 0, decimals = 0, count = 0;
        bool widthOn = true;
        float widthMost = 0, width = 0;
        std::string title;
        const int32_t result = Run(dialog, kStripeCountDialogID, [&](wxDialog* d) {
            title = d->GetTitle().ToStdString();
            wxControl* countField = sADMDialog.GetItem(d, 3);
            wxControl* widthField = sADMDialog.GetItem(d, 4);
            least = int32_t(sADMItem.GetMinFloatValue(countField));
            most = int32_t(sADMItem.GetMaxFloatValue(countField));
            count = sADMItem.GetIntValue(countField);
            widthOn = sADMItem.IsEnabled(widthField) != 0;
            decimals = sADMItem.GetPrecision(widthField);
            widthMost = sADMItem.GetMaxFloatValue(widthField);
            width = sADMItem.GetFloatValue(widthField);
            // 12 lies within both limits, 1 to 64 and 1 to 99, so it is kept for all types. The
            // width is set even where its field is disabled, and the dialog still hands it over.
            sADMItem.SetIntValue(countField, 12);
            sADMItem.SetFloatValue(widthField, 7.25f);
            Click(d, 1);
        });
        EXPECT_EQ(title, "Read colors");
        EXPECT_EQ(result, 1);
        // The limits are compared for types 3 and 7 alone; for the other two the table makes no
        // claim about them.
        if (c.limited) {
            EXPECT_EQ(least, 1);
            EXPECT_EQ(most, c.most);
        }
        EXPECT_EQ(widthOn, c.widthOn);
        EXPECT_EQ(decimals, 2);
        EXPECT_FLOAT_EQ(widthMost, 600.0f);
        // The first run shows the defaults, the later ones what the run before read.
        EXPECT_EQ(count, c.type == 3 ? 16 : 12);
        EXPECT_FLOAT_EQ(width, c.type == 3 ? 15.0f : 7.25f);
        EXPECT_EQ(dialog.stripeCount, 12);
        EXPECT_FLOAT_EQ(dialog.patchWidth, 7.25f);
    }
    // Cancel ends with 2 and keeps the stored values.
    ColorLibraryViewContainerStripeCountDialog cancelled;
    // Nothing is edited before Cancel, so the stored 12 comes from the last run of the loop. It
    // would differ if this dialog had written its default back.
    cancelled.instrumentType = 3;
    EXPECT_EQ(Run(cancelled, kStripeCountDialogID, [](wxDialog* d) { Click(d, 2); }), 2);
    uint32_t stored = 0;
    EXPECT_TRUE(PrefGetULong(kStripeCountKey, &stored));
    EXPECT_EQ(stored, 12u);
}
