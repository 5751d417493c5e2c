#pragma once
// The checks of a loaded colorations set: every profile and ink setting its colorations
// name must still be available; for what is missing the user is offered a dialog, and a
// replacement chosen for one coloration is applied at once to the later colorations with
// the same missing name. A profile is missing when its "ProfileName" is not empty and the
// profile lists (rescanned when needed) do not hold it.
//
// The dialogs, their context and the change records are the caller's (the channel and
// coloration profile dialogs and their records), reached through ColorationCheckDialogs.

#include "libs/utilities/NString.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

class NColoration;
class NColorations;

// The texts of the four checks.
inline constexpr int32_t kWorkingProfileDiffersText = 16925;
inline constexpr int32_t kColorationProfileMissingText = 16926;
inline constexpr int32_t kInkSettingMissingText = 16927;
inline constexpr int32_t kChannelProfilesMissingText = 16928;

class ColorationCheckDialogs
{
public:
    virtual ~ColorationCheckDialogs() = default;
    // The plug-in's text of a number.
    virtual std::string Text(int32_t number) = 0;
    // The channel-profile dialog for the coloration, run modally.
    virtual void RunChannelProfileDialog(NColoration& coloration, const std::string& message) = 0;
    // The coloration-profile dialog: true when the user accepted; action 0 applies the
    // chosen setting, 1 converts to sRGB, any other value does nothing.
    virtual bool RunColorationProfileDialog(NColoration& coloration, const std::string& message,
                                            int32_t& action) = 0;
    // The dialog's last choice applied to a further coloration with the set's working
    // profile of its space.
    virtual void ApplyChoice(NColoration& coloration, const NString& workingProfileName) = 0;
    // The coloration's current ink-set or profile name kept before a change, and the
    // change recorded after it.
    virtual void RecordOldSettingName(NColoration& coloration) = 0;
    virtual void RecordColorationChange(NColoration& coloration, int32_t action) = 0;
};

// Dialogs that answer every question with Cancel, so that a check changes nothing it
// would ask about; the texts come from the given source (none: the number itself).
class CancellingCheckDialogs : public ColorationCheckDialogs
{
public:
    explicit CancellingCheckDialogs(std::function<std::string(int32_t)> text = {}) : m_text(std::move(text))
    {
    }
    std::string Text(int32_t number) override { return m_text ? m_text(number) : std::to_string(number); }
    void RunChannelProfileDialog(NColoration&, const std::string&) override {}
    bool RunColorationProfileDialog(NColoration&, const std::string&, int32_t& action) override
    {
        action = -1;
        return false;
    }
    void ApplyChoice(NColoration&, const NString&) override {}
    void RecordOldSettingName(NColoration&) override {}
    void RecordColorationChange(NColoration&, int32_t) override {}

private:
    std::function<std::string(int32_t)> m_text;
};

// The profiles colorations from outside (a loaded file, a server's answer) bring: those
// the profile lists do not know join them, and with install each that the colour engine
// opens as a profile is also written into the per-user profile folder under
// IncomingProfileFileName, never under a name the data gives and never over a file.
void TakeIncomingProfiles(NColorations& incoming, bool install);
std::string IncomingProfileFileName(uint32_t checksum);

// True when a named profile cannot be found (an empty name is never missing).
bool IsProfileMissing(const NString& name);

void CheckChannelProfiles(NColorations& set, ColorationCheckDialogs& dialogs);
// Nothing without the process-wide ink-scheme folder.
void CheckInkSettings(NColorations& set, ColorationCheckDialogs& dialogs);
// Coloration profiles, then each coloration's proofing profile: a missing one is cleared
// without a question.
void CheckColorationProfiles(NColorations& set, ColorationCheckDialogs& dialogs);
// Colorations without a profile name of their own follow the set's working profiles,
// which must be the host's (an empty working "ProfileName" stands for the host's name);
// Lab always passes.
void CheckWorkingProfiles(NColorations& set, const NString& hostRGB, const NString& hostCMYK,
                          ColorationCheckDialogs& dialogs);

// Whether the profile stored in the current document (resource 'CIdR', read through the
// resources helper) has the given description, letter case aside; false for a missing
// resource or one that is no readable profile.
bool DocumentIdResourceEquals(const NString& profileName);
