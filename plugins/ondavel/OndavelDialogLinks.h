#pragma once
// What the repeat plug-in's main window works with of the command's run: the preview's
// chain and stages, where the results go and what it asks of the host.

#include "libs/geometric/display/DisplayQueries.h"
#include "libs/rapport/VRapport.h"
#include "platform/psapi/ChannelSelection.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CListener;
class CPILayerFilterCTNR;
class CPIPreviewComponentCTNR;
struct OndavelParameters;
struct SPPlugin;

// What the window works with of the plug-in's run; every pointer may be null.
struct OndavelDialogLinks
{
    SPPlugin* plugin = nullptr;
    // The run's parameters: the dialog raises their "given" flags and fills the final
    // size and distance fields the sub-dialogs chose.
    OndavelParameters* results = nullptr;
    CPILayerFilterCTNR* chain = nullptr;
    CListener* repeatStage = nullptr; // hears the dialog
    CListener* readerStage = nullptr; // hear the preview's channel menu
    CListener* colorStage = nullptr;
    CPIPreviewComponentCTNR* components = nullptr;
    std::string profileName; // the document's colour profile
    int32_t documentWidth = 0;
    int32_t documentHeight = 0;
    uint32_t documentMode = 0; // the host's mode code ('RGBC', 'ECMY' ...)
    std::vector<std::string> channelNames;
    // The channel-pixels helper's record of the document: its alpha types follow the
    // preview record's masks, and the preview draws its tiles from it.
    ChannelSelection documentRecord = EmptyChannelSelection();
    // Whether an open document has this title (the Repeat button asks before replacing).
    std::function<bool(const std::string&)> documentExists;
    // The repeat detection: always a description, the detected one or a plain one.
    std::function<void(VRapport&)> detectRepeat;
    // The monitors the placement joins; the system's when not given.
    std::optional<std::vector<MonitorBounds>> monitors;
};
