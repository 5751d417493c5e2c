// The coloration profile dialog on the plug-in's resource: what it offers for colorations
// with and without an ink set, every choice starting again from the coloration as it was,
// and the profile change record "Ok" writes.
#include "plugins/colorations/dialogs/ColorationAssignProfileDialog.h"
#include "plugins/colorations/dialogs/ColorationProfileChange.h"
#include "plugins/colorations/dialogs/ColorationsProfileCheckDialogs.h"

#include "framework/cms/CStProfileList.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/color/NProfile.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace panetest;

namespace {

using D = ColorationAssignProfileDialog;

// The whole record as text, so that comparing two of these strings shows a change in any part the
// XML holds, not just in one key.
std::string XmlOf(const NColoration& coloration)
{
    std::ostringstream text;
    coloration.GetXML().SaveStream(text, 0);
    return text.str();
}

std::string Info(NColoration& coloration, const char* key)
{
    NString value;
    int32_t kind = 0;
    if (!coloration.GetIData().GetInfo(NString(key), value, &kind))
        return "<none>";
    EXPECT_EQ(kind, 19) << key;
    return value.GetStdString(NString::kEncodingUTF8);
}

// Unlike Info, a missing key and an empty one both come back as "", so an expectation of ""
// accepts either.
std::string Value(const NColorBaseXML& record, const char* key)
{
    NString text;
    return record.GetString(key, text) ? text.GetStdString(NString::kEncodingUTF8) : std::string();
}

// Builds an ink set with a single black ink from XML. The name and space are pasted in unescaped,
// so they must not contain quotes or other XML special characters.
NInkScheme* Scheme(const std::string& name, const char* space)
{
    const std::string text = "<PrintScheme Name=\"" + name + "\"><Chromux InputColorspace=\"" + space +
                             "\"/><InkSet NumChannels=\"1\"><Ink Id=\"1\" LongName=\"Black\" ShortName=\"K\" "
                             "RGB=\"0,0,0\" ChromuxPosition=\"0\"/></InkSet></PrintScheme>";
    return new NInkScheme(text.c_str(), static_cast<int>(text.size()), nullptr, 0);
}

// Gives each dialog test the plug-in's resource, a global ink set folder with two RGB sets, and a
// set of colorations to work on. The base class is set up first and torn down last, so its support
// is there for the whole test.
class ColorationProfile : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("colorations", COLORATIONS_XRC));
        schemes.Add(Scheme("Generic RGB Inkset", "RGB"));
        schemes.Add(Scheme("Studio RGB", "RGB"));
        // The global folder points at a member of this fixture, so it must be cleared in TearDown,
        // before the member is destroyed.
        NInkSchemeFolder::SetGlobal(&schemes);
    }
    void TearDown() override
    {
        NInkSchemeFolder::SetGlobal(nullptr);
        DialogTest::TearDown();
    }
    // Creates a coloration that belongs to the fixture's set and hands back the same pointer, so
    // tests can look at it after the dialog has closed. With a null profile no profile is loaded,
    // and the test fills in what it needs.
    NColoration* Make(int32_t space, const char* profile)
    {
        auto* coloration = new NColoration(space, &set);
        coloration->SetCString("Name", "Autumn");
        if (profile)
            coloration->GetProfile().Load(NString(profile), NPath());
        set.AddColoration(coloration, false);
        return coloration;
    }
    // The step is registered before Modal because Modal does not return until the dialog closes.
    // The step must therefore end the dialog itself, by clicking "Ok" or calling EndModal, or the
    // test would hang. The result is 1 after "Ok".
    int32_t Run(D& dialog, std::function<void(wxDialog*)> step)
    {
        WhenModal(std::move(step));
        return dialog.Modal(TestPlugin(), nullptr, kColorationProfileDialogID, 0, 0, nullptr);
    }

    // Members are built in this order and destroyed in reverse. The preferences scope therefore
    // exists before the profile lists and outlives them, and the colorations in the set go before
    // the ink sets do.
    PrefsScope prefs{"coloration-profile"};
    CStProfileList lists{false};
    NInkSchemeFolder schemes;
    NColorations set;
};

TEST_F(ColorationProfile, AnInkSetColorationNeverOffersConversionAndStartsOnTheGenericInkSet)
{
    NColoration* coloration = Make(kSpaceRGB, "sRGB IEC61966-2.1");
    // The coloration now carries "Studio RGB", which the record must later name as the old ink set
    // although the dialog swaps in the generic one as soon as it opens.
    ASSERT_EQ(coloration->ApplyInkScheme(schemes.FindByName(NString("Studio RGB")), true, 0), 0);
    D dialog(*coloration, "El juego de tintas no se encuentra.");
    // Starts as true so that the check below fails if the step does not run.
    bool convertEnabled = true;
    std::string space, atOpening, afterFirst;
    PopupEntries entries;
    Run(dialog, [&](wxDialog* d) {
        convertEnabled = ItemEnabled(d, D::kConvert);
        space = ItemText(d, D::kSpace);
        entries = ReadPopup(d, D::kProfile);
        // Read before anything is chosen, so it shows what opening the dialog alone has done to
        // the coloration.
        atOpening = Value(coloration->GetInkSetting(), "Name");
        // Another entry is chosen first. Otherwise the generic ink set found after choosing entry
        // 0 could simply be left over from the opening.
        ChooseEntry(d, D::kProfile, 2);
        ChooseEntry(d, D::kProfile, 0);
        afterFirst = Value(coloration->GetInkSetting(), "Name");
        Click(d, D::kOk);
    });
    EXPECT_FALSE(convertEnabled);
    EXPECT_EQ(space, "RGB+Colores especiales");
    EXPECT_EQ(entries.texts.at(0), "Generic RGB Inkset");
    EXPECT_EQ(atOpening, "Generic RGB Inkset");
    EXPECT_EQ(afterFirst, "Generic RGB Inkset") << "the first entry is the generic ink set of the mode";
    EXPECT_EQ(dialog.method, 0);
    EXPECT_EQ(Info(*coloration, "OldInksetName"), "Studio RGB");
    EXPECT_EQ(Info(*coloration, "NewInksetName"), "Generic RGB Inkset");
    // An ink set change records the old and new ink set names but no method, even though the
    // dialog's own method is 0.
    EXPECT_EQ(Info(*coloration, "NewProfileMethod"), "<none>");
}

TEST_F(ColorationProfile, OkAfterAnAssignmentWritesTheProfileChangeRecord)
{
    NColoration* coloration = Make(kSpaceRGB, "sRGB IEC61966-2.1");
    const std::string before = Value(coloration->GetProfile(), "ProfileName");
    // Uses the last profile of the RGB list, whatever this machine has installed, so no profile
    // name is fixed in the test.
    const std::string chosen = CStProfileList::GetList(kProfileListRGB).back().m_name;
    D dialog(*coloration, "");
    std::string firstEntry;
    EXPECT_EQ(Run(dialog,
                  [&](wxDialog* d) {
                      // Goes through the first entry before the final choice. The old name in the
                      // record must still be the one from before the dialog opened, not the empty
                      // one this step leaves behind.
                      ChooseEntry(d, D::kProfile, 0);
                      firstEntry = Value(coloration->GetProfile(), "ProfileName");
                      const PopupEntries entries = ReadPopup(d, D::kProfile);
                      // The popup is searched by text because its positions need not match those
                      // of the profile list. If the name were not offered, the profile would stay
                      // unnamed and the checks on the chosen name would fail.
                      for (size_t i = 0; i < entries.texts.size(); ++i)
                          if (entries.texts[i] == chosen)
                              ChooseEntry(d, D::kProfile, static_cast<int32_t>(i));
                      Click(d, D::kOk);
                  }),
              1);
    EXPECT_EQ(firstEntry, "") << "the first entry assigns an unnamed profile record";
    EXPECT_EQ(dialog.method, 0);
    EXPECT_EQ(Value(coloration->GetProfile(), "ProfileName"), chosen);
    EXPECT_EQ(Info(*coloration, "OldProfileName"), before);
    EXPECT_EQ(Info(*coloration, "NewProfileName"), chosen);
    EXPECT_EQ(Info(*coloration, "NewProfileMethod"), "Assign");
    EXPECT_NE(Info(*coloration, "ProfileChangeDate"), "<none>");
}

TEST_F(ColorationProfile, ConvertAndApplyAllAndClosingWithoutOk)
{
    NColoration* coloration = Make(kSpaceRGB, "sRGB IEC61966-2.1");
    D dialog(*coloration, "");
    std::string converted, afterApplyAll, shown;
    // Choices are applied to the coloration while the dialog is open, so its XML can be compared
    // between two clicks.
    Run(dialog, [&](wxDialog* d) {
        Click(d, D::kConvert);
        converted = XmlOf(*coloration);
        ToggleCheck(d, D::kApplyAll);
        afterApplyAll = XmlOf(*coloration);
        shown = ItemText(d, D::kTarget);
        // Cancelling does not undo the conversion. What "Ok" adds is the change record, and that
        // is absent here.
        d->EndModal(wxID_CANCEL); // the window closed without "Ok"
    });
    EXPECT_EQ(afterApplyAll, converted) << "Apply all alone changes nothing";
    EXPECT_TRUE(dialog.applyToAll);
    EXPECT_EQ(dialog.method, 1);
    EXPECT_EQ(shown, "Generic sRGB Profile");
    EXPECT_EQ(XmlOf(*coloration), converted) << "the coloration stays as last shown";
    EXPECT_EQ(Info(*coloration, "NewProfileMethod"), "<none>") << "no record without Ok";
}

TEST_F(ColorationProfile, AGrayColorationHasNoSpaceTextAndListsGrayProfiles)
{
    NColoration* coloration = Make(kSpaceGray, nullptr);
    // Make loads no profile when given null, so the profile record's space is set separately from
    // the coloration's.
    coloration->GetProfile().SetSpace(kSpaceGray);
    D dialog(*coloration, "");
    // A placeholder that differs from the expected empty text, so "" can only have come from the
    // dialog.
    std::string space = "-";
    PopupEntries entries;
    Run(dialog, [&](wxDialog* d) {
        space = ItemText(d, D::kSpace);
        entries = ReadPopup(d, D::kProfile);
        Click(d, D::kOk);
    });
    EXPECT_EQ(space, "");
    ASSERT_FALSE(entries.texts.empty());
    // rfind from position 0 tests for a prefix. The name in the brackets depends on the current
    // working profile and is left open.
    EXPECT_EQ(entries.texts[0].rfind("Perfil de trabajo (", 0), 0u);
}

// The record is made in two halves: the old names are taken before the coloration changes and the
// new ones after it. Calling the first half after ConvertToSRGB would store the converted profile
// as the old one.
TEST(ProfileChangeRecord, KeysFollowTheInkSettingAtEachMoment)
{
    struct Case
    {
        const char* what;
        int32_t method;
        const char* methodText;
    } cases[] = {{"assign", 0, "Assign"}, {"convert", 1, "Convert"}, {"other", 7, ""}};
    for (const Case& c : cases) {
        NColorations set;
        auto* coloration = new NColoration(kSpaceRGB, &set);
        set.AddColoration(coloration, false);
        coloration->GetProfile().Load(NString("sRGB IEC61966-2.1"), NPath());
        RecordProfileChangeBefore(*coloration);
        coloration->ConvertToSRGB();
        RecordProfileChangeAfter(*coloration, c.method);
        EXPECT_EQ(Info(*coloration, "OldProfileName"), "sRGB IEC61966-2.1") << c.what;
        EXPECT_EQ(Info(*coloration, "OldInksetName"), "<none>") << c.what;
        EXPECT_EQ(Info(*coloration, "NewProfileMethod"), c.methodText) << c.what;
        const std::string date = Info(*coloration, "ProfileChangeDate");
        EXPECT_GE(date.size(), 20u) << date;
    }
    // A name from a document is kept within the record's field, between characters.
    NColorations set;
    auto* coloration = new NColoration(kSpaceRGB, &set);
    set.AddColoration(coloration, false);
    // 254 letters and a two-byte "é" make 256 bytes. The record keeps the 254 and drops the "é"
    // whole, where a cut at 255 bytes would leave half a character.
    std::string name(254, 'a');
    name += "\xC3\xA9";
    coloration->GetProfile().SetString("ProfileName", NString(name, NString::kEncodingUTF8));
    RecordProfileChangeBefore(*coloration);
    EXPECT_EQ(Info(*coloration, "OldProfileName"), std::string(254, 'a'));
}

// The check of loaded colorations asks once for colorations with the same missing profile:
// "Apply all" takes the choice to the others, and each records its change.
TEST_F(ColorationProfile, TheChecksAskOnceAndApplyAllRecordsEveryChange)
{
    NColoration* first = Make(kSpaceRGB, nullptr);
    NColoration* second = Make(kSpaceRGB, nullptr);
    // Both colorations get the same profile name, one that no installed profile should have, so
    // that the check treats them as one question.
    for (NColoration* c : {first, second})
        c->GetProfile().SetString("ProfileName", NString("Nobody's Press Profile"));
    ColorationsProfileCheckDialogs dialogs(TestPlugin(), nullptr);
    int asked = 0;
    // Counts every dialog that opens. "Apply all" has to be ticked before "Ok", because "Ok"
    // closes the dialog and the choice is taken from it then.
    WhenModal([&](wxDialog* d) {
        ++asked;
        Click(d, D::kConvert);
        ToggleCheck(d, D::kApplyAll);
        Click(d, D::kOk);
    });
    CheckColorationProfiles(set, dialogs);
    EXPECT_EQ(asked, 1);
    // The second coloration had no dialog of its own, yet it must be converted and carry a full
    // record with its own old name.
    for (NColoration* c : {first, second}) {
        EXPECT_EQ(Info(*c, "OldProfileName"), "Nobody's Press Profile");
        EXPECT_EQ(Info(*c, "NewProfileMethod"), "Convert");
        EXPECT_NE(Value(c->GetProfile(), "ProfileName"), "Nobody's Press Profile");
    }
}

} // namespace
