// The popup of ink sets or profiles that every profile dialog shares, and the assign and
// convert dialogs of libraries and colorations on the plug-in's resource: what they list
// and select, what "Ok" answers, and what each change reports to a listener.
#include "plugins/colorations/dialogs/ColorLibraryAssingProfileDialog.h"
#include "plugins/colorations/dialogs/ColorLibraryConvertToProfileDialog.h"
#include "plugins/colorations/dialogs/InksetProfilePopup.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/utilities/CListener.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace panetest;

namespace {

using A = ColorLibraryAssingProfileDialog;
using C = ColorLibraryConvertToProfileDialog;
// The number that the tests store in a dialog's changeMessage and that ChangeRecorder waits for.
// Both sides must use the same one, or nothing is recorded.
constexpr int32_t kChange = 17960;

// Builds the smallest ink set the tests need, with one black ink. The InputColorspace value
// decides for which colour type the popup lists it. The name goes into the XML as it is, so it
// must not contain quotes, "<" or "&". The result is meant to be handed to the scheme folder at
// once.
NInkScheme* Scheme(const std::string& name, const char* space)
{
    const std::string text = "<PrintScheme Name=\"" + name + "\"><Chromux InputColorspace=\"" + space +
                             "\"/><InkSet NumChannels=\"1\"><Ink Id=\"1\" LongName=\"Black\" ShortName=\"K\" "
                             "RGB=\"0,0,0\" ChromuxPosition=\"0\"/></InkSet></PrintScheme>";
    return new NInkScheme(text.c_str(), static_cast<int>(text.size()), nullptr, 0);
}

// Gives the text expected for entry 0 of a profile list. The profile name is read from the current
// settings, so the expectation follows whatever working profile is set; the words around it are
// those of the Spanish resource.
std::string Working(int16_t type)
{
    NString name;
    GetWorkingProfileName(type, name);
    return "Perfil de trabajo (" + name.GetStdString(NString::kEncodingUTF8) + ")";
}

// The entries of a profile list: the working-profile text, the built-in profiles after a
// separator, the installed ones after another.
std::vector<std::string> ProfileEntries(int16_t type, int32_t listBit)
{
    // Goes through the list twice, first for the built-in profiles and then for the installed
    // ones, and keeps the list's order within each group.
    std::vector<std::string> texts{Working(type)};
    for (const bool builtIn : {true, false}) {
        bool first = true;
        for (const TProfileEntry& entry : CStProfileList::GetList(listBit)) {
            // A path beginning with "@" marks a built-in profile. rfind with position 0 looks only
            // at the start, so an "@" further on in a path does not count.
            if ((entry.m_path.rfind('@', 0) == 0) != builtIn)
                continue;
            // The separator is written with the first profile of a group and not before the loop,
            // so an empty group leaves no separator behind.
            if (first)
                texts.push_back("-");
            first = false;
            texts.push_back(entry.m_name);
        }
    }
    return texts;
}

// A popup's texts with every separator as "-".
PopupEntries Popup(wxDialog* dialog, int32_t id)
{
    PopupEntries popup = ReadPopup(dialog, id);
    jovADMList* list = sADMItem.GetList(sADMDialog.GetItem(dialog, id));
    for (size_t i = 0; i < popup.texts.size(); ++i)
        if (jovADMEntrySuite().IsSeparator(jovADMListSuite().IndexEntry(list, static_cast<int32_t>(i))))
            popup.texts[i] = "-";
    return popup;
}

// What each change message carried, copied when it was heard.
struct Heard
{
    int16_t space;
    std::string name;
    int32_t intent;
    // One signed byte, so the automatic value 255 is recorded as -1. The expected values below are
    // written that way.
    int8_t blackPoint;
    // Compares all four fields, which lets a whole vector of reports be checked with one
    // EXPECT_EQ, including their order and number.
    bool operator==(const Heard&) const = default;
};

class ChangeRecorder : public CListener
{
public:
    ChangeRecorder() : CListener(GetGlobalDataController()) {}
    // Other messages and a missing record are passed over, and only then is the parameter cast,
    // since void* carries no type to check. The values are copied out, so nothing points at the
    // sender's record once the message is over.
    void ListenToMessage(int32_t message, void* parameter) override
    {
        if (message != kChange || parameter == nullptr)
            return;
        const auto* record = static_cast<const CProfileInfo*>(parameter);
        NString name;
        record->GetName(name);
        heard.push_back({record->GetColorSpace(), name.GetStdString(NString::kEncodingUTF8),
                         record->GetRenderingIntent(), record->GetBlackPointCompensation()});
    }
    std::vector<Heard> heard;
};

class ProfileDialogs : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("colorations", COLORATIONS_XRC));
        // The folder is a member of the fixture and is empty for each test. A test that needs ink
        // sets calls AddSchemes() itself.
        NInkSchemeFolder::SetGlobal(&schemes);
    }
    void TearDown() override
    {
        // Must come before the fixture is destroyed, or the global pointer would be left on a dead
        // folder.
        NInkSchemeFolder::SetGlobal(nullptr);
        DialogTest::TearDown();
    }

    // The step is registered first because Modal() does not return until the dialog is closed. The
    // step therefore has to end with a click on "Ok" or "Cancel", or the test would hang. It may
    // capture local variables by reference, as it runs before this call returns. The answer is 1
    // for a choice to carry out and 2 for nothing to do or cancelled.
    int32_t Run(BaseADMDialog& dialog, int32_t id, std::function<void(wxDialog*)> step)
    {
        WhenModal(std::move(step));
        return dialog.Modal(TestPlugin(), nullptr, id, 0, 0, nullptr);
    }

    void AddSchemes()
    {
        // The studio sets are added before the generic ones on purpose: only then does a popup
        // that starts with the generic set show that it was moved to the front. Lab gets no
        // generic set.
        schemes.Add(Scheme("Studio RGB", "RGB"));
        schemes.Add(Scheme("Generic RGB Inkset", "RGB"));
        schemes.Add(Scheme("Studio CMYK", "CMYK"));
        schemes.Add(Scheme("Generic CMYK Inkset", "CMYK"));
        schemes.Add(Scheme("Studio Lab", "Lab"));
    }

    // Built before the profile lists and destroyed after them, as the members are made in this
    // order and taken down in reverse.
    PrefsScope prefs{"profile-dialogs"};
    CStProfileList lists{false};
    NInkSchemeFolder schemes;
};

TEST_F(ProfileDialogs, ThePopupListsInkSetsOfTheTypeAfterTheGenericOne)
{
    AddSchemes();
    struct Case
    {
        const char* what;
        // Adding 0x4000 to a profile type asks for ink sets instead of profiles: 0 is RGB profiles
        // and 0x4000 RGB ink sets, and likewise 2 and 0x4002 for CMYK, 3 and 0x4003 for Lab.
        int32_t space;
        std::vector<std::string> texts;
    } cases[] = {
        {"RGB ink sets", 0x4000, {"Generic RGB Inkset", "-", "Studio RGB"}},
        {"CMYK ink sets", 0x4002, {"Generic CMYK Inkset", "-", "Studio CMYK"}},
        {"Lab has no generic ink set", 0x4003, {"-", "Studio Lab"}},
    };
    for (const Case& c : cases) {
        // An empty choice counts as found, so the answer is 1 even for Lab, where entry 0 is the
        // separator.
        EXPECT_EQ(FillInksetOrProfilePopup(dialog->Item(kPopupID), TestPlugin(), c.space, NString()), 1)
            << c.what;
        EXPECT_EQ(Popup(dialog->GetDialog(), kPopupID).texts, c.texts) << c.what;
    }
    // The generic entry is still there with an empty folder, so it does not come from the schemes.
    // With them loaded it is nevertheless listed once, although the folder has a scheme of the
    // same name.
    schemes.Clear();
    FillInksetOrProfilePopup(dialog->Item(kPopupID), TestPlugin(), 0x4000, NString());
    EXPECT_EQ(Popup(dialog->GetDialog(), kPopupID).texts, std::vector<std::string>{"Generic RGB Inkset"})
        << "no schemes, no separator";
}

TEST_F(ProfileDialogs, ThePopupListsBuiltInThenInstalledProfilesEachAfterASeparator)
{
    TProfileEntry installed;
    installed.m_name = "Studio Press RGB";
    // A path without a leading "@" makes this an installed profile for ProfileEntries(), which
    // expects it behind the second separator.
    installed.m_path = "/profiles/studio-press.icc";
    installed.m_space = 0;
    AppendProfileEntry(installed, kProfileListRGB);

    struct Case
    {
        int16_t type;
        int32_t list;
    } cases[] = {{0, kProfileListRGB}, {2, kProfileListCMYK}, {3, kProfileListLab}};
    for (const Case& c : cases) {
        FillInksetOrProfilePopup(dialog->Item(kPopupID), TestPlugin(), c.type, NString());
        const std::vector<std::string> expected = ProfileEntries(c.type, c.list);
        EXPECT_EQ(Popup(dialog->GetDialog(), kPopupID).texts, expected) << c.type;
        // Three entries are the working profile, a separator and at least one built-in profile.
        // Without this check an empty list would satisfy the comparison above and prove nothing.
        ASSERT_GE(expected.size(), 3u) << "a built-in profile of the type";
    }
    const auto rgb = Popup(dialog->GetDialog(), kPopupID);
    FillInksetOrProfilePopup(dialog->Item(kPopupID), TestPlugin(), 0, NString());
    const std::vector<std::string> texts = Popup(dialog->GetDialog(), kPopupID).texts;
    // Guards the next line: with fewer than two texts, size() - 2 would wrap around to a huge
    // index.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "-");
    EXPECT_EQ(texts.back(), "Studio Press RGB") << "installed profiles come last";
    // Type 4 has neither a profile list nor a working profile name, so the brackets stay empty and
    // no separator follows.
    FillInksetOrProfilePopup(dialog->Item(kPopupID), TestPlugin(), 4, NString());
    EXPECT_EQ(Popup(dialog->GetDialog(), kPopupID).texts, std::vector<std::string>{"Perfil de trabajo ()"})
        << "a type without a list has only its working-profile entry";
}

TEST_F(ProfileDialogs, ThePopupSelectsTheChoiceOrEntryZero)
{
    AddSchemes();
    // The first CMYK profile is a built-in one, so it is expected at index 2, after the working
    // profile at 0 and the separator at 1.
    const std::string builtIn = CStProfileList::GetList(kProfileListCMYK).at(0).m_name;
    struct Case
    {
        int32_t space;
        std::string choice;
        int32_t result;
        int32_t active;
    } cases[] = {
        {2, "", 1, 0},
        {2, builtIn, 1, 2},
        {2, "Not A Profile", 0, 0},
        {0x4002, "Studio CMYK", 1, 2},
        {0x4002, "Studio RGB", 0, 0},
        {0x4002, "Generic CMYK Inkset", 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FillInksetOrProfilePopup(dialog->Item(kPopupID), TestPlugin(), c.space, NString(c.choice)),
                  c.result)
            << c.choice;
        EXPECT_EQ(Popup(dialog->GetDialog(), kPopupID).active, c.active) << c.choice;
    }
}

TEST_F(ProfileDialogs, TheWorkingProfileTextIsCutWithDotsAtACharacterBoundary)
{
    const std::string whole = Working(0);
    struct Case
    {
        size_t size;
        std::string text;
    } cases[] = {
        {whole.size() + 1, whole},
        {whole.size(), whole.substr(0, whole.size() - 4) + "..."},
        {12, "Perfil d..."},
        {4, "..."},
        {2, "."},
    };
    for (const Case& c : cases) {
        // The 8 extra bytes are filled with "#" so that writing even one byte beyond the given
        // size shows up in the check of buffer[c.size].
        std::vector<char> buffer(c.size + 8, '#');
        GetWorkingProfileEntryText(TestPlugin(), 0, buffer.data(), c.size);
        EXPECT_EQ(std::string(buffer.data()), c.text) << c.size;
        EXPECT_EQ(buffer[c.size], '#') << "nothing written past the buffer, size " << c.size;
    }
    // "Perfil de trabajo" cut inside a two-byte character of a longer text: a name with
    // "é" at the cut keeps the whole character out.
    NString before;
    // The working profile's name is a shared setting. It is kept here and put back at the end,
    // because other tests build their expectations from it.
    GetWorkingProfileName(0, before);
    SetRGBProfileName("Perfil éxito largo");
    const std::string accented = Working(0); // "Perfil de trabajo (Perfil éxito largo)"
    const size_t at = accented.find("é");
    std::vector<char> buffer(64, '#');
    // A size of at + 5 leaves at + 4 bytes for text, and after the three dots at + 1. That would
    // take in only the first of the two bytes of "é", so the whole character has to go and at
    // bytes remain.
    GetWorkingProfileEntryText(TestPlugin(), 0, buffer.data(), at + 5); // cut would fall inside "é"
    EXPECT_EQ(std::string(buffer.data()), accented.substr(0, at) + "...");
    SetRGBProfileName(before);
}

// An unchanged "Ok" answers 2, the same as cancelling, as long as Cancel is allowed. Without
// Cancel it has to answer 1, since the user had no other way to accept what was shown. A new
// choice gives 1 in the case that makes one.
TEST_F(ProfileDialogs, AssignOkAnswersByCancelAllowedAndChange)
{
    const std::string builtIn = CStProfileList::GetList(kProfileListRGB).at(0).m_name;
    struct Case
    {
        const char* what;
        int32_t cancelAllowed;
        int32_t choose; // -1 none
        int32_t result;
        std::string name;
        bool cancelShown;
    } cases[] = {
        {"unchanged with Cancel", 1, -1, 2, "", true},
        {"unchanged without Cancel", 0, -1, 1, "", false},
        {"a profile chosen", 1, 2, 1, builtIn, true},
    };
    for (const Case& c : cases) {
        A dialog(0, NString(), c.cancelAllowed);
        std::string space;
        bool cancelShown = false;
        EXPECT_EQ(Run(dialog, kAssignProfileDialogID,
                      [&](wxDialog* d) {
                          // Everything that is read from controls is read inside the step, while
                          // the dialog is open; only the dialog object's own fields are looked at
                          // after Run().
                          space = ItemText(d, A::kSpaceName);
                          cancelShown = sADMItem.IsVisible(sADMDialog.GetItem(d, A::kCancel)) != 0;
                          EXPECT_FALSE(sADMItem.IsVisible(sADMDialog.GetItem(d, A::kShow)));
                          if (c.choose >= 0)
                              ChooseEntry(d, A::kProfile, c.choose);
                          Click(d, A::kOk);
                      }),
                  c.result)
            << c.what;
        EXPECT_EQ(space, "RGB");
        EXPECT_EQ(cancelShown, c.cancelShown) << c.what;
        // Entry 2 is the first built-in profile, after the working profile and a separator. An
        // untouched dialog keeps the empty name, which stands for the working profile.
        EXPECT_EQ(dialog.currentName.GetStdString(NString::kEncodingUTF8), c.name) << c.what;
    }
}

TEST_F(ProfileDialogs, AssignReportsEveryChoiceAndForgetsANameNotListed)
{
    AddSchemes();
    // The name is in no scheme, so entry 0 is selected and the name is dropped, as the check of
    // active shows.
    A dialog(0x4002, NString("Gone Inkset"), 1);
    dialog.changeMessage = kChange;
    ChangeRecorder recorder;
    dialog.AddListener(&recorder);
    std::string space;
    int32_t active = -1;
    EXPECT_EQ(Run(dialog, kAssignProfileDialogID,
                  [&](wxDialog* d) {
                      space = ItemText(d, A::kSpaceName);
                      active = Popup(d, A::kProfile).active;
                      // Each choice is reported at once, before "Ok" or "Cancel", so both reports
                      // arrive although the dialog is then cancelled and answers 2.
                      ChooseEntry(d, A::kProfile, 2);
                      ChooseEntry(d, A::kProfile, 0);
                      Click(d, A::kCancel);
                  }),
              2);
    EXPECT_EQ(space, "CMYK+Colores especiales");
    EXPECT_EQ(active, 0);
    // Choosing entry 0 is reported with an empty name here. The convert dialog reports the generic
    // ink set by its name instead. The intent and black point are -1, as this test sets neither.
    EXPECT_EQ(recorder.heard, (std::vector<Heard>{{0x4002, "Studio CMYK", -1, -1}, {0x4002, "", -1, -1}}));
    // The recorder is declared after the dialog and so is destroyed before it. Taking it off the
    // list first keeps the dialog from holding a dead listener.
    dialog.RemoveListener(&recorder);

    A other(7, NString(), 1);
    // Starts as "-", so that the empty text expected below can only come from the dialog and not
    // from a step that never ran.
    std::string otherSpace = "-";
    Run(other, kAssignProfileDialogID, [&](wxDialog* d) {
        otherSpace = ItemText(d, A::kSpaceName);
        Click(d, A::kCancel);
    });
    EXPECT_EQ(otherSpace, "") << "a code without a name";
}

TEST_F(ProfileDialogs, ConvertOkAnswersTwoForTheSourceItself)
{
    const std::string cmyk = CStProfileList::GetList(kProfileListCMYK).at(0).m_name;
    struct Case
    {
        const char* what;
        // Each edit runs between opening the dialog and clicking "Ok". Entry 1 of the destination
        // spaces is CMYK and entry 0 is RGB, the space of the source.
        std::function<void(wxDialog*)> edit;
        int32_t result;
    } cases[] = {
        {"nothing changed", [](wxDialog*) {}, 2},
        {"another space", [](wxDialog* d) { ChooseEntry(d, C::kDestinationSpace, 1); }, 1},
        {"another profile", [](wxDialog* d) { ChooseEntry(d, C::kDestinationProfile, 2); }, 1},
        {"back to the source",
         [](wxDialog* d) {
             ChooseEntry(d, C::kDestinationSpace, 1);
             ChooseEntry(d, C::kDestinationSpace, 0);
         },
         2},
    };
    for (const Case& c : cases) {
        C dialog(0, NString(), 0, NString());
        std::string shownSource;
        EXPECT_EQ(Run(dialog, kConvertToProfileDialogID,
                      [&](wxDialog* d) {
                          shownSource = ItemText(d, C::kSourceName);
                          c.edit(d);
                          Click(d, C::kOk);
                      }),
                  c.result)
            << c.what;
        EXPECT_EQ(shownSource.substr(0, 10), Working(0).substr(0, 10))
            << "the working profile stands for no name";
    }
}

TEST_F(ProfileDialogs, ConvertWithoutInkSchemesDisablesTheSpotSpaces)
{
    // No schemes are added here, so the wish for RGB ink sets, 0x4000, cannot be met. The dialog
    // falls back to plain RGB, 0, when it opens; the field keeps that value even though the dialog
    // is cancelled.
    C dialog(0, NString(), 0x4000, NString());
    PopupEntries spaces, profiles;
    EXPECT_EQ(Run(dialog, kConvertToProfileDialogID,
                  [&](wxDialog* d) {
                      spaces = Popup(d, C::kDestinationSpace);
                      profiles = Popup(d, C::kDestinationProfile);
                      Click(d, C::kCancel);
                  }),
              2);
    EXPECT_EQ(spaces.texts, (std::vector<std::string>{"RGB", "CMYK", "Lab", "RGB+Colores especiales",
                                                      "CMYK+Colores especiales"}));
    // The two entries with spot colours stay in the list but are disabled, so the indexes of the
    // popup are the same with and without ink sets.
    EXPECT_EQ(spaces.enabled, (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(spaces.active, 0) << "RGB plus spot colours shows as RGB";
    EXPECT_EQ(dialog.destinationSpace, 0);
    EXPECT_EQ(profiles.texts.at(0), Working(0));
    EXPECT_EQ(dialog.destinationName.GetStdString(NString::kEncodingUTF8), "");
}

TEST_F(ProfileDialogs, ConvertToSpotColoursStartsWithTheGenericInkSet)
{
    AddSchemes();
    C dialog(0, NString(), 0, NString());
    dialog.changeMessage = kChange;
    ChangeRecorder recorder;
    dialog.AddListener(&recorder);
    PopupEntries spaces, profiles;
    EXPECT_EQ(Run(dialog, kConvertToProfileDialogID,
                  [&](wxDialog* d) {
                      spaces = Popup(d, C::kDestinationSpace);
                      // Entry 4 is CMYK with spot colours, 0x4002. This one choice also refills
                      // the profile popup and selects the generic set, so the popup must be read
                      // after it and before the next choices.
                      ChooseEntry(d, C::kDestinationSpace, 4);
                      profiles = Popup(d, C::kDestinationProfile);
                      ChooseEntry(d, C::kDestinationProfile, 2);
                      ChooseEntry(d, C::kDestinationProfile, 0);
                      Click(d, C::kOk);
                  }),
              1);
    dialog.RemoveListener(&recorder);
    EXPECT_EQ(spaces.enabled, (std::vector<bool>{true, true, true, true, true}));
    EXPECT_EQ(profiles.texts, (std::vector<std::string>{"Generic CMYK Inkset", "-", "Studio CMYK"}));
    // Three choices give three reports. The first comes from the change of space and already
    // carries the generic set's name, so a listener never gets an ink set space without a name
    // here.
    EXPECT_EQ(recorder.heard, (std::vector<Heard>{{0x4002, "Generic CMYK Inkset", -1, -1},
                                                  {0x4002, "Studio CMYK", -1, -1},
                                                  {0x4002, "Generic CMYK Inkset", -1, -1}}));
    EXPECT_EQ(dialog.destinationSpace, 0x4002);
    EXPECT_EQ(dialog.destinationName.GetStdString(NString::kEncodingUTF8), "Generic CMYK Inkset");
}

TEST_F(ProfileDialogs, AutoFollowsTheDefaultsAndDisablesTheIntentControls)
{
    // The arguments are the source's space and name, the destination's space and name, then the
    // intent and black point. Giving both of the last two is what makes the dialog open with its
    // controls enabled.
    C dialog(0, NString(), 2, NString(), 1, 1);
    dialog.changeMessage = kChange;
    ChangeRecorder recorder;
    dialog.AddListener(&recorder);
    std::vector<std::pair<bool, bool>> enabled; // intent, black point
    int32_t shownIntent = -1;
    EXPECT_EQ(Run(dialog, kConvertToProfileDialogID,
                  [&](wxDialog* d) {
                      shownIntent = Popup(d, C::kIntent).active;
                      // Taken before and after the click on "Auto", so the test shows that the box
                      // causes the change and that the controls were not disabled from the start.
                      enabled.emplace_back(ItemEnabled(d, C::kIntent), ItemEnabled(d, C::kBlackPoint));
                      ToggleCheck(d, C::kAuto);
                      enabled.emplace_back(ItemEnabled(d, C::kIntent), ItemEnabled(d, C::kBlackPoint));
                      Click(d, C::kOk);
                  }),
              1);
    dialog.RemoveListener(&recorder);
    EXPECT_EQ(shownIntent, 1);
    EXPECT_EQ(enabled, (std::vector<std::pair<bool, bool>>{{true, true}, {false, false}}));
    // Ticking the box sends one report and not one for each control. The ASSERT also protects the
    // access to element 0.
    ASSERT_EQ(recorder.heard.size(), 1u);
    EXPECT_EQ(recorder.heard[0].intent, -1);
    EXPECT_EQ(recorder.heard[0].blackPoint, -1) << "255, automatic";
    EXPECT_EQ(dialog.intent, -1);
    // The dialog keeps the black point as 255 while the record carries it as one signed byte, so
    // the same value reads as -1 in the report above.
    EXPECT_EQ(dialog.blackPoint, 255);
    EXPECT_TRUE(dialog.automatic);
}

TEST_F(ProfileDialogs, TheBlackPointBoxFollowsTheEngineSettingAndTheIntent)
{
    struct Case
    {
        int32_t cmm;
        int32_t intent;
        int32_t blackPoint;
        bool shown;
    } cases[] = {
        {1, 3, 1, false}, {1, 0, 0, true}, {1, 2, 0, true},
        {0, 3, 1, false}, {0, 2, 1, true}, {0, 2, 0, false},
    };
    for (const Case& c : cases) {
        // The setting is written before the dialog is made, so that the dialog already finds it.
        // Each round writes its own value and does not rely on the one before.
        ColorationsPrefs::WriteInt(ColorationsKeys::kCMM, c.cmm);
        C dialog(0, NString(), 2, NString(), c.intent, c.blackPoint);
        // Starts as the opposite of the expected value, so a step that never ran makes the test
        // fail.
        bool shown = !c.shown;
        Run(dialog, kConvertToProfileDialogID, [&](wxDialog* d) {
            shown = ItemChecked(d, C::kBlackPoint);
            Click(d, C::kCancel);
        });
        EXPECT_EQ(shown, c.shown) << "engine " << c.cmm << " intent " << c.intent << " black point "
                                  << c.blackPoint;
    }
}

TEST_F(ProfileDialogs, ChoosingAnIntentKeepsTheBlackPointShown)
{
    // An intent given without a black point (a record without "BlackPoint").
    C dialog(0, NString(), 2, NString(), 1, 255);
    EXPECT_EQ(Run(dialog, kConvertToProfileDialogID,
                  [&](wxDialog* d) {
                      ChooseEntry(d, C::kIntent, 2);
                      Click(d, C::kOk);
                  }),
              1);
    EXPECT_FALSE(dialog.automatic);
    EXPECT_EQ(dialog.intent, 2);
    // The black point becomes the plain 0 or 1 of the current setting. The expectation asks for
    // the same setting, so the test holds whichever way it is set.
    EXPECT_EQ(dialog.blackPoint, GetBlackPointCompensation() ? 1 : 0)
        << "an explicit intent never comes back with an automatic black point";
}

} // namespace
