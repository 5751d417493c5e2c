#pragma once
// A colour-space suite for the tests of host colour picking: it records its calls and
// answers from a script (the colour and space the user picks, or a cancel). Put
// &kRecordingColorSpace into sPSColorSpace for the test and reset gScript first.

#include "platform/psapi/PSSuites.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace panetest {

// What the suite was asked and what it answers.
struct Script
{
    std::vector<std::string> calls;
    int16_t pickedSpace = 0;         // the space the user switches to
    std::array<uint8_t, 4> picked{}; // the colour in that space
    SPErr makeResult = 0;
    SPErr pickResult = 0; // -128: the user cancelled
    bool pickThrows = false;
    bool activeDuringPick = false;
    std::function<void()> duringPick; // run while the picker is open (a second click)
    int16_t extractedIn = -1;
    int made = 0;
    int deleted = 0;
};

extern Script gScript;
extern const PSColorSpaceSuite1 kRecordingColorSpace;

} // namespace panetest
