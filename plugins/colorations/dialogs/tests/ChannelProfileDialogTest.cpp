// The channel profile dialog on the plug-in's resource: what each channel starts with, the
// controls a selected channel offers, assigning and converting one channel or all of the
// same colour mode, the record every channel keeps, its row layout, and the colorations
// checks opening it for a missing channel profile.
#include "plugins/colorations/dialogs/ChannelAssignProfileDialog.h"
#include "plugins/colorations/dialogs/ColorationsProfileCheckDialogs.h"

#include "framework/cms/CStProfileList.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/LayoutRecords.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NGradient.h"
#include "platform/cmm/jovCMM.h"
#include "platform/cmm/tests/TestFolders.h"
#include "plugins/colorations/core/ColorationChecks.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace panetest;

namespace {

using D = ChannelAssignProfileDialog;

// Stands both for a profile the dialog finds when it opens and for the name the tests expect a
// missing profile to be converted to.
constexpr const char* kInstalled = "Generic sRGB Profile";
// Used only as the description of embedded profiles, so a channel can carry usable profile data
// under a name the dialog does not find.
constexpr const char* kMissing = "Nobody's Press Profile";

std::string Info(NColorationItem& channel, const char* key)
{
    NString value;
    int32_t kind = 0;
    if (!channel.GetColorLibData().GetInfo(NString(key), value, &kind))
        return "<none>";
    // Not fatal, because a function that returns a value cannot use ASSERT; the text is still
    // returned for the caller's own check.
    EXPECT_EQ(kind, 19) << key;
    return value.GetStdString(NString::kEncodingUTF8);
}

// Turns the whole coloration into text, so comparing two snapshots catches a change in whatever is
// saved, not just in the entries a test names.
std::string XmlOf(const NColoration& coloration)
{
    std::ostringstream text;
    coloration.GetXML().SaveStream(text, 0);
    return text.str();
}

// Recipe for one channel, read by Make. The default method lets most tests give just a colour
// space and a profile.
struct Channel
{
    int32_t space;
    const char* profile; // null: none
    const char* method = "Multiply";
};

class ChannelProfile : public DialogTest
{
protected:
    // The base set-up runs first. A failed ASSERT here makes gtest skip the test body, so no
    // dialog is opened without its resource.
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("colorations", COLORATIONS_XRC));
    }
    // Builds one channel per recipe, in list order, and adds the coloration to the fixture's set.
    // Tests use the returned pointer for inspection and do not delete it.
    NColoration* Make(const std::vector<Channel>& channels)
    {
        auto* coloration = new NColoration(kSpaceRGB, &set);
        coloration->SetCString("Name", "Invierno");
        int n = 0;
        for (const Channel& c : channels) {
            auto* item = new NColorationItem(0, coloration);
            // Numbers run from 0 in list order, the same positions the tests pass to GetItemAt and
            // Select.
            item->SetInt("ChannelNo", n++);
            item->SetCString("Method", c.method);
            const double rgb[3] = {0.2, 0.4, 0.6}, lab[3] = {50, 10, -10};
            // Any space other than Lab gets the RGB colour.
            const NColor color = c.space == kSpaceLab ? NColor(kSpaceLab, 3, lab) : NColor(kSpaceRGB, 3, rgb);
            item->SetGradient(NGradient(256, color, false, nullptr));
            // A channel's profile travels embedded: only its description may be unknown.
            if (c.profile) {
                // The profile's kind has to follow the channel's colour space, while its
                // description comes from the recipe: a Lab channel with kMissing gets real Lab
                // data under the unknown name.
                const std::vector<unsigned char> bytes =
                    cmmtest::ProfileBytes(c.space == kSpaceLab ? "lab" : "srgb", c.profile);
                ProfileHandle handle = jovCMM_LoadProfileFromBuffer(bytes.data(), uint32_t(bytes.size()));
                item->GetGradient().SetProfile(handle);
                jovCMM_CloseProfile(&handle);
            }
            coloration->AddItem(item, false);
        }
        set.AddColoration(coloration, false);
        return coloration;
    }
    // The step is registered before Modal is called, since Modal does not return until the dialog
    // ends. Every step must therefore finish by closing the dialog, with a click on OK or with
    // EndModal.
    int32_t Run(D& dialog, std::function<void(wxDialog*)> step)
    {
        WhenModal(std::move(step));
        return dialog.Modal(TestPlugin(), nullptr, kChannelProfileDialogID, 0, 0, nullptr);
    }
    // Sends the row message straight to the dialog instead of clicking in the list. The row
    // travels by address, and -1 stands for no selection.
    static void Select(D& dialog, int32_t row) { dialog.ListenToMessage(D::kRowSelected, &row); }

    // Members are built in this order and destroyed in reverse, so the preferences scope is in
    // place before the profile list and the set, and outlives both.
    PrefsScope prefs{"channel-profile"};
    CStProfileList lists{false};
    NColorations set;
};

// Pressing OK without touching anything is enough: the records checked below come from opening the
// dialog, one channel each with a known, an absent and an unknown profile.
TEST_F(ChannelProfile, EachChannelStartsAssignedOrConvertedAndRecordsIt)
{
    NColoration* coloration = Make({{kSpaceRGB, kInstalled}, {kSpaceRGB, nullptr}, {kSpaceRGB, kMissing}});
    const std::string before = XmlOf(*coloration);
    D dialog(*coloration, "Algunos perfiles de los canales del colorido no han sido encontrados.");
    std::string message;
    EXPECT_EQ(Run(dialog,
                  [&](wxDialog* d) {
                      message = ItemText(d, D::kMessage);
                      Click(d, D::kOk);
                  }),
              1);
    EXPECT_EQ(message, "Algunos perfiles de los canales del colorido no han sido encontrados.");
    struct Case
    {
        int32_t index;
        std::string oldName, newName, method, library;
    } cases[] = {
        {0, kInstalled, kInstalled, "Assign", "<none>"},
        {2, kMissing, "Generic sRGB Profile", "Convert", ""},
    };
    for (const Case& c : cases) {
        NColorationItem& channel = *coloration->GetItemAt(c.index);
        EXPECT_EQ(Info(channel, "__USR_CLR_ITM_OldProfileName"), c.oldName) << c.index;
        EXPECT_EQ(Info(channel, "__USR_CLR_ITM_NewProfileName"), c.newName) << c.index;
        EXPECT_EQ(Info(channel, "__USR_CLR_ITM_NewProfileMethod"), c.method) << c.index;
        EXPECT_EQ(Info(channel, "Library"), c.library) << c.index;
        EXPECT_GE(Info(channel, "__USR_CLR_ITM_ProfileChangeDate").size(), 20u) << c.index;
    }
    // Without a profile: the working profile's text as both names.
    NColorationItem& plain = *coloration->GetItemAt(1);
    const std::string working = Info(plain, "__USR_CLR_ITM_OldProfileName");
    // A search from position 0 that must match at 0 is a prefix test; the text after the bracket
    // depends on the working profile.
    EXPECT_EQ(working.rfind("Perfil de trabajo (", 0), 0u) << working;
    EXPECT_EQ(Info(plain, "__USR_CLR_ITM_NewProfileName"), working);
    EXPECT_EQ(Info(plain, "__USR_CLR_ITM_NewProfileMethod"), "Assign");
    NString name;
    // Looks at the profile the gradient now holds, not at the record, so a conversion that was
    // only written down would fail.
    coloration->GetItemAt(2)->GetGradient().GetPromisedProfile().GetName(name);
    EXPECT_NE(name.GetStdString(NString::kEncodingUTF8), kMissing) << "the unknown channel was converted";
    EXPECT_NE(XmlOf(*coloration), before);
}

TEST_F(ChannelProfile, TheSelectedChannelDecidesWhatIsOffered)
{
    NColoration* coloration =
        Make({{kSpaceRGB, kInstalled}, {kSpaceRGB, nullptr, "Texture"}, {kSpaceRGB, kMissing}});
    D dialog(*coloration, "");
    struct Case
    {
        // The two radio states are compared only where enabled is true; for the other rows they
        // have no effect on the result.
        int32_t row;
        bool enabled;
        bool assign, convert;
    } cases[] = {
        {-1, false, false, false},
        {0, true, true, false},
        {1, false, true, false}, // a texture: the radios keep what they showed
        {2, true, false, true},
    };
    std::vector<std::vector<bool>> seen;
    std::vector<int32_t> modes;
    // Starts as true so that the check below fails if the step never ran.
    bool targetEnabledAtOpening = true;
    Run(dialog, [&](wxDialog* d) {
        targetEnabledAtOpening = ItemEnabled(d, D::kTarget);
        for (const Case& c : cases) {
            Select(dialog, c.row);
            // Positions 0 to 4 are enabled states and 5 and 6 the radios' checked states; the
            // loops below depend on this order.
            seen.push_back({ItemEnabled(d, D::kProfile), ItemEnabled(d, D::kAssign),
                            ItemEnabled(d, D::kConvert), ItemEnabled(d, D::kTarget),
                            ItemEnabled(d, D::kAllChannels), ItemChecked(d, D::kAssign),
                            ItemChecked(d, D::kConvert)});
            modes.push_back(dialog.SelectedMode());
        }
        Click(d, D::kOk);
    });
    EXPECT_FALSE(targetEnabledAtOpening);
    // Fatal, because an empty list would let the loop pass without checking anything, and a longer
    // one would index past the cases.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.row);
        for (size_t control = 0; control < 5; ++control)
            EXPECT_EQ(seen[i][control], c.enabled) << "control " << control;
        if (c.enabled) {
            EXPECT_EQ(seen[i][5], c.assign);
            EXPECT_EQ(seen[i][6], c.convert);
            EXPECT_EQ(modes[i], 0) << "RGB";
        } else {
            EXPECT_EQ(modes[i], -1);
        }
    }
}

// Channel 0 is the selected one, channel 1 shares its RGB mode and channel 2 is Lab. Opening
// converts channels 1 and 2; ticking All channels must then reach channel 1 alone.
TEST_F(ChannelProfile, AllChannelsAssignsOnlyTheSelectedModeAndOffChangesNothing)
{
    NColoration* coloration = Make({{kSpaceRGB, nullptr}, {kSpaceRGB, kMissing}, {kSpaceLab, kMissing}});
    D dialog(*coloration, "");
    std::string ticked, unticked, firstEntryName;
    Run(dialog, [&](wxDialog* d) {
        Select(dialog, 0);
        ToggleCheck(d, D::kAllChannels);
        ticked = XmlOf(*coloration);
        ChooseEntry(d, D::kProfile, 0);
        // Read from channel 1 although channel 0 is selected, which shows that the choice spread.
        // The first entry is the working profile.
        firstEntryName = Info(*coloration->GetItemAt(1), "__USR_CLR_ITM_NewProfileName");
        const std::string chosen = XmlOf(*coloration);
        ToggleCheck(d, D::kAllChannels);
        unticked = XmlOf(*coloration);
        EXPECT_EQ(unticked, chosen) << "turning All channels off changes nothing";
        Click(d, D::kOk);
    });
    EXPECT_EQ(Info(*coloration->GetItemAt(1), "__USR_CLR_ITM_NewProfileMethod"), "Assign")
        << "the RGB channel converted at opening follows the selected one";
    // The old name still comes from before the dialog opened, even after a conversion followed by
    // an assignment.
    EXPECT_EQ(Info(*coloration->GetItemAt(1), "__USR_CLR_ITM_OldProfileName"), kMissing);
    EXPECT_EQ(firstEntryName.rfind("Perfil de trabajo (", 0), 0u) << firstEntryName;
    EXPECT_EQ(Info(*coloration->GetItemAt(2), "__USR_CLR_ITM_NewProfileMethod"), "Convert")
        << "a Lab channel keeps its own state";
    // Had the entry chosen for the RGB channels reached this one, the name would begin with
    // "Perfil de trabajo (".
    EXPECT_EQ(Info(*coloration->GetItemAt(2), "__USR_CLR_ITM_NewProfileName"), "Generic sRGB Profile");
}

TEST_F(ChannelProfile, ConvertingStartsFromTheChannelAsItWasAndClosingKeepsIt)
{
    NColoration* coloration = Make({{kSpaceRGB, kInstalled}, {kSpaceRGB, kInstalled}});
    D dialog(*coloration, "");
    std::string shown;
    Run(dialog, [&](wxDialog* d) {
        Select(dialog, 1);
        Click(d, D::kConvert);
        Click(d, D::kConvert);
        // Taken while the dialog is still open, so the comparison afterwards shows that closing
        // without OK neither reverts nor adds anything.
        shown = XmlOf(*coloration);
        d->EndModal(wxID_CANCEL); // the window closed
    });
    EXPECT_EQ(XmlOf(*coloration), shown);
    EXPECT_EQ(Info(*coloration->GetItemAt(1), "__USR_CLR_ITM_NewProfileMethod"), "Convert");
    EXPECT_EQ(Info(*coloration->GetItemAt(1), "__USR_CLR_ITM_OldProfileName"), kInstalled)
        << "the second conversion starts again from the channel as it was";
    EXPECT_EQ(Info(*coloration->GetItemAt(1), "Library"), "");
    // All channels was not ticked, so the unselected channel keeps the state it got at opening.
    EXPECT_EQ(Info(*coloration->GetItemAt(0), "__USR_CLR_ITM_NewProfileMethod"), "Assign");
}

TEST(ChannelProfileRow, TheRowHoldsTheChipAndBothNames)
{
    CLayout row(GetGlobalDataController(), nullptr);
    // Fatal, as is the next check, because the body is dereferenced below.
    ASSERT_EQ(row.ParseTemplate(D::RowLayoutText(), nullptr), 0);
    ASSERT_TRUE(row.HasBody());
    CLayoutContainer* body = row.GetBody();
    EXPECT_EQ(body->GetChildCount(), 3);
    struct Case
    {
        const char* name;
        // Edges, not sizes: the chip is 20 by 20, and each name is 11 high and 150 wide (176 - 26
        // and 330 - 180), with gaps of 4 between the columns.
        int16_t top, left, bottom, right;
    } cases[] = {
        {"Color", 2, 2, 22, 22},
        {"__USR_CLR_ITM_OldProfileName", 6, 26, 17, 176},
        {"__USR_CLR_ITM_NewProfileName", 6, 180, 17, 330},
    };
    for (const Case& c : cases) {
        LayoutChildInfo info;
        // A negative index means no such child; stopping here avoids comparing a record that was
        // not filled in.
        ASSERT_GE(body->FindChildByName(c.name, info, nullptr), 0) << c.name;
        EXPECT_EQ((std::vector<int16_t>{info.top, info.left, info.bottom, info.right}),
                  (std::vector<int16_t>{c.top, c.left, c.bottom, c.right}))
            << c.name;
    }
}

// Here the dialog is reached through the checks rather than built by the test, so the step is
// registered with WhenModal directly.
TEST_F(ChannelProfile, TheChecksOpenItForAMissingChannelProfile)
{
    NColoration* coloration = Make({{kSpaceRGB, kMissing}});
    ColorationsProfileCheckDialogs dialogs(TestPlugin(), nullptr);
    int asked = 0;
    std::string message;
    WhenModal([&](wxDialog* d) {
        ++asked;
        message = ItemText(d, D::kMessage);
        Click(d, D::kOk);
    });
    CheckChannelProfiles(set, dialogs);
    // One missing profile must lead to exactly one dialog; zero would mean the check passed over
    // the channel.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(Info(*coloration->GetItemAt(0), "__USR_CLR_ITM_NewProfileMethod"), "Convert");
}

} // namespace
