// The checks of a loaded set with fake profile dialogs: which colorations are asked
// about, how a choice reaches the later colorations of the same missing name, and what
// is settled without a question.

#include "plugins/colorations/core/ColorationChecks.h"

#include "framework/cms/CStProfileList.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/color/NProfile.h"
#include "libs/color/NPromisedProfile.h"
#include "libs/color/NProofing.h"
#include "platform/cmm/jovCMM.h"
#include "platform/cmm/tests/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The lists the fixture builds hold the first name and not the second, so a test makes a profile
// present or missing just by choosing which name it stores.
constexpr char kFound[] = "Generic sRGB Profile";
constexpr char kMissing[] = "Perfil Perdido 9";

// The log identifies a coloration by this name, so every coloration a test adds needs a distinct
// one.
std::string NameOf(NColoration& coloration)
{
    NString name;
    coloration.GetString("Name", name);
    return name.GetUtf8();
}

// Stands in for the user and for the code that carries out a choice. Each call except Text appends
// one line to a shared log, so comparing the whole vector checks which calls were made, for which
// coloration and in what order, and that nothing else was called.
class FakeDialogs : public ColorationCheckDialogs
{
public:
    // Turns the message number into readable text, so the log shows which message a check passed
    // on: 16925 for working profiles, 16926 for coloration profiles, 16927 for ink settings and
    // 16928 for channels.
    std::string Text(int32_t number) override { return "text " + std::to_string(number); }
    void RunChannelProfileDialog(NColoration& coloration, const std::string& message) override
    {
        log.push_back("channels " + NameOf(coloration) + " " + message);
        if (onChannels)
            onChannels(coloration);
    }
    bool RunColorationProfileDialog(NColoration& coloration, const std::string& message,
                                    int32_t& chosen) override
    {
        log.push_back("profile " + NameOf(coloration) + " " + message);
        // The action is handed out even when the dialog is refused, so a caller that used it
        // without looking at the result would show up in the log.
        chosen = action;
        // The hook plays the edit a real dialog would make to the coloration. It runs on
        // acceptance only, so after a refusal the coloration still names what was missing.
        if (accept && onAccept)
            onAccept(coloration);
        return accept;
    }
    // Only logs and leaves the coloration as it was, so a test sees the request and the working
    // name passed with it, not an effect.
    void ApplyChoice(NColoration& coloration, const NString& working) override
    {
        log.push_back("apply " + NameOf(coloration) + " " + working.GetUtf8());
    }
    void RecordOldSettingName(NColoration& coloration) override
    {
        log.push_back("old " + NameOf(coloration));
    }
    void RecordColorationChange(NColoration& coloration, int32_t chosen) override
    {
        log.push_back("change " + NameOf(coloration) + " " + std::to_string(chosen));
    }

    bool accept = true;
    int32_t action = 1;
    // Both hooks start out empty, and calling an empty std::function throws, hence the tests
    // before each call. Without a hook, a dialog changes nothing in the coloration.
    std::function<void(NColoration&)> onAccept, onChannels;
    std::vector<std::string> log;
};

// Gives each test fresh profile lists, an empty set and a fake that accepts with action 1. The
// lists are declared first, so they are built before the set and destroyed after it.
class ColorationChecksTest : public ::testing::Test
{
protected:
    ColorationChecksTest() : m_lists(false) {}
    // An empty profile name means the coloration names no profile of its own. The reference
    // returned is to the object handed to the set, so tests can go on changing it between checks.
    NColoration& Add(const char* name, const char* space = "RGB", const char* profile = "")
    {
        auto* coloration = new NColoration(kSpaceRGB, nullptr);
        coloration->SetString("Name", NString(name));
        coloration->GetProfile().SetString("Space", NString(space));
        coloration->GetProfile().SetString("ProfileName", NString(profile));
        m_set.AddColoration(coloration, false);
        return *coloration;
    }
    CStProfileList m_lists;
    NColorations m_set;
    FakeDialogs m_dialogs;
};

TEST_F(ColorationChecksTest, MissingProfilesAreNamedOnes)
{
    // An empty name counts as nothing to look for, not as a missing profile.
    EXPECT_FALSE(IsProfileMissing(NString()));
    EXPECT_FALSE(IsProfileMissing(NString(kFound)));
    EXPECT_TRUE(IsProfileMissing(NString(kMissing)));
}

TEST_F(ColorationChecksTest, AnAcceptedInkSettingReachesTheLaterColorations)
{
    NInkSchemeFolder folder;
    auto* scheme = new NInkScheme();
    scheme->SetString("Name", NString("Tintas Bien"));
    folder.Add(scheme);
    // The global points at a local folder, so it has to be reset before the test returns. The
    // checks in between use EXPECT, which carries on after a failure and so still reaches the
    // reset.
    NInkSchemeFolder::SetGlobal(&folder);
    const auto ink = [](NColoration& c, const char* name) {
        c.GetInkSetting().SetString("Name", NString(name));
    };
    // A and C share a missing name, B names the scheme in the folder with other capitals, and D
    // names nothing. Only A should lead to a question, and only C should receive its answer.
    ink(Add("A"), "Tintas Perdidas");
    ink(Add("B"), "tintas bien"); // held by the folder, letter case aside
    ink(Add("C"), "Tintas Perdidas");
    Add("D");
    m_dialogs.onAccept = [&](NColoration& c) { ink(c, "Tintas Bien"); };
    CheckInkSettings(m_set, m_dialogs);
    // C, converted to sRGB, still names the missing setting and is not asked about again.
    EXPECT_EQ(m_dialogs.log, (std::vector<std::string>{"profile A text 16927", "old C", "change C 1"}));

    // Refused: the second coloration gets its own dialog.
    m_dialogs.log.clear();
    // The accept hook is still set but no longer runs, so A keeps its missing name and there is no
    // answer to carry over to C.
    m_dialogs.accept = false;
    // The accepted run gave A the name of the held scheme, so the missing name is put back before
    // the second run.
    ink(*m_set.GetColorationAt(0), "Tintas Perdidas");
    ink(*m_set.GetColorationAt(2), "Tintas Perdidas");
    CheckInkSettings(m_set, m_dialogs);
    EXPECT_EQ(m_dialogs.log, (std::vector<std::string>{"profile A text 16927", "profile C text 16927"}));

    NInkSchemeFolder::SetGlobal(nullptr);
    // A and C still name the missing setting after the refusal, so an empty log can only come from
    // the folder being gone.
    m_dialogs.log.clear();
    CheckInkSettings(m_set, m_dialogs);
    EXPECT_TRUE(m_dialogs.log.empty()) << "no ink-scheme folder, no check";
}

// Two neighbouring colorations naming the same missing setting: one question, the
// answer applied to the second, whichever way it goes.
TEST_F(ColorationChecksTest, NeighboursSharingAMissingInkSettingAreAskedOnce)
{
    NInkSchemeFolder folder;
    auto* scheme = new NInkScheme();
    scheme->SetString("Name", NString("Tintas Bien"));
    folder.Add(scheme);
    NInkSchemeFolder::SetGlobal(&folder);
    const auto ink = [](NColoration& c, const char* name) {
        c.GetInkSetting().SetString("Name", NString(name));
    };
    // Reads the setting back, because the log cannot show it. The fake never writes to B, so a new
    // name found there was put in by the check itself.
    const auto inkOf = [](NColoration& c) {
        NString name;
        c.GetInkSetting().GetString("Name", name);
        return name.GetUtf8();
    };
    ink(Add("A"), "Tintas Perdidas");
    ink(Add("B"), "Tintas Perdidas");
    // A different missing name, which the answer for A must not settle: C gets its own question in
    // every case.
    ink(Add("C"), "Otras Perdidas");
    struct Case
    {
        bool accept;
        int32_t action;
        std::vector<std::string> log;
        // With action 0 the neighbour takes over the name A was given, "Tintas Bien". With action
        // 1 it is recorded as changed but keeps "Tintas Perdidas", and a refusal leaves it alone
        // as well.
        const char* inkOfB; // after the check
    };
    const Case cases[] = {
        {true, 0, {"profile A text 16927", "old B", "change B 0", "profile C text 16927"}, "Tintas Bien"},
        {true, 1, {"profile A text 16927", "old B", "change B 1", "profile C text 16927"}, "Tintas Perdidas"},
        // Refused, the neighbour gets its own question.
        {false,
         0,
         {"profile A text 16927", "profile B text 16927", "profile C text 16927"},
         "Tintas Perdidas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.accept << " " << c.action);
        // An earlier case may have renamed A and B, so all three names are set again and each case
        // starts from the same state.
        for (int32_t i = 0; i < 2; ++i)
            ink(*m_set.GetColorationAt(i), "Tintas Perdidas");
        ink(*m_set.GetColorationAt(2), "Otras Perdidas");
        m_dialogs.log.clear();
        m_dialogs.accept = c.accept;
        m_dialogs.action = c.action;
        m_dialogs.onAccept = [&](NColoration& x) {
            // C's dialog is accepted too, but its setting stays as it is. Only A's answer brings
            // in a new name.
            if (NameOf(x) == "A")
                ink(x, "Tintas Bien");
        };
        CheckInkSettings(m_set, m_dialogs);
        EXPECT_EQ(m_dialogs.log, c.log);
        EXPECT_EQ(inkOf(*m_set.GetColorationAt(1)), c.inkOfB);
    }
    NInkSchemeFolder::SetGlobal(nullptr);
}

// A and C name the same missing profile, so accepting A's dialog settles C with action 0 and no
// second question. Proofing profiles are handled apart from this: C's missing one is emptied
// without a log line, while D's installed one stays.
TEST_F(ColorationChecksTest, AnAcceptedProfileReachesTheLaterColorations)
{
    Add("A", "RGB", kMissing);
    Add("B", "RGB", kFound);
    NColoration& c = Add("C", "RGB", kMissing);
    c.GetProofing().SetString("ProfileName", NString(kMissing));
    NColoration& d = Add("D", "RGB", kFound);
    d.GetProofing().SetString("ProfileName", NString(kFound));
    m_dialogs.action = 0;
    m_dialogs.onAccept = [](NColoration& x) { x.GetProfile().SetString("ProfileName", NString(kFound)); };
    CheckColorationProfiles(m_set, m_dialogs);
    EXPECT_EQ(m_dialogs.log, (std::vector<std::string>{"profile A text 16926", "old C", "change C 0"}));
    NString proofing;
    c.GetProofing().GetString("ProfileName", proofing);
    EXPECT_TRUE(proofing.IsEmpty()) << "a missing proofing profile is cleared silently";
    d.GetProofing().GetString("ProfileName", proofing);
    EXPECT_EQ(proofing.GetUtf8(), kFound);

    m_dialogs.log.clear();
    m_dialogs.accept = false;
    // Both names are put back to the missing one, so the refused run has two colorations to ask
    // about and must ask about each.
    m_set.GetColorationAt(0)->GetProfile().SetString("ProfileName", NString(kMissing));
    c.GetProfile().SetString("ProfileName", NString(kMissing));
    CheckColorationProfiles(m_set, m_dialogs);
    EXPECT_EQ(m_dialogs.log, (std::vector<std::string>{"profile A text 16926", "profile C text 16926"}));
}

// Covers the two ways a channel can carry a profile, as an open handle and as a mere name. A has
// two missing channels around an installed one and no hook settles them, so it is asked about
// twice. B has no channels and is never asked about.
TEST_F(ColorationChecksTest, ChannelDialogsOnlyWhileAChannelIsMissing)
{
    NColoration& a = Add("A");
    // Channels carry open profiles; only the one the lists do not hold is missing.
    for (const char* profile : {kMissing, kFound, kMissing}) {
        auto* item = new NColorationItem(kSpaceRGB, nullptr);
        const std::vector<unsigned char> bytes = cmmtest::ProfileBytes("srgb", profile);
        ProfileHandle handle =
            jovCMM_LoadProfileFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_NE(handle, nullptr);
        item->GetGradient().SetProfile(handle);
        // The local handle is closed once the gradient has been given the profile, so each pass of
        // the loop cleans up after itself.
        jovCMM_CloseProfile(&handle);
        a.AddItem(item, false);
    }
    Add("B");
    CheckChannelProfiles(m_set, m_dialogs);
    EXPECT_EQ(m_dialogs.log, (std::vector<std::string>{"channels A text 16928", "channels A text 16928"}));

    // A document's channel that only names a profile this machine lacks, as the reader
    // keeps it, is missing too; one that names an installed profile is not.
    m_dialogs.log.clear();
    NColoration& c = Add("C");
    for (const char* profile : {kFound, kMissing}) {
        auto* item = new NColorationItem(kSpaceRGB, nullptr);
        item->GetGradient().GetPromisedProfile().SetNameAndPath(NString(profile), NPath());
        item->GetGradient().GetPromisedProfile().SetSpace(kSpaceRGB);
        c.AddItem(item, false);
    }
    // The dialog settles C's channel: it is asked about once.
    m_dialogs.onChannels = [](NColoration& x) {
        // Index 1 is the missing channel, since the loop above adds the installed name first. A is
        // left unsettled, so its two dialogs appear again in the second run.
        if (NameOf(x) == "C")
            x.GetItemAt(1)->GetGradient().GetPromisedProfile().SetNameAndPath(NString(kFound), NPath());
    };
    CheckChannelProfiles(m_set, m_dialogs);
    EXPECT_EQ(m_dialogs.log, (std::vector<std::string>{"channels A text 16928", "channels A text 16928",
                                                       "channels C text 16928"}));
}

// Colorations without a profile name of their own depend on the working profile, so they are asked
// about when it differs from the host's. With "Other RGB" against "Host RGB", R1 is asked about
// and R2 gets the accepted choice through ApplyChoice. "Own" names its own profile and is passed
// over.
TEST_F(ColorationChecksTest, WorkingProfilesFollowTheHost)
{
    struct Case
    {
        const char *workingRGB, *hostRGB;
        bool accept;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        // An empty working "ProfileName" is the host's name.
        // Gray never passes; an accepted gray coloration settles no other.
        {"", "Host RGB", true, {"profile G1 text 16925", "profile G2 text 16925"}},
        {"Host RGB", "Host RGB", true, {"profile G1 text 16925", "profile G2 text 16925"}},
        {"Other RGB",
         "Host RGB",
         true,
         {"profile R1 text 16925", "apply R2 Other RGB", "profile G1 text 16925", "profile G2 text 16925"}},
        {"Other RGB",
         "Host RGB",
         false,
         {"profile R1 text 16925", "profile R2 text 16925", "profile G1 text 16925",
          "profile G2 text 16925"}},
    };
    for (const Case& c : cases) {
        // Each case needs its own working profile and untouched colorations, so it builds a local
        // set instead of using the fixture's.
        NColorations set;
        NProfile working(0, nullptr);
        working.SetString("Space", NString("RGB"));
        working.SetString("ProfileName", NString(c.workingRGB));
        set.SetWorkingProfile(working);
        const auto add = [&](const char* name, const char* space, const char* profile) {
            auto* coloration = new NColoration(kSpaceRGB, nullptr);
            coloration->SetString("Name", NString(name));
            coloration->GetProfile().SetString("Space", NString(space));
            coloration->GetProfile().SetString("ProfileName", NString(profile));
            set.AddColoration(coloration, false);
        };
        add("R1", "RGB", "");
        add("L", "LAB", ""); // Lab never asks
        add("Own", "RGB", "Own RGB");
        add("R2", "RGB", "");
        add("K", "CMYK", ""); // no CMYK working profile: CMYK matches
        add("G1", "GRAY", "");
        add("G2", "GRAY", "");
        // A new fake per case starts with an empty log and no hooks, so accepting changes nothing
        // in the coloration itself.
        FakeDialogs dialogs;
        dialogs.accept = c.accept;
        CheckWorkingProfiles(set, NString(c.hostRGB), NString("Host CMYK"), dialogs);
        EXPECT_EQ(dialogs.log, c.log) << c.workingRGB << " " << c.accept;
    }
}

} // namespace

namespace {

// A set whose "Profiles" hold the profile of the bytes and one that is no profile.
std::unique_ptr<NColorations> SetWithIncomingProfiles(const std::vector<unsigned char>& bytes)
{
    jovCMMProfile handle = jovCMM_LoadProfileFromBuffer(bytes.data(), uint32_t(bytes.size()));
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void.
    EXPECT_NE(handle, nullptr);
    NProfile record(handle, 0, nullptr);
    std::string element = record.CreateXML(0x08).ToString(0);
    // The record is about to be nested in a larger document, where an XML declaration is not
    // allowed. Searching backwards from position 0 tests for a prefix. In "<?xml?><P/>" the "?>"
    // is found at 5, so 7 characters go and "<P/>" remains.
    if (element.rfind("<?xml", 0) == 0)
        element.erase(0, element.find("?>") + 2);
    jovCMM_CloseProfile(&handle);
    // "bm90IGEgcHJvZmlsZQ==" is "not a profile".
    const std::string text = "<Rodovarerov><Profiles>" + element +
                             "<ProfileInfo ProfileName=\"../Roto\" Alias=\"../Roto.icc\">bm90IGEgcHJvZmlsZQ=="
                             "</ProfileInfo></Profiles><Coloration Name=\"Traida\"/></Rodovarerov>";
    auto set = std::make_unique<NColorations>();
    EXPECT_EQ(
        set->LoadBuffer(text.data(), uint32_t(text.size()), NColorations::kLoadAll, nullptr, nullptr, 0), 0);
    // Loading lists both records, including the one that is no profile, so turning that one away
    // is left to TakeIncomingProfiles.
    EXPECT_EQ(set->GetListedProfiles().size(), 2u);
    return set;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    // With an error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
        names.push_back(std::filesystem::relative(entry.path(), folder, ec).string());
    // Directory order is unspecified, so the names are sorted to let two listings be compared
    // directly.
    std::sort(names.begin(), names.end());
    return names;
}

// The profile lists of the process while a test runs.
class IncomingProfiles : public ::testing::Test
{
protected:
    CStProfileList m_lists{false};
};

TEST_F(IncomingProfiles, OnlyProfilesThatOpenAreInstalledUnderTheCodesNames)
{
    const std::string folder = cmmtest::IccFolder();
    std::filesystem::create_directories(folder);
    const auto bytes = cmmtest::ProfileBytes("srgb", "Perfil Entrante");
    jovCMMProfile handle = jovCMM_LoadProfileFromBuffer(bytes.data(), uint32_t(bytes.size()));
    ASSERT_NE(handle, nullptr);
    const uint32_t checksum = NProfile(handle, 0, nullptr).GetChecksum();
    jovCMM_CloseProfile(&handle);
    // The file name is derived from the checksum alone, so the names written in the incoming
    // document have no part in it. Having no slash, it cannot lead into another folder.
    const std::string expected = IncomingProfileFileName(checksum);
    EXPECT_EQ(expected.find('/'), std::string::npos);

    // Without the install preference: known to the lists, nothing written.
    const std::vector<std::string> before = FilesIn(folder);
    auto listedOnly = SetWithIncomingProfiles(bytes);
    TakeIncomingProfiles(*listedOnly, false);
    EXPECT_EQ(FilesIn(folder), before);
    TProfileEntry entry;
    EXPECT_TRUE(FindProfileInfoByChecksum(checksum, entry, false, kProfileListAll));

    // Known already, so even with the preference nothing is written for it.
    TakeIncomingProfiles(*listedOnly, true);
    EXPECT_EQ(FilesIn(folder), before);

    // A profile the lists do not know: written under the code's name, the one that does
    // not open never, and nothing outside the folder.
    const auto other = cmmtest::ProfileBytes("srgb", "Perfil Entrante Dos");
    handle = jovCMM_LoadProfileFromBuffer(other.data(), uint32_t(other.size()));
    ASSERT_NE(handle, nullptr);
    const uint32_t otherChecksum = NProfile(handle, 0, nullptr).GetChecksum();
    jovCMM_CloseProfile(&handle);
    auto incoming = SetWithIncomingProfiles(other);
    TakeIncomingProfiles(*incoming, true);
    // Exactly one new name is expected. It is appended at the end, so the list must be sorted
    // again to match the order FilesIn returns.
    std::vector<std::string> after = before;
    after.push_back(IncomingProfileFileName(otherChecksum));
    std::sort(after.begin(), after.end());
    EXPECT_EQ(FilesIn(folder), after);
    // The alias "../Roto.icc", joined to the folder, would land in its parent, where FilesIn does
    // not look, so that place is checked separately.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder).parent_path() / "Roto.icc"));
    // The same again writes nothing over it.
    TakeIncomingProfiles(*incoming, true);
    EXPECT_EQ(FilesIn(folder), after);
}

} // namespace
