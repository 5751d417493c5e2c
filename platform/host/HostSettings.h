#pragma once
// What a program tells the host about itself before it starts: the name and version
// it answers with, its ruler unit and interface brightness, the names of its working
// colour spaces, the tile size of new documents, whether it may show dialogs, and where
// and as what it prints.

#include "platform/print/PrintPage.h"

#include <cstdint>
#include <string>

namespace tvrk::host {

struct HostSettings
{
    std::string name = "Tvrk";
    int32_t versionMajor = 8;
    int32_t versionMinor = 5;
    int32_t versionFix = 0;
    // The ruler unit as its string ID: "rulerPixels", "rulerInches", "rulerCm", "rulerMm",
    // "rulerPoints", "rulerPicas" or "rulerPercent".
    std::string rulerUnit = "rulerPixels";
    // The interface brightness as its string ID: "kPanelBrightnessDarkGray",
    // "kPanelBrightnessMediumGray", "kPanelBrightnessLightGray" or
    // "kPanelBrightnessOriginal".
    std::string brightness = "kPanelBrightnessMediumGray";
    // Names of the working spaces; empty takes the description of the colour library's
    // working profile. A working RGB of "monitorRGB" answers as the monitor's profile.
    std::string workingRGB;
    std::string workingCMYK;
    // Tile size of new document planes.
    int32_t tileWidth = 256;
    int32_t tileHeight = 256;
    // Without dialogs the host's own dialogs answer as cancelled.
    bool dialogs = false;
    // The folder printed pages are written into, and their format; without a folder
    // the host prints nothing.
    std::string outputFolder;
    print::PageFormat printFormat = print::PageFormat::Pdf;
};

} // namespace tvrk::host
