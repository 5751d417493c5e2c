#pragma once
// The alert of a failed helper call: the helper's message ('Msge' of its result), a
// carriage return, the helper's name, a space and the version, shown with the dialog
// manager's error alert (no parent window). A result without 'Msge' (or none at all)
// shows nothing. Without a toolkit display the text goes to the standard error.

#include "platform/psapi/PSTypes.h"

#include <cstdint>

#include <string>
#include <string_view>

void ReportHelperFailure(PIActionDescriptor result, const char* helperName, const char* version);

// A record of the document that a later version stored, which the resources caller
// refuses instead of reading as its defaults: "The document holds <what> of a later
// version (0x...) than this version can read; the document is left as it is.", shown
// as a helper's failure is (an error alert, or a line on the standard error without a
// toolkit display).
void ReportLaterRecord(const char* what, uint32_t version);

// The longest message read from a helper's answer; a longer one is cut at a character
// boundary.
constexpr size_t kLongestHelperMessage = 4096;
// The text 'Msge' of a helper's answer (cut to kLongestHelperMessage bytes); false when
// there is no answer or it holds no such text.
bool ReadHelperMessage(PIActionDescriptor result, std::string& message);

// The alert's text as UTF-8 (without the encoding mark the alert is handed). Curly
// double quotes become straight ones: U+201C and U+201D in a message that is UTF-8,
// the bytes 0xD2 and 0xD3 (Mac Roman's curly quotes) in one that is not, whose other
// bytes are then read as Latin-1, as the dialog manager reads unmarked text.
std::string HelperFailureText(std::string_view message, std::string_view helperName,
                              std::string_view version);
