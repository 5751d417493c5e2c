#pragma once
// The edit lock of colorations and their channels as the list and the channel view share
// it: reading "LockEdit" and "Location", unlocking, the conversion of an old binary
// coloration, and the questions a locked coloration or channel asks before an edit.
//
// Unlocking removes the lock and the password for good; an old binary coloration is
// converted by dropping the last character of its name (a whole UTF-8 sequence),
// unlocking it, giving it the default settings' location and marking it converted.

#include "libs/utilities/NString.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class NColorBaseXML;
class NColoration;
class NColorationSettingsFolder;
class wxControl;

// Whether a yes/no field is on: its first character is 'Y' or 'y'.
bool IsRecordFlagOn(const NColorBaseXML& record, const char* key);
// "LockEdit" of a coloration or a channel.
bool IsEditLocked(const NColorBaseXML& record);
// "LockEdit" = "N" and an empty "Password".
void UnlockColoration(NColoration& coloration);
// The location code of "Location" (embedded when missing).
int32_t ColorationLocation(const NColoration& coloration);
// The "Location" of the default settings' coloration, else the embedded one.
std::string DefaultColorationLocation(const NColorationSettingsFolder* settings);
void ConvertOldColoration(NColoration& coloration, const std::string& location);

// The questions and dialogs of the lock (the plug-in's own unless replaced).
struct ColorationLockQuestions
{
    // "Activate protection" (16023): 1 with the password typed twice.
    std::function<int32_t(NString& password)> lock;
    // "Deactivate protection" (16024): 1 with the typed password, which matched one of
    // the accepted ones.
    std::function<int32_t(const std::vector<NString>& accepted, NString& typed)> unlock;
    // The old-format question (16267): 1 convert, 0 duplicate, anything else nothing.
    std::function<int32_t()> oldFormat;
    // Whether a coloration without a password is unlocked (16265).
    std::function<bool()> noPassword;
    // Whether a locked channel is unlocked (16264).
    std::function<bool()> channel;
};
inline constexpr int32_t kChannelLockQuestion = 16264, kNoPasswordQuestion = 16265,
                         kOldFormatQuestion = 16267, kConvertButton = 16270, kDuplicateButton = 16271;
// The plug-in's questions over the item's dialog, with the texts of the item's plug-in.
ColorationLockQuestions PluginLockQuestions(wxControl* item);

// The lock rules before a coloration is edited: the old-format question for an old binary
// coloration (converted, duplicated through duplicate, or left locked), then, unless it is
// at the remote location, the unlock question or dialog of a locked one. What it answers:
struct ColorationUnlock
{
    bool duplicated = false; // the user chose to duplicate instead
    bool mayUnlock = false;  // locks of it may be removed (not remote, not refused)
    bool changed = false;    // it was converted or unlocked
};
ColorationUnlock UnlockColorationForEdit(NColoration& coloration, const ColorationLockQuestions& questions,
                                         const std::string& defaultLocation);
