#pragma once
// The automatic repeat detection with the user's confirmation, as the repeat plug-ins
// offer it for a document without a repeat description: the detector's proposal is put
// to the user as a question (its drop ratio, direction and confidence in the texts "^1",
// "^2" and "^3" of the proposal text); no proposal is told with a message. The texts are
// the module's strings, never used as a format.

#include "libs/rapport/VRapport.h"
#include "platform/psapi/ChannelSelection.h"

#include <cstdint>
#include <string>

class CNewDataController;
struct PSChannelPortsSuite3;
struct SPPlugin;

struct RepeatDetectionTexts
{
    int32_t proposal = 0;   // the question, with ^1 ratio, ^2 direction, ^3 percent
    int32_t noRepeat = 0;   // the message when nothing was found
    int32_t horizontal = 0; // the direction names
    int32_t vertical = 0;
};

// The text with "^1", "^2", "^3" replaced by the values.
std::string FillDetectionText(std::string text, const std::string (&values)[3]);

// One tile of the whole document (ResetVRapport with maximum) in result, with the
// proposal's orientation and drop when the user took it: true then. The document's edges
// are read through suite with the controller (null: one of the call's own).
bool DetectRepeatWithQuestion(SPPlugin* plugin, const RepeatDetectionTexts& texts, VRapport& result,
                              int32_t width, int32_t height, int32_t maximum, const ChannelSelection& record,
                              int32_t typeCode, int32_t depth, const PSChannelPortsSuite3* suite,
                              CNewDataController* controller);
