/*
 * Answers the questions of a profile check in two ways: one class handles channel profiles without
 * a dialog, the other asks the user through modal dialogs. The interactive class remembers the
 * method and profile of the last coloration dialog, and ApplyChoice repeats them on another
 * coloration, so RunColorationProfileDialog has to come first. Changes are recorded in pairs, one
 * call before the change and one after it.
 */
#include "plugins/colorations/dialogs/ColorationsProfileCheckDialogs.h"

#include "framework/panes/PaneText.h"
#include "libs/color/NColoration.h"
#include "libs/color/NProfile.h"
#include "plugins/colorations/dialogs/ChannelAssignProfileDialog.h"
#include "plugins/colorations/dialogs/ColorationAssignProfileDialog.h"
#include "plugins/colorations/dialogs/ColorationProfileChange.h"

// The lambda captures the plugin parameter and not the member, because the base class is built
// before m_plugin has its value.
UnattendedProfileCheckDialogs::UnattendedProfileCheckDialogs(SPPlugin* plugin)
    : CancellingCheckDialogs([plugin](int32_t number) { return GetPluginString(plugin, number); }),
      m_plugin(plugin)
{
}

void UnattendedProfileCheckDialogs::RunChannelProfileDialog(NColoration& coloration, const std::string&)
{
    StartChannelProfileChoices(coloration, m_plugin);
}

ColorationsProfileCheckDialogs::ColorationsProfileCheckDialogs(SPPlugin* plugin, wxDialog* parent,
                                                               const DuplicatePreviewDocument* preview)
    : m_plugin(plugin), m_parent(parent), m_preview(preview)
{
}

ColorationsProfileCheckDialogs::~ColorationsProfileCheckDialogs() = default;

std::string ColorationsProfileCheckDialogs::Text(int32_t number)
{
    return GetPluginString(m_plugin, number);
}

void ColorationsProfileCheckDialogs::RunChannelProfileDialog(NColoration& coloration,
                                                             const std::string& message)
{
    // The dialog has no Cancel: whatever it shows when it ends is the coloration's.
    ChannelAssignProfileDialog dialog(coloration, message);
    dialog.preview = m_preview;
    dialog.Modal(m_plugin, nullptr, kChannelProfileDialogID, 0, 0, m_parent);
}

// Any result but 1 turns the action into -1 and the return value into false, even with the box for
// all ticked.
bool ColorationsProfileCheckDialogs::RunColorationProfileDialog(NColoration& coloration,
                                                                const std::string& message, int32_t& action)
{
    ColorationAssignProfileDialog dialog(coloration, message);
    dialog.preview = m_preview;
    const int32_t result = dialog.Modal(m_plugin, nullptr, kColorationProfileDialogID, 0, 0, m_parent);
    action = result == 1 ? dialog.method : -1;
    m_lastMethod = action;
    // A copy taken after the dialog has ended, so it no longer depends on this coloration when
    // ApplyChoice uses it.
    m_lastProfile = std::make_unique<NProfile>(coloration.GetProfile());
    return result == 1 && dialog.applyToAll;
}

void ColorationsProfileCheckDialogs::ApplyChoice(NColoration& coloration, const NString&)
{
    // Any other method, such as the -1 of a dialog that was not confirmed, leaves the coloration
    // unchanged and unrecorded.
    if (m_lastMethod != kProfileMethodAssign && m_lastMethod != kProfileMethodConvert)
        return;
    RecordProfileChangeBefore(coloration);
    if (m_lastMethod == kProfileMethodConvert) {
        coloration.ConvertToSRGB();
    } else if (m_lastProfile) {
        // The call gets a copy, so the remembered profile stays the same for the next coloration.
        NProfile target(*m_lastProfile);
        coloration.ConvertToProfile(target, true, target.GetSpace(), 0, false);
    }
    RecordProfileChangeAfter(coloration, m_lastMethod);
}

void ColorationsProfileCheckDialogs::RecordOldSettingName(NColoration& coloration)
{
    RecordProfileChangeBefore(coloration);
}

// The second half of the pair that RecordOldSettingName opens; an action of -1 records nothing.
void ColorationsProfileCheckDialogs::RecordColorationChange(NColoration& coloration, int32_t action)
{
    if (action == kProfileMethodAssign || action == kProfileMethodConvert)
        RecordProfileChangeAfter(coloration, action);
}
