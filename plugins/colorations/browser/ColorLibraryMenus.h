#pragma once
// What the browser's menu buttons share: their entries as the user sees them, and the
// folder their file dialogs start in.

#include <cstdint>
#include <string>
#include <vector>

class wxControl;
struct SPPlugin;

// The texts of the item's menu entries, unmarked, "-" for a separator.
std::vector<std::string> MenuEntryTexts(wxControl* item);
// Which entries are checked (checked true) or enabled.
std::vector<bool> MenuEntryStates(wxControl* item, bool checked);
// The folder stored under the preference key when it names one, else the plug-in's
// folder (empty without a plug-in).
std::string StoredFolderOrPluginFolder(const char* key, SPPlugin* plugin);
