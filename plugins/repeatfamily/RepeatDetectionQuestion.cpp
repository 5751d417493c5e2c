/*
 * Puts a detected repeat to the user and records it only on a yes. DetectRepeatWithQuestion
 * detects into a scratch record, resets the caller's result to a plain repeat of the whole
 * document, and copies the direction and drop over once the question is accepted. The result is
 * therefore filled in whichever way the call ends.
 */
#include "plugins/repeatfamily/RepeatDetectionQuestion.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/PaneText.h"
#include "libs/rapport/RepeatRecords.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/repeatfamily/RepeatDetection.h"

#include <cstdio>

std::string FillDetectionText(std::string text, const std::string (&values)[3])
{
    // Each marker is replaced once, at its first place. Later passes search the text already
    // filled, so a value holding "^3" would itself be filled.
    for (int i = 0; i < 3; ++i) {
        const std::string marker = "^" + std::to_string(i + 1);
        const size_t at = text.find(marker);
        if (at != std::string::npos)
            text.replace(at, marker.size(), values[i]);
    }
    return text;
}

bool DetectRepeatWithQuestion(SPPlugin* plugin, const RepeatDetectionTexts& texts, VRapport& result,
                              int32_t width, int32_t height, int32_t maximum, const ChannelSelection& record,
                              int32_t typeCode, int32_t depth, const PSChannelPortsSuite3* suite,
                              CNewDataController* controller)
{
    CNewDataController own;
    VRapport proposal{};
    double confidence = 0;
    // Without a suite the code is -1, which takes the same path as a failed detection.
    const int16_t code = suite
                             ? DetectRepeatInDocument(proposal, confidence, width, height, maximum, record,
                                                      typeCode, depth, suite, controller ? controller : &own)
                             : int16_t(-1);
    rapport::ResetVRapport(&result, width, height, maximum);
    // Written as a negated comparison so that a confidence that is not a number is refused too.
    if (code != 0 || !(confidence > 0)) {
        ShowMessageAlertResource(plugin, texts.noRepeat, nullptr);
        return false;
    }
    // A confidence of 0.873 becomes "87".
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.0f", confidence * 100);
    const std::string values[3] = {
        std::to_string(proposal.offsetNum) + "/" + std::to_string(proposal.offsetDen),
        GetPluginString(plugin, proposal.tileType ? texts.horizontal : texts.vertical), percent};
    const std::string question =
        AlertMessageText(FillDetectionText(GetPluginString(plugin, texts.proposal), values));
    sADMBasic.SetAlertButtonText(nullptr, nullptr, nullptr);
    if (sADMBasic.QuestionAlert(question.c_str(), nullptr) != 1)
        return false;
    // The detector answers the drop only: the tile and the final area are those of a
    // plain repeat of the document, so that the accepted repeat is whole.
    result.tileType = proposal.tileType;
    result.offsetNum = proposal.offsetNum;
    result.offsetDen = proposal.offsetDen;
    return true;
}
