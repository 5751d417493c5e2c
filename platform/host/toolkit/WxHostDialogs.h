#pragma once
// The host's own dialogs over wxWidgets, for a host that runs with dialogs and a
// display: the file to open, the name of a duplicate, the colour picker, and the named
// cursors plug-ins ask for.

#include "platform/host/Host.h"

#include <string>

namespace tvrk::host {

class WxHostDialogs : public HostDialogs
{
public:
    bool ChooseFileToOpen(std::string& path) override;
    bool ConfirmDuplicate(std::string& name) override;
    bool PickColor(const std::string& prompt, uint8_t rgb[3]) override;
    void SetCursor(const std::string& name) override;

    // The wx stock cursor of one of the host's cursor names (an arrow for a name the
    // host does not know).
    static int CursorOf(const std::string& name);
};

} // namespace tvrk::host
