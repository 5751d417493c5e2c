/*
 * Looks through a loaded set of colorations for profiles and ink settings that are named but not
 * available, and lets the dialogs object ask what to do about them. The ink-setting and
 * coloration-profile checks share one pattern: keep the missing name, ask about the first
 * coloration that carries it, then carry the choice over to later ones with that name. The
 * working-profile check leaves the carrying over to ApplyChoice. Two jobs stand beside the checks:
 * registering, and on request writing to disk, the profiles that came with a set, and comparing
 * the document's own profile description with a name.
 */
#include "plugins/colorations/core/ColorationChecks.h"

#include "framework/cms/CStProfileList.h"
#include "framework/colorfilters/ColorationItemColors.h"
#include "framework/colorfilters/ColorationProfiles.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/color/NProfile.h"
#include "libs/color/NProofing.h"
#include "libs/utilities/Boundary.h"
#include "platform/cmm/jovCMM.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

NString NameOf(const NColorBaseXML& record, const char* key)
{
    // A record without the key gives an empty string, which the checks read as "names nothing";
    // the reset drops whatever a failed read may have left in value.
    NString value;
    if (!record.GetString(key, value))
        value = NString();
    return value;
}

NString ProfileName(const NProfile& profile)
{
    return NameOf(profile, "ProfileName");
}

NString InkSettingName(NColoration& coloration)
{
    return NameOf(coloration.GetInkSetting(), "Name");
}

bool Same(const NString& a, const NString& b)
{
    // Compares the UTF-8 bytes, so letter case counts here, unlike in DocumentIdResourceEquals.
    return a.GetUtf8() == b.GetUtf8();
}

int32_t Engine()
{
    return ColorationsProcessSettings::Module().GetConversionEngine();
}

// The item's profile is missing. A profile the document names but this machine does not
// have stays a name in the gradient: it is looked up by that name, never opened (opening
// it would only report it missing).
bool ItemProfileMissing(NColorationItem& item)
{
    return IsProfileMissing(NString(GradientProfileName(item.GetGradient()), NString::kEncodingUTF8));
}

// The set's working profile of a space, or null.
NProfile* WorkingProfile(const NColorations& set, int32_t space)
{
    // The first profile of the space wins. The pointer is borrowed from the set and must not
    // outlive the profile there.
    for (const auto& profile : set.GetWorkingProfiles())
        if (profile && profile->GetSpace() == space)
            return profile.get();
    return nullptr;
}

} // namespace

bool IsProfileMissing(const NString& name)
{
    // Callers pass names straight from the records, so a record that names nothing has to be
    // sorted out before the lookup, which would otherwise report it as not found.
    if (name.IsEmpty())
        return false;
    TProfileEntry entry;
    return !FindProfileInfo(name, entry, true, kProfileListAll);
}

void CheckChannelProfiles(NColorations& set, ColorationCheckDialogs& dialogs)
{
    for (size_t c = 0; c < set.GetColorationCount(); ++c) {
        NColoration* coloration = set.GetColorationAt(static_cast<int32_t>(c));
        if (coloration == nullptr)
            continue;
        // The dialog may settle every channel at once: each item is looked at as it
        // stands after the dialogs before it.
        for (size_t i = 0; i < coloration->GetItemCount(); ++i) {
            NColorationItem* item = coloration->GetItemAt(static_cast<int32_t>(i));
            // With three items missing their profiles, a first dialog that settles them all is the
            // only one shown; if no dialog settles anything, three come up.
            if (item != nullptr && ItemProfileMissing(*item))
                dialogs.RunChannelProfileDialog(*coloration, dialogs.Text(kChannelProfilesMissingText));
        }
    }
}

void CheckInkSettings(NColorations& set, ColorationCheckDialogs& dialogs)
{
    NInkSchemeFolder* folder = NInkSchemeFolder::GetGlobal();
    if (folder == nullptr)
        return;
    // Colorations the choice for an earlier one was applied to are not asked about again:
    // converted to sRGB they still name the missing setting.
    std::set<const NColoration*> settled;
    for (size_t c = 0; c < set.GetColorationCount(); ++c) {
        NColoration* coloration = set.GetColorationAt(static_cast<int32_t>(c));
        if (coloration == nullptr || settled.count(coloration) != 0)
            continue;
        // Taken before the dialog runs, because the dialog may give this coloration another
        // setting while the later ones are still matched against the old name.
        const NString missing = InkSettingName(*coloration);
        if (missing.IsEmpty() || folder->FindByName(missing) != nullptr)
            continue;
        // -1 is neither of the two actions: if an accepted dialog leaves it so, the later
        // colorations are recorded but neither changed nor settled, and come up again in their own
        // turn.
        int32_t action = -1;
        if (!dialogs.RunColorationProfileDialog(*coloration, dialogs.Text(kInkSettingMissingText), action))
            continue;
        // Read again after the dialog, since the coloration may now name another setting than the
        // one held in missing.
        const NInkScheme* scheme = folder->FindByName(InkSettingName(*coloration));
        if (scheme == nullptr)
            continue;
        // With colorations A, B and C naming the missing settings X, Y and X, action 0 chosen at A
        // changes C in this loop, while B still gets a dialog of its own. A itself is left to the
        // dialog.
        for (size_t n = c + 1; n < set.GetColorationCount(); ++n) {
            NColoration* later = set.GetColorationAt(static_cast<int32_t>(n));
            if (later == nullptr || !Same(InkSettingName(*later), missing))
                continue;
            dialogs.RecordOldSettingName(*later);
            if (action == 0)
                later->ApplyInkScheme(scheme, true, Engine());
            else if (action == 1)
                later->ConvertToSRGB();
            dialogs.RecordColorationChange(*later, action);
            if (action == 0 || action == 1)
                settled.insert(later);
        }
    }
}

void CheckColorationProfiles(NColorations& set, ColorationCheckDialogs& dialogs)
{
    std::set<const NColoration*> settled;
    for (size_t c = 0; c < set.GetColorationCount(); ++c) {
        NColoration* coloration = set.GetColorationAt(static_cast<int32_t>(c));
        if (coloration == nullptr)
            continue;
        const NString missing = ProfileName(coloration->GetProfile());
        int32_t action = -1;
        // One condition instead of early exits, because the proofing step at the end of the loop
        // body has to run for settled, found and cancelled colorations too. The dialog stands last
        // in the chain, so it opens only for an unsettled coloration whose profile is missing.
        if (settled.count(coloration) == 0 && IsProfileMissing(missing) &&
            dialogs.RunColorationProfileDialog(*coloration, dialogs.Text(kColorationProfileMissingText),
                                               action)) {
            // Copied after the dialog, so this is the profile the coloration has now, not the
            // missing one.
            NProfile chosen(coloration->GetProfile());
            for (size_t n = c + 1; n < set.GetColorationCount(); ++n) {
                NColoration* later = set.GetColorationAt(static_cast<int32_t>(n));
                if (later == nullptr || !Same(ProfileName(later->GetProfile()), missing))
                    continue;
                dialogs.RecordOldSettingName(*later);
                if (action == 0) {
                    // The conversion is handed an object of its own rather than chosen, which has
                    // to stay as it is for the colorations that follow.
                    NProfile target(chosen);
                    later->ConvertToProfileSimple(target, Engine(), 0);
                } else if (action == 1) {
                    later->ConvertToSRGB();
                }
                dialogs.RecordColorationChange(*later, action);
                if (action == 0 || action == 1)
                    settled.insert(later);
            }
        }
        NProofing& proofing = coloration->GetProofing();
        // A proofing without a profile name is left alone, since IsProfileMissing answers false
        // for the empty name.
        if (IsProfileMissing(ProfileName(proofing)))
            proofing.Load(NString(), NPath());
    }
}

void CheckWorkingProfiles(NColorations& set, const NString& hostRGB, const NString& hostCMYK,
                          ColorationCheckDialogs& dialogs)
{
    // The working profile names as the set has them, an empty one standing for the host's.
    NString names[2] = {hostRGB, hostCMYK};
    // Slot 0 is RGB and slot 1 is CMYK in all three arrays. A space for which the set has no
    // working profile keeps true and raises no question.
    bool matches[2] = {true, true};
    const int32_t spaces[2] = {kSpaceRGB, kSpaceCMYK};
    for (int k = 0; k < 2; ++k) {
        if (const NProfile* working = WorkingProfile(set, spaces[k])) {
            const NString name = ProfileName(*working);
            if (!name.IsEmpty())
                names[k] = name;
            // With host RGB "A" and a working profile named "B", names[0] becomes "B" and
            // matches[0] false; an unnamed working profile leaves "A" in place and so matches.
            matches[k] = Same(names[k], k == 0 ? hostRGB : hostCMYK);
        }
    }
    const auto slot = [](int32_t space) { return space == kSpaceRGB ? 0 : space == kSpaceCMYK ? 1 : -1; };
    for (size_t c = 0; c < set.GetColorationCount(); ++c) {
        NColoration* coloration = set.GetColorationAt(static_cast<int32_t>(c));
        if (coloration == nullptr || !ProfileName(coloration->GetProfile()).IsEmpty())
            continue;
        const int32_t space = coloration->GetProfile().GetSpace();
        const int k = slot(space);
        // Spaces other than RGB, CMYK and Lab have slot -1 and no name to compare, so they go on
        // to the dialog. The test of k must come before matches[k], and the one after the dialog
        // keeps -1 from indexing names.
        if (space == kSpaceLab || (k >= 0 && matches[k]))
            continue;
        // Filled by the dialog but not examined here, as ApplyChoice repeats the dialog's last
        // choice by itself.
        int32_t action = -1;
        if (!dialogs.RunColorationProfileDialog(*coloration, dialogs.Text(kWorkingProfileDiffersText),
                                                action) ||
            k < 0)
            continue;
        for (size_t n = c + 1; n < set.GetColorationCount(); ++n) {
            NColoration* later = set.GetColorationAt(static_cast<int32_t>(n));
            if (later != nullptr && ProfileName(later->GetProfile()).IsEmpty() &&
                later->GetProfile().GetSpace() == space)
                dialogs.ApplyChoice(*later, names[k]);
        }
        // An accepted dialog answers for the whole space, so no later coloration of it is asked
        // about; after a cancelled one the next such coloration asks again.
        matches[k] = true;
    }
}

bool DocumentIdResourceEquals(const NString& profileName)
{
    constexpr ResType kDocumentProfile = 0x43496452; // 'CIdR'
    try {
        std::vector<uint8_t> bytes;
        // The loader takes a 32-bit length, so a larger resource is refused rather than cut short
        // by the cast below.
        if (TvrkRdWrRsrcCaller::ReadResourceBytes(bytes, kDocumentProfile, 1) != 0 || bytes.empty() ||
            bytes.size() > UINT32_MAX)
            return false;
        jovCMMProfile profile =
            jovCMM_LoadProfileFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (profile == nullptr)
            return false;
        char description[512] = {};
        const int status =
            jovCMM_GetProfileInformation(profile, kJovCMMInfoDescription, description, sizeof description);
        // Closed before the status is examined, so that both ways out release the handle.
        jovCMM_CloseProfile(&profile);
        if (status != 0)
            return false;
        // strnlen bounds the read in case the description fills all 512 bytes without a
        // terminator.
        const NString text(std::string(description, strnlen(description, sizeof description)),
                           NString::kEncodingUTF8);
        return text.CompareNoCase(profileName) == 0;
    } catch (...) {
        // A throw from reading or converting is reported and then counts as no match.
        tvrk::TellCurrentFailure("DocumentIdResourceEquals");
        return false;
    }
}

void TakeIncomingProfiles(NColorations& incoming, bool install)
{
    // Which of them the lists do not know yet, before they are registered.
    std::vector<NProfile*> unknown;
    for (const std::unique_ptr<NProfile>& listed : incoming.GetListedProfiles()) {
        TProfileEntry known;
        // Looked up by checksum, not by name, so a profile with a familiar name but another
        // checksum still counts as unknown. The pointers kept are borrowed from incoming, whose
        // listed profiles must stay in place until the last loop is done.
        if (listed && !FindProfileInfoByChecksum(listed->GetChecksum(), known, true, kProfileListAll))
            unknown.push_back(listed.get());
    }
    // Has to follow the collecting loop: once registered, the profiles would be found in the lists
    // and none would be left to write.
    InstallColorationsProfiles(incoming, false);
    if (!install)
        return;
    for (NProfile* listed : unknown) {
        // Only data the colour engine opens as a profile is written; the rest stays
        // embedded in its colorations.
        jovCMMProfile handle = listed->GetHandle(true);
        if (!handle)
            continue;
        NProfile record(handle, 0, nullptr);
        const std::string name = IncomingProfileFileName(record.GetChecksum());
        record.InstallInSystemFolder(NString(name, NString::kEncodingUTF8), kJovCMMFolderInstall);
        // Closed last, because record was built on this handle and is used up to the line before.
        jovCMM_CloseProfile(&handle);
    }
}

std::string IncomingProfileFileName(uint32_t checksum)
{
    char name[32];
    // Checksum 0x1A2B gives "Tvrk 00001A2B.icc". The zero padding fixes the length at 17
    // characters, well within the buffer.
    std::snprintf(name, sizeof name, "Tvrk %08X.icc", unsigned(checksum));
    return name;
}
