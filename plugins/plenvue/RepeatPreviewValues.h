#pragma once
// What the repeat view's dialog shows and edits: the document's repeat description and
// display settings, the resolutions and units they are shown in, the curve option and
// what the dialog hands back (the changed flag). The plug-in fills it for a command; the
// dialog works on it without a host, the automatic detection reached through a callback.

#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"

#include <cstdint>
#include <functional>
#include <string>

struct RepeatPreviewValues
{
    VRapport repeat{};
    Repeat display{};
    double documentResolution = 72.0; // pixels per inch
    int32_t rulerUnit = 0;            // 0 pixels .. 5 picas, 6 repeats, 7 metres
    int32_t resolutionUnit = 0;       // 0 pixels per inch, 1 pixels per centimetre
    int32_t maximumDimension = 300000;
    bool curve = false;
    std::string curvePath; // UTF-8, empty: none
    std::string profileName;
    // The module's file name: a name holding "B0" shows the other banner.
    std::string moduleFileName;
    // Set when an edit asks for the preview to be made again.
    bool changed = false;
    // The automatic repeat detection with its question: true, with the proposal, when the
    // user took it. Empty: the detection button does nothing.
    std::function<bool(VRapport&)> detect;
};
