#pragma once
// A coloration's ink scheme: the scheme its ink setting names ("Name", letter case
// ignored) in the process-wide ink-scheme folder (NInkSchemeFolder::GetGlobal), its ink
// table, and the input mode and output profile of a scheme.

#include <cstdint>
#include <string>

class NColoration;
class NInkScheme;
struct InkSchemeTable;

// Null for an empty "Name", without a folder or without a scheme of that name.
NInkScheme* GetColorationInkScheme(NColoration& coloration);
// False without a scheme; else the scheme's ink table.
bool GetColorationInkTable(NColoration& coloration, InkSchemeTable& table);
// hasName: the ink setting has a non-empty "Name"; name: that "Name".
void GetColorationInkSettingName(NColoration& coloration, bool& hasName, std::string& name);
// mode 0 when the engine configuration's "InputColorspace" is "RGB", 2 when "CMYK"
// (letter case ignored), else unchanged; profileName: the description of the scheme's
// output profile, read through a profile record made with options.
void GetInkSchemeInputModeAndProfile(const NInkScheme& scheme, int16_t& mode, std::string& profileName,
                                     int options);
