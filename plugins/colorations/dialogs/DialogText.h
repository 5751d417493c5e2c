#pragma once
// Texts of the small dialogs' fields: read as UTF-8 (at most 255 bytes, cut at a
// character), and, for passwords, wiped from every buffer they passed through.

#include <string>

class wxControl;

inline constexpr size_t kFieldTextLimit = 255;

// The field's text without the dialog manager's mark; the read buffer is wiped.
std::string ReadFieldText(wxControl* item);
// Overwrites the text's bytes before it is emptied.
void WipeText(std::string& text);
// Empties the field (the toolkit's copy of what was typed goes with it).
void WipeField(wxControl* item);
