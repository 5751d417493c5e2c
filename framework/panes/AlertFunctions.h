#pragma once
// Alerts and questions through the dialog manager. Texts are composed in a
// 256-byte message buffer: a longer text is cut at a whole UTF-8 character.

#include "libs/adm/ADMTypes.h"

#include <cstdint>
#include <string>

struct SPPlugin;

constexpr size_t kAlertBufferSize = 256;

void ShowErrorAlert(const char* text, wxWindow* window);
void ShowMessageAlert(const char* text, wxWindow* window);
ADMAnswer AskQuestion(const char* text, wxWindow* window);
void ShowErrorAlertResource(SPPlugin* plugin, int32_t stringID, wxWindow* window);
void ShowMessageAlertResource(SPPlugin* plugin, int32_t stringID, wxWindow* window);
ADMAnswer AskQuestionResource(SPPlugin* plugin, int32_t stringID, wxWindow* window);
// The text, " " and the number.
void ShowErrorAlertNumber(const char* text, int32_t number, wxWindow* window);
// The string's text immediately followed by the number.
void ShowErrorAlertResourceNumber(SPPlugin* plugin, int32_t stringID, int32_t number, wxWindow* window);

// A record stored in a document that a later version wrote: the string's text with "^1"
// replaced by the record's version word (tvrk::base::RefusedVersionText).
void ShowRecordVersionAlert(SPPlugin* plugin, int32_t stringID, uint32_t version, wxWindow* window);

// The marked text an alert shows for the UTF-8 text: at most 255 bytes of it.
std::string AlertMessageText(const std::string& text);
