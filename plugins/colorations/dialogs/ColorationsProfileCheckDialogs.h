#pragma once
// The questions the checks of loaded colorations ask, answered by the coloration profile
// dialog (16080): a coloration whose profile or ink set is missing, or whose working
// profile differs from the host's, is resolved there, and with "Apply all" the choice goes
// to the others with the same problem, each change recorded in its profile change record.
// A coloration with missing channel profiles goes through the channel profile dialog
// (16081), which records each channel's change itself.

#include "plugins/colorations/core/ColorationChecks.h"

#include <cstdint>
#include <memory>
#include <string>

class NProfile;
class wxDialog;
struct DuplicatePreviewDocument;
struct SPPlugin;

// The checks of a run that has nobody to ask: each dialog ends as if closed at once. The
// channel profile dialog has no Cancel, so a coloration with a missing channel profile
// keeps what that dialog shows at opening (the channel converted to sRGB, recorded); the
// coloration profile dialog closed without Ok changes nothing.
class UnattendedProfileCheckDialogs : public CancellingCheckDialogs
{
public:
    explicit UnattendedProfileCheckDialogs(SPPlugin* plugin);
    void RunChannelProfileDialog(NColoration& coloration, const std::string& message) override;

private:
    SPPlugin* m_plugin;
};

class ColorationsProfileCheckDialogs : public ColorationCheckDialogs
{
public:
    ColorationsProfileCheckDialogs(SPPlugin* plugin, wxDialog* parent,
                                   const DuplicatePreviewDocument* preview = nullptr);
    ~ColorationsProfileCheckDialogs() override;

    std::string Text(int32_t number) override;
    void RunChannelProfileDialog(NColoration& coloration, const std::string& message) override;
    // True when "Ok" ended the dialog with "Apply all" on; action is its method.
    bool RunColorationProfileDialog(NColoration& coloration, const std::string& message,
                                    int32_t& action) override;
    void ApplyChoice(NColoration& coloration, const NString& workingProfileName) override;
    void RecordOldSettingName(NColoration& coloration) override;
    void RecordColorationChange(NColoration& coloration, int32_t action) override;

private:
    SPPlugin* m_plugin;
    wxDialog* m_parent;
    const DuplicatePreviewDocument* m_preview;
    int32_t m_lastMethod = -1;
    std::unique_ptr<NProfile> m_lastProfile;
};
