/*
 * Shows error, message and question alerts through sADMBasic. Each function builds its message
 * from caller text or a plug-in string, and may add a number or a version before passing it
 * through AlertMessageText. That helper cuts the text to the buffer size and marks it. Because the
 * cut comes last, whatever was appended counts towards the limit too.
 */
#include "framework/panes/AlertFunctions.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/ItemTextFunctions.h"
#include "framework/panes/PaneText.h"
#include "platform/base/RefusedRecord.h"
#include "platform/base/Utf.h"

std::string AlertMessageText(const std::string& text)
{
    // The buffer holds the mark, the text and its terminator.
    const size_t room = kAlertBufferSize - 1 - 3;
    // The cut is made before marking, so the mark is never lost. With 300 one-byte characters, 252
    // stay; the three-byte mark brings them to 255 and the terminator fills the 256th byte.
    return MarkedText(text.substr(0, tvrk::base::Utf::Utf8Cut(text, room)));
}

void ShowErrorAlert(const char* text, wxWindow* window)
{
    sADMBasic.ErrorAlert(AlertMessageText(UnmarkedText(text)).c_str(), window);
}

void ShowMessageAlert(const char* text, wxWindow* window)
{
    sADMBasic.MessageAlert(AlertMessageText(UnmarkedText(text)).c_str(), window);
}

ADMAnswer AskQuestion(const char* text, wxWindow* window)
{
    return sADMBasic.QuestionAlert(AlertMessageText(UnmarkedText(text)).c_str(), window);
}

void ShowErrorAlertResource(SPPlugin* plugin, int32_t stringID, wxWindow* window)
{
    sADMBasic.ErrorAlert(AlertMessageText(GetPluginString(plugin, stringID)).c_str(), window);
}

void ShowMessageAlertResource(SPPlugin* plugin, int32_t stringID, wxWindow* window)
{
    sADMBasic.MessageAlert(AlertMessageText(GetPluginString(plugin, stringID)).c_str(), window);
}

ADMAnswer AskQuestionResource(SPPlugin* plugin, int32_t stringID, wxWindow* window)
{
    return sADMBasic.QuestionAlert(AlertMessageText(GetPluginString(plugin, stringID)).c_str(), window);
}

void ShowErrorAlertNumber(const char* text, int32_t number, wxWindow* window)
{
    // The number goes at the end, so a text that already fills the 252 bytes pushes it out of the
    // alert.
    const std::string message = UnmarkedText(text) + " " + FormatItemNumber(number, 0, 32);
    sADMBasic.ErrorAlert(AlertMessageText(message).c_str(), window);
}

void ShowRecordVersionAlert(SPPlugin* plugin, int32_t stringID, uint32_t version, wxWindow* window)
{
    std::string message = GetPluginString(plugin, stringID);
    // Only the first "^1" is replaced; a string without it is shown as it stands, with no version.
    if (const size_t at = message.find("^1"); at != std::string::npos)
        message.replace(at, 2, tvrk::base::RefusedVersionText(version));
    sADMBasic.ErrorAlert(AlertMessageText(message).c_str(), window);
}

void ShowErrorAlertResourceNumber(SPPlugin* plugin, int32_t stringID, int32_t number, wxWindow* window)
{
    const std::string message = GetPluginString(plugin, stringID) + FormatItemNumber(number, 0, 32);
    sADMBasic.ErrorAlert(AlertMessageText(message).c_str(), window);
}
